// The word kernels: the same word loop built for the x86-64 baseline and for processors with
// BMI2, one list from which the processor's best entry is chosen once (fixed/README.md,
// "The word kernels"). Internal to fixed/ and its tests; callers use FixIterateFrom and
// FixIteratePair, which run the chosen kernel.
#pragma once

#include <cstdint>
#include <span>

#include "fixed/fix_iteration.h"

namespace fix150_detail {

// A build of the word loop. Its entries give what FixIterateFrom and FixIteratePair give,
// each orbit's error kept in the orbit; they may be called only where runsHere() is true.
struct TWordKernel {
    const char* name;
    bool (*runsHere)();
    void (*iterate)(TFixOrbit& orbit, int32_t Lim, TOrbitCheck check);
    void (*iteratePair)(TFixOrbit& a, TFixOrbit& b, int32_t Lim, TOrbitCheck check);
};

// Every word kernel, the fastest first; the last runs on every x86-64 processor.
std::span<const TWordKernel* const> WordKernels();

// The first of WordKernels() that runs on this processor, chosen on the first call.
const TWordKernel& ChosenWordKernel();

// The kernel built for BMI2 (mulx), in its own translation unit.
extern const TWordKernel kBmi2Kernel;

}  // namespace fix150_detail
