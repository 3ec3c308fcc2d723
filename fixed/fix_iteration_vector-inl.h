// The escape-time loop of a vector kernel: zx, zy and the products stay in vector registers,
// L5 in lane 0 up to L0 in lane 5 (lanes 6 and 7 zero), and leave them only on the rare paths
// that the tested limb operations take. The loop itself is the one all kernels share
// (fix_loop-inl.h); then the kernel's table (fix_kernels.h). A template by macro like
// fix_mul_vector-inl.h, which it includes: see there for the macros.

#include "fixed/fix_iteration.h"
#include "fixed/fix_kernels.h"
#include "fixed/fix_mul_vector-inl.h"
#include "fixed/fix_step.h"
#include "platform/runtime/checked.h"

namespace fix150_detail::FIX_VECTOR_NAMESPACE {

// The loop's helpers.
namespace loop {

using lanes::LanesOfBits;
using lanes::LimbsFromL5;
using lanes::SignBits;

FIX_VECTOR __m256i Field()
{
    return _mm256_setr_epi32(FixFractionMask, FixFractionMask, FixFractionMask, FixFractionMask,
                             FixFractionMask, -1, 0, 0);
}

// ~X as the 182-bit integer: every limb complemented within its field.
FIX_VECTOR __m256i Complemented(__m256i x) { return _mm256_xor_si256(x, Field()); }

FIX_VECTOR void StoreFromL5(__m256i x, TFix150& X)
{
    X.L5 = _mm256_extract_epi32(x, 0);
    X.L4 = _mm256_extract_epi32(x, 1);
    X.L3 = _mm256_extract_epi32(x, 2);
    X.L2 = _mm256_extract_epi32(x, 3);
    X.L1 = _mm256_extract_epi32(x, 4);
    X.L0 = _mm256_extract_epi32(x, 5);
}

// The limbs of a sum formed lane by lane: fraction lanes below 2^32 as unsigned words, lane 5
// the wrapped sum of the integer limbs, which must be the exact result's. Bounds:
// fixed/README.md.
FIX_VECTOR __m256i UpOneLimb(__m256i x)
{
    // Lane 7 is zero, so lane 0 receives zero and lane 5's high part is dropped.
    return _mm256_permutevar8x32_epi32(x, _mm256_setr_epi32(7, 0, 1, 2, 3, 4, 7, 7));
}

// Carries of 0 or 1 out of u (fraction lanes at most 2^30 + 2), resolved at once by lookahead.
FIX_VECTOR __m256i LookaheadNormalized(__m256i u)
{
    const __m256i mask = _mm256_set1_epi32(FixFractionMask);
    const uint32_t generate = SignBits(_mm256_cmpgt_epi32(u, mask)) & 0x1F;
    const uint32_t either = generate | (SignBits(_mm256_cmpeq_epi32(u, mask)) & 0x1F);
    const uint32_t carryIn = (either + generate) ^ either ^ generate;  // bit k: into lane k
    return _mm256_and_si256(_mm256_sub_epi32(u, LanesOfBits(carryIn)), Field());
}

FIX_VECTOR __m256i Normalized(__m256i v)
{
    // The parts above bit 30 (0..3) move up one lane; what is left is at most 2^30 + 2.
    const __m256i u =
        _mm256_add_epi32(_mm256_and_si256(v, Field()), UpOneLimb(_mm256_srli_epi32(v, 30)));
    // A second such step is exact unless a carry met a lane of 2^30 - 1 (rarely): then a lane
    // reaches 2^30 and the lookahead decides. The next step need not wait for the test.
    const __m256i r =
        _mm256_add_epi32(_mm256_and_si256(u, Field()), UpOneLimb(_mm256_srli_epi32(u, 30)));
    const __m256i fractionCarry =
        _mm256_setr_epi32(1 << 30, 1 << 30, 1 << 30, 1 << 30, 1 << 30, 0, 0, 0);
    if (!_mm256_testz_si256(r, fractionCarry)) [[unlikely]]
        return LookaheadNormalized(u);
    return r;
}

// Whether lane 5 (L0) of every operand lies in the fast range; squares may be passed as they
// are, being never negative.
FIX_VECTOR __m256i Folded(__m256i x) { return _mm256_xor_si256(x, _mm256_srai_epi32(x, 31)); }

FIX_VECTOR bool IntegerBelowSmall(__m256i foldedOr)
{
    return (SignBits(_mm256_cmpgt_epi32(_mm256_set1_epi32(kSmall), foldedOr)) & 0x20) != 0;
}

// zy := 2 * cross - cy = 2 * cross + ~cy + 1, and zx := sx - sy - cx = sx + ~sy + ~cx + 2, in
// one pass each; a negative cross product -M is ~M + 1. Needs what SmallDifferences needs.
FIX_VECTOR void SmallDifferences(const TStepVectors& p, __m256i notCx, __m256i notCy, __m256i& zx,
                                 __m256i& zy)
{
    const __m256i lane0 = _mm256_setr_epi32(1, 0, 0, 0, 0, 0, 0, 0);
    const __m256i cross =
        _mm256_xor_si256(p.crossMagnitude, _mm256_and_si256(p.crossNegative, Field()));
    const __m256i crossOnes =
        _mm256_add_epi32(lane0, _mm256_and_si256(p.crossNegative, _mm256_add_epi32(lane0, lane0)));
    zy = Normalized(
        _mm256_add_epi32(_mm256_add_epi32(cross, cross), _mm256_add_epi32(notCy, crossOnes)));
    zx = Normalized(_mm256_add_epi32(_mm256_add_epi32(p.sx, Complemented(p.sy)),
                                     _mm256_add_epi32(notCx, _mm256_add_epi32(lane0, lane0))));
}

// sx + sy > 4 exactly when sx + sy + ~4 = sx + sy - 4 - 2^-150 is not negative.
FIX_VECTOR bool SmallSumAboveFour(__m256i sx, __m256i sy)
{
    const __m256i notFour = _mm256_setr_epi32(FixFractionMask, FixFractionMask, FixFractionMask,
                                              FixFractionMask, FixFractionMask, -5, 0, 0);
    const __m256i t = Normalized(_mm256_add_epi32(_mm256_add_epi32(sx, sy), notFour));
    return (SignBits(t) & 0x20) == 0;
}

// The products as the tested limb operations take them. The cross product only when it did
// not fail; a magnitude never raises in its negation.
FIX_VECTOR TFixStepProducts ScalarSquares(const TStepVectors& p)
{
    TFixStepProducts s{};
    StoreFromL5(p.sx, s.sx);
    StoreFromL5(p.sy, s.sy);
    return s;
}

FIX_VECTOR TFixStepProducts ScalarProducts(const TStepVectors& p)
{
    TFixStepProducts s = ScalarSquares(p);
    StoreFromL5(p.crossMagnitude, s.cross);
    if ((SignBits(p.crossNegative) & 1) != 0)
        FixNeg(s.cross);
    return s;
}

}  // namespace loop

// The loop's rare paths, on the tested limb operations, kept out of its body so that the body
// stays small.

// zy := 2 * cross - cy and zx := sx - sy - cx by FixDouble and FixSub; false when they raise.
[[gnu::target(FIX_VECTOR_TARGET), gnu::noinline, gnu::cold]] bool
TestedDifferences(const TStepVectors& p, const TFix150& cx, const TFix150& cy, __m256i& zx,
                  __m256i& zy)
{
    using namespace loop;
    TFix150 x, y;
    if (!DifferencesChecked(ScalarProducts(p), cx, cy, x, y))
        return false;
    zx = LimbsFromL5(x);
    zy = LimbsFromL5(y);
    return true;
}

// The escape test by the tested FixSub, for squares outside the fast range: 1 when the point
// escapes, -1 when the test raises.
[[gnu::target(FIX_VECTOR_TARGET), gnu::noinline, gnu::cold]] int
TestedAboveFour(const TStepVectors& p)
{
    const TFixStepProducts s = loop::ScalarSquares(p);
    return AboveFourChecked(s.sx, s.sy);
}

// The step's products by the plain kernel's word product, for operands outside the fast range.
[[gnu::target(FIX_VECTOR_TARGET), gnu::noinline, gnu::cold]] unsigned
WordProducts(const __m256i& zx, const __m256i& zy, TStepVectors& p)
{
    using namespace loop;
    TFix150 x, y;
    StoreFromL5(zx, x);
    StoreFromL5(zy, y);
    TFixStepProducts s{};
    const unsigned raised = StepProductsByWords(x, y, s);
    p = {LimbsFromL5(s.sx), LimbsFromL5(s.sy), LimbsFromL5(s.cross), _mm256_setzero_si256()};
    return raised;
}

// The vector kernel's steps for the shared loop: the plain kernel's (fix_iteration.cpp) with
// the values in vector registers, the same paths and errors.
struct TKernelOps {
    using Value = __m256i;
    using Products = TStepVectors;
    struct Point {
        TFix150 cx, cy;
        __m256i notCx, notCy;
        bool small;  // both in the fast range
    };

