#include "tests/reference/fix_orbit_variants.h"

#include "fixed/fix_sliced_orbit.h"
#include "platform/runtime/errors.h"

namespace {

using namespace fix150_detail;

// The loops' watch that watches nothing: every run goes to the limit or the escape.
struct TNoRepeatWatch {
    [[gnu::always_inline]] static bool Repeats(const TSmallOrbit&, TWords, TWords) { return false; }
    [[gnu::always_inline]] static void SaveIfDue(TSmallOrbit&) {}
    [[gnu::always_inline]] static int32_t RunEnd(const TSmallOrbit&, int32_t Lim) { return Lim; }
};

void SetResult(TFixOrbit& orbit, int32_t count, bool raised, int32_t repeatFoundAt)
{
    orbit.count = count;
    orbit.raised = raised;
    orbit.repeatFoundAt = repeatFoundAt;
}

void FinishSliced(const TFixSlicedOrbit& sliced, TFixOrbit& orbit)
{
    SetResult(orbit, sliced.Count(), false, sliced.RepeatFoundAt());
}

// The program's orbit run to its end, its error kept in the result.
void RunSliced(TFixSlicedOrbit& sliced, TFixOrbit& orbit, int32_t Lim)
{
    try {
        sliced.RunTo(Lim);
    } catch (const EIntOverflow&) {
        return SetResult(orbit, 0, true, 0);
    }
    FinishSliced(sliced, orbit);
}

// The loop without the repeat watch, one orbit alone.
void IterateUnwatched(TFixOrbit& orbit, int32_t Lim)
{
    if (Lim <= 0)
        return SetResult(orbit, NotEscaped, false, 0);
    if (!IsSmallPoint(orbit.cx, orbit.cy)) {
        try {
            SetResult(orbit, TestedIterate(orbit.cx, orbit.cy, Lim), false, 0);
        } catch (const EIntOverflow&) {
            SetResult(orbit, 0, true, 0);
        }
        return;
    }
    TSmallOrbit steps(orbit.cx, orbit.cy);
    const TStepEnd end = RunAlone<TNoRepeatWatch>(steps, Lim);
    SetResult(orbit, end == TStepEnd::Escaped ? steps.n : NotEscaped, false, 0);
}

void PairUnwatched(TFixOrbit& a, TFixOrbit& b, int32_t Lim)
{
    if (Lim <= 0 || !IsSmallPoint(a.cx, a.cy) || !IsSmallPoint(b.cx, b.cy)) {
        IterateUnwatched(a, Lim);
        IterateUnwatched(b, Lim);
        return;
    }
    TSmallOrbit stepsA(a.cx, a.cy), stepsB(b.cx, b.cy);
    TStepEnd endA, endB;
    RunPair<TNoRepeatWatch>(stepsA, stepsB, Lim, endA, endB);
    SetResult(a, endA == TStepEnd::Escaped ? stepsA.n : NotEscaped, false, 0);
    SetResult(b, endB == TStepEnd::Escaped ? stepsB.n : NotEscaped, false, 0);
}

}  // namespace

int32_t FixIterateFrom(const TFix150& cx, const TFix150& cy, int32_t Lim, TOrbitCheck check,
                       int32_t* repeatFoundAt)
{
    TFixOrbit orbit{cx, cy};
    if (check == TOrbitCheck::NoRepeatWatch) {
        IterateUnwatched(orbit, Lim);
    } else {
        TFixSlicedOrbit sliced(cx, cy, Lim);
        RunSliced(sliced, orbit, Lim);
    }
    if (repeatFoundAt != nullptr)
        *repeatFoundAt = orbit.repeatFoundAt;
    if (orbit.raised)
        RaiseIntOverflow();
    return orbit.count;
}

// With the watch: the program's pair, in one slice to the limit; a point that is not small
// runs alone, as the program's pairs run it.
void FixIteratePair(TFixOrbit& a, TFixOrbit& b, int32_t Lim, TOrbitCheck check)
{
    if (check == TOrbitCheck::NoRepeatWatch)
        return PairUnwatched(a, b, Lim);
    TFixSlicedOrbit slicedA(a.cx, a.cy, Lim), slicedB(b.cx, b.cy, Lim);
    if (IsSmallPoint(a.cx, a.cy) && IsSmallPoint(b.cx, b.cy)) {
        RunPairTo(slicedA, slicedB, Lim);
        FinishSliced(slicedA, a);
        FinishSliced(slicedB, b);
        return;
    }
    RunSliced(slicedA, a, Lim);
    RunSliced(slicedB, b, Lim);
}
