// Inline definitions of the TFix150 operations; include fixed/fix150.h, not this file.
// Every operation walks the limbs from L5 up to L0 so that a carry or borrow reaches the next
// more significant limb. Steps that the type's rules test go through the checked helpers;
// the untested ones (doublings, shifts) are done in uint32_t, where wrapping is defined.
#pragma once

#include <cstdint>

#if defined(__AVX2__)
#include <immintrin.h>
#endif

#include "fixed/fix150.h"
#include "platform/runtime/checked.h"

namespace fix150_detail {

// Bit 30 of a 32-bit word: the carry (or borrow) out of a 30-bit fraction limb.
inline int32_t Bit30(int32_t s)
{
    return static_cast<int32_t>((static_cast<uint32_t>(s) >> 30) & 1u);
}

// 2*x as two's-complement hardware computes it (never raises).
inline int32_t DoubledWrapping(int32_t x)
{
    return static_cast<int32_t>(static_cast<uint32_t>(x) << 1);
}

constexpr int32_t kDigitBits = 15;
constexpr int32_t kDigitMask = 0x7FFF;

// x * 32768 as a shift; callers keep x within 0 .. 32767, so it cannot leave 2^30.
inline int32_t ShiftedDigit(int32_t x)
{
    return static_cast<int32_t>(static_cast<uint32_t>(x) << kDigitBits);
}

// limb div 32768 as an unsigned shift, exact for the non-negative limbs it is given.
inline int32_t HighDigit(int32_t limb)
{
    return static_cast<int32_t>(static_cast<uint32_t>(limb) >> kDigitBits);
}

// The twelve base-32768 digits of a non-negative TFix150, least significant first.
// Digit 11 (the high half of L0) may reach 65535; every other digit is below 32768.
inline void SplitDigits(const TFix150& X, int32_t (&digit)[12])
{
    digit[0] = X.L5 & kDigitMask;
    digit[1] = HighDigit(X.L5);
    digit[2] = X.L4 & kDigitMask;
    digit[3] = HighDigit(X.L4);
    digit[4] = X.L3 & kDigitMask;
    digit[5] = HighDigit(X.L3);
    digit[6] = X.L2 & kDigitMask;
    digit[7] = HighDigit(X.L2);
    digit[8] = X.L1 & kDigitMask;
    digit[9] = HighDigit(X.L1);
    digit[10] = X.L0 & kDigitMask;
    digit[11] = HighDigit(X.L0);
}

#define FIX150_ALWAYS_INLINE inline __attribute__((always_inline))

}  // namespace fix150_detail

inline void FixAdd(TFix150& A, TFix150 B)
{
    using fix150_detail::Bit30;
    int32_t s = CheckedAdd(A.L5, B.L5);
    A.L5 = s & FixFractionMask;
    int32_t c = Bit30(s);
    s = CheckedAdd(CheckedAdd(A.L4, B.L4), c);
    A.L4 = s & FixFractionMask;
    c = Bit30(s);
    s = CheckedAdd(CheckedAdd(A.L3, B.L3), c);
    A.L3 = s & FixFractionMask;
    c = Bit30(s);
    s = CheckedAdd(CheckedAdd(A.L2, B.L2), c);
    A.L2 = s & FixFractionMask;
    c = Bit30(s);
    s = CheckedAdd(CheckedAdd(A.L1, B.L1), c);
    A.L1 = s & FixFractionMask;
    c = Bit30(s);
    A.L0 = CheckedAdd(CheckedAdd(A.L0, B.L0), c);
}

