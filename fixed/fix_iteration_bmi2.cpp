// The word loop built a second time for processors with BMI2: mulx names its output registers
// and leaves the flags alone, which saves most of the moves around the baseline mul
// (fixed/README.md, "The word kernels"). Only the code after the pragma is built for them; the
// headers before it keep the baseline, so nothing shared with the rest of the program is.
#include <immintrin.h>

#include <climits>
#include <cstdint>

#include "fixed/escape_count.h"
#include "fixed/fix150.h"
#include "fixed/fix_iteration.h"
#include "fixed/fix_kernels.h"
#include "fixed/fix_mul.h"

#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("bmi2"))), apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("bmi2")
#endif

#define FIX150_WORD_KERNEL bmi2
#include "fixed/fix_orbit.h"

#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif

namespace fix150_detail {

namespace {

bool HasBmi2()
{
    __builtin_cpu_init();
    return __builtin_cpu_supports("bmi2");
}

}  // namespace

const TWordKernel kBmi2Kernel = {"bmi2", &HasBmi2, &bmi2::IterateOrbit, &bmi2::IterateOrbitPair};

}  // namespace fix150_detail
