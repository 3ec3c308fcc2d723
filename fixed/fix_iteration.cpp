#include "fixed/fix_iteration.h"

#include <cassert>

#include "fixed/fix_mul.h"
#include "fixed/fix_mul_columns.h"
#include "fixed/fix_step.h"
#include "fixed/fix_vector_forms.h"
#include "platform/runtime/checked.h"

using fix150_detail::AboveFourChecked;
using fix150_detail::InFastRange;
using fix150_detail::kCrossRaised;
using fix150_detail::kSmall;
using fix150_detail::kSquareRaised;
using fix150_detail::StepProductsColumns;
using fix150_detail::TStepProducts;

void FixPoint(Extended Hi, Extended Lo, TFix150& result)
{
    FixFromExtended(Hi, result);
    TFix150 low;
    FixFromExtended(Lo, low);
    FixAdd(result, low);
}

namespace {

// Repeat detection: the state after an iteration is (zx, zy, sx, sy), and each iteration is a
// fixed function of that state and c, errors included. sx and sy are themselves FixMul squares
// of zx and zy (and 0 = 0^2 at the start), so (zx, zy) alone fixes the state. When the state
// after iteration n equals the one after an earlier iteration m (or the start), iterations
// n+1, n+2, ... repeat m+1 .. n, all of which passed the escape test without raising: the
// point can never escape or raise, and the limit would end it with NotEscaped. Stopping there
// changes no result. States are saved after iterations 1, 2, 4, 8, ... (Brent), so a cycle is
// found within a few times the length of its lead-in plus its period.
struct TRepeatWatch {
    TFix150 savedX{}, savedY{};  // the state at the start, before iteration 1
    uint64_t nextSave = 1;