inline void FixSub(TFix150& A, TFix150 B)
{
    using fix150_detail::Bit30;
    // A difference of two fraction limbs lies in -2^30 .. 2^30-1, so bit 30 is its sign.
    int32_t s = CheckedSub(A.L5, B.L5);
    A.L5 = s & FixFractionMask;
    int32_t b = Bit30(s);
    s = CheckedSub(CheckedSub(A.L4, B.L4), b);
    A.L4 = s & FixFractionMask;
    b = Bit30(s);
    s = CheckedSub(CheckedSub(A.L3, B.L3), b);
    A.L3 = s & FixFractionMask;
    b = Bit30(s);
    s = CheckedSub(CheckedSub(A.L2, B.L2), b);
    A.L2 = s & FixFractionMask;
    b = Bit30(s);
    s = CheckedSub(CheckedSub(A.L1, B.L1), b);
    A.L1 = s & FixFractionMask;
    b = Bit30(s);
    A.L0 = CheckedSub(CheckedSub(A.L0, B.L0), b);
}

inline void FixNeg(TFix150& A)
{
    using fix150_detail::Bit30;
    // 0 - A; the negation of L0 = -2^31 raises even when the fraction would bring it back.
    int32_t s = CheckedNeg(A.L5);
    A.L5 = s & FixFractionMask;
    int32_t b = Bit30(s);
    s = CheckedSub(CheckedNeg(A.L4), b);
    A.L4 = s & FixFractionMask;
    b = Bit30(s);
    s = CheckedSub(CheckedNeg(A.L3), b);
    A.L3 = s & FixFractionMask;
    b = Bit30(s);
    s = CheckedSub(CheckedNeg(A.L2), b);
    A.L2 = s & FixFractionMask;
    b = Bit30(s);
    s = CheckedSub(CheckedNeg(A.L1), b);
    A.L1 = s & FixFractionMask;
    b = Bit30(s);
    A.L0 = CheckedSub(CheckedNeg(A.L0), b);
}

namespace fix150_detail {

// X := -X when negate, else X unchanged; callers pass negate = false only for X >= 0. The
// negation is always computed and then selected, so no branch depends on the sign. It
// cannot raise for X >= 0, so it raises exactly when FixNeg(X) would (L0 = -2^31).
FIX150_ALWAYS_INLINE void SelectNegated(TFix150& X, bool negate)
{
    TFix150 minus = X;
    FixNeg(minus);
    const uint32_t take = 0u - static_cast<uint32_t>(negate);
    auto select = [take](int32_t keep, int32_t negated) {
        return static_cast<int32_t>((static_cast<uint32_t>(keep) & ~take) |
                                    (static_cast<uint32_t>(negated) & take));
    };
    X.L0 = select(X.L0, minus.L0);
    X.L1 = select(X.L1, minus.L1);
    X.L2 = select(X.L2, minus.L2);
    X.L3 = select(X.L3, minus.L3);
    X.L4 = select(X.L4, minus.L4);
    X.L5 = select(X.L5, minus.L5);
}

}  // namespace fix150_detail

inline void FixDouble(TFix150& A)
{
    using fix150_detail::Bit30;
    using fix150_detail::DoubledWrapping;
    // An even word plus a carry of one never overflows, so only the doubling of L0 can fail.
    int32_t s = DoubledWrapping(A.L5);
    A.L5 = s & FixFractionMask;
    int32_t c = Bit30(s);
    s = CheckedAdd(DoubledWrapping(A.L4), c);
    A.L4 = s & FixFractionMask;
    c = Bit30(s);
    s = CheckedAdd(DoubledWrapping(A.L3), c);
    A.L3 = s & FixFractionMask;
    c = Bit30(s);
    s = CheckedAdd(DoubledWrapping(A.L2), c);
    A.L2 = s & FixFractionMask;
    c = Bit30(s);
    s = CheckedAdd(DoubledWrapping(A.L1), c);
    A.L1 = s & FixFractionMask;
    c = Bit30(s);
    // 2*L0 fits exactly when L0 lies within -2^30 .. 2^30-1; beyond, raise as FixAdd does.
    A.L0 = CheckedAdd(CheckedAdd(A.L0, A.L0), c);
}

