// TFix150: signed fixed point, 32-bit integer limb and 150 fraction bits in five 30-bit limbs.
// Value = L0 + L1*2^-30 + L2*2^-60 + L3*2^-90 + L4*2^-120 + L5*2^-150; L0 = floor(value),
// L1..L5 in 0 .. 2^30-1. As a whole, the limbs are the 182-bit two's-complement integer
// N = L0*2^150 + L1*2^120 + ... + L5 and value = N * 2^-150.
#pragma once

#include <cstdint>

#include "platform/runtime/checked.h"
#include "platform/runtime/extended.h"

struct TFix150 {
    int32_t L0, L1, L2, L3, L4, L5;

    // Each value has exactly one representation, so equal limbs mean equal values.
    friend bool operator==(const TFix150&, const TFix150&) = default;
};

constexpr int32_t FixFractionMask = 0x3FFFFFFF;

// result := x truncated toward zero to a multiple of 2^-150. EInvalidOp unless -2^31 < x < 2^31.
void FixFromExtended(Extended x, TFix150& result);
// A := A * B truncated toward zero at 2^-150; EIntOverflow when the product does not fit.
// Exact (up to the truncation) for every product of magnitude below 2^31; a product of
// magnitude 2^31 or more raises, and so does an operand whose L0 is -2^31.
void FixMul(TFix150& A, TFix150 B);
// A := A * A, as FixMul(A, A) forms it, with the same EIntOverflow.
void FixSquare(TFix150& A);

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

}  // namespace fix150_detail

// A := A + B, A := A - B, A := -A, A := 2A; EIntOverflow as the type's two-step rules say.
// FixDouble raises EIntOverflow when L0 lies outside -2^30 .. 2^30-1. Each walks the limbs from
// L5 up to L0 so that a carry or borrow reaches the next more significant limb. Steps that the
// type's rules test go through the checked helpers; the untested ones (doublings) are done in
// uint32_t, where wrapping is defined.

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
