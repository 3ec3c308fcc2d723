#include "fixed/fix_iteration.h"

#include "fixed/fix_mul.h"
#include "fixed/fix_loop.h"
#include "fixed/fix_word_steps.h"
#include "platform/runtime/checked.h"

void FixPoint(Extended Hi, Extended Lo, TFix150& result)
{
    FixFromExtended(Hi, result);
    TFix150 low;
    FixFromExtended(Lo, low);
    FixAdd(result, low);
}

namespace fix150_detail {

[[gnu::noinline, gnu::cold]] bool TestedDifferences(const TStepWords& p, const TFix150& cx,
                                                    const TFix150& cy, TWords& zx, TWords& zy)
{
    const TFixStepProducts s{Fix150Of(p.sx), Fix150Of(p.sy), Fix150Of(p.cross)};
    TFix150 x, y;
    if (!DifferencesChecked(s, cx, cy, x, y))
        return false;
    zx = WordsOf(x);
    zy = WordsOf(y);
    return true;
}

[[gnu::noinline, gnu::cold]] int TestedAboveFour(const TStepWords& p)
{
    return AboveFourChecked(Fix150Of(p.sx), Fix150Of(p.sy));
}

[[gnu::noinline, gnu::cold]] unsigned TestedProducts(const TWords& zx, const TWords& zy,
                                                     TStepWords& p)
{
    TFixStepProducts s{};
    const unsigned raised = StepProductsByWords(Fix150Of(zx), Fix150Of(zy), s);
    p = {WordsOf(s.sx), WordsOf(s.sy), WordsOf(s.cross)};
    return raised;
}

}  // namespace fix150_detail

// One choice of check per call, so the loops never ask.
int32_t FixIterateFrom(const TFix150& cx, const TFix150& cy, int32_t Lim, TOrbitCheck check,
                       int32_t* repeatFoundAt)
{
    using fix150_detail::IterateOneOrbit;
    TFixOrbit orbit{cx, cy};
    if (check == TOrbitCheck::NoRepeatWatch)
        IterateOneOrbit<TOrbitCheck::NoRepeatWatch>(orbit, Lim);
    else
        IterateOneOrbit<TOrbitCheck::StopOnRepeat>(orbit, Lim);
    if (repeatFoundAt != nullptr)
        *repeatFoundAt = orbit.repeatFoundAt;
    if (orbit.raised)
        RaiseIntOverflow();
    return orbit.count;
}

void FixIteratePair(TFixOrbit& a, TFixOrbit& b, int32_t Lim, TOrbitCheck check)
{
    using fix150_detail::IteratePairOrbits;
    if (check == TOrbitCheck::NoRepeatWatch)
        IteratePairOrbits<TOrbitCheck::NoRepeatWatch>(a, b, Lim);
    else
        IteratePairOrbits<TOrbitCheck::StopOnRepeat>(a, b, Lim);
}

int32_t FixIterate(Extended XHi, Extended XLo, Extended YHi, Extended YLo, int32_t Lim)
{
    // Both conversions of x, and their sum, come before those of y.
    TFix150 cx, cy;
    FixPoint(XHi, XLo, cx);
    FixPoint(YHi, YLo, cy);
    return FixIterateFrom(cx, cy, Lim);
}
