#include "fixed/fix_iteration.h"

#include <cassert>

#include "fixed/fix_kernels.h"
#include "fixed/fix_mul.h"
#include "fixed/fix_mul_columns.h"
#include "fixed/fix_step.h"
#include "platform/runtime/checked.h"

void FixPoint(Extended Hi, Extended Lo, TFix150& result)
{
    FixFromExtended(Hi, result);
    TFix150 low;
    FixFromExtended(Lo, low);
    FixAdd(result, low);
}

namespace fix150_detail::plain {

// The sums and differences of a step in one pass over the limbs each (kSmall, fixed/fix_step.h).
inline int32_t CarryOut(int32_t s)
{
    return s >> 30;  // floor(s / 2^30): -2 .. 1 for the sums below
}

// zy := 2 * cross - cy and zx := sx - sy - cx. Needs |cross|, |cx|, |cy| and the squares
// sx, sy (never negative) below 2^29.
[[gnu::always_inline]] inline void SmallDifferences(const TFixStepProducts& p, const TFix150& cx,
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

// The tested paths, for operands outside the fast range: out of the loop's body, and
// reporting EIntOverflow as false.
[[gnu::noinline, gnu::cold]] bool TestedDifferences(const TFixStepProducts& p, const TFix150& cx,
                                                    const TFix150& cy, TFix150& zx, TFix150& zy)
{
    try {
        zy = p.cross;
        FixDouble(zy);
        FixSub(zy, cy);
        zx = p.sx;
        FixSub(zx, p.sy);
        FixSub(zx, cx);
        return true;
    } catch (const EIntOverflow&) {
        return false;
    }
}

[[gnu::noinline, gnu::cold]] int TestedAboveFour(const TFix150& sx, const TFix150& sy)
{
    try {
        return AboveFourChecked(sx, sy) ? 1 : 0;
    } catch (const EIntOverflow&) {
        return -1;
    }
}

// The plain kernel's steps for the shared loop (fix_loop-inl.h).
struct TKernelOps {
    using Value = TFix150;
    using Products = TFixStepProducts;
    struct Point {
        TFix150 cx, cy;
        bool small;  // both in the fast range
    };

    static Point PointOf(const TFix150& cx, const TFix150& cy)
    {
        return {cx, cy, InFastRange(cx.L0) && InFastRange(cy.L0)};
    }
    static TFix150 Zero() { return TFix150{}; }
    static TFixStepProducts ZeroProducts() { return TFixStepProducts{}; }

    [[gnu::always_inline]] static bool Differences(const TFixStepProducts& p, const Point& c,
                                                   TFix150& zx, TFix150& zy)
    {
        const bool smallSquares = p.sx.L0 < kSmall && p.sy.L0 < kSmall;
        if (c.small && smallSquares && InFastRange(p.cross.L0)) [[likely]] {
            SmallDifferences(p, c.cx, c.cy, zx, zy);
            return true;
        }
        return TestedDifferences(p, c.cx, c.cy, zx, zy);
    }

    [[gnu::always_inline]] static unsigned StepProducts(const TFix150& zx, const TFix150& zy,
                                                        TFixStepProducts& p)
    {
        return StepProductsColumns(zx, zy, p);
    }

    [[gnu::always_inline]] static int AboveFour(const TFixStepProducts& p)
    {
        if (p.sx.L0 < kSmall && p.sy.L0 < kSmall) [[likely]]
            return SmallSumAboveFour(p.sx, p.sy) ? 1 : 0;
        return TestedAboveFour(p.sx, p.sy);
    }

    // The lowest limb almost always differs, so one compare settles most iterations.
    [[gnu::always_inline]] static bool Same(const TFix150& zx, const TFix150& zy,
                                            const TFix150& savedX, const TFix150& savedY)
    {
        return zx.L5 == savedX.L5 && zx == savedX && zy == savedY;
    }
};

}  // namespace fix150_detail::plain

#define FIX_LOOP_NAMESPACE plain
#define FIX_LOOP [[gnu::always_inline]] inline
#define FIX_LOOP_ENTRY
#define FIX_LOOP_OUTLINE [[gnu::noinline]]
#define FIX_LOOP_PAIRS 0
#include "fixed/fix_loop-inl.h"
#undef FIX_LOOP_NAMESPACE
#undef FIX_LOOP
#undef FIX_LOOP_ENTRY
#undef FIX_LOOP_OUTLINE
#undef FIX_LOOP_PAIRS

namespace fix150_detail::plain {
namespace {

bool Mul(TFix150& A, TFix150 B) { return MulColumns(A, B); }
bool Square(TFix150& A) { return SquareColumns(A); }
unsigned StepProducts(const TFix150& zx, const TFix150& zy, TFixStepProducts& p)
{
    return StepProductsColumns(zx, zy, p);
}

}  // namespace

// Two orbits side by side ran 1.2 to 1.35 times slower than one after the other in this
// kernel (AMD EPYC, Zen 3), so it has no side-by-side loop and its pair runs them in turn.
const TKernelEntries kEntries{Mul, Square, StepProducts, IterateOne, IteratePairInTurn};

}  // namespace fix150_detail::plain

using fix150_detail::EntriesOf;

int32_t FixIterateFromIn(TFixKernel kernel, const TFix150& cx, const TFix150& cy, int32_t Lim,
                         TOrbitCheck check, int32_t* repeatFoundAt)
{
    return EntriesOf(kernel).iterateOne(check, cx, cy, Lim, repeatFoundAt);
}

int32_t FixIterateFrom(const TFix150& cx, const TFix150& cy, int32_t Lim, TOrbitCheck check,
                       int32_t* repeatFoundAt)
{
    // The table is looked up once, and each call runs a loop built wholly for its kernel.
    static const fix150_detail::TKernelEntries& entries = EntriesOf(FixKernel());
    return entries.iterateOne(check, cx, cy, Lim, repeatFoundAt);
}

void FixIteratePairIn(TFixKernel kernel, TFixOrbit& a, TFixOrbit& b, int32_t Lim, TOrbitCheck check)
{
    EntriesOf(kernel).iteratePair(check, a, b, Lim);
}

void FixIteratePair(TFixOrbit& a, TFixOrbit& b, int32_t Lim, TOrbitCheck check)
{
    static const fix150_detail::TKernelEntries& entries = EntriesOf(FixKernel());
    entries.iteratePair(check, a, b, Lim);
}

int32_t FixIterate(Extended XHi, Extended XLo, Extended YHi, Extended YLo, int32_t Lim)
{
    // Both conversions of x, and their sum, come before those of y.
    TFix150 cx, cy;
    FixPoint(XHi, XLo, cx);
    FixPoint(YHi, YLo, cy);
    return FixIterateFrom(cx, cy, Lim);
}
