// Inline definitions of the TFix150 operations; include fixed/fix150.h, not this file.
// Every operation walks the limbs from L5 up to L0 so that a carry or borrow reaches the next
// more significant limb. Steps that the type's rules test go through the checked helpers;
// the untested ones (doublings, shifts) are done in uint32_t, where wrapping is defined.
// FixMul works by columns instead, with tests that raise for exactly the inputs that its
// checked row form raises for; its comments give the bounds that keep every other step exact.
#pragma once

#include <cstdint>
#include <utility>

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

// The plain C++ form works column by column. Cell c weighs 2^(15c - 300) and receives the
// digit products a[i]*b[j] with i + j = c; twelve of them do not fit 32 bits, so each is split
// on the way in: its low 15 bits are added to the column's "low" sum, the rest to its "high"
// sum, which weighs as cell c + 1. Cell c then takes low[c] + high[c-1] + the carry from
// cell c - 1, keeps the low 15 bits and passes the rest on.
struct TColumnCarry {
    int32_t high = 0;   // the high sum of the column before
    int32_t carry = 0;  // the carry out of the cell before
};

// Column C's products of digits 0..10 (all below 2^15), two at a time: a pair sums to at most
// 2 * 32767^2 < 2^31, exact in a signed 32-bit integer. No product of two 15-bit digits can
// overflow, so none is tested.
template <int C, int I>
FIX150_ALWAYS_INLINE void AddColumnPairs(const int32_t (&a)[12], const int32_t (&b)[12],
                                         int32_t& low, int32_t& high)
{
    constexpr int last = C < 10 ? C : 10;
    if constexpr (I <= last) {
        int32_t pair = a[I] * b[C - I];
        if constexpr (I < last)
            pair += a[I + 1] * b[C - I - 1];
        low += pair & kDigitMask;
        high += pair >> kDigitBits;
        AddColumnPairs<C, I + 2>(a, b, low, high);
    }
}

// A product with a digit 11, which may reach 16 bits: one of the tested products. It is exact
// in 32 unsigned bits and overflows the signed range exactly when its bit 31 is set, so the
// products are OR-ed into wide and bit 31 is looked at once. Only a[11]*b[11] can set it.
FIX150_ALWAYS_INLINE void AddLoneProduct(uint32_t product, int32_t& low, int32_t& high,
                                         uint32_t& wide)
{
    low += static_cast<int32_t>(product & kDigitMask);
    high += static_cast<int32_t>(product >> kDigitBits);
    wide |= product;
}

// Cell C: at most 6 pairs and 2 lone products arrive, so low <= 8 * 32767 and
// high <= 6 * 65532 + 65535 + (2^17 - 1) < 2^20; the cell's sum stays below 2^18 + 2^20 + 2^6.
template <int C>
FIX150_ALWAYS_INLINE void Cell(const int32_t (&a)[12], const int32_t (&b)[12], int32_t (&P)[24],
                               TColumnCarry& state, uint32_t& wide)
{
    int32_t low = 0;
    int32_t high = 0;
    if constexpr (C <= 20)
        AddColumnPairs<C, (C > 10 ? C - 10 : 0)>(a, b, low, high);
    if constexpr (C >= 11 && C <= 21) {
        AddLoneProduct(static_cast<uint32_t>(a[11]) * static_cast<uint32_t>(b[C - 11]), low,
                       high, wide);
        AddLoneProduct(static_cast<uint32_t>(a[C - 11]) * static_cast<uint32_t>(b[11]), low,
                       high, wide);
    }
    if constexpr (C == 22)
        AddLoneProduct(static_cast<uint32_t>(a[11]) * static_cast<uint32_t>(b[11]), low, high,
                       wide);
    const int32_t t = low + state.high + state.carry;
    if constexpr (C < 23) {
        P[C] = t & kDigitMask;
        state.carry = t >> kDigitBits;
    } else {
        P[C] = t;  // the last cell keeps all of its sum
    }
    state.high = high;
}

template <int... C>
FIX150_ALWAYS_INLINE void Cells(const int32_t (&a)[12], const int32_t (&b)[12], int32_t (&P)[24],
                                uint32_t& wide, std::integer_sequence<int, C...>)
{
    TColumnCarry state;
    (Cell<C>(a, b, P, state, wide), ...);
}

