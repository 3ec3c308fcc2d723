#include "tests/reference/fix_mul_reference.h"

#include <cstdint>
#include <utility>

#include "platform/runtime/checked.h"

namespace fixtest {
namespace {

constexpr int32_t kDigitBits = 15;
constexpr int32_t kDigitMask = 0x7FFF;

int32_t ShiftedDigit(int32_t x)
{
    return static_cast<int32_t>(static_cast<uint32_t>(x) << kDigitBits);
}

int32_t HighDigit(int32_t limb)
{
    return static_cast<int32_t>(static_cast<uint32_t>(limb) >> kDigitBits);
}

// The twelve base-32768 digits of a non-negative TFix150, least significant first.
void SplitDigits(const TFix150& X, int32_t (&digit)[12])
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

// One row: adds a[0..11] * d into P[J] .. P[J+11] and assigns the carry-out to P[J+12];
// the product, the addition of the cell and the addition of the carry are checked in turn.
template <int J, int... I>
void FixMulRow(int32_t (&P)[24], const int32_t (&a)[12], int32_t d,
               std::integer_sequence<int, 0, I...>)
{
    int32_t t = CheckedAdd(P[J], CheckedMul(a[0], d));
    P[J] = t & kDigitMask;
    ((t = CheckedAdd(CheckedAdd(P[J + I], CheckedMul(a[I], d)), t >> kDigitBits),
      P[J + I] = t & kDigitMask),
     ...);
    P[J + 12] = t >> kDigitBits;
}

template <int... J>
void FixMulRows(int32_t (&P)[24], const int32_t (&a)[12], const int32_t (&b)[12],
                std::integer_sequence<int, J...>)
{
    (FixMulRow<J>(P, a, b[J], std::make_integer_sequence<int, 12>{}), ...);
}

// Cells 22 and 23 are zero below 2^30; up to 2^31 the limb takes the whole integer part,
// and beyond, the checked arithmetic raises.
int32_t IntegerLimb(const int32_t (&P)[24])
{
    const int32_t low = CheckedAdd(ShiftedDigit(P[21]), P[20]);
    if ((P[22] | P[23]) == 0)
        return low;
    const int32_t high = CheckedAdd(CheckedMul(P[23], 32768), P[22]);
    return CheckedAdd(CheckedMul(high, 1 << 30), low);
}

}  // namespace

void ReferenceFixMul(TFix150& A, TFix150 B)
{
    const bool negative = (A.L0 < 0) != (B.L0 < 0);
    if (A.L0 < 0)
        FixNeg(A);
    if (B.L0 < 0)
        FixNeg(B);
    int32_t a[12];
    int32_t b[12];
    SplitDigits(A, a);
    SplitDigits(B, b);
    int32_t P[24] = {};
    FixMulRows(P, a, b, std::make_integer_sequence<int, 12>{});
    A.L5 = CheckedAdd(ShiftedDigit(P[11]), P[10]);
    A.L4 = CheckedAdd(ShiftedDigit(P[13]), P[12]);
    A.L3 = CheckedAdd(ShiftedDigit(P[15]), P[14]);
    A.L2 = CheckedAdd(ShiftedDigit(P[17]), P[16]);
    A.L1 = CheckedAdd(ShiftedDigit(P[19]), P[18]);
    A.L0 = IntegerLimb(P);
    if (negative)
        FixNeg(A);
}

}  // namespace fixtest
