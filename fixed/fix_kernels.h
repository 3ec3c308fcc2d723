// Each kernel's entry points as one table, built for its own instruction sets and called only
// where the processor has them (fixed/fix_mul.h chooses). Internal to fixed/.
//   plain   C++ on 64-bit words (fix_mul_words.h, fix_iteration.cpp): the fastest, the default;
//   avx2    AVX2 on 16 vector registers;
//   avx512  the same code as avx2 with AVX-512 (VL, BW, DQ) encodings, 32 registers and
//           vpdpwssd.
// Every kernel gives the limbs, counts and errors of the plain one.
#pragma once

#include <cstdint>

#include "fixed/fix150.h"
#include "fixed/fix_iteration.h"
#include "fixed/fix_mul.h"

namespace fix150_detail {

struct TKernelEntries {
    // A := A * B and A := A * A; false (A unchanged) where FixMul raises.
    bool (*mul)(TFix150& A, TFix150 B);
    bool (*square)(TFix150& A);
    // The three products of a step, with the kFix...Raised bits of those that failed.
    unsigned (*stepProducts)(const TFix150& zx, const TFix150& zy, TFixStepProducts& p);
    // FixIterateFromIn and FixIteratePairIn in this kernel.
    int32_t (*iterateOne)(TOrbitCheck check, const TFix150& cx, const TFix150& cy, int32_t Lim,
                          int32_t* repeatFoundAt);
    void (*iteratePair)(TOrbitCheck check, TFixOrbit& a, TFixOrbit& b, int32_t Lim);
};

namespace plain {
extern const TKernelEntries kEntries;
}
namespace avx2 {
extern const TKernelEntries kEntries;
}
namespace avx512 {
extern const TKernelEntries kEntries;
}

// The table of a kernel the processor runs.
const TKernelEntries& EntriesOf(TFixKernel kernel);

}  // namespace fix150_detail
