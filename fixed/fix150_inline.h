// Inline definitions of the TFix150 operations; include fixed/fix150.h, not this file.
// Every operation walks the limbs from L5 up to L0 so that a carry or borrow reaches the next
// more significant limb. Steps that the type's rules test go through the checked helpers;
// the untested ones (doublings, shifts) are done in uint32_t, where wrapping is defined.
#pragma once

#include <cstdint>
#include <utility>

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

// Straight-line code is the point of these helpers: every index is a constant, so the
// digits and cells stay in registers once the rows are inlined.
#define FIX150_ALWAYS_INLINE inline __attribute__((always_inline))

// One row of the schoolbook product: adds a[0..11] * d into the window P[J] .. P[J+11] and
// assigns the row's carry-out to P[J+12]. Each step tests the digit product, then the
// addition of the cell, then the addition of the carry. The running sum is never negative,
// so the carry and the digit kept are a plain shift and mask.
template <int J, int... I>
FIX150_ALWAYS_INLINE void FixMulRow(int32_t (&P)[24], const int32_t (&a)[12], int32_t d,
                                    std::integer_sequence<int, 0, I...>)
{
    int32_t t = CheckedAdd(P[J], CheckedMul(a[0], d));
    P[J] = t & kDigitMask;
    ((t = CheckedAdd(CheckedAdd(P[J + I], CheckedMul(a[I], d)), t >> kDigitBits),
      P[J + I] = t & kDigitMask),
     ...);
    P[J + 12] = t >> kDigitBits;
}

// Rows 0..11 in order, row J multiplying by digit b[J]. After row J the cell P[J] is final.
template <int... J>
FIX150_ALWAYS_INLINE void FixMulRows(int32_t (&P)[24], const int32_t (&a)[12],
                                     const int32_t (&b)[12], std::integer_sequence<int, J...>)
{
    (FixMulRow<J>(P, a, b[J], std::make_integer_sequence<int, 12>{}), ...);
}

// The result's integer limb from cells 20..23. Cells 22 and 23 are zero for every product
// below 2^30; from there up to 2^31 the limb takes the whole integer part, and beyond, the
// checked arithmetic raises instead of wrapping.
inline int32_t IntegerLimb(const int32_t (&P)[24])
{
    const int32_t low = CheckedAdd(ShiftedDigit(P[21]), P[20]);
    if ((P[22] | P[23]) == 0) [[likely]]
        return low;
    const int32_t high = CheckedAdd(CheckedMul(P[23], 32768), P[22]);
    return CheckedAdd(CheckedMul(high, 1 << 30), low);
}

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

FIX150_ALWAYS_INLINE void FixMul(TFix150& A, TFix150 B)
{
    using namespace fix150_detail;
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

    // Cell c weighs 2^(15c - 300). Row j fills P[j] .. P[j+11] and assigns P[j+12], so
    // after row j the cell P[j] is final; cells 12..23 are first written as carry-outs.
    int32_t P[24] = {};
    FixMulRows(P, a, b, std::make_integer_sequence<int, 12>{});

    // Cells 0..9 lie below 2^-150: dropping them truncates the magnitude toward zero.
    A.L5 = CheckedAdd(ShiftedDigit(P[11]), P[10]);
    A.L4 = CheckedAdd(ShiftedDigit(P[13]), P[12]);
    A.L3 = CheckedAdd(ShiftedDigit(P[15]), P[14]);
    A.L2 = CheckedAdd(ShiftedDigit(P[17]), P[16]);
    A.L1 = CheckedAdd(ShiftedDigit(P[19]), P[18]);
    A.L0 = IntegerLimb(P);
    // A magnitude below 2^31 has L0 <= 2^31-1, whose negation always fits. (A product of
    // exactly -2^31 has raised above: its magnitude does not fit the limb.)
    SelectNegated(A, aNegative != bNegative);
}