    FIX_VECTOR static Point PointOf(const TFix150& cx, const TFix150& cy)
    {
        using namespace loop;
        return {cx, cy, Complemented(LimbsFromL5(cx)), Complemented(LimbsFromL5(cy)),
                InFastRange(cx.L0) && InFastRange(cy.L0)};
    }
    FIX_VECTOR static __m256i Zero() { return _mm256_setzero_si256(); }
    FIX_VECTOR static TStepVectors ZeroProducts() { return {Zero(), Zero(), Zero(), Zero()}; }

    FIX_VECTOR static bool Differences(const TStepVectors& p, const Point& c, __m256i& zx,
                                       __m256i& zy)
    {
        using namespace loop;
        const bool smallSquares = IntegerBelowSmall(_mm256_or_si256(p.sx, p.sy));
        if (c.small && smallSquares && IntegerBelowSmall(Folded(p.crossMagnitude))) [[likely]] {
            SmallDifferences(p, c.notCx, c.notCy, zx, zy);
            return true;
        }
        return TestedDifferences(p, c.cx, c.cy, zx, zy);
    }

    FIX_VECTOR static unsigned StepProducts(__m256i zx, __m256i zy, TStepVectors& p)
    {
        using namespace loop;
        if (IntegerBelowSmall(_mm256_or_si256(Folded(zx), Folded(zy)))) [[likely]]
            return StepVectors(zx, zy, p);
        return WordProducts(zx, zy, p);
    }

