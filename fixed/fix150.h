// TFix150: signed fixed point, 32-bit integer limb and 150 fraction bits in five 30-bit limbs.
// Value = L0 + L1*2^-30 + L2*2^-60 + L3*2^-90 + L4*2^-120 + L5*2^-150; L0 = floor(value),
// L1..L5 in 0 .. 2^30-1. As a whole, the limbs are the 182-bit two's-complement integer
// N = L0*2^150 + L1*2^120 + ... + L5 and value = N * 2^-150.
#pragma once

#include <cstdint>

#include "platform/runtime/extended.h"

struct TFix150 {
    int32_t L0, L1, L2, L3, L4, L5;

    // Each value has exactly one representation, so equal limbs mean equal values.
    friend bool operator==(const TFix150&, const TFix150&) = default;
};

constexpr int32_t FixFractionMask = 0x3FFFFFFF;

// result := x truncated toward zero to a multiple of 2^-150. EInvalidOp unless -2^31 < x < 2^31.
void FixFromExtended(Extended x, TFix150& result);
// A := A + B, A := A - B, A := -A, A := 2A; EIntOverflow as the type's two-step rules say.
// FixDouble raises EIntOverflow when L0 lies outside -2^30 .. 2^30-1.
inline void FixAdd(TFix150& A, TFix150 B);
inline void FixSub(TFix150& A, TFix150 B);
inline void FixNeg(TFix150& A);
inline void FixDouble(TFix150& A);
// A := A * B truncated toward zero at 2^-150; EIntOverflow when the product does not fit.
// Exact (up to the truncation) for every product of magnitude below 2^31; a product of
// magnitude 2^31 or more raises, and so does an operand whose L0 is -2^31. The square and
// the three products of an iteration step are in fixed/fix_mul.h.
void FixMul(TFix150& A, TFix150 B);

#include "fixed/fix150_limbs.h"
