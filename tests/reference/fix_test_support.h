// Shared helpers of the TFix150 tests and fuzz target: printing, exact conversion to and from
// GMP integers, random operands with the limb patterns that exercise carries and borrows, and
// what one orbit gives alone.
#pragma once

#include <gmpxx.h>

#include <cstdint>
#include <ostream>
#include <random>

#include "fixed/fix150.h"
#include "fixed/fix_iteration.h"
#include "tests/reference/fix_orbit_variants.h"

// Limbs as L0 in decimal and L1..L5 in hex, then the value rounded to Extended.
void PrintTo(const TFix150& x, std::ostream* os);

namespace fixtest {

constexpr int32_t kMask = FixFractionMask;

// The 182-bit two's-complement integer N = value * 2^150 of a TFix150.
mpz_class ToMpz(const TFix150& x);
void AssignMpz(mpz_class& n, const TFix150& x);

// The TFix150 whose N is n; n must lie within -2^181 .. 2^181-1.
TFix150 FromMpz(const mpz_class& n);

// Random operands. Fraction limbs are drawn from a mix of uniform 30-bit words and the
// patterns 0, 1, 2^29, 2^30-2 and 2^30-1; one value in eight has every fraction limb
// 2^30-1 and one in eight every fraction limb 0, so that carry and borrow chains through
// every limb are common. L0 comes from the caller's range.
class TFixRandom {
public:
    explicit TFixRandom(uint64_t seed) : engine_(seed) {}

    int32_t Fraction();
    int32_t IntIn(int32_t low, int32_t high);
    // L0 within low..high, fraction limbs as above.
    TFix150 Value(int32_t low, int32_t high);
    // L0 over the whole 32-bit range, with the edges -2^31, 2^31-1, +-2^30, 0 and -1 common.
    TFix150 AnyValue();
    bool Coin() { return (engine_() & 1u) != 0; }
    std::mt19937_64& Engine() { return engine_; }

private:
    std::mt19937_64 engine_;
};

// What FixIterateFrom gives one orbit alone, as a TFixOrbit: what a pair must give each orbit.
TFixOrbit IterateAlone(const TFix150& cx, const TFix150& cy, int32_t Lim, TOrbitCheck check);

}  // namespace fixtest
