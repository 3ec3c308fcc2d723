#include "fixed/fix_iteration.h"

#include "fixed/fix_orbit.h"
#include "platform/runtime/checked.h"
#include "platform/runtime/errors.h"

void FixPoint(Extended Hi, Extended Lo, TFix150& result)
{
    FixFromExtended(Hi, result);
    TFix150 low;
    FixFromExtended(Lo, low);
    FixAdd(result, low);
}

namespace fix150_detail {

int32_t TestedIterate(const TFix150& cx, const TFix150& cy, int32_t Lim)
{
    TFix150 zx{}, zy{}, sx{}, sy{};
    for (int32_t n = 1; n <= Lim; ++n) {
        FixMul(zy, zx);
        FixDouble(zy);
        FixSub(zy, cy);
        zx = sx;
        FixSub(zx, sy);
        FixSub(zx, cx);
        sx = zx;
        FixSquare(sx);
        sy = zy;
        FixSquare(sy);
        // 4 - sx - sy is exact, so |z|^2 = 4 exactly does not escape.
        TFix150 t{4, 0, 0, 0, 0, 0};
        FixSub(t, sx);
        FixSub(t, sy);
        if (t.L0 < 0)
            return n;
    }
    return NotEscaped;
}

namespace {

void SetResult(TFixOrbit& orbit, int32_t count, bool raised, int32_t repeatFoundAt)
{
    orbit.count = count;
    orbit.raised = raised;
    orbit.repeatFoundAt = repeatFoundAt;
}

// An orbit's result from how its run ended.
void Record(TStepEnd end, const TSmallOrbit& steps, TFixOrbit& orbit)
{
    SetResult(orbit, end == TStepEnd::Escaped ? steps.n : NotEscaped, false,
              end == TStepEnd::Repeated ? steps.n : 0);
}

// A point that is not small: it ends in iteration 1, by the tested operations.
void IterateTested(TFixOrbit& orbit, int32_t Lim)
{
    try {
        SetResult(orbit, TestedIterate(orbit.cx, orbit.cy, Lim), false, 0);
    } catch (const EIntOverflow&) {
        SetResult(orbit, 0, true, 0);
    }
}

// One orbit alone, its error kept in it as in a pair.
template <TOrbitCheck Check> void IterateOne(TFixOrbit& orbit, int32_t Lim)
{
    if (Lim <= 0)
        return SetResult(orbit, NotEscaped, false, 0);
    if (!IsSmallPoint(orbit.cx, orbit.cy))
        return IterateTested(orbit, Lim);
    TSmallOrbit steps(orbit.cx, orbit.cy);
    Record(RunAlone<Check>(steps, Lim), steps, orbit);
}

template <TOrbitCheck Check> void IteratePair(TFixOrbit& a, TFixOrbit& b, int32_t Lim)
{
    if (Lim <= 0 || !IsSmallPoint(a.cx, a.cy) || !IsSmallPoint(b.cx, b.cy)) {
        IterateOne<Check>(a, Lim);
        IterateOne<Check>(b, Lim);
        return;
    }
    TSmallOrbit stepsA(a.cx, a.cy), stepsB(b.cx, b.cy);
    TStepEnd endA, endB;
    RunPair<Check>(stepsA, stepsB, Lim, endA, endB);
    Record(endA, stepsA, a);
    Record(endB, stepsB, b);
}

}  // namespace
}  // namespace fix150_detail

// One choice of check per call, so the loops never ask.
int32_t FixIterateFrom(const TFix150& cx, const TFix150& cy, int32_t Lim, TOrbitCheck check,
                       int32_t* repeatFoundAt)
{
    using fix150_detail::IterateOne;
    TFixOrbit orbit{cx, cy};
    if (check == TOrbitCheck::NoRepeatWatch)
        IterateOne<TOrbitCheck::NoRepeatWatch>(orbit, Lim);
    else
        IterateOne<TOrbitCheck::StopOnRepeat>(orbit, Lim);
    if (repeatFoundAt != nullptr)
        *repeatFoundAt = orbit.repeatFoundAt;
    if (orbit.raised)
        RaiseIntOverflow();
    return orbit.count;
}

void FixIteratePair(TFixOrbit& a, TFixOrbit& b, int32_t Lim, TOrbitCheck check)
{
    using fix150_detail::IteratePair;
    if (check == TOrbitCheck::NoRepeatWatch)
        IteratePair<TOrbitCheck::NoRepeatWatch>(a, b, Lim);
    else
        IteratePair<TOrbitCheck::StopOnRepeat>(a, b, Lim);
}

int32_t FixIterate(Extended XHi, Extended XLo, Extended YHi, Extended YLo, int32_t Lim)
{
    // Both conversions of x, and their sum, come before those of y.
    TFix150 cx, cy;
    FixPoint(XHi, XLo, cx);
    FixPoint(YHi, YLo, cy);
    return FixIterateFrom(cx, cy, Lim);
}