// FixMul on plain C++: sign and magnitude on the limbs, then the cells, then the sign.
//
// T = P[22] + 32768 * P[23] is the integer part of |A*B| / 2^30. The row form raises exactly
// when T >= 2 (its integer limb, T * 2^30 + the rest, leaves the signed range; its own last
// step fails only further up, at T >= 2^31), and a tested digit product overflows only when
// T >= 2^31; so one test of T, taken with the product test, raises for exactly the same
// inputs. The recombining additions join two 15-bit cells and cannot overflow.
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
    int32_t a[12];
    int32_t b[12];
    SplitDigits(A, a);
    SplitDigits(B, b);
    int32_t P[24];
    uint32_t wide = 0;
    Cells(a, b, P, wide, std::make_integer_sequence<int, 24>{});
    if ((wide >> 31) != 0 || P[23] != 0 || P[22] > 1) [[unlikely]]
        RaiseIntOverflow();
    // Cells 0..9 lie below 2^-150: dropping them truncates the magnitude toward zero.
    A.L5 = ShiftedDigit(P[11]) | P[10];
    A.L4 = ShiftedDigit(P[13]) | P[12];
    A.L3 = ShiftedDigit(P[15]) | P[14];
    A.L2 = ShiftedDigit(P[17]) | P[16];
    A.L1 = ShiftedDigit(P[19]) | P[18];
    A.L0 = static_cast<int32_t>(static_cast<uint32_t>(P[22]) << 30) | ShiftedDigit(P[21]) | P[20];
    // A magnitude below 2^31 has L0 <= 2^31-1, whose negation always fits.
    SelectNegated(A, aNegative != bNegative);
}

#if defined(__AVX2__)

// FixMul on AVX2: the same digits, products and cells, eight 32-bit lanes at a time.
namespace avx2 {

inline __m256i Add(__m256i x, __m256i y)
{
    return _mm256_add_epi32(x, y);
}

inline __m256i And(__m256i x, __m256i y)
{
    return _mm256_and_si256(x, y);
}

// The six limbs, L5 in lane 0 up to L0 in lane 5, lanes 6 and 7 zero. Built from the limbs
// one by one: they often come straight from scalar code, and a wide load of narrow stores
// would wait for those to reach the cache.
FIX150_ALWAYS_INLINE __m256i LimbsFromL5(const TFix150& X)
{
    return _mm256_setr_epi32(X.L5, X.L4, X.L3, X.L2, X.L1, X.L0, 0, 0);
}

// Stores lanes 0..5 as L0..L5, the order of the limbs in memory.
FIX150_ALWAYS_INLINE void StoreLimbs(__m256i limbs, TFix150& X)
{
    X.L0 = _mm256_extract_epi32(limbs, 0);
    X.L1 = _mm256_extract_epi32(limbs, 1);
    X.L2 = _mm256_extract_epi32(limbs, 2);
    X.L3 = _mm256_extract_epi32(limbs, 3);
    X.L4 = _mm256_extract_epi32(limbs, 4);
    X.L5 = _mm256_extract_epi32(limbs, 5);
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
    return _mm256_cmpeq_epi32(And(_mm256_set1_epi32(static_cast<int32_t>(bits & 0xFF)), lane),
                              lane);
}

// FixNeg on limbs in memory order (L0 in lane 0), the borrow chain resolved at once: lane k
// takes a borrow exactly when one of the fraction limbs below it, L(k+1) .. L5, is not zero,
// which is when bit 30 of FixNeg's word for L(k+1) is set. Fraction lanes keep their low 30
// bits. Only the negation of L0 = -2^31 would wrap, and no magnitude here holds it.
FIX150_ALWAYS_INLINE __m256i NegatedLimbs(__m256i x)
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
FIX150_ALWAYS_INLINE __m256i DigitWords(__m256i limbs)
{
    const __m256i low = And(limbs, _mm256_set1_epi32(kDigitMask));
    const __m256i high = _mm256_slli_epi32(_mm256_srli_epi32(limbs, kDigitBits), 16);
    return _mm256_or_si256(low, high);
}

// The lanes of x moved up by one across the pair (below, x): lane 0 takes lane 7 of below.
FIX150_ALWAYS_INLINE __m256i UpOneLane(__m256i below, __m256i x)
{
    return _mm256_alignr_epi8(x, _mm256_permute2x128_si256(below, x, 0x21), 12);
}

// A column vector's digit products, each lane split into its low 15 bits and the rest.
struct TSplit {
    __m256i lo, hi;
};

FIX150_ALWAYS_INLINE TSplit SplitProducts(__m256i pair, __m256i window)
{
    const __m256i products = _mm256_madd_epi16(pair, window);
    return {And(products, _mm256_set1_epi32(kDigitMask)), _mm256_srli_epi32(products, kDigitBits)};
}

FIX150_ALWAYS_INLINE TSplit operator+(TSplit x, TSplit y)
{
    return {Add(x.lo, y.lo), Add(x.hi, y.hi)};
}

}  // namespace avx2

