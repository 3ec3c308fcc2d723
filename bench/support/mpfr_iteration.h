// The 150-bit escape-time iteration on MPFR numbers at 150 bits of precision: the baseline the
// program's own 150-bit iteration is measured against. The same recurrence and escape test.
#pragma once

#include <mpfr.h>

#include <cstdint>
#include <initializer_list>

#include "platform/runtime/escape_count.h"

// Adds each coordinate's high and low parts into c, then repeats z = z * z - c from zero until the
// squared magnitude passes 4. The numbers are allocated once and reused, so an object serves one
// call at a time.
class MpfrIteration {
public:
    MpfrIteration()
    {
        for (mpfr_ptr v : {cx_, cy_, zx_, zy_, sx_, sy_, t_})
            mpfr_init2(v, 150);
    }
    ~MpfrIteration()
    {
        for (mpfr_ptr v : {cx_, cy_, zx_, zy_, sx_, sy_, t_})
            mpfr_clear(v);
    }

    int32_t Iterate(long double xHi, long double xLo, long double yHi, long double yLo, int32_t lim)
    {
        // A long double fits in 150 bits, so only the additions can round.
        mpfr_set_ld(cx_, xHi, MPFR_RNDZ);
        mpfr_set_ld(t_, xLo, MPFR_RNDZ);
        mpfr_add(cx_, cx_, t_, MPFR_RNDZ);
        mpfr_set_ld(cy_, yHi, MPFR_RNDZ);
        mpfr_set_ld(t_, yLo, MPFR_RNDZ);
        mpfr_add(cy_, cy_, t_, MPFR_RNDZ);
        for (mpfr_ptr v : {zx_, zy_, sx_, sy_})
            mpfr_set_zero(v, 1);
        for (int32_t n = 1; n <= lim; ++n) {
            // The imaginary part goes first because it needs the old zx_; sx_ and sy_ still hold
            // the previous squares.
            mpfr_mul(zy_, zy_, zx_, MPFR_RNDZ);
            mpfr_mul_2ui(zy_, zy_, 1, MPFR_RNDZ);
            mpfr_sub(zy_, zy_, cy_, MPFR_RNDZ);
            mpfr_sub(zx_, sx_, sy_, MPFR_RNDZ);
            mpfr_sub(zx_, zx_, cx_, MPFR_RNDZ);
            mpfr_sqr(sx_, zx_, MPFR_RNDZ);
            mpfr_sqr(sy_, zy_, MPFR_RNDZ);
            mpfr_add(t_, sx_, sy_, MPFR_RNDZ);
            // Strictly greater: c = (2, 0) stays at magnitude 2 and never escapes, while (2.5,
            // 2.5) gives 12.5 and returns 1.
            if (mpfr_cmp_ui(t_, 4) > 0)
                return n;
        }
        return NotEscaped;
    }

private:
    mpfr_t cx_, cy_, zx_, zy_, sx_, sy_, t_;
};
