// The 150-bit iteration in slices, for threads that must stop or let events run between them:
// FixIterateFrom's count and errors, for any way of cutting the orbit into slices.
#pragma once

#include <cstdint>

#include "fixed/fix150.h"
#include "fixed/fix_orbit.h"

class TFixSlicedOrbit {
public:
    TFixSlicedOrbit(const TFix150& cx, const TFix150& cy, int32_t Lim);

    // Runs on to iteration `last` at most; true once the count is known. EIntOverflow where
    // FixIterateFrom raises it (for a point that is not small, in the first iteration).
    bool RunTo(int32_t last);
    bool Done() const { return done_; }
    int32_t Count() const { return count_; }  // FixIterateFrom's result, once Done
    int32_t Iterations() const { return steps_.n; }
    // The iteration after which a repeated state ended the orbit, or 0.
    int32_t RepeatFoundAt() const { return repeated_ ? steps_.n : 0; }

    // Two orbits of the same limit side by side (fixed/README.md, "Two orbits at once") to
    // iteration `last` at most, each giving exactly what it gives alone.
    friend void RunPairTo(TFixSlicedOrbit& a, TFixSlicedOrbit& b, int32_t last);

private:
    void Ended(fix150_detail::TStepEnd end);

    TFix150 cx_, cy_;
    fix150_detail::TSmallOrbit steps_;  // the orbit's state, for a small point
    int32_t lim_;
    bool small_;
    bool done_;
    bool repeated_ = false;
    int32_t count_ = NotEscaped;
};
