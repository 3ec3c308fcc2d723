// The 150-bit iteration as the tests, benchmarks and fuzz target call it: with or without the
// repeat watch, reporting where a repeat ended an orbit, and two orbits side by side with each
// one's error kept in it. With the repeat watch these run the program's own code
// (TFixSlicedOrbit, RunPairTo); without it, the same loops (fixed/fix_orbit.h) instantiated here.
#pragma once

#include <cstdint>

#include "fixed/fix150.h"
#include "fixed/fix_iteration.h"
#include "fixed/fix_orbit.h"

// Whether the loops watch for an orbit that comes back to an earlier state. Both ways give the
// same result for every point; the program runs StopOnRepeat, and the tests and benchmarks
// compare it with NoRepeatWatch.
enum class TOrbitCheck { NoRepeatWatch, StopOnRepeat };

// FixIterateFrom with a choice of check. With StopOnRepeat and a non-null repeatFoundAt,
// *repeatFoundAt receives the iteration after which a repeated state ended the loop, or 0.
int32_t FixIterateFrom(const TFix150& cx, const TFix150& cy, int32_t Lim, TOrbitCheck check,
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
