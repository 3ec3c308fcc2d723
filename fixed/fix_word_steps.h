// The iteration step on the 192-bit words of fixed/fix_mul_words.h, as the loop of
// fixed/fix_loop.h runs it: the new point, the three products, the escape test and the state
// compare. Internal to fixed/.
#pragma once

#include <cstdint>

#include "fixed/fix150.h"
#include "fixed/fix_mul.h"
#include "fixed/fix_mul_words.h"
#include "fixed/fix_step.h"

namespace fix150_detail {

// The tested paths of fix_step.h on the words, for operands outside the fast range: out of the
// loop's body (fix_iteration.cpp).
[[gnu::noinline, gnu::cold]] bool TestedDifferences(const TStepWords& p, const TFix150& cx,
                                                    const TFix150& cy, TWords& zx, TWords& zy);
[[gnu::noinline, gnu::cold]] int TestedAboveFour(const TStepWords& p);
[[gnu::noinline, gnu::cold]] unsigned TestedProducts(const TWords& zx, const TWords& zy,
                                                     TStepWords& p);

// Both squares (never negative) below 2^29: then the one-pass sums and the escape test
// cannot fail (kSmall, fixed/fix_step.h).
[[gnu::always_inline]] inline bool SmallSquares(const TStepWords& p)
{
    return IntegerBelow(p.sx, kSmall) && IntegerBelow(p.sy, kSmall);
}

// The steps of the loop: in the fast range every sum below is the exact one, which is what the
// tested limb operations give there.
struct TWordSteps {
    using Value = TWords;
    using Products = TStepWords;
    struct Point {
        TFix150 cx, cy;
        TWords cxWords, cyWords;
        bool small;  // both in the fast range
    };

    static Point PointOf(const TFix150& cx, const TFix150& cy)
    {
        return {cx, cy, WordsOf(cx), WordsOf(cy), InFastRange(cx.L0) && InFastRange(cy.L0)};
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

}  // namespace fix150_detail
