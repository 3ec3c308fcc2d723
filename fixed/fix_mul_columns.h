// FixMul in the plain C++ kernel: the product of two magnitudes in base-32768 digits, column by
// column, and the square, which forms each cross product once. Internal to fixed/; callers use
// fixed/fix_mul.h. The bounds that keep every step exact are proved in fixed/README.md.
#pragma once

#include <cassert>
#include <cstdint>
#include <utility>

#include "fixed/fix150.h"
#include "fixed/fix_mul.h"

namespace fix150_detail {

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
[[gnu::always_inline]] inline void SplitDigits(const TFix150& X, int32_t (&digit)[12])
{
    assert(X.L0 >= 0);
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

// Operands whose integer limb lies within -2^29 .. 2^29-1 have magnitudes of at most 2^29, so
// all twelve of their digits are below 2^15 and their products below 2^59. The fast paths
// (the square, the vector kernels, the step) take these; the general column product takes the
// rest.
inline bool InFastRange(int32_t l0) { return (l0 ^ (l0 >> 31)) < (1 << 29); }

// Cell c weighs 2^(15c - 300) and receives the digit products a[i]*b[j] with i + j = c. The
// products arrive in groups whose sum fits 32 bits; each group is split on the way in: its low
// 15 bits go to the column's "low" sum, the rest to its "high" sum, which weighs as cell c + 1.
// Cell c then takes low[c] + high[c-1] + the carry from cell c - 1, keeps the low 15 bits and
// passes the rest on. Bounds: fixed/README.md.
struct TColumnCarry {
    int32_t high = 0;   // the high sum of the column before
    int32_t carry = 0;  // the carry out of the cell before
};

template <int C>
[[gnu::always_inline]] inline void CloseCell(int32_t low, int32_t high, int32_t (&P)[24],
                                             TColumnCarry& state)
{
    const int32_t t = low + state.high + state.carry;
    if constexpr (C < 23) {
        P[C] = t & kDigitMask;
        state.carry = t >> kDigitBits;
    } else {
        P[C] = t;  // the last cell keeps all of its sum
    }
    state.high = high;
}

// Column C's products of digits 0..10 (all below 2^15), two at a time.
template <int C, int I>
[[gnu::always_inline]] inline void AddColumnPairs(const int32_t (&a)[12], const int32_t (&b)[12],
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

// A product with a digit 11, which may reach 16 bits: exact in 32 unsigned bits, and past the
// signed range exactly when its bit 31 is set, so the products are OR-ed into wide and bit 31
// is looked at once. Only a[11]*b[11] can set it.
[[gnu::always_inline]] inline void AddLoneProduct(uint32_t product, int32_t& low, int32_t& high,
                                                  uint32_t& wide)
{
    low += static_cast<int32_t>(product & kDigitMask);
    high += static_cast<int32_t>(product >> kDigitBits);
    wide |= product;
}

template <int C>
[[gnu::always_inline]] inline void ProductCell(const int32_t (&a)[12], const int32_t (&b)[12],
                                               int32_t (&P)[24], TColumnCarry& state,
                                               uint32_t& wide)
{
    int32_t low = 0;
    int32_t high = 0;
    if constexpr (C <= 20)
        AddColumnPairs<C, (C > 10 ? C - 10 : 0)>(a, b, low, high);
    if constexpr (C >= 11 && C <= 21) {
        AddLoneProduct(static_cast<uint32_t>(a[11]) * static_cast<uint32_t>(b[C - 11]), low, high,
                       wide);
        AddLoneProduct(static_cast<uint32_t>(a[C - 11]) * static_cast<uint32_t>(b[11]), low, high,
                       wide);
    }
    if constexpr (C == 22)
        AddLoneProduct(static_cast<uint32_t>(a[11]) * static_cast<uint32_t>(b[11]), low, high,
                       wide);
    CloseCell<C>(low, high, P, state);
}

template <int... C>
[[gnu::always_inline]] inline void ProductCells(const int32_t (&a)[12], const int32_t (&b)[12],
                                                int32_t (&P)[24], uint32_t& wide,
                                                std::integer_sequence<int, C...>)
{
    TColumnCarry state;
    (ProductCell<C>(a, b, P, state, wide), ...);
}

// Term K of square column C: x[K]^2 on the diagonal, else the cross product x[K]*x[C-K]
// counted twice, as x[K] * (2 * x[C-K]). With every digit below 2^15 a term is below 2^31.
template <int C, int K>
[[gnu::always_inline]] inline uint32_t SquareTerm(const int32_t (&x)[12],
                                                  const int32_t (&twice)[12])
{
    if constexpr (2 * K == C)
        return static_cast<uint32_t>(x[K]) * static_cast<uint32_t>(x[K]);
    else
        return static_cast<uint32_t>(x[K]) * static_cast<uint32_t>(twice[C - K]);
}

// Square column C: terms K = max(0, C-11) .. C/2, two at a time in 32 unsigned bits.
template <int C, int K>
[[gnu::always_inline]] inline void
AddSquareTerms(const int32_t (&x)[12], const int32_t (&twice)[12], int32_t& low, int32_t& high)
{
    constexpr int last = C / 2;
    if constexpr (K <= last) {
        uint32_t pair = SquareTerm<C, K>(x, twice);
        if constexpr (K < last)
            pair += SquareTerm<C, K + 1>(x, twice);
        low += static_cast<int32_t>(pair & kDigitMask);
        high += static_cast<int32_t>(pair >> kDigitBits);
        AddSquareTerms<C, K + 2>(x, twice, low, high);
    }
}

template <int C>
[[gnu::always_inline]] inline void SquareCell(const int32_t (&x)[12], const int32_t (&twice)[12],
                                              int32_t (&P)[24], TColumnCarry& state)
{
    int32_t low = 0;
    int32_t high = 0;
    if constexpr (C <= 22)
        AddSquareTerms<C, (C > 11 ? C - 11 : 0)>(x, twice, low, high);
    CloseCell<C>(low, high, P, state);
}

template <int... C>
[[gnu::always_inline]] inline void SquareCells(const int32_t (&x)[12], int32_t (&P)[24],
                                               std::integer_sequence<int, C...>)
{
    int32_t twice[12];
    for (int k = 0; k < 12; ++k)
        twice[k] = 2 * x[k];
    TColumnCarry state;
    (SquareCell<C>(x, twice, P, state), ...);
}

// The limbs of a magnitude from its cells; false when it does not fit. T = P[22] + 32768 *
// P[23] is the integer part of the magnitude / 2^30, and the row-by-row product raises exactly when
// T >= 2 (fixed/README.md). Cells 0..9 lie below 2^-150: dropping them truncates toward zero.
[[gnu::always_inline]] inline bool MagnitudeFromCells(const int32_t (&P)[24], TFix150& M)
{
    if (P[23] != 0 || P[22] > 1) [[unlikely]]
        return false;
    M.L5 = ShiftedDigit(P[11]) | P[10];
    M.L4 = ShiftedDigit(P[13]) | P[12];
    M.L3 = ShiftedDigit(P[15]) | P[14];
    M.L2 = ShiftedDigit(P[17]) | P[16];
    M.L1 = ShiftedDigit(P[19]) | P[18];
    M.L0 = static_cast<int32_t>(static_cast<uint32_t>(P[22]) << 30) | ShiftedDigit(P[21]) | P[20];
    return true;
}

// The magnitude's digits: X := |X| (no branch on the sign, which follows no pattern in an
// orbit). Never raises for L0 > -2^31; callers keep that.
[[gnu::always_inline]] inline void SplitMagnitude(TFix150& X, int32_t (&digit)[12])
{
    assert(X.L0 != INT32_MIN);
    SelectNegated(X, X.L0 < 0);
    SplitDigits(X, digit);
}

// A := A * B as FixMul forms it, for every operand; false (A then unspecified) where FixMul
// raises EIntOverflow.
[[gnu::always_inline]] inline bool MulColumns(TFix150& A, TFix150 B)
{
    // The negation of L0 = -2^31 is where FixMul fails for such an operand.
    if (A.L0 == INT32_MIN || B.L0 == INT32_MIN) [[unlikely]]
        return false;
    const bool negative = (A.L0 < 0) != (B.L0 < 0);
    int32_t a[12];
    int32_t b[12];
    SplitMagnitude(A, a);
    SplitMagnitude(B, b);
    int32_t P[24];
    uint32_t wide = 0;
    ProductCells(a, b, P, wide, std::make_integer_sequence<int, 24>{});
    if ((wide >> 31) != 0 || !MagnitudeFromCells(P, A)) [[unlikely]]
        return false;
    // A magnitude below 2^31 has L0 <= 2^31-1, whose negation always fits.
    SelectNegated(A, negative);
    return true;
}

// A := A * A from digits below 2^15, each cross product formed once: 78 digit products.
[[gnu::always_inline]] inline bool SquareFromDigits(const int32_t (&x)[12], TFix150& A)
{
    int32_t P[24];
    SquareCells(x, P, std::make_integer_sequence<int, 24>{});
    return MagnitudeFromCells(P, A);
}

// A := A * A as FixMul(A, A) forms it; false where that raises.
[[gnu::always_inline]] inline bool SquareColumns(TFix150& A)
{
    if (!InFastRange(A.L0)) [[unlikely]]
        return MulColumns(A, A);
    int32_t x[12];
    SplitMagnitude(A, x);
    return SquareFromDigits(x, A);
}

// The three products of an iteration step from zx and zy: sx = zx^2, sy = zy^2 and
// cross = zy * zx, each as FixMul forms it, the digits of each operand split once.
// (TFixStepProducts and the kFix...Raised bits: fix_mul.h.)
[[gnu::always_inline]] inline unsigned StepProductsColumns(const TFix150& zx, const TFix150& zy,
                                                           TFixStepProducts& p)
{
    if (!InFastRange(zx.L0) || !InFastRange(zy.L0)) [[unlikely]] {
        p.sx = zx;
        p.sy = zy;
        p.cross = zy;
        const bool squares = MulColumns(p.sx, zx) & MulColumns(p.sy, zy);
        return (squares ? 0u : kFixSquareRaised) | (MulColumns(p.cross, zx) ? 0u : kFixCrossRaised);
    }
    const bool negative = (zx.L0 < 0) != (zy.L0 < 0);
    TFix150 X = zx;
    TFix150 Y = zy;
    int32_t x[12];
    int32_t y[12];
    SplitMagnitude(X, x);
    SplitMagnitude(Y, y);
    const bool squares = SquareFromDigits(x, p.sx) & SquareFromDigits(y, p.sy);
    int32_t P[24];
    uint32_t wide = 0;  // no digit reaches 2^15 here, so no product sets bit 31
    ProductCells(y, x, P, wide, std::make_integer_sequence<int, 24>{});
    const unsigned raised = squares ? 0u : kFixSquareRaised;
    if (!MagnitudeFromCells(P, p.cross)) [[unlikely]]
        return raised | kFixCrossRaised;
    SelectNegated(p.cross, negative);
    return raised;
}

}  // namespace fix150_detail
