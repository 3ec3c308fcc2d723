// FixFromExtended, FixAdd, FixSub, FixNeg and FixDouble on fixed cases: every listed
// conversion and operation result limb for limb, and the raises at the edges of the range.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "fixed/fix150.h"
#include "tests/reference/fix_test_support.h"

namespace {

using fixtest::kMask;

// The first limb of a TFix150 is a signed 32-bit integer part, so these two are its end values.
constexpr int32_t kMin = INT32_MIN;
constexpr int32_t kMax = INT32_MAX;

// n * 2^e, exact for every n below 2^64.
long double Bits(uint64_t n, int e) { return std::ldexp(static_cast<long double>(n), e); }

// 2^65 / 3 ends in ...AAAA.AA in hexadecimal and rounds up to ...AAAB, so this is slightly above
// 1/3. That is why the third fraction limb expected below is 0x16000000 and does not repeat
// 0x15555555.
const long double kNearestThird = Bits(0xAAAAAAAAAAAAAAABull, -65);
// 1.2 * 2^63 ends in ...9999.99 and rounds up to ...999A, so the magnitude is slightly above 1.2.
const long double kNearestMinusOnePointTwo = -Bits(0x999999999999999Aull, -63);

// ---------------------------------------------------------------- conversion

struct ConversionCase {
    std::string name;
    long double x;
    // The value is the first limb plus five fraction limbs of 30 bits each, the last counting
    // units of 2^-150. Only the first limb is signed.
    TFix150 expected;