// FixMul with AVX2 for operands whose integer limbs lie within -2^29 .. 2^29-1, every value
// the iteration meets; FixMulPortable takes the rest, with every case that raises for an
// operand. The product, all twelve digits of either factor below 2^15, in three steps:
//
// Column sums. Vector C0 holds columns 0..7, C1 8..15, C2 16..23; a column is one lane.
// vpmaddwd forms two digit products at a time: with x and y the digits of the factors X and Y
// of the sign step below, the 32-bit lane for column c receives
// x[2m]*y[c-2m] + x[2m+1]*y[c-2m-1], at most 2 * 32767^2 < 2^31. No product of two 15-bit
// digits can overflow, so none is tested. Each product lane is split as it is added: its
// low 15 bits into lo, the rest (at most 65532) into hi, which weighs as cell c + 1. At most
// six lanes arrive per column, and two digits and a one from the sign step: lo <= 8 * 32767
// + 1 and hi <= 6 * 65532.
//
// Carries. Cells 2l and 2l+1 join into the 30-bit word W[l]: cell 2l + 32768 * (the low 15
// bits of cell 2l+1), while the rest of cell 2l+1 and hi[2l+1] move on to word l+1 (with
// cell c = lo[c] + hi[c-1] < 2^20). So W[l] < 8 * 32767 + 1 + 6 * 65532 + 2^5 + 2^30 - 2^15
// < 2^30 + 2^20, and each word passes on a carry of 0 or 1: it generates one when
// W >= 2^30 and propagates one when W = 2^30 - 1. Those carries are resolved at once by one
// addition on the generate and propagate bits, as a carry-lookahead adder does.
//
// Result. Words 5..10 (cells 10..21) are L5..L0; words 0..4 (cells 0..9, below 2^-150) are
// dropped, which truncates the magnitude toward zero. T = W[11] + its carry is cells 22 and
// 23, the integer part of |A*B| / 2^30, below 2^29 since |A*B| < 2^59 here (so nothing
// passes cell 23). The row form raises for such operands exactly when T >= 2: its integer
// limb T * 2^30 + L0 then leaves the signed range, and its last row step fails only at
// T >= 2^31. So one test of T raises for exactly the same inputs.
FIX150_ALWAYS_INLINE void FixMulAvx2(TFix150& A, TFix150 B)
{
    using namespace avx2;
    // L0 ^ (L0 >> 31) is L0, or -L0 - 1 for a negative L0: the integer limb of X or Y below.
    if (((A.L0 ^ (A.L0 >> 31)) | (B.L0 ^ (B.L0 >> 31))) >= (1 << 29)) [[unlikely]] {
        FixMulPortable(A, B);
        return;
    }
    const __m256i zero = _mm256_setzero_si256();

    // Sign and magnitude without a borrow chain. For a negative A, complementing every limb
    // within its field gives X = ~N = |A| - 1 (and X = A otherwise), whose integer limb is
    // below 2^29 here. With sA = 1 for a negative A and Y, sB alike for B,
    //   |A| * |B| = X * Y + sA * Y + sB * X + sA * sB:
    // the digit products of X and Y, then Y's digits added to cells 0..11 when A is negative,
    // X's when B is, and 1 to cell 0 when both are. Branch-free: the signs follow no pattern.
    const __m256i aSign = _mm256_set1_epi32(A.L0 >> 31);
    const __m256i bSign = _mm256_set1_epi32(B.L0 >> 31);
    const __m256i field = _mm256_setr_epi32(FixFractionMask, FixFractionMask, FixFractionMask,
                                            FixFractionMask, FixFractionMask, -1, 0, 0);
    const __m256i xWords = DigitWords(_mm256_xor_si256(LimbsFromL5(A), And(aSign, field)));
    const __m256i yWords = DigitWords(_mm256_xor_si256(LimbsFromL5(B), And(bSign, field)));

    // q[s] = y[s] | y[s-1] << 16 for s = 0..15 (zero from s = 13), so that pair m of X,
    // (x[2m], x[2m+1]), meets q[c-2m] in column c. q0 holds q[0..7], q1 q[8..15].
    const __m256i yPrev =
        _mm256_alignr_epi8(yWords, _mm256_permute2x128_si256(yWords, yWords, 0x08), 14);
    const __m256i qLow = _mm256_unpacklo_epi16(yWords, yPrev);   // q[0..3], q[8..11]
    const __m256i qHigh = _mm256_unpackhi_epi16(yWords, yPrev);  // q[4..7], q[12..15]
    const __m256i q0 = _mm256_permute2x128_si256(qLow, qHigh, 0x20);
    const __m256i q1 = _mm256_permute2x128_si256(qLow, qHigh, 0x31);
    // The windows q[s .. s+7] that the columns need, named by s; zero outside 0..15.
    const __m256i qm4 = _mm256_permute2x128_si256(q0, q0, 0x08);
    const __m256i qm6 = _mm256_alignr_epi8(qm4, zero, 8);
    const __m256i qm2 = _mm256_alignr_epi8(q0, qm4, 8);
    const __m256i q4 = _mm256_permute2x128_si256(q0, q1, 0x21);
    const __m256i q2 = _mm256_alignr_epi8(q4, q0, 8);
    const __m256i q6 = _mm256_alignr_epi8(q1, q4, 8);
    const __m256i q12 = _mm256_permute2x128_si256(q1, q1, 0x81);
    const __m256i q10 = _mm256_alignr_epi8(q12, q1, 8);

    // Pair m reaches columns 2m .. 2m + 12; windows that would hold only zeros are left out.
    auto pair = [&xWords](int m) {
        return _mm256_permutevar8x32_epi32(xWords, _mm256_set1_epi32(m));
    };
    const __m256i x01 = pair(0), x23 = pair(1), x45 = pair(2), x67 = pair(3), x89 = pair(4),
                  x1011 = pair(5);
    const TSplit c0 = (SplitProducts(x01, q0) + SplitProducts(x23, qm2)) +
                      (SplitProducts(x45, qm4) + SplitProducts(x67, qm6));
    const TSplit c1 = ((SplitProducts(x01, q1) + SplitProducts(x23, q6)) +
                       (SplitProducts(x45, q4) + SplitProducts(x67, q2))) +
                      (SplitProducts(x89, q0) + SplitProducts(x1011, qm2));
    const TSplit c2 = (SplitProducts(x45, q12) + SplitProducts(x67, q10)) +
                      (SplitProducts(x89, q1) + SplitProducts(x1011, q6));

    // The sign terms: digits 0..7 of X and Y into cells 0..7, 8..11 into cells 8..11.
    const __m256i x0 = _mm256_cvtepu16_epi32(_mm256_castsi256_si128(xWords));
    const __m256i x1 = _mm256_cvtepu16_epi32(_mm256_extracti128_si256(xWords, 1));
    const __m256i y0 = _mm256_cvtepu16_epi32(_mm256_castsi256_si128(yWords));
    const __m256i y1 = _mm256_cvtepu16_epi32(_mm256_extracti128_si256(yWords, 1));
    const __m256i both = And(And(aSign, bSign), _mm256_setr_epi32(1, 0, 0, 0, 0, 0, 0, 0));
    const __m256i lo0 = Add(Add(c0.lo, both), Add(And(aSign, y0), And(bSign, x0)));
    const __m256i lo1 = Add(c1.lo, Add(And(aSign, y1), And(bSign, x1)));
    const __m256i lo2 = c2.lo;

    // Words: W[l] in the even lanes, word l in lane 2(l mod 4) of part l / 4. The odd cell,
    // lo[2l+1] + hi[2l], keeps its low 15 bits in W[l]; the rest of it and hi[2l+1] pass, as
    // "out" in the odd lane, to the even lane above.
    const __m256i oddDigits =
        _mm256_setr_epi32(0, kDigitMask, 0, kDigitMask, 0, kDigitMask, 0, kDigitMask);
    const __m256i odd0 = Add(lo0, _mm256_slli_epi64(c0.hi, 32));
    const __m256i odd1 = Add(lo1, _mm256_slli_epi64(c1.hi, 32));
    const __m256i odd2 = Add(lo2, _mm256_slli_epi64(c2.hi, 32));
    const __m256i out0 = Add(c0.hi, _mm256_srli_epi32(odd0, kDigitBits));
    const __m256i out1 = Add(c1.hi, _mm256_srli_epi32(odd1, kDigitBits));
    const __m256i out2 = Add(c2.hi, _mm256_srli_epi32(odd2, kDigitBits));
    auto word = [&oddDigits](__m256i lowCells, __m256i odd, __m256i outBelow) {
        return Add(Add(lowCells, outBelow), _mm256_srli_epi64(And(odd, oddDigits), 17));
    };
    const __m256i w0 = word(lo0, odd0, UpOneLane(zero, out0));
    const __m256i w1 = word(lo1, odd1, UpOneLane(out0, out1));
    const __m256i w2 = word(lo2, odd2, UpOneLane(out1, out2));

    // Carry lookahead. Word l gives, at bits 2l and 2l+1 of one mask, "generate"
    // (W > 2^30 - 1) and "generate or propagate" (W > 2^30 - 2). In P a propagating word
    // holds 0b11, so the sum runs a carry through it; the carry into word l is bit 2l of
    // ((G << 2) + P) ^ P.
    const __m256i limits = _mm256_setr_epi32(FixFractionMask, FixFractionMask - 1,
                                             FixFractionMask, FixFractionMask - 1,
                                             FixFractionMask, FixFractionMask - 1,
                                             FixFractionMask, FixFractionMask - 1);
    auto wordTests = [&limits](__m256i w) {
        const __m256i twice = _mm256_blend_epi32(w, _mm256_slli_epi64(w, 32), 0xAA);
        return SignBits(_mm256_cmpgt_epi32(twice, limits));
    };
    const uint32_t tests = wordTests(w0) | wordTests(w1) << 8 | wordTests(w2) << 16;
    const uint32_t generate = tests & 0x555555;
    const uint32_t propagate = ((tests >> 1) & 0x555555 & ~generate) * 3;
    const uint32_t carryIn = ((generate << 2) + propagate) ^ propagate;
    // Words 5..11 with their carries in (subtracting all ones adds one).
    const __m256i r1 = _mm256_sub_epi32(w1, LanesOfBits(carryIn >> 8));
    const __m256i r2 = _mm256_sub_epi32(w2, LanesOfBits(carryIn >> 16));

    // T >= 2, in lane 6 of r2.
    if ((SignBits(_mm256_cmpgt_epi32(r2, _mm256_set1_epi32(1))) & 0x40) != 0) [[unlikely]]
        RaiseIntOverflow();

    // L0 .. L5 from words 10 .. 5, L0 with T (now 0 or 1) in its bit 30; then the sign.
    const __m256i fromHigh =
        _mm256_permutevar8x32_epi32(r2, _mm256_setr_epi32(4, 2, 0, 0, 0, 0, 0, 0));
    const __m256i fromLow =
        _mm256_permutevar8x32_epi32(r1, _mm256_setr_epi32(0, 0, 0, 6, 4, 2, 0, 0));
    const __m256i fractions = _mm256_setr_epi32(FixFractionMask, FixFractionMask, FixFractionMask,
                                                FixFractionMask, FixFractionMask, FixFractionMask,
                                                0, 0);
    const __m256i integer =
        And(_mm256_slli_epi32(_mm256_permutevar8x32_epi32(r2, _mm256_set1_epi32(6)), 30),
            _mm256_setr_epi32(-1, 0, 0, 0, 0, 0, 0, 0));
    const __m256i magnitude =
        _mm256_or_si256(And(_mm256_blend_epi32(fromHigh, fromLow, 0x38), fractions), integer);
    const __m256i negative = _mm256_xor_si256(aSign, bSign);
    StoreLimbs(_mm256_blendv_epi8(magnitude, NegatedLimbs(magnitude), negative), A);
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