    FIX_VECTOR static void StepProductsPair(__m256i zxA, __m256i zyA, TStepVectors& pA,
                                            unsigned& raisedA, __m256i zxB, __m256i zyB,
                                            TStepVectors& pB, unsigned& raisedB)
    {
        using namespace loop;
        const __m256i all = _mm256_or_si256(_mm256_or_si256(Folded(zxA), Folded(zyA)),
                                            _mm256_or_si256(Folded(zxB), Folded(zyB)));
        if (IntegerBelowSmall(all)) [[likely]]
            return StepVectorsPair(zxA, zyA, pA, raisedA, zxB, zyB, pB, raisedB);
        raisedA = StepProducts(zxA, zyA, pA);
        raisedB = StepProducts(zxB, zyB, pB);
    }

    FIX_VECTOR static int AboveFour(const TStepVectors& p)
    {
        using namespace loop;
        if (IntegerBelowSmall(_mm256_or_si256(p.sx, p.sy))) [[likely]]
            return loop::SmallSumAboveFour(p.sx, p.sy) ? 1 : 0;
        return TestedAboveFour(p);
    }

    FIX_VECTOR static bool Same(__m256i zx, __m256i zy, __m256i savedX, __m256i savedY)
    {
        const __m256i same =
            _mm256_and_si256(_mm256_cmpeq_epi32(zx, savedX), _mm256_cmpeq_epi32(zy, savedY));
        return lanes::SignBits(same) == 0xFF;
    }
};

}  // namespace fix150_detail::FIX_VECTOR_NAMESPACE

#define FIX_LOOP_NAMESPACE FIX_VECTOR_NAMESPACE
#define FIX_LOOP FIX_VECTOR
#define FIX_LOOP_ENTRY [[gnu::target(FIX_VECTOR_TARGET), gnu::flatten]]
#define FIX_LOOP_OUTLINE [[gnu::target(FIX_VECTOR_TARGET), gnu::flatten, gnu::noinline]]
#define FIX_LOOP_PAIRS 1
#include "fixed/fix_loop-inl.h"
#undef FIX_LOOP_NAMESPACE
#undef FIX_LOOP
#undef FIX_LOOP_ENTRY
#undef FIX_LOOP_OUTLINE
#undef FIX_LOOP_PAIRS

namespace fix150_detail::FIX_VECTOR_NAMESPACE {

[[gnu::target(FIX_VECTOR_TARGET)]] bool Mul(TFix150& A, TFix150 B) { return MulVector(A, B); }

[[gnu::target(FIX_VECTOR_TARGET)]] bool Square(TFix150& A) { return SquareVector(A); }

[[gnu::target(FIX_VECTOR_TARGET)]] unsigned StepProducts(const TFix150& zx, const TFix150& zy,
                                                         TFixStepProducts& p)
{
    return StepProductsVector(zx, zy, p);
}

const TKernelEntries kEntries{Mul, Square, StepProducts, IterateOne, IteratePair};

}  // namespace fix150_detail::FIX_VECTOR_NAMESPACE

#undef FIX_VECTOR
