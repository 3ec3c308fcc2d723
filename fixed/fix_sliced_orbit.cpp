/*
 * Runs one orbit, or two in step, slice by slice: each call resumes from the state in steps_, and
 * Ended records the result.
 */
#include "fixed/fix_sliced_orbit.h"

using fix150_detail::TStepEnd;
using TWatch = fix150_detail::TStopOnRepeat;

TFixSlicedOrbit::TFixSlicedOrbit(const TFix150& cx, const TFix150& cy, int32_t Lim)
    : cx_(cx), cy_(cy), steps_(cx, cy), lim_(Lim),
      small_(fix150_detail::IsSmallPoint(cx, cy)), done_(Lim <= 0)
{
}

void TFixSlicedOrbit::Ended(TStepEnd end)
{
    // Only the slice ran out: with lim_ 1000 and last 100, the next call resumes at iteration 101.
    if (end == TStepEnd::Continue)
        return;
    done_ = true;
    repeated_ = end == TStepEnd::Repeated;
    count_ = end == TStepEnd::Escaped ? steps_.n : NotEscaped;
}

// Any other point than a small one ends in iteration 1, so it needs no slices.
bool TFixSlicedOrbit::RunTo(int32_t last)
{
    if (done_)
        return true;
    if (!small_) {
        // If this raises, done_ stays false, so a later call raises again.
        count_ = fix150_detail::TestedIterate(cx_, cy_, lim_);
        done_ = true;
        return true;
    }
    Ended(fix150_detail::RunAlone<TWatch>(steps_, lim_, last));
    return done_;
}

void RunPairTo(TFixSlicedOrbit& a, TFixSlicedOrbit& b, int32_t last)
{
    // RunPair takes one limit and counts both orbits by a's n, so these must match.
    const bool together = !a.done_ && !b.done_ && a.small_ && b.small_ && a.lim_ == b.lim_ &&
        a.steps_.n == b.steps_.n;
    if (!together) {
        a.RunTo(last);
        b.RunTo(last);
        return;
    }
    TStepEnd endA, endB;
    fix150_detail::RunPair<TWatch>(a.steps_, b.steps_, a.lim_, endA, endB, last);
    a.Ended(endA);
    b.Ended(endB);
}
