// FixMul's vector kernel: base-32768 digits, their products and cells, eight 32-bit lanes at a
// time, for operands in the fast range (the plain kernel's word product takes the rest). A template by macro, included once by each vector kernel's own file (fix_vector_avx2.cpp,
// fix_vector_avx512.cpp), which first defines
//   FIX_VECTOR_NAMESPACE     the kernel's namespace inside fix150_detail,
//   FIX_VECTOR_TARGET        the instruction sets every function here is built for,
//   FIX_VECTOR_AVX512        1 where the target has AVX-512 VL and VNNI (valignd, vpdpwssd),
//                            else 0.
// Every function carries its target itself, so nothing is built with -mavx2 and the callers
// choose a kernel at run time (fixed/fix_mul.h). Each kernel computes every lane the same way.

#include <immintrin.h>

#include <cassert>
#include <cstdint>

#include "fixed/fix150.h"
#include "fixed/fix_mul_words.h"

#define FIX_VECTOR [[gnu::always_inline, gnu::target(FIX_VECTOR_TARGET)]] inline

namespace fix150_detail::FIX_VECTOR_NAMESPACE {

constexpr int32_t kDigitBits = 15;
constexpr int32_t kDigitMask = 0x7FFF;

// Lane helpers.
namespace lanes {

FIX_VECTOR __m256i Add(__m256i x, __m256i y) { return _mm256_add_epi32(x, y); }

FIX_VECTOR __m256i And(__m256i x, __m256i y) { return _mm256_and_si256(x, y); }

// The six limbs, L5 in lane 0 up to L0 in lane 5, lanes 6 and 7 zero. Built from the limbs
// one by one: they often come straight from scalar code, and a wide load of narrow stores
// would wait for those to reach the cache.
FIX_VECTOR __m256i LimbsFromL5(const TFix150& X)
{
    return _mm256_setr_epi32(X.L5, X.L4, X.L3, X.L2, X.L1, X.L0, 0, 0);
}

// Stores lanes 0..5 as L0..L5, the order of the limbs in memory.
FIX_VECTOR void StoreLimbs(__m256i limbs, TFix150& X)
{
    X.L0 = _mm256_extract_epi32(limbs, 0);
    X.L1 = _mm256_extract_epi32(limbs, 1);
    X.L2 = _mm256_extract_epi32(limbs, 2);
    X.L3 = _mm256_extract_epi32(limbs, 3);
    X.L4 = _mm256_extract_epi32(limbs, 4);
    X.L5 = _mm256_extract_epi32(limbs, 5);
}

// The sign bits of the eight lanes, lane j at bit j.
FIX_VECTOR uint32_t SignBits(__m256i x)
{
    return static_cast<uint32_t>(_mm256_movemask_ps(_mm256_castsi256_ps(x)));
}

// All ones in lane j where bit j of bits is set.
FIX_VECTOR __m256i LanesOfBits(uint32_t bits)
{
    const __m256i lane = _mm256_setr_epi32(1, 2, 4, 8, 16, 32, 64, 128);
    return _mm256_cmpeq_epi32(And(_mm256_set1_epi32(static_cast<int32_t>(bits & 0xFF)), lane),
                              lane);
}

// FixNeg on limbs in memory order (L0 in lane 0), the borrow chain resolved at once: lane k
// takes a borrow exactly when one of the fraction limbs below it, L(k+1) .. L5, is not zero,
// which is when bit 30 of FixNeg's word for L(k+1) is set. Fraction lanes keep their low 30
// bits. Only the negation of L0 = -2^31 would wrap, and no magnitude here holds it.
FIX_VECTOR __m256i NegatedLimbs(__m256i x)
{
    const __m256i zero = _mm256_setzero_si256();
    // Bits 1..5: the fraction limbs that are not zero. Lane k borrows when a bit above k is set.
    const uint32_t nonZero = ~SignBits(_mm256_cmpeq_epi32(x, zero)) & 0x3E;
    const __m256i borrow = _mm256_cmpgt_epi32(_mm256_set1_epi32(static_cast<int32_t>(nonZero)),
                                              _mm256_setr_epi32(1, 3, 7, 15, 31, 63, 127, 255));
    const __m256i field = _mm256_setr_epi32(-1, FixFractionMask, FixFractionMask, FixFractionMask,
                                            FixFractionMask, FixFractionMask, 0, 0);
    return And(Add(_mm256_sub_epi32(zero, x), borrow), field);
}

// Each limb of LimbsFromL5 as its low digit in bits 0..15 and its high digit in bits 16..31:
// read as sixteen 16-bit lanes, digits 0 .. 11 in order, then zeros.
FIX_VECTOR __m256i DigitWords(__m256i limbs)
{
    const __m256i low = And(limbs, _mm256_set1_epi32(kDigitMask));
    const __m256i high = _mm256_slli_epi32(_mm256_srli_epi32(limbs, kDigitBits), 16);
    return _mm256_or_si256(low, high);
}

// The lanes of x moved up by one across the pair (below, x): lane 0 takes lane 7 of below.
FIX_VECTOR __m256i UpOneLane(__m256i below, __m256i x)
{
#if FIX_VECTOR_AVX512
    return _mm256_alignr_epi32(x, below, 7);
#else
    return _mm256_alignr_epi8(x, _mm256_permute2x128_si256(below, x, 0x21), 12);
#endif
}

// A column vector's digit products, each lane split into its low 15 bits and the rest.
struct TSplit {
    __m256i lo, hi;
};

// Two vpmaddwd results added as unsigned lanes (each lane is below 2^31, so the sum fits 32
// bits), then split. vpdpwssd adds the second one in the same instruction, wrapping as the
// addition does.
FIX_VECTOR TSplit SplitProducts(__m256i pair1, __m256i window1, __m256i pair2, __m256i window2)
{
#if FIX_VECTOR_AVX512
    const __m256i products = _mm256_dpwssd_epi32(_mm256_madd_epi16(pair1, window1), pair2, window2);
#else
    const __m256i products =
        Add(_mm256_madd_epi16(pair1, window1), _mm256_madd_epi16(pair2, window2));
#endif
    return {And(products, _mm256_set1_epi32(kDigitMask)), _mm256_srli_epi32(products, kDigitBits)};
}

FIX_VECTOR TSplit operator+(TSplit x, TSplit y) { return {Add(x.lo, y.lo), Add(x.hi, y.hi)}; }

// Pair m of a factor's digit words, (digit 2m, digit 2m+1), in every lane.
FIX_VECTOR __m256i DigitPair(__m256i words, int m)
{
    return _mm256_permutevar8x32_epi32(words, _mm256_set1_epi32(m));
}

// Word l of the carries step (see MagnitudeOfParts).
FIX_VECTOR __m256i Word(__m256i lowCells, __m256i odd, __m256i outBelow)
{
    const __m256i oddDigits =
        _mm256_setr_epi32(0, kDigitMask, 0, kDigitMask, 0, kDigitMask, 0, kDigitMask);
    return Add(Add(lowCells, outBelow), _mm256_srli_epi64(And(odd, oddDigits), 17));
}

// Bits 2l and 2l+1 for the four words of w: W > 2^30 - 1 and W > 2^30 - 2.
FIX_VECTOR uint32_t WordTests(__m256i w)
{
    const __m256i limits = _mm256_setr_epi32(
        FixFractionMask, FixFractionMask - 1, FixFractionMask, FixFractionMask - 1, FixFractionMask,
        FixFractionMask - 1, FixFractionMask, FixFractionMask - 1);
    const __m256i twice = _mm256_blend_epi32(w, _mm256_slli_epi64(w, 32), 0xAA);
    return SignBits(_mm256_cmpgt_epi32(twice, limits));
}

// The lanes of x moved up by two across the pair (below, x): lanes 0 and 1 take lanes 6 and 7
// of below.
FIX_VECTOR __m256i UpTwoLanes(__m256i below, __m256i x)
{
#if FIX_VECTOR_AVX512
    return _mm256_alignr_epi32(x, below, 6);
#else
    return _mm256_alignr_epi8(x, _mm256_permute2x128_si256(below, x, 0x21), 8);
#endif
}

// Words 5..11 with their carries in (see MagnitudeOfParts), when no carry runs through a word:
// then each word's carry out is its own bit 30, and adding it to the word above leaves that
// below 2^30. False when a word of 2^30 - 1 meets a carry (rarely); the lookahead then decides.
// No movemask: the loop's next step need not wait for the test, only the branch does.
FIX_VECTOR bool SimpleCarries(__m256i w0, __m256i w1, __m256i w2, __m256i& r1, __m256i& r2)
{
    const __m256i mask = _mm256_set1_epi32(FixFractionMask);
    const __m256i c0 = _mm256_srli_epi32(w0, 30);
    const __m256i c1 = _mm256_srli_epi32(w1, 30);
    const __m256i r0 = Add(And(w0, mask), UpTwoLanes(_mm256_setzero_si256(), c0));
    r1 = Add(And(w1, mask), UpTwoLanes(c0, c1));
    // Word 11 (lane 6) is T, kept whole.
    r2 = Add(
        And(w2,
            _mm256_setr_epi32(FixFractionMask, 0, FixFractionMask, 0, FixFractionMask, 0, -1, 0)),
        UpTwoLanes(c1, _mm256_srli_epi32(w2, 30)));
    const __m256i words = _mm256_setr_epi32(1 << 30, 0, 1 << 30, 0, 1 << 30, 0, 1 << 30, 0);
    const __m256i wordsBelowT = _mm256_setr_epi32(1 << 30, 0, 1 << 30, 0, 1 << 30, 0, 0, 0);
    return (_mm256_testz_si256(_mm256_or_si256(r0, r1), words) &
            _mm256_testz_si256(r2, wordsBelowT)) != 0;
}

// The same by carry lookahead, for every case. Word l gives, at bits 2l and 2l+1 of one mask,
// "generate" (W > 2^30 - 1) and "generate or propagate" (W > 2^30 - 2). In P a propagating
// word holds 0b11, so the sum runs a carry through it; the carry into word l is bit 2l of
// ((G << 2) + P) ^ P.
FIX_VECTOR void LookaheadCarries(__m256i w0, __m256i w1, __m256i w2, __m256i& r1, __m256i& r2)
{
    const uint32_t tests = WordTests(w0) | WordTests(w1) << 8 | WordTests(w2) << 16;
    const uint32_t generate = tests & 0x555555;
    const uint32_t propagate = ((tests >> 1) & 0x555555 & ~generate) * 3;
    const uint32_t carryIn = ((generate << 2) + propagate) ^ propagate;
    // Subtracting all ones adds one.
    r1 = _mm256_sub_epi32(w1, LanesOfBits(carryIn >> 8));
    r2 = _mm256_sub_epi32(w2, LanesOfBits(carryIn >> 16));
}

}  // namespace lanes

// One factor in the fast range, ready for the column sums. Sign and magnitude without a
// borrow chain: for a negative A, complementing every limb within its field gives
// X = ~N = |A| - 1 (and X = A otherwise), and |A| = X + sA with sA = 1 for a negative A.
struct TFactor {
    __m256i sign;       // all ones when A is negative
    __m256i words;      // X's digits as sixteen 16-bit lanes (DigitWords)
    __m256i low, high;  // digits 0..7 and 8..11 of X as 32-bit lanes
};

// The factor from its limbs in LimbsFromL5's order (L0 in lane 5).
FIX_VECTOR TFactor FactorOfLimbs(__m256i limbs)
{
    using namespace lanes;
    TFactor f;
    f.sign = _mm256_srai_epi32(_mm256_permutevar8x32_epi32(limbs, _mm256_set1_epi32(5)), 31);
    const __m256i field = _mm256_setr_epi32(FixFractionMask, FixFractionMask, FixFractionMask,
                                            FixFractionMask, FixFractionMask, -1, 0, 0);
    f.words = DigitWords(_mm256_xor_si256(limbs, And(f.sign, field)));
    f.low = _mm256_cvtepu16_epi32(_mm256_castsi256_si128(f.words));
    f.high = _mm256_cvtepu16_epi32(_mm256_extracti128_si256(f.words, 1));
    return f;
}

FIX_VECTOR TFactor FactorOf(const TFix150& A)
{
    assert(InFastRange(A.L0));
    return FactorOfLimbs(lanes::LimbsFromL5(A));
}

// The windows of the right-hand factor Y: q[s] = y[s] | y[s-1] << 16 for s = 0..15 (zero from
// s = 13), so that pair m of the left-hand factor, (x[2m], x[2m+1]), meets q[c-2m] in column
// c. Each window q[s .. s+7] is named by s; zero outside 0..15.
struct TWindows {
    __m256i q0, q1, qm2, qm4, qm6, q2, q4, q6, q10, q12;
};

FIX_VECTOR TWindows WindowsOf(const TFactor& Y)
{
    const __m256i zero = _mm256_setzero_si256();
    const __m256i yWords = Y.words;
    const __m256i yPrev =
        _mm256_alignr_epi8(yWords, _mm256_permute2x128_si256(yWords, yWords, 0x08), 14);
    const __m256i qLow = _mm256_unpacklo_epi16(yWords, yPrev);   // q[0..3], q[8..11]
    const __m256i qHigh = _mm256_unpackhi_epi16(yWords, yPrev);  // q[4..7], q[12..15]
    TWindows w;
    w.q0 = _mm256_permute2x128_si256(qLow, qHigh, 0x20);
    w.q1 = _mm256_permute2x128_si256(qLow, qHigh, 0x31);
    w.qm4 = _mm256_permute2x128_si256(w.q0, w.q0, 0x08);
    w.qm6 = _mm256_alignr_epi8(w.qm4, zero, 8);
    w.qm2 = _mm256_alignr_epi8(w.q0, w.qm4, 8);
    w.q4 = _mm256_permute2x128_si256(w.q0, w.q1, 0x21);
    w.q2 = _mm256_alignr_epi8(w.q4, w.q0, 8);
    w.q6 = _mm256_alignr_epi8(w.q1, w.q4, 8);
    w.q12 = _mm256_permute2x128_si256(w.q1, w.q1, 0x81);
    w.q10 = _mm256_alignr_epi8(w.q12, w.q1, 8);
    return w;
}

// The six digit pairs of the left-hand factor, each in every lane.
struct TPairs {
    __m256i x01, x23, x45, x67, x89, x1011;
};

FIX_VECTOR TPairs PairsOf(const TFactor& X)
{
    using namespace lanes;
    return {DigitPair(X.words, 0), DigitPair(X.words, 1), DigitPair(X.words, 2),
            DigitPair(X.words, 3), DigitPair(X.words, 4), DigitPair(X.words, 5)};
}

// M := |A * B| truncated, in LimbsFromL5's order, from the parts of its factors,
// X = FactorOf(A) with its pairs and Y = FactorOf(B) with its windows; false (M unchanged)
// where FixMul raises. Two steps: column sums by vpmaddwd, carries by lookahead.
// Bounds: fixed/README.md.
FIX_VECTOR bool MagnitudeOfParts(const TFactor& X, const TPairs& x, const TFactor& Y,
                                 const TWindows& q, __m256i& M)
{
    using namespace lanes;
    const __m256i zero = _mm256_setzero_si256();
    // Pair m reaches columns 2m .. 2m + 12; windows that would hold only zeros are left out.
    const TSplit c0 =
        SplitProducts(x.x01, q.q0, x.x23, q.qm2) + SplitProducts(x.x45, q.qm4, x.x67, q.qm6);
    const TSplit c1 =
        (SplitProducts(x.x01, q.q1, x.x23, q.q6) + SplitProducts(x.x45, q.q4, x.x67, q.q2)) +
        SplitProducts(x.x89, q.q0, x.x1011, q.qm2);
    const TSplit c2 =
        SplitProducts(x.x45, q.q12, x.x67, q.q10) + SplitProducts(x.x89, q.q1, x.x1011, q.q6);

    // |A| * |B| = X * Y + sA * Y + sB * X + sA * sB: the digits of Y into cells 0..11 when A
    // is negative, those of X when B is, and 1 into cell 0 when both are. No branch: the
    // signs follow no pattern.
    const __m256i both = And(And(X.sign, Y.sign), _mm256_setr_epi32(1, 0, 0, 0, 0, 0, 0, 0));
    const __m256i lo0 = Add(Add(c0.lo, both), Add(And(X.sign, Y.low), And(Y.sign, X.low)));
    const __m256i lo1 = Add(c1.lo, Add(And(X.sign, Y.high), And(Y.sign, X.high)));
    const __m256i lo2 = c2.lo;

    // Words: W[l] in the even lanes, word l in lane 2(l mod 4) of part l / 4. The odd cell,
    // lo[2l+1] + hi[2l], keeps its low 15 bits in W[l]; the rest of it and hi[2l+1] pass, as
    // "out" in the odd lane, to the even lane above.
    const __m256i odd0 = Add(lo0, _mm256_slli_epi64(c0.hi, 32));
    const __m256i odd1 = Add(lo1, _mm256_slli_epi64(c1.hi, 32));
    const __m256i odd2 = Add(lo2, _mm256_slli_epi64(c2.hi, 32));
    const __m256i out0 = Add(c0.hi, _mm256_srli_epi32(odd0, kDigitBits));
    const __m256i out1 = Add(c1.hi, _mm256_srli_epi32(odd1, kDigitBits));
    const __m256i out2 = Add(c2.hi, _mm256_srli_epi32(odd2, kDigitBits));
    const __m256i w0 = Word(lo0, odd0, UpOneLane(zero, out0));
    const __m256i w1 = Word(lo1, odd1, UpOneLane(out0, out1));
    const __m256i w2 = Word(lo2, odd2, UpOneLane(out1, out2));

    __m256i r1, r2;
    if (!SimpleCarries(w0, w1, w2, r1, r2)) [[unlikely]]
        LookaheadCarries(w0, w1, w2, r1, r2);

    // T >= 2, in lane 6 of r2.
    if ((SignBits(_mm256_cmpgt_epi32(r2, _mm256_set1_epi32(1))) & 0x40) != 0) [[unlikely]]
        return false;

    // L5 .. L0 from words 5 .. 10, L0 with T (now 0 or 1) in its bit 30.
    const __m256i fromLow =
        _mm256_permutevar8x32_epi32(r1, _mm256_setr_epi32(2, 4, 6, 0, 0, 0, 0, 0));
    const __m256i fromHigh =
        _mm256_permutevar8x32_epi32(r2, _mm256_setr_epi32(0, 0, 0, 0, 2, 4, 0, 0));
    const __m256i fractions =
        _mm256_setr_epi32(FixFractionMask, FixFractionMask, FixFractionMask, FixFractionMask,
                          FixFractionMask, FixFractionMask, 0, 0);
    const __m256i integer =
        And(_mm256_slli_epi32(_mm256_permutevar8x32_epi32(r2, _mm256_set1_epi32(6)), 30),
            _mm256_setr_epi32(0, 0, 0, 0, 0, -1, 0, 0));
    M = _mm256_or_si256(And(_mm256_blend_epi32(fromHigh, fromLow, 0x07), fractions), integer);
    return true;
}

// R := A * B from the parts of its factors (see MagnitudeOfParts), the sign put back. A square
// has no sign to put back (Signed = false).
template <bool Signed>
FIX_VECTOR bool ProductOfParts(const TFactor& X, const TPairs& x, const TFactor& Y,
                               const TWindows& q, TFix150& R)
{
    using namespace lanes;
    __m256i fromL5;
    if (!MagnitudeOfParts(X, x, Y, q, fromL5))
        return false;
    // Memory order: L0 in lane 0.
    const __m256i magnitude =
        _mm256_permutevar8x32_epi32(fromL5, _mm256_setr_epi32(5, 4, 3, 2, 1, 0, 6, 7));
    if constexpr (Signed) {
        const __m256i negative = _mm256_xor_si256(X.sign, Y.sign);
        StoreLimbs(_mm256_blendv_epi8(magnitude, NegatedLimbs(magnitude), negative), R);
    } else {
        StoreLimbs(magnitude, R);
    }
    return true;
}

// A := A * B for operands in the fast range; false (A unchanged) where FixMul raises.
FIX_VECTOR bool MulFast(TFix150& A, const TFix150& B)
{
    const TFactor X = FactorOf(A);
    const TFactor Y = FactorOf(B);
    return ProductOfParts<true>(X, PairsOf(X), Y, WindowsOf(Y), A);
}

// A := A * A for an operand in the fast range: one factor's parts serve both sides.
FIX_VECTOR bool SquareFast(TFix150& A)
{
    const TFactor X = FactorOf(A);
    return ProductOfParts<false>(X, PairsOf(X), X, WindowsOf(X), A);
}

// A := A * B as FixMul forms it, for every operand; false where FixMul raises.
FIX_VECTOR bool MulVector(TFix150& A, TFix150 B)
{
    if (!InFastRange(A.L0) || !InFastRange(B.L0)) [[unlikely]]
        return MulByWords(A, B);
    return MulFast(A, B);
}

FIX_VECTOR bool SquareVector(TFix150& A)
{
    if (!InFastRange(A.L0)) [[unlikely]]
        return MulByWords(A, A);
    return SquareFast(A);
}

FIX_VECTOR unsigned StepProductsVector(const TFix150& zx, const TFix150& zy, TFixStepProducts& p)
{
    if (!InFastRange(zx.L0) || !InFastRange(zy.L0)) [[unlikely]]
        return StepProductsByWords(zx, zy, p);
    // The parts of zx and zy serve all three products.
    const TFactor X = FactorOf(zx);
    const TFactor Y = FactorOf(zy);
    const TPairs xPairs = PairsOf(X);
    const TWindows yWindows = WindowsOf(Y);
    const bool squares = ProductOfParts<false>(X, xPairs, X, WindowsOf(X), p.sx) &
        ProductOfParts<false>(Y, PairsOf(Y), Y, yWindows, p.sy);
    const bool cross = ProductOfParts<true>(X, xPairs, Y, yWindows, p.cross);
    return (squares ? 0u : kFixSquareRaised) | (cross ? 0u : kFixCrossRaised);
}

// The three products of a step kept in vectors (LimbsFromL5's order) for the loop that stays in
// vector registers: the squares, and the cross product as its magnitude with the sign apart
// (crossNegative all ones when the cross product is -crossMagnitude).
struct TStepVectors {
    __m256i sx, sy, crossMagnitude, crossNegative;
};

// StepProductsVector on limbs in vectors, both in the fast range.
FIX_VECTOR unsigned StepVectors(__m256i zx, __m256i zy, TStepVectors& p)
{
    // In an order that lets each part go as soon as it has served (fewer registers spilled).
    const TFactor X = FactorOfLimbs(zx);
    const TFactor Y = FactorOfLimbs(zy);
    const TPairs xPairs = PairsOf(X);
    bool squares = MagnitudeOfParts(X, xPairs, X, WindowsOf(X), p.sx);
    const TWindows yWindows = WindowsOf(Y);
    const bool cross = MagnitudeOfParts(X, xPairs, Y, yWindows, p.crossMagnitude);
    squares &= MagnitudeOfParts(Y, PairsOf(Y), Y, yWindows, p.sy);
    p.crossNegative = _mm256_xor_si256(X.sign, Y.sign);
    return (squares ? 0u : kFixSquareRaised) | (cross ? 0u : kFixCrossRaised);
}

// StepVectors on two points at once, each product of one beside the same product of the
// other, so that the processor runs the two chains together. Each point's products and bits
// are exactly StepVectors' for it.
FIX_VECTOR void StepVectorsPair(__m256i zxA, __m256i zyA, TStepVectors& pA, unsigned& raisedA,
                                __m256i zxB, __m256i zyB, TStepVectors& pB, unsigned& raisedB)
{
    const TFactor XA = FactorOfLimbs(zxA);
    const TFactor XB = FactorOfLimbs(zxB);
    const TFactor YA = FactorOfLimbs(zyA);
    const TFactor YB = FactorOfLimbs(zyB);
    const TPairs xPairsA = PairsOf(XA);
    const TPairs xPairsB = PairsOf(XB);
    bool squaresA = MagnitudeOfParts(XA, xPairsA, XA, WindowsOf(XA), pA.sx);
    bool squaresB = MagnitudeOfParts(XB, xPairsB, XB, WindowsOf(XB), pB.sx);
    const TWindows yWindowsA = WindowsOf(YA);
    const TWindows yWindowsB = WindowsOf(YB);
    const bool crossA = MagnitudeOfParts(XA, xPairsA, YA, yWindowsA, pA.crossMagnitude);
    const bool crossB = MagnitudeOfParts(XB, xPairsB, YB, yWindowsB, pB.crossMagnitude);
    squaresA &= MagnitudeOfParts(YA, PairsOf(YA), YA, yWindowsA, pA.sy);
    squaresB &= MagnitudeOfParts(YB, PairsOf(YB), YB, yWindowsB, pB.sy);
    pA.crossNegative = _mm256_xor_si256(XA.sign, YA.sign);
    pB.crossNegative = _mm256_xor_si256(XB.sign, YB.sign);
    raisedA = (squaresA ? 0u : kFixSquareRaised) | (crossA ? 0u : kFixCrossRaised);
    raisedB = (squaresB ? 0u : kFixSquareRaised) | (crossB ? 0u : kFixCrossRaised);
}

}  // namespace fix150_detail::FIX_VECTOR_NAMESPACE
