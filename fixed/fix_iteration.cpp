#include "fixed/fix_iteration.h"

#include "fixed/fix_kernels.h"
#include "fixed/fix_mul.h"
#include "fixed/fix_mul_words.h"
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

// The tested paths of fix_step.h on the words, for operands outside the fast range: out of the
// loop's body.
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

// Both squares (never negative) below 2^29: then the one-pass sums and the escape test
// cannot fail (kSmall, fixed/fix_step.h).
[[gnu::always_inline]] inline bool SmallSquares(const TStepWords& p)
{
    return IntegerBelow(p.sx, kSmall) && IntegerBelow(p.sy, kSmall);
}

// The plain kernel's steps for the shared loop (fix_loop-inl.h), on the 192-bit words of
// fixed/fix_mul_words.h: in the fast range every sum below is the exact one, which is what the
// tested limb operations give there.
struct TKernelOps {
    using Value = TWords;
    using Products = TStepWords;
    struct Point {
        TFix150 cx, cy;
        TWords cxWords, cyWords;
        bool small;  // both in the fast range
    };

    static Point PointOf(const TFix150& cx, const TFix150& cy)
    {
        return {cx, cy, WordsOf(cx), WordsOf(cy),
                InFastRange(cx.L0) && InFastRange(cy.L0)};
    }
    static TWords Zero() { return TWords{}; }
    static TStepWords ZeroProducts() { return TStepWords{}; }

    // zy := 2 * cross - cy and zx := sx - sy - cx, exact in 192 bits.
    [[gnu::always_inline]] static bool Differences(const TStepWords& p, const Point& c, TWords& zx,
                                                   TWords& zy)
    {
        if (c.small && SmallSquares(p) && InFastRange(p.cross)) [[likely]] {
            zy = Difference(Sum(p.cross, p.cross), c.cyWords);
            zx = Difference(Difference(p.sx, p.sy), c.cxWords);
            return true;
        }
        return TestedDifferences(p, c.cx, c.cy, zx, zy);
    }

    [[gnu::always_inline]] static unsigned StepProducts(const TWords& zx, const TWords& zy,
                                                        TStepWords& p)
    {
        if (InFastRange(zx) && InFastRange(zy)) [[likely]]
            return FastStepWords(zx, zy, p);
        return TestedProducts(zx, zy, p);
    }

    // Each orbit's products in one straight run, which the processor overlaps.
    [[gnu::always_inline]] static void StepProductsPair(const TWords& zxA, const TWords& zyA,
                                                        TStepWords& pA, unsigned& raisedA,
                                                        const TWords& zxB, const TWords& zyB,
                                                        TStepWords& pB, unsigned& raisedB)
    {
        raisedA = StepProducts(zxA, zyA, pA);
        raisedB = StepProducts(zxB, zyB, pB);
    }

    // sx + sy > 4 = 2^152 / 2^150, exactly, for squares below 2^29.
    [[gnu::always_inline]] static int AboveFour(const TStepWords& p)
    {
        if (!SmallSquares(p)) [[unlikely]]
            return TestedAboveFour(p);
        const TWords s = Sum(p.sx, p.sy);
        constexpr uint64_t kFour = uint64_t{4} << 22;
        return s.w[2] > kFour || (s.w[2] == kFour && (s.w[1] | s.w[0]) != 0) ? 1 : 0;
    }

    // The lowest word almost always differs, so one compare settles most iterations.
    [[gnu::always_inline]] static bool Same(const TWords& zx, const TWords& zy,
                                            const TWords& savedX, const TWords& savedY)
    {
        return zx.w[0] == savedX.w[0] && zx == savedX && zy == savedY;
    }
};

}  // namespace fix150_detail::plain

#define FIX_LOOP_NAMESPACE plain
#define FIX_LOOP [[gnu::always_inline]] inline
#define FIX_LOOP_ENTRY
#define FIX_LOOP_OUTLINE [[gnu::noinline]]
#define FIX_LOOP_PAIRS 1
#include "fixed/fix_loop-inl.h"
#undef FIX_LOOP_NAMESPACE
#undef FIX_LOOP
#undef FIX_LOOP_ENTRY
#undef FIX_LOOP_OUTLINE
#undef FIX_LOOP_PAIRS

namespace fix150_detail::plain {
namespace {

bool Mul(TFix150& A, TFix150 B) { return MulByWords(A, B); }
bool Square(TFix150& A) { return SquareByWords(A); }
unsigned StepProducts(const TFix150& zx, const TFix150& zy, TFixStepProducts& p)
{
    return StepProductsByWords(zx, zy, p);
}

}  // namespace

// Two orbits side by side: one orbit's chain of multiplications and carries leaves most of
// the processor's units idle, and the other's fills them (fixed/README.md has the figures).
const TKernelEntries kEntries{Mul, Square, StepProducts, IterateOne, IteratePair};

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