    friend void PrintTo(const ConversionCase& c, std::ostream* os) { *os << c.name; }
};

std::vector<ConversionCase> ConversionCases()
{
    // Negative values hold the next lower integer and a fraction that is added to it: -0.75 is -1
    // + 0.25, and 0.25 * 2^30 is 0x10000000. The cut acts on the magnitude before the sign is
    // applied. Hence -2^-151 becomes zero, where rounding down would have given -1 with all
    // fraction bits set.
    return {
        {"Half", 0.5L, {0, 0x20000000, 0, 0, 0, 0}},
        {"MinusHalf", -0.5L, {-1, 0x20000000, 0, 0, 0, 0}},
        {"NearestThird", kNearestThird, {0, 0x15555555, 0x15555555, 0x16000000, 0, 0}},
        {"MinusNearestThird", -kNearestThird, {-1, 0x2AAAAAAA, 0x2AAAAAAA, 0x2A000000, 0, 0}},
        {"NearestMinusOnePointTwo",
         kNearestMinusOnePointTwo,
         {-2, 0x33333333, 0x0CCCCCCC, 0x30000000, 0, 0}},
        {"TwoAndHalf", 2.5L, {2, 0x20000000, 0, 0, 0, 0}},
        {"MinusThreeQuarters", -0.75L, {-1, 0x10000000, 0, 0, 0, 0}},
        {"Four", 4.0L, {4, 0, 0, 0, 0, 0}},
        {"Resolution", Bits(1, -150), {0, 0, 0, 0, 0, 1}},
        {"MinusResolution", -Bits(1, -150), {-1, kMask, kMask, kMask, kMask, kMask}},
        {"HalfResolution", Bits(1, -151), {0, 0, 0, 0, 0, 0}},
        {"MinusHalfResolution", -Bits(1, -151), {0, 0, 0, 0, 0, 0}},
        {"MinusZero", -0.0L, {0, 0, 0, 0, 0, 0}},
        {"Zero", 0.0L, {0, 0, 0, 0, 0, 0}},
        {"LargestBelowTwoTo31", Bits(1, 31) - Bits(1, -32), {kMax, kMask, 0x30000000, 0, 0, 0}},
        {"MinusLargestBelowTwoTo31", -(Bits(1, 31) - Bits(1, -32)), {kMin, 0, 0x10000000, 0, 0, 0}},
        // Bits below 2^-150 are cut toward zero on both sides of zero.
        {"ResolutionAndAHalf", Bits(3, -151), {0, 0, 0, 0, 0, 1}},
        {"MinusResolutionAndAHalf", -Bits(3, -151), {-1, kMask, kMask, kMask, kMask, kMask}},
        {"Subnormal", std::numeric_limits<long double>::denorm_min(), {0, 0, 0, 0, 0, 0}},
    };
}

class FixFromExtendedTest : public testing::TestWithParam<ConversionCase> {};

TEST_P(FixFromExtendedTest, GivesTheTruncatedLimbs)
{
    TFix150 result{7, 7, 7, 7, 7, 7};  // written, not read
    FixFromExtended(GetParam().x, result);
    EXPECT_EQ(result, GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Table, FixFromExtendedTest, testing::ValuesIn(ConversionCases()),
                         [](const auto& info) { return info.param.name; });

// The range excludes both ends. -2^31 raises here although the limbs can hold it, as kBottom
// shows. 3e9 and 2^63 lie beyond 32 and 64 signed bits, so a conversion through a wider integer
// must still check the range.
TEST(FixFromExtendedErrors, RaisesInvalidOpOutsideTheOpenRange)
{
    const long double inf = std::numeric_limits<long double>::infinity();
    const long double nan = std::numeric_limits<long double>::quiet_NaN();
    const std::vector<std::pair<const char*, long double>> rows = {
        {"2^31", Bits(1, 31)}, {"-2^31", -Bits(1, 31)}, {"3e9", 3e9L},  {"-3e9", -3e9L},
        {"2^63", Bits(1, 63)}, {"+inf", inf},           {"-inf", -inf}, {"NaN", nan},
        {"-NaN", -nan},
    };
    for (const auto& [name, x] : rows) {
        SCOPED_TRACE(name);
        TFix150 result{};
        EXPECT_THROW(FixFromExtended(x, result), EInvalidOp);
    }
}

// ---------------------------------------------------------------- operations

enum class Op { Add, Sub, Neg, Double };

// A is both first operand and result. Neg and Double ignore B, and their rows pass kZero to fill
// the field.
void Apply(Op op, TFix150& A, const TFix150& B)
{
    switch (op) {
    case Op::Add: FixAdd(A, B); break;
    case Op::Sub: FixSub(A, B); break;
    case Op::Neg: FixNeg(A); break;
    case Op::Double: FixDouble(A); break;
    }
}

const TFix150 kZero{0, 0, 0, 0, 0, 0};
// A fraction limb counts units of 2^-30, so 1 << 29 is one half and 1 << 28 one quarter.
const TFix150 kHalf{0, 1 << 29, 0, 0, 0, 0};
const TFix150 kMinusHalf{-1, 1 << 29, 0, 0, 0, 0};
const TFix150 kTwoAndHalf{2, 1 << 29, 0, 0, 0, 0};
// Read as -1 + 0.25.
const TFix150 kMinusThreeQuarters{-1, 1 << 28, 0, 0, 0, 0};
const TFix150 kThird{0, 0x15555555, 0x15555555, 0x16000000, 0, 0};  // converted nearest 1/3
const TFix150 kResolution{0, 0, 0, 0, 0, 1};
// One unit below zero: adding 1 to the last limb carries through all five fraction limbs and turns
// the -1 into 0.
const TFix150 kAllOnesNegative{-1, kMask, kMask, kMask, kMask, kMask};  // -2^-150
const TFix150 kOne{1, 0, 0, 0, 0, 0};
const TFix150 kTopInteger{kMax, 0, 0, 0, 0, 0};          // 2^31 - 1
const TFix150 kTopMinusHalf{kMax, 1 << 29, 0, 0, 0, 0};  // 2^31 - 0.5
const TFix150 kTopMinusThreeQuarters{kMax, 1 << 28, 0, 0, 0, 0};
const TFix150 kBottom{kMin, 0, 0, 0, 0, 0};                // -2^31
const TFix150 kBottomPlusHalf{kMin, 1 << 29, 0, 0, 0, 0};  // -2^31 + 0.5

struct OpCase {
    std::string name;
    Op op;
    TFix150 A;
    TFix150 B;
    TFix150 expected;

    friend void PrintTo(const OpCase& c, std::ostream* os) { *os << c.name; }
};

std::vector<OpCase> OpCases()
{
    // Expected limbs follow from the same form: -0.75 - 2.5 = -3.25 is -4 + 0.75, so {-4,
    // 0x30000000}. In DoubleLargestDoublable the last limb doubles to 2^31 - 2, which leaves kMask
    // - 1 and a carry. Each limb above takes that carry and becomes kMask, and the first ends at 2
    // * (2^30 - 1) + 1 = kMax, just inside the range.
    return {
        {"AddTwoAndHalfMinusThreeQuarters",
         Op::Add,
         kTwoAndHalf,
         kMinusThreeQuarters,
         {1, 0x30000000, 0, 0, 0, 0}},
        {"SubTwoAndHalfMinusThreeQuarters",
         Op::Sub,
         kTwoAndHalf,
         kMinusThreeQuarters,
         {3, 0x10000000, 0, 0, 0, 0}},
        {"SubMinusThreeQuartersTwoAndHalf",
         Op::Sub,
         kMinusThreeQuarters,
         kTwoAndHalf,
         {-4, 0x30000000, 0, 0, 0, 0}},
        {"NegTwoAndHalf", Op::Neg, kTwoAndHalf, kZero, {-3, 0x20000000, 0, 0, 0, 0}},
        {"NegMinusHalf", Op::Neg, kMinusHalf, kZero, {0, 0x20000000, 0, 0, 0, 0}},
        {"DoubleMinusThreeQuarters",
         Op::Double,
         kMinusThreeQuarters,
         kZero,
         {-2, 0x20000000, 0, 0, 0, 0}},
        {"DoubleThird", Op::Double, kThird, kZero, {0, 0x2AAAAAAA, 0x2AAAAAAA, 0x2C000000, 0, 0}},
        {"BorrowThroughEveryLimb", Op::Sub, kZero, kResolution, kAllOnesNegative},
        {"CarryThroughEveryLimb", Op::Add, kAllOnesNegative, kResolution, kZero},
        {"NegResolution", Op::Neg, kResolution, kZero, kAllOnesNegative},
        {"NegAllOnes", Op::Neg, kAllOnesNegative, kZero, kResolution},
        {"NegZero", Op::Neg, kZero, kZero, kZero},
        {"SubReachesBottom", Op::Sub, kBottomPlusHalf, kHalf, kBottom},
        {"NegTopMinusHalf", Op::Neg, kTopMinusHalf, kZero, {kMin, 0x20000000, 0, 0, 0, 0}},
        {"NegTopInteger", Op::Neg, kTopInteger, kZero, {kMin + 1, 0, 0, 0, 0, 0}},
        {"DoubleTopOfDoublingRange",
         Op::Double,
         {(1 << 30) - 1, 0x30000000, 0, 0, 0, 0},
         kZero,
         {kMax, 0x20000000, 0, 0, 0, 0}},
        {"DoubleLargestDoublable",
         Op::Double,
         {(1 << 30) - 1, kMask, kMask, kMask, kMask, kMask},
         kZero,
         {kMax, kMask, kMask, kMask, kMask, kMask - 1}},
        {"DoubleBottomOfDoublingRange", Op::Double, {-(1 << 30), 0, 0, 0, 0, 0}, kZero, kBottom},
        {"AddToTop", Op::Add, {kMax - 1, 1 << 29, 0, 0, 0, 0}, kHalf, kTopInteger},
        {"AddFromBelowWithCarry",
         Op::Add,
         {kMin + 1, 1 << 29, 0, 0, 0, 0},
         kMinusHalf,
         {kMin + 1, 0, 0, 0, 0, 0}},
        {"SubReachesBottomFromMinusHalf",
         Op::Sub,
         {-1, 1 << 29, 0, 0, 0, 0},
         {kMax, 1 << 29, 0, 0, 0, 0},
         kBottom},
    };
}

class FixOpTest : public testing::TestWithParam<OpCase> {};

TEST_P(FixOpTest, GivesTheExpectedLimbs)
{
    const OpCase& c = GetParam();
    // The operation writes its result into A, so it works on a copy and leaves the table row
    // unchanged.
    TFix150 A = c.A;
    Apply(c.op, A, c.B);
    EXPECT_EQ(A, c.expected);
}

INSTANTIATE_TEST_SUITE_P(Table, FixOpTest, testing::ValuesIn(OpCases()),
                         [](const auto& info) { return info.param.name; });

// Both values have no bits below 2^-63 and convert without loss. Their third fraction limbs,
// 0x30000000 and 0x10000000, add to 2^30, and the carry from there has to run up to the first
// limb, where -2 + 1 + 1 gives 0.
TEST(FixOpSequence, ConvertedMinusAndPlusOnePointTwoCancel)
{
    TFix150 a, b;
    FixFromExtended(-1.2L, a);
    FixFromExtended(1.2L, b);
    FixAdd(a, b);
    EXPECT_EQ(a, kZero);
}

// Goes 4, 1.5, -1. The result is negative, which shows in the sign of the first limb; the escape
// test of the iteration reads that sign after subtracting two squares from 4.
TEST(FixOpSequence, FourMinusTwiceTwoAndHalf)
{
    TFix150 a{4, 0, 0, 0, 0, 0};
    FixSub(a, kTwoAndHalf);
    FixSub(a, kTwoAndHalf);
    EXPECT_EQ(a, (TFix150{-1, 0, 0, 0, 0, 0}));
}

// The same object is passed twice. If the second operand is taken by reference, its limbs change
// while the first is written, and the result must still be right: 2 + 2 plus the carry from two
// halves is 5.
TEST(FixOpSequence, SecondOperandMayBeACopyOfTheFirst)
{
    TFix150 a = kTwoAndHalf;
    FixAdd(a, a);
    EXPECT_EQ(a, (TFix150{5, 0, 0, 0, 0, 0}));
    FixSub(a, a);
    EXPECT_EQ(a, kZero);
}

// Raises where the two-step rule on L0 puts them, including sums that would fit.
struct RaiseCase {
    std::string name;
    Op op;
    TFix150 A;
    TFix150 B;

    friend void PrintTo(const RaiseCase& c, std::ostream* os) { *os << c.name; }
};

std::vector<RaiseCase> RaiseCases()
{
    // The first limbs are combined first and the carry or borrow is applied after, and either step
    // may raise. kBottomPlusHalf + kMinusHalf is exactly -2^31, which the limbs can hold, but kMin
    // - 1 overflows before the carry could bring it back. In SubFittingResultRaises, kMax + 0.25 +
    // 0.5 would also fit, but kMax - (-1) overflows before the borrow. AddCarryIntoTop fails in
    // the second step: kMax + 0 fits, and the carry from two halves does not.
    return {
        {"AddTopIntegerPlusOne", Op::Add, kTopInteger, kOne},
        {"AddCarryIntoTop", Op::Add, kTopMinusHalf, kHalf},
        {"AddReachingBottomRaises", Op::Add, kBottomPlusHalf, kMinusHalf},
        {"AddBottomPlusMinusOne", Op::Add, kBottom, {-1, 0, 0, 0, 0, 0}},
        {"SubBelowBottom", Op::Sub, kBottom, kHalf},
        {"SubFittingResultRaises", Op::Sub, kTopMinusThreeQuarters, kMinusHalf},
        {"SubTopMinusMinusOne", Op::Sub, kTopInteger, {-1, 0, 0, 0, 0, 0}},
        {"SubZeroMinusBottom", Op::Sub, kZero, kBottom},
        {"NegBottom", Op::Neg, kBottom, kZero},
        {"NegBottomPlusHalf", Op::Neg, kBottomPlusHalf, kZero},
        {"NegBottomPlusResolution", Op::Neg, {kMin, 0, 0, 0, 0, 1}, kZero},
        {"DoubleTwoTo30", Op::Double, {1 << 30, 0, 0, 0, 0, 0}, kZero},
        {"DoubleBelowMinusTwoTo30",
         Op::Double,
         {-(1 << 30) - 1, kMask, kMask, kMask, kMask, kMask},
         kZero},
        {"DoubleTop", Op::Double, kTopMinusHalf, kZero},
        {"DoubleBottom", Op::Double, kBottom, kZero},
    };
}

class FixOpRaiseTest : public testing::TestWithParam<RaiseCase> {};

TEST_P(FixOpRaiseTest, RaisesIntOverflow)
{
    const RaiseCase& c = GetParam();
    TFix150 A = c.A;
    // Only the raise is checked; what A holds afterwards is left open.
    EXPECT_THROW(Apply(c.op, A, c.B), EIntOverflow);
}

INSTANTIATE_TEST_SUITE_P(Table, FixOpRaiseTest, testing::ValuesIn(RaiseCases()),
                         [](const auto& info) { return info.param.name; });

}  // namespace