namespace fix150_detail {

// The product of two magnitudes as column sums. Cell c weighs 2^(15c - 300) and receives the
// digit products a[i]*b[j] with i + j = c. Twelve such products do not fit 32 bits, so each
// product (or pair of products) is split on the way in: its low 15 bits go to lo[c] and the
// rest to hi[c], which weighs as much as cell c + 1. Exactly:
//   |A|*|B| * 2^300 = sum over c of (lo[c] + 32768 * hi[c]) * 2^(15c).
// Nothing lands in column 23 (i + j <= 22), so lo[23] and hi[23] stay 0.
struct TColumnSums {
    alignas(32) int32_t lo[24];
    alignas(32) int32_t hi[24];
};

// Plain C++ column sums. Every digit is below 2^16, so each product is exact in 32 unsigned
// bits; only digit 11 can reach 16 bits, and the products that take it are the tested ones:
// such a product overflows the signed 32-bit range exactly when its bit 31 is set, so OR-ing
// them and looking at bit 31 once is the same test. (Only a[11]*b[11] can set it.) Bounds: a
// column has at most 12 products, so lo[c] <= 12 * 32767 and hi[c] <= 12 * (2^17 - 1), far
// inside the signed range. Returns true when a tested product overflowed.
FIX150_ALWAYS_INLINE bool ColumnSumsPortable(const TFix150& A, const TFix150& B, TColumnSums& sums)
{
    int32_t a[12];
    int32_t b[12];
    SplitDigits(A, a);
    SplitDigits(B, b);
    for (int c = 0; c < 24; ++c)
        sums.lo[c] = sums.hi[c] = 0;
    uint32_t wide = 0;
    for (int i = 0; i < 12; ++i) {
        for (int j = 0; j < 12; ++j) {
            const uint32_t p = static_cast<uint32_t>(a[i]) * static_cast<uint32_t>(b[j]);
            if (i == 11 || j == 11)
                wide |= p;
            sums.lo[i + j] += static_cast<int32_t>(p & kDigitMask);
            sums.hi[i + j] += static_cast<int32_t>(p >> kDigitBits);
        }
    }
    return (wide >> 31) != 0;
}


// Carries the column sums through the cells and writes the magnitude truncated at cell 10
// into R. Each cell takes t = lo[c] + hi[c-1] + carry < 2^19 + 2^21 + 2^7 and keeps its low 15
// bits; cell 23 keeps all of its sum. Then T = P[22] + 32768 * P[23] is the integer part of
// |A*B| / 2^30. The row form raises exactly when T >= 2 (its integer limb, T * 2^30 + the
// rest, leaves the signed range; its own last step fails only further up, at T >= 2^31), and
// a tested digit product overflows only when T >= 2^31; so one test of T, taken with the
// product test, raises for exactly the same inputs. The recombining additions join two
// 15-bit cells and cannot overflow.
FIX150_ALWAYS_INLINE void CarryColumns(const TColumnSums& sums, bool productOverflow, TFix150& R)
{
    int32_t P[23];
    int32_t carry = 0;
    for (int c = 0; c < 23; ++c) {
        const int32_t t = sums.lo[c] + (c > 0 ? sums.hi[c - 1] : 0) + carry;
        P[c] = t & kDigitMask;
        carry = t >> kDigitBits;
    }
    const int32_t cell23 = sums.lo[23] + sums.hi[22] + carry;
    if (productOverflow || cell23 != 0 || P[22] > 1) [[unlikely]]
        RaiseIntOverflow();
    R.L5 = ShiftedDigit(P[11]) | P[10];
    R.L4 = ShiftedDigit(P[13]) | P[12];
    R.L3 = ShiftedDigit(P[15]) | P[14];
    R.L2 = ShiftedDigit(P[17]) | P[16];
    R.L1 = ShiftedDigit(P[19]) | P[18];
    R.L0 = static_cast<int32_t>(static_cast<uint32_t>(P[22]) << 30) | ShiftedDigit(P[21]) | P[20];
}

// FixMul on plain C++: the sign step on the limbs, the column sums above, one carry pass.
FIX150_ALWAYS_INLINE void FixMulPortable(TFix150& A, TFix150 B)
{
    // Sign and magnitude: the caller's A and this call's copy of B become non-negative.
    // The signs of an orbit's values follow no pattern, so the negations are selected
    // rather than branched to; negating a non-negative value never raises, and a negative
    // value is negated exactly as a branch would, raising for L0 = -2^31.
    const bool aNegative = A.L0 < 0;
    const bool bNegative = B.L0 < 0;
    SelectNegated(A, aNegative);
    SelectNegated(B, bNegative);
    TColumnSums sums;
    const bool productOverflow = ColumnSumsPortable(A, B, sums);
    // Cells 0..9 lie below 2^-150: dropping them truncates the magnitude toward zero.
    CarryColumns(sums, productOverflow, A);
    // A magnitude below 2^31 has L0 <= 2^31-1, whose negation always fits.
    SelectNegated(A, aNegative != bNegative);
}

#if defined(__AVX2__)

// FixMul on AVX2: the same digits, products and cells, eight 32-bit lanes at a time.
namespace avx2 {

// The six limbs in lanes 0..5, L0 first as in memory; lanes 6 and 7 zero. Built from the
// limbs one by one: the limbs often come straight from scalar code, and a wide load of
// narrow stores would wait for them to reach the cache.
FIX150_ALWAYS_INLINE __m256i LoadLimbs(const TFix150& X)
{
    return _mm256_setr_epi32(X.L0, X.L1, X.L2, X.L3, X.L4, X.L5, 0, 0);
}

FIX150_ALWAYS_INLINE void StoreLimbs(__m256i limbs, TFix150& X)
{
    _mm_storeu_si128(reinterpret_cast<__m128i*>(&X.L0), _mm256_castsi256_si128(limbs));
    _mm_storel_epi64(reinterpret_cast<__m128i*>(&X.L4), _mm256_extracti128_si256(limbs, 1));
}

// Lane 0 copied to every lane.
FIX150_ALWAYS_INLINE __m256i BroadcastLane0(__m256i x)
{
    return _mm256_broadcastd_epi32(_mm256_castsi256_si128(x));
}

// FixNeg on the lanes of LoadLimbs, with the borrow chain resolved at once: lane k takes a
// borrow exactly when one of the fraction limbs below it, L(k+1) .. L5, is not zero, which is
// when bit 30 of FixNeg's word for L(k+1) is set. Fraction lanes keep their low 30 bits. The
// negation of L0 = -2^31 wraps here; callers test that operand apart.
FIX150_ALWAYS_INLINE __m256i NegatedLimbs(__m256i x)
{
    const __m256i zero = _mm256_setzero_si256();
    const int zeroLanes = _mm256_movemask_ps(_mm256_castsi256_ps(_mm256_cmpeq_epi32(x, zero)));
    // Bits 1..5: the fraction limbs that are not zero. Lane k borrows when a bit above k is set.
    const int nonZero = ~zeroLanes & 0x3E;
    const __m256i borrow = _mm256_cmpgt_epi32(_mm256_set1_epi32(nonZero),
                                              _mm256_setr_epi32(1, 3, 7, 15, 31, 63, 127, 255));
    const __m256i keep = _mm256_setr_epi32(-1, FixFractionMask, FixFractionMask, FixFractionMask,
                                           FixFractionMask, FixFractionMask, 0, 0);
    return _mm256_and_si256(_mm256_add_epi32(_mm256_sub_epi32(zero, x), borrow), keep);
}

// x, or its negation where the lanes of negate are all ones.
FIX150_ALWAYS_INLINE __m256i SelectNegatedLimbs(__m256i x, __m256i negate)
{
    return _mm256_blendv_epi8(x, NegatedLimbs(x), negate);
}

// Each limb of a magnitude as its low digit in bits 0..15 and its high digit in bits 16..31,
// the limbs in the order L5 .. L0: read as sixteen 16-bit lanes, digits 0 .. 11, then zeros.
FIX150_ALWAYS_INLINE __m256i DigitWords(__m256i magnitude)
{
    const __m256i low = _mm256_and_si256(magnitude, _mm256_set1_epi32(kDigitMask));
    const __m256i high = _mm256_slli_epi32(_mm256_srli_epi32(magnitude, kDigitBits), 16);
    return _mm256_permutevar8x32_epi32(_mm256_or_si256(low, high),
                                       _mm256_setr_epi32(5, 4, 3, 2, 1, 0, 6, 7));
}

// The cells of x moved up by one lane across the pair (below, x): lane 0 takes lane 7 of below.
FIX150_ALWAYS_INLINE __m256i UpOneLane(__m256i below, __m256i x)
{
    return _mm256_alignr_epi8(x, _mm256_permute2x128_si256(below, x, 0x21), 12);
}

// The sign bits of the eight lanes, lane j at bit j.
FIX150_ALWAYS_INLINE uint32_t SignBits(__m256i x)
{
    return static_cast<uint32_t>(_mm256_movemask_ps(_mm256_castsi256_ps(x)));
}

// All ones in lane j where bit j of bits is set.
FIX150_ALWAYS_INLINE __m256i LanesOfBits(uint32_t bits)
{
    const __m256i lane = _mm256_setr_epi32(1, 2, 4, 8, 16, 32, 64, 128);
    return _mm256_cmpeq_epi32(
        _mm256_and_si256(_mm256_set1_epi32(static_cast<int32_t>(bits & 0xFF)), lane), lane);
}

}  // namespace avx2

// The product in three steps, cells of 15 bits throughout as in the row form.
//
// Column sums. Vector C0 holds columns 0..7, C1 8..15, C2 16..23; a column is one lane.
// Digits 0..10 (below 2^15) go through vpmaddwd: the 32-bit lane for column c receives
// a[2m]*b[c-2m] + a[2m+1]*b[c-2m-1], at most 2 * 32767^2 < 2^31. The products with a digit 11
// (a[11]*b[j], a[i]*b[11], in columns 11..22) are formed one to a 32-bit lane by vpmulld: each
// is below 2^31 except a[11]*b[11] < 2^32, which is exact as an unsigned lane and overflows the
// signed range exactly when its bit 31 is set, so the sign bits of those lanes, tested once,
// are the tested multiplication. Every product lane is split as it is added: its low 15 bits
// into lo, the rest into hi, which weighs as cell c + 1. Per column at most 8 lanes arrive,
// so lo <= 8 * 32767 and hi <= 6 * 65532 + 65533 + 131067.
//
// Carries. Cell c is V[c] = lo[c] + hi[c-1] < 2^20. One parallel step keeps the low 15 bits
// of each cell and adds V[c-1] >> 15 <= 23, so every cell is at most 32790; the carry out of
// cell 23 has no cell to go to and is tested instead. Cells 2l and 2l+1 then join into the
// 30-bit word W[l] = V[2l] + 32768 * V[2l+1] <= 32790 * 32769 < 2^30 + 2^21, so each word
// passes on a carry of 0 or 1: it generates one when W >= 2^30 and propagates one when
// W = 2^30 - 1. Those carries are resolved at once by one addition on the generate and
// propagate bits, as a carry-lookahead adder does.
//
// Result. Words 5..10 (cells 10..21) are L5..L0; words 0..4 (cells 0..9, below 2^-150) are
// dropped, which truncates the magnitude toward zero. T = W[11] + its carry is cells 22 and
// 23, the integer part of |A*B| / 2^30. The row form raises exactly when T >= 2 (its integer
// limb T * 2^30 + L0 leaves the signed range; its last row step fails only at T >= 2^31), and
// a tested product or the carry out of cell 23 can overflow only when T >= 2^31, so one test
// of all of them, with the negation's test of L0 = -2^31, raises for exactly the same inputs.
FIX150_ALWAYS_INLINE void FixMulAvx2(TFix150& A, TFix150 B)
{
    using namespace avx2;
    const __m256i zero = _mm256_setzero_si256();
    const __m256i digitMask = _mm256_set1_epi32(kDigitMask);
    const bool lowestOperand = A.L0 == INT32_MIN || B.L0 == INT32_MIN;

    // Sign and magnitude, selected rather than branched to: the signs follow no pattern.
    const __m256i a = LoadLimbs(A);
    const __m256i b = LoadLimbs(B);
    const __m256i aSign = BroadcastLane0(_mm256_srai_epi32(a, 31));
    const __m256i bSign = BroadcastLane0(_mm256_srai_epi32(b, 31));
    const __m256i aMagnitude = SelectNegatedLimbs(a, aSign);
    const __m256i bMagnitude = SelectNegatedLimbs(b, bSign);

    // Digit words; vpmaddwd takes digits 0..10 only (its 16-bit lanes are signed).
    const __m256i below11 = _mm256_setr_epi32(-1, -1, -1, -1, -1, 0xFFFF, 0, 0);
    const __m256i aWords = DigitWords(aMagnitude);
    const __m256i aWords15 = _mm256_and_si256(aWords, below11);
    const __m256i bWords15 = _mm256_and_si256(DigitWords(bMagnitude), below11);

    // q[s] = b[s] | b[s-1] << 16 for s = 0..15 (zero from s = 12): pair m of A, (a[2m],
    // a[2m+1]), meets q[c-2m] in column c. q0 holds q[0..7], q1 q[8..15].
    const __m256i bPrev = _mm256_alignr_epi8(bWords15, _mm256_permute2x128_si256(bWords15, bWords15, 0x08), 14);
    const __m256i qLow = _mm256_unpacklo_epi16(bWords15, bPrev);   // q[0..3], q[8..11]
    const __m256i qHigh = _mm256_unpackhi_epi16(bWords15, bPrev);  // q[4..7], q[12..15]
    const __m256i q0 = _mm256_permute2x128_si256(qLow, qHigh, 0x20);
    const __m256i q1 = _mm256_permute2x128_si256(qLow, qHigh, 0x31);
    // The windows q[s .. s+7] that the columns need, s even, zero outside 0..15.
    const __m256i qm4 = _mm256_permute2x128_si256(q0, q0, 0x08);
    const __m256i qm6 = _mm256_alignr_epi8(qm4, zero, 8);
    const __m256i qm2 = _mm256_alignr_epi8(q0, qm4, 8);
    const __m256i q4 = _mm256_permute2x128_si256(q0, q1, 0x21);
    const __m256i q2 = _mm256_alignr_epi8(q4, q0, 8);
    const __m256i q6 = _mm256_alignr_epi8(q1, q4, 8);
    const __m256i q10 = _mm256_bsrli_epi128(q1, 8);

    __m256i lo[3] = {zero, zero, zero};
    __m256i hi[3] = {zero, zero, zero};
    auto add = [&](int k, __m256i products) {
        lo[k] = _mm256_add_epi32(lo[k], _mm256_and_si256(products, digitMask));
        hi[k] = _mm256_add_epi32(hi[k], _mm256_srli_epi32(products, kDigitBits));
    };
    auto pair = [&aWords15](int m) {
        return _mm256_permutevar8x32_epi32(aWords15, _mm256_set1_epi32(m));
    };
    const __m256i a0 = pair(0), a1 = pair(1), a2 = pair(2), a3 = pair(3), a4 = pair(4),
                  a5 = pair(5);
    add(0, _mm256_madd_epi16(a0, q0));
    add(0, _mm256_madd_epi16(a1, qm2));
    add(0, _mm256_madd_epi16(a2, qm4));
    add(0, _mm256_madd_epi16(a3, qm6));
    add(1, _mm256_madd_epi16(a0, q1));
    add(1, _mm256_madd_epi16(a1, q6));
    add(1, _mm256_madd_epi16(a2, q4));
    add(1, _mm256_madd_epi16(a3, q2));
    add(1, _mm256_madd_epi16(a4, q0));
    add(1, _mm256_madd_epi16(a5, qm2));
    add(2, _mm256_madd_epi16(a3, q10));
    add(2, _mm256_madd_epi16(a4, q1));
    add(2, _mm256_madd_epi16(a5, q6));

    // Digit 11 of either operand meets digits 0..4 in lanes 3..7 of C1 and digits 5..11 in
    // lanes 0..6 of C2; a[11]*b[11] is taken once, on A's side.
    const __m128i aLow = _mm256_castsi256_si128(aWords);          // a0 .. a7
    const __m128i aHigh = _mm256_extracti128_si256(aWords, 1);    // a8 .. a11, zeros
    const __m128i bLow = _mm256_castsi256_si128(bWords15);        // b0 .. b7
    const __m128i bHigh = _mm256_extracti128_si256(bWords15, 1);  // b8 .. b10, zeros
    const __m256i a11 = BroadcastLane0(_mm256_srli_epi32(aMagnitude, kDigitBits));
    const __m256i b11 = BroadcastLane0(_mm256_srli_epi32(bMagnitude, kDigitBits));
    const __m256i wide1 = _mm256_mullo_epi32(_mm256_cvtepu16_epi32(_mm_slli_si128(aLow, 6)), b11);
    const __m256i wide2 = _mm256_mullo_epi32(_mm256_cvtepu16_epi32(_mm_slli_si128(bLow, 6)), a11);
    const __m256i wide3 =
        _mm256_mullo_epi32(_mm256_cvtepu16_epi32(_mm_alignr_epi8(aHigh, aLow, 10)), b11);
    const __m256i wide4 =
        _mm256_mullo_epi32(_mm256_cvtepu16_epi32(_mm_alignr_epi8(bHigh, bLow, 10)), a11);
    add(1, wide1);
    add(1, wide2);
    add(2, wide3);
    add(2, wide4);

    // Cells, then one parallel carry step.
    const __m256i v0 = _mm256_add_epi32(lo[0], UpOneLane(zero, hi[0]));
    const __m256i v1 = _mm256_add_epi32(lo[1], UpOneLane(hi[0], hi[1]));
    const __m256i v2 = _mm256_add_epi32(lo[2], UpOneLane(hi[1], hi[2]));
    const __m256i c0 = _mm256_srli_epi32(v0, kDigitBits);
    const __m256i c1 = _mm256_srli_epi32(v1, kDigitBits);
    const __m256i c2 = _mm256_srli_epi32(v2, kDigitBits);
    const __m256i u0 = _mm256_add_epi32(_mm256_and_si256(v0, digitMask), UpOneLane(zero, c0));
    const __m256i u1 = _mm256_add_epi32(_mm256_and_si256(v1, digitMask), UpOneLane(c0, c1));
    const __m256i u2 = _mm256_add_epi32(_mm256_and_si256(v2, digitMask), UpOneLane(c1, c2));
    // Words W[l] in the even lanes: word l in lane 2(l mod 4) of part l / 4.
    const __m256i w0 = _mm256_add_epi32(u0, _mm256_srli_epi64(u0, 17));
    const __m256i w1 = _mm256_add_epi32(u1, _mm256_srli_epi64(u1, 17));
    const __m256i w2 = _mm256_add_epi32(u2, _mm256_srli_epi64(u2, 17));

    // Carry lookahead over the words. Each word l, at bits 2l and 2l+1 of one mask, gives
    // "generate" (W > 2^30 - 1) at bit 2l and "generate or propagate" (W > 2^30 - 2) at bit
    // 2l+1. A propagating word then holds 0b11 in P, so the sum runs a carry through it, and
    // the carry into word l is bit 2l of ((G << 2) + P) ^ P.
    const __m256i limits = _mm256_setr_epi32(FixFractionMask, FixFractionMask - 1, FixFractionMask,
                                             FixFractionMask - 1, FixFractionMask, FixFractionMask - 1,
                                             FixFractionMask, FixFractionMask - 1);
    auto wordTests = [&limits](__m256i w) {
        return SignBits(_mm256_cmpgt_epi32(_mm256_blend_epi32(w, _mm256_slli_epi64(w, 32), 0xAA), limits));
    };
    const uint32_t tests = wordTests(w0) | wordTests(w1) << 8 | wordTests(w2) << 16;
    const uint32_t generate = tests & 0x555555;
    const uint32_t propagate = ((tests >> 1) & 0x555555 & ~generate) * 3;
    const uint32_t carryIn = ((generate << 2) + propagate) ^ propagate;
    // Words 5..11 with their carries in (subtracting all ones adds one).
    const __m256i r1 = _mm256_sub_epi32(w1, LanesOfBits(carryIn >> 8));
    const __m256i r2 = _mm256_sub_epi32(w2, LanesOfBits(carryIn >> 16));

    // One test for every input that raises: T >= 2 (lane 6 of r2), a carry out of cell 23
    // (lane 7 of c2), a tested product with bit 31 set, an operand with L0 = -2^31.
    const __m256i topTests = _mm256_and_si256(
        _mm256_blend_epi32(_mm256_cmpgt_epi32(r2, _mm256_set1_epi32(1)), _mm256_cmpgt_epi32(c2, zero), 0x80),
        _mm256_setr_epi32(0, 0, 0, 0, 0, 0, -1, -1));
    const __m256i wide = _mm256_or_si256(_mm256_or_si256(wide1, wide2), _mm256_or_si256(wide3, wide4));
    if ((SignBits(_mm256_or_si256(wide, topTests)) != 0) | lowestOperand) [[unlikely]]
        RaiseIntOverflow();

    // L0 .. L5 from words 10 .. 5, L0 with T (now 0 or 1) in its bit 30.
    const __m256i high = _mm256_permutevar8x32_epi32(r2, _mm256_setr_epi32(4, 2, 0, 0, 0, 0, 0, 0));
    const __m256i low = _mm256_permutevar8x32_epi32(r1, _mm256_setr_epi32(0, 0, 0, 6, 4, 2, 0, 0));
    const __m256i words = _mm256_and_si256(_mm256_blend_epi32(high, low, 0x38),
                                           _mm256_setr_epi32(FixFractionMask, FixFractionMask, FixFractionMask,
                                                             FixFractionMask, FixFractionMask, FixFractionMask, 0, 0));
    const __m256i integer = _mm256_and_si256(
        _mm256_slli_epi32(_mm256_permutevar8x32_epi32(r2, _mm256_set1_epi32(6)), 30),
        _mm256_setr_epi32(-1, 0, 0, 0, 0, 0, 0, 0));
    const __m256i magnitude = _mm256_or_si256(words, integer);
    StoreLimbs(SelectNegatedLimbs(magnitude, _mm256_xor_si256(aSign, bSign)), A);
}

#endif

// The column kernel FixMul uses: AVX2 when the build targets it, plain C++ otherwise.
enum class TMulKernel { Portable, Avx2 };
#if defined(__AVX2__)
constexpr TMulKernel kMulKernel = TMulKernel::Avx2;
#else
constexpr TMulKernel kMulKernel = TMulKernel::Portable;
#endif

template <TMulKernel Kernel>
FIX150_ALWAYS_INLINE void FixMulWith(TFix150& A, TFix150 B)
{
#if defined(__AVX2__)
    if constexpr (Kernel == TMulKernel::Avx2) {
        FixMulAvx2(A, B);
        return;
    }
#endif
    FixMulPortable(A, B);
}

}  // namespace fix150_detail

FIX150_ALWAYS_INLINE void FixMul(TFix150& A, TFix150 B)
{
    fix150_detail::FixMulWith<fix150_detail::kMulKernel>(A, B);
}
