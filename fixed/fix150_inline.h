// Inline definitions of the TFix150 operations; include fixed/fix150.h, not this file.
// Every operation walks the limbs from L5 up to L0 so that a carry or borrow reaches the next
// more significant limb. Steps that the type's rules test go through the checked helpers;
// the untested ones (doublings, shifts) are done in uint32_t, where wrapping is defined.
#pragma once

#include <cstdint>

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

// The twelve base-32768 digits of a non-negative TFix150, least significant first.
// Digit 11 (the high half of L0) may reach 65535; every other digit is below 32768.
inline void SplitDigits(const TFix150& X, int32_t (&digit)[12])
{
    const int32_t limbs[6] = {X.L5, X.L4, X.L3, X.L2, X.L1, X.L0};
    for (int k = 0; k < 6; ++k) {
        digit[2 * k] = limbs[k] & kDigitMask;
        digit[2 * k + 1] = static_cast<int32_t>(static_cast<uint32_t>(limbs[k]) >> kDigitBits);
    }
}

// One row of the schoolbook product: adds a[0..11] * d into the cells P[0..11] of the window
// and assigns the row's carry-out to P[12]. Each step tests the digit product, then the
// addition of the cell, then the addition of the carry. The running sum is never negative,
// so the carry and the digit kept are a plain shift and mask.
inline void FixMulRow(int32_t* P, const int32_t (&a)[12], int32_t d)
{
    int32_t t = CheckedAdd(P[0], CheckedMul(a[0], d));
    P[0] = t & kDigitMask;
    for (int i = 1; i < 12; ++i) {
        t = CheckedAdd(CheckedAdd(P[i], CheckedMul(a[i], d)), t >> kDigitBits);
        P[i] = t & kDigitMask;
    }
    P[12] = t >> kDigitBits;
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

inline void FixMul(TFix150& A, TFix150 B)
{
    using namespace fix150_detail;
    // Sign and magnitude: the caller's A and this call's copy of B become non-negative.
    bool negative = false;
    if (A.L0 < 0) {
        FixNeg(A);
        negative = !negative;
    }
    if (B.L0 < 0) {
        FixNeg(B);
        negative = !negative;
    }

    int32_t a[12];
    int32_t b[12];
    SplitDigits(A, a);
    SplitDigits(B, b);

    // Cell c weighs 2^(15c - 300). Row j fills P[j] .. P[j+11] and assigns P[j+12], so
    // after row j the cell P[j] is final; cells 12..23 are first written as carry-outs.
    int32_t P[24] = {};
    for (int j = 0; j < 12; ++j)
        FixMulRow(P + j, a, b[j]);

    // Cells 0..9 lie below 2^-150: dropping them truncates the magnitude toward zero.
    A.L5 = CheckedAdd(ShiftedDigit(P[11]), P[10]);
    A.L4 = CheckedAdd(ShiftedDigit(P[13]), P[12]);
    A.L3 = CheckedAdd(ShiftedDigit(P[15]), P[14]);
    A.L2 = CheckedAdd(ShiftedDigit(P[17]), P[16]);
    A.L1 = CheckedAdd(ShiftedDigit(P[19]), P[18]);
    A.L0 = IntegerLimb(P);
    // A magnitude below 2^31 has L0 <= 2^31-1, whose negation always fits.
    if (negative)
        FixNeg(A);
}