    // True when (zx, zy) after iteration n repeats the saved state.
    bool Repeats(const TFix150& zx, const TFix150& zy, int32_t n)
    {
        // The lowest limb almost always differs, so one compare settles most iterations.
        if (zx.L5 == savedX.L5 && zx == savedX && zy == savedY) [[unlikely]]
            return true;
        if (static_cast<uint64_t>(n) == nextSave) [[unlikely]] {
            savedX = zx;
            savedY = zy;
            nextSave *= 2;
        }
        return false;
    }
};

// The step's products in the plain form (the vector loops are in fix_iteration_vector.inc).
struct PlainProducts {
    [[gnu::always_inline]] static unsigned Of(const TFix150& zx, const TFix150& zy,
                                              TStepProducts& p)
    {
        return StepProductsColumns(zx, zy, p);
    }
};

// The sums and differences of a step in one pass over the limbs each (kSmall, fixed/fix_step.h).
inline int32_t CarryOut(int32_t s)
{
    return s >> 30;  // floor(s / 2^30): -2 .. 1 for the sums below
}

// zy := 2 * cross - cy and zx := sx - sy - cx. Needs |cross|, |cx|, |cy| and the squares
// sx, sy (never negative) below 2^29.
[[gnu::always_inline]] inline void SmallDifferences(const TStepProducts& p, const TFix150& cx,
                                                    const TFix150& cy, TFix150& zx, TFix150& zy)
{
    assert(InFastRange(p.cross.L0) && InFastRange(cx.L0) && InFastRange(cy.L0));
    assert(p.sx.L0 >= 0 && p.sx.L0 < kSmall && p.sy.L0 >= 0 && p.sy.L0 < kSmall);
    int32_t y = 2 * p.cross.L5 - cy.L5;
    int32_t x = p.sx.L5 - p.sy.L5 - cx.L5;
    zy.L5 = y & FixFractionMask;
    zx.L5 = x & FixFractionMask;
    y = 2 * p.cross.L4 - cy.L4 + CarryOut(y);
    x = p.sx.L4 - p.sy.L4 - cx.L4 + CarryOut(x);
    zy.L4 = y & FixFractionMask;
    zx.L4 = x & FixFractionMask;
    y = 2 * p.cross.L3 - cy.L3 + CarryOut(y);
    x = p.sx.L3 - p.sy.L3 - cx.L3 + CarryOut(x);
    zy.L3 = y & FixFractionMask;
    zx.L3 = x & FixFractionMask;
    y = 2 * p.cross.L2 - cy.L2 + CarryOut(y);
    x = p.sx.L2 - p.sy.L2 - cx.L2 + CarryOut(x);
    zy.L2 = y & FixFractionMask;
    zx.L2 = x & FixFractionMask;
    y = 2 * p.cross.L1 - cy.L1 + CarryOut(y);
    x = p.sx.L1 - p.sy.L1 - cx.L1 + CarryOut(x);
    zy.L1 = y & FixFractionMask;
    zx.L1 = x & FixFractionMask;
    zy.L0 = 2 * p.cross.L0 - cy.L0 + CarryOut(y);
    zx.L0 = p.sx.L0 - p.sy.L0 - cx.L0 + CarryOut(x);
}

// Whether sx + sy > 4, for squares below 2^29: the sign of 4 - sx - sy, which is then exact.
[[gnu::always_inline]] inline bool SmallSumAboveFour(const TFix150& sx, const TFix150& sy)
{
    assert(sx.L0 >= 0 && sx.L0 < kSmall && sy.L0 >= 0 && sy.L0 < kSmall);
    int32_t s = sx.L5 + sy.L5;
    int32_t rest = s & FixFractionMask;
    s = sx.L4 + sy.L4 + CarryOut(s);
    rest |= s & FixFractionMask;
    s = sx.L3 + sy.L3 + CarryOut(s);
    rest |= s & FixFractionMask;
    s = sx.L2 + sy.L2 + CarryOut(s);
    rest |= s & FixFractionMask;
    s = sx.L1 + sy.L1 + CarryOut(s);
    rest |= s & FixFractionMask;
    const int32_t whole = sx.L0 + sy.L0 + CarryOut(s);  // the integer part of sx + sy
    return whole > 4 || (whole == 4 && rest != 0);
}

// Iteration n forms zy and zx from the previous point as the row form does (cross product,
// doubling, differences), then the three products of the new point at once: its squares, which
// this iteration's escape test needs, and zy*zx, the cross product of iteration n+1. A failure
// of the squares raises in iteration n; a failure of the cross product is kept and raised at
// the start of iteration n+1, where FixMul(zy, zx) would have raised it, so an iteration that
// escapes or ends the loop never raises for it. Every result and error is the row form's.
template <class Products, TOrbitCheck Check>
[[gnu::always_inline]] inline int32_t IterateLoop(const TFix150& cx, const TFix150& cy, int32_t Lim,
                                                  int32_t* repeatFoundAt)
{
    if (repeatFoundAt != nullptr)
        *repeatFoundAt = 0;
    if (Lim <= 0)
        return NotEscaped;
    TFix150 zx{}, zy{};
    TStepProducts p{};  // the products of z = 0
    bool crossRaised = false;
    const bool smallC = InFastRange(cx.L0) && InFastRange(cy.L0);
    [[maybe_unused]] TRepeatWatch watch;
    // n never passes Lim, so counting cannot overflow even for Lim = 2^31-1.
    for (int32_t n = 1;; ++n) {
        if (crossRaised) [[unlikely]]
            RaiseIntOverflow();
        const bool smallSquares = p.sx.L0 < kSmall && p.sy.L0 < kSmall;
        if (smallC && smallSquares && InFastRange(p.cross.L0)) [[likely]] {
            SmallDifferences(p, cx, cy, zx, zy);
        } else {
            zy = p.cross;
            FixDouble(zy);
            FixSub(zy, cy);
            zx = p.sx;
            FixSub(zx, p.sy);
            FixSub(zx, cx);
        }
        const unsigned raised = Products::Of(zx, zy, p);
        if ((raised & kSquareRaised) != 0) [[unlikely]]
            RaiseIntOverflow();
        // 4 - sx - sy is exact, so |z|^2 = 4 exactly does not escape.
        if (p.sx.L0 < kSmall && p.sy.L0 < kSmall) [[likely]] {
            if (SmallSumAboveFour(p.sx, p.sy))
                return n;
        } else {
            if (AboveFourChecked(p.sx, p.sy))
                return n;
        }
        if constexpr (Check == TOrbitCheck::StopOnRepeat) {
            if (watch.Repeats(zx, zy, n)) {
                if (repeatFoundAt != nullptr)
                    *repeatFoundAt = n;
                return NotEscaped;
            }
        }
        if (n == Lim)
            return NotEscaped;
        crossRaised = (raised & kCrossRaised) != 0;
    }
}

template <TOrbitCheck Check>
int32_t IteratePlain(const TFix150& cx, const TFix150& cy, int32_t Lim, int32_t* repeatFoundAt)
{
    return IterateLoop<PlainProducts, Check>(cx, cy, Lim, repeatFoundAt);
}

}  // namespace

int32_t FixIterateFromIn(TMulForm form, const TFix150& cx, const TFix150& cy, int32_t Lim,
                         TOrbitCheck check, int32_t* repeatFoundAt)
{
    assert(ProcessorRuns(form));
    // One choice per call, so the loop itself never asks which form it runs.
    switch (form) {
    case TMulForm::Plain: break;
    case TMulForm::Avx2: return fix150_detail::avx2::Iterate(check, cx, cy, Lim, repeatFoundAt);
    case TMulForm::Avx512: return fix150_detail::avx512::Iterate(check, cx, cy, Lim, repeatFoundAt);
    }
    if (check == TOrbitCheck::Plain)
        return IteratePlain<TOrbitCheck::Plain>(cx, cy, Lim, repeatFoundAt);
    return IteratePlain<TOrbitCheck::StopOnRepeat>(cx, cy, Lim, repeatFoundAt);
}

int32_t FixIterateFrom(const TFix150& cx, const TFix150& cy, int32_t Lim, TOrbitCheck check,
                       int32_t* repeatFoundAt)
{
    return FixIterateFromIn(FixMulForm(), cx, cy, Lim, check, repeatFoundAt);
}

int32_t FixIterate(Extended XHi, Extended XLo, Extended YHi, Extended YLo, int32_t Lim)
{
    // Both conversions of x, and their sum, come before those of y.
    TFix150 cx, cy;
    FixPoint(XHi, XLo, cx);
    FixPoint(YHi, YLo, cy);
    return FixIterateFrom(cx, cy, Lim);
}
