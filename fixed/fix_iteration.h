// The 150-bit escape-time iteration of z <- z^2 - c, c = (XHi + XLo) + i(YHi + YLo),
// each part converted to TFix150 on its own and the parts summed exactly.
#pragma once

#include <cstdint>

#include "platform/runtime/escape_count.h"
#include "fixed/fix150.h"
#include "platform/runtime/extended.h"

// Escape count 1 .. Lim, or NotEscaped. EInvalidOp from a conversion, EIntOverflow from the
// sum of the parts or from the arithmetic; Lim <= 0 gives NotEscaped after the conversions.
int32_t FixIterate(Extended XHi, Extended XLo, Extended YHi, Extended YLo, int32_t Lim);

// One coordinate of the point: result := FixFromExtended(Hi) + FixFromExtended(Lo), converted
// in that order, each part truncated on its own, the sum exact (EIntOverflow by FixAdd).
void FixPoint(Extended Hi, Extended Lo, TFix150& result);

// Whether the iteration watches for an orbit that comes back to an earlier state. Both ways
// give the same result for every point; NoRepeatWatch is kept for comparison in tests and
// benchmarks.
enum class TOrbitCheck { NoRepeatWatch, StopOnRepeat };

// The iteration proper, from a converted point c = cx + i*cy, with the same results and
// errors as FixIterate. With StopOnRepeat and a non-null repeatFoundAt, *repeatFoundAt
// receives the iteration after which a repeated state ended the loop, or 0.
int32_t FixIterateFrom(const TFix150& cx, const TFix150& cy, int32_t Lim,
                       TOrbitCheck check = TOrbitCheck::StopOnRepeat,
                       int32_t* repeatFoundAt = nullptr);

// One orbit of a pair: its point in, and out what FixIterateFrom gives for it alone.
struct TFixOrbit {
    TFix150 cx{}, cy{};
    int32_t count = 0;          // FixIterateFrom's result, when it does not raise
    bool raised = false;        // FixIterateFrom raises EIntOverflow (count is then 0)
    int32_t repeatFoundAt = 0;  // as FixIterateFrom's repeatFoundAt
};

// Two orbits advanced together, their steps interleaved, each with the same limit: each
// receives exactly what FixIterateFrom gives it alone (fixed/README.md, "Two orbits at once").
// Raises nothing.
void FixIteratePair(TFixOrbit& a, TFixOrbit& b, int32_t Lim,
                    TOrbitCheck check = TOrbitCheck::StopOnRepeat);
