// FixMul on fixed cases: the listed products limb for limb (the squares also through
// FixSquare), the sign rules, the products from 2^30 upward (the whole integer part below 2^31,
// EIntOverflow from there on) and the copy semantics of the second operand.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fixed/fix150.h"
#include "tests/reference/fix_test_support.h"

namespace {

using fixtest::kMask;

constexpr int32_t kMin = INT32_MIN;
constexpr int32_t kMax = INT32_MAX;
constexpr int32_t kThirdLimb = 357913941;  // (2^30 - 1) / 3

// A TFix150 here reads as L0 + L1*2^-30 + ... + L5*2^-150. Only L0 carries a sign; the fraction
// limbs lie in 0..2^30-1 and add upward, so a negative number has its floor in L0: -0.5 is {-1, 1
// << 29}, that is -1 + 0.5.
const TFix150 kZero{0, 0, 0, 0, 0, 0};
const TFix150 kHalf{0, 1 << 29, 0, 0, 0, 0};
const TFix150 kMinusHalf{-1, 1 << 29, 0, 0, 0, 0};
const TFix150 kThreeQuarters{0, 3 << 28, 0, 0, 0, 0};
const TFix150 kOne{1, 0, 0, 0, 0, 0};
const TFix150 kMinusOne{-1, 0, 0, 0, 0, 0};
const TFix150 kThree{3, 0, 0, 0, 0, 0};
// 1/3 cut down to 150 bits. Three times kThirdLimb is exactly 2^30 - 1, so tripling fills each
// fraction limb with ones and carries nothing: the product is kBelowOne, not 1.
const TFix150 kThird{0, kThirdLimb, kThirdLimb, kThirdLimb, kThirdLimb, kThirdLimb};
const TFix150 kOnePointTwo{1, 214748364, 858993459, 214748364, 858993459, 214748364};
// The exact negation of kOnePointTwo: each of L1..L4 is kMask minus its counterpart, and the last
// limb takes the extra unit, 2^30 - 214748364 = 858993460.
const TFix150 kMinusOnePointTwo{-2, 858993459, 214748364, 858993459, 214748364, 858993460};
const TFix150 kConvertedMinusOnePointTwo{-2, 858993459, 214748364, 3 << 28, 0, 0};
// 1/3 rounded up in the third limb, where 11 << 25 = 369098752 exceeds kThirdLimb. Tripled, that
// limb gives 2^30 + (1 << 25), and its carry runs through the two limbs above, so the product is
// {1, 0, 0, 1 << 25, 0, 0}, just above 1.
const TFix150 kConvertedThird{0, kThirdLimb, kThirdLimb, 11 << 25, 0, 0};
const TFix150 kBelowOne{0, kMask, kMask, kMask, kMask, kMask};          // 1 - 2^-150
const TFix150 kMinusResolution{-1, kMask, kMask, kMask, kMask, kMask};  // -2^-150
const TFix150 kBelowTwoTo30{(1 << 30) - 1, kMask, kMask, kMask, kMask, kMask};
const TFix150 kBelowTwoTo31{kMax, kMask, kMask, kMask, kMask, kMask};
// This is 2^14 - 2^-111. Its square is 2^28 - 2^-96 + 2^-222, and the last term is below the
// resolution, which leaves the 2^28 - 2^-96 the table expects.
const TFix150 kCarryThroughTheCutWord{0x3FFF, kMask, kMask, kMask, 0x3FFFFE00, 0};

TFix150 Int(int32_t n) { return TFix150{n, 0, 0, 0, 0, 0}; }

struct MulCase {
    std::string name;
    TFix150 A;
    TFix150 B;
    TFix150 expected;

    // GoogleTest finds this by argument-dependent lookup and prints the row's name as the
    // parameter instead of its raw bytes.
    friend void PrintTo(const MulCase& c, std::ostream* os) { *os << c.name; }
};

// The expected limbs are the exact product cut toward zero, then written with the floor in L0. For
// NegativeInexactProduct the magnitude is 2^149 - 1.5 units of 2^-150, cut to 2^149 - 2; negated,
// that is -0.5 plus 2 units, hence {-1, 1 << 29, 0, 0, 0, 2}. A row whose operands are equal is
// also run through FixSquare, so its product must be a valid expectation there too.
std::vector<MulCase> MulCases()
{
    return {
        // The listed products.
        {"HalfTimesHalf", kHalf, kHalf, {0, 1 << 28, 0, 0, 0, 0}},
        {"MinusHalfTimesThreeQuarters", kMinusHalf, kThreeQuarters, {-1, 5 << 27, 0, 0, 0, 0}},
        {"ThirdTimesThree", kThird, kThree, kBelowOne},
        {"MinusOnePointTwoSquared",
         kMinusOnePointTwo,
         kMinusOnePointTwo,
         {1, 472446402, 601295421, 472446402, 601295421, 472446400}},
        {"OnePointTwoTimesMinusOnePointTwo",
         kOnePointTwo,
         kMinusOnePointTwo,
         {-2, 601295421, 472446402, 601295421, 472446402, 601295424}},
        {"ConvertedMinusOnePointTwoSquared",
         kConvertedMinusOnePointTwo,
         kConvertedMinusOnePointTwo,
         {1, 472446402, 601295421, 601295421, 472446402, 9 << 26}},
        {"ConvertedThirdTimesThree", kConvertedThird, kThree, {1, 0, 0, 1 << 25, 0, 0}},
        {"BelowOneSquared", kBelowOne, kBelowOne, {0, kMask, kMask, kMask, kMask, kMask - 1}},
        {"LargeMixedSigns",
         {-32768, 1 << 28, 0, 0, 0, 0},
         {32767, 1 << 29, 0, 0, 0, 0},
         {-1073717249, 7 << 27, 0, 0, 0, 0}},
        {"MinusResolutionTimesHalf", kMinusResolution, kHalf, kZero},
        // Signs and truncation toward zero.
        {"ZeroTimesNegative", kZero, kMinusHalf, kZero},
        {"NegativeTimesZero", kMinusOnePointTwo, kZero, kZero},
        {"MinusResolutionSquared", kMinusResolution, kMinusResolution, kZero},
        {"MinusOneSquared", kMinusOne, kMinusOne, kOne},
        {"NegativeProductRoundsUp", kMinusResolution, {0, 3 << 28, 0, 0, 0, 0}, kZero},
        {"NegativeInexactProduct",
         {-1, 0, 0, 0, 0, 3},
         kHalf,  // (-1 + 3*2^-150) / 2
         {-1, 1 << 29, 0, 0, 0, 2}},
        {"ResolutionTimesOne", {0, 0, 0, 0, 0, 1}, kOne, {0, 0, 0, 0, 0, 1}},
        {"BelowTwoTo30TimesOne", kBelowTwoTo30, kOne, kBelowTwoTo30},
        {"BelowTwoTo30TimesMinusOne", kBelowTwoTo30, kMinusOne, {-(1 << 30), 0, 0, 0, 0, 1}},
        {"MinusOneTimesBelowTwoTo30", kMinusOne, kBelowTwoTo30, {-(1 << 30), 0, 0, 0, 0, 1}},
        // From 2^30 up to below 2^31 the integer limb takes the whole integer part.
        {"TwoTo15Squared", Int(32768), Int(32768), Int(1 << 30)},
        {"TwoTo15TimesMinusTwoTo15", Int(32768), Int(-32768), Int(-(1 << 30))},
        {"LargestIntegerSquareBelowTwoTo31", Int(46340), Int(46340), Int(2147395600)},
        {"LargestIntegerSquareNegated", Int(-46340), Int(46340), Int(-2147395600)},
        {"JustBelowTwoTo31",
         {46340, 15 << 26, 0, 0, 0, 0},
         {46340, 15 << 26, 0, 0, 0, 0},
         {2147482488, 97 << 22, 0, 0, 0, 0}},
        {"BelowTwoTo31TimesOne", kBelowTwoTo31, kOne, kBelowTwoTo31},
        {"BelowTwoTo31TimesMinusOne", kBelowTwoTo31, kMinusOne, {kMin, 0, 0, 0, 0, 1}},
        {"ThreeHalvesTimesTwoTo30",
         {1, 1 << 29, 0, 0, 0, 0},
         Int(1 << 30),
         Int((1 << 30) + (1 << 29))},
        {"FractionalProductAboveTwoTo30",
         {32768, 0, 0, 0, 0, 1},
         {-32768, 0, 0, 0, 0, 1},
         // -(2^15 + 2^-150)(2^15 - 2^-150) = -(2^30 - 2^-300), cut toward zero.
         {-(1 << 30), 0, 0, 0, 0, 1}},
        {"JustAboveTwoTo30",
         {32768, 0, 0, 0, 0, 1},
         {32768, 0, 0, 0, 0, 1},
         // (2^15 + 2^-150)^2 = 2^30 + 2^-134 + 2^-300.
         {1 << 30, 0, 0, 0, 0, 1 << 16}},
        // A product just above a multiple of 2^192 (in units of 2^-300), with bits 150..191 all
        // ones: the left-out partial products carry through the whole word above the cut.
        {"CarryThroughTheWordAboveTheCut",
         kCarryThroughTheCutWord,
         kCarryThroughTheCutWord,
         {0x0FFFFFFF, kMask, kMask, kMask, 0x3F000000, 0}},
    };
}

class FixMulTest : public testing::TestWithParam<MulCase> {};

TEST_P(FixMulTest, GivesTheExpectedLimbsInEitherOrder)
{
    const MulCase& c = GetParam();
    // FixMul overwrites its first operand with the product, so each order starts from a fresh copy
    // of the row.
    TFix150 ab = c.A;
    FixMul(ab, c.B);
    EXPECT_EQ(ab, c.expected);
    TFix150 ba = c.B;
    FixMul(ba, c.A);
    EXPECT_EQ(ba, c.expected);
}

// The row names become test name suffixes, so they must be unique within the table and hold only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Table, FixMulTest, testing::ValuesIn(MulCases()),
                         [](const auto& info) { return info.param.name; });

// The table's squares again through FixSquare, whose short square leaves out its own partial
// products.
TEST(FixSquareTable, GivesTheLimbsOfTheTableSquares)
{
    int squares = 0;
    for (const MulCase& c : MulCases()) {
        if (!(c.A == c.B))
            continue;
        SCOPED_TRACE(c.name);
        ++squares;
        TFix150 square = c.A;
        FixSquare(square);
        EXPECT_EQ(square, c.expected);
    }
    // Keeps the test from passing with next to nothing checked if rows are removed or the filter
    // stops matching; the table now has 11 squares.
    EXPECT_GE(squares, 10);
}

// No expected value: these rows are checked only for the exception.
struct MulRaiseCase {
    std::string name;
    TFix150 A;
    TFix150 B;

    friend void PrintTo(const MulRaiseCase& c, std::ostream* os) { *os << c.name; }
};

// The limit is on the magnitude, so MinusTwoTo31 raises although -2^31 itself would fit L0.
// Likewise BottomTimesHalf raises although -2^30 would fit, because the operand fails before the
// product counts. JustAboveTwoTo31 squares 46340 + 31/32, about 2147485384.7 against the limit
// 2147483648; its neighbour in MulCases, with 15/16, gives about 2147482488.4 and passes.
std::vector<MulRaiseCase> MulRaiseCases()
{
    return {
        // The negation of an operand whose L0 is -2^31 fails, whatever its fraction.
        {"BottomTimesHalf", Int(kMin), kHalf},
        {"BottomPlusHalfTimesHalf", {kMin, 1 << 29, 0, 0, 0, 0}, kHalf},
        {"HalfTimesBottomPlusHalf", kHalf, {kMin, 1 << 29, 0, 0, 0, 0}},
        {"BottomTimesZero", Int(kMin), kZero},
        {"ZeroTimesBottom", kZero, {kMin, 0, 0, 0, 0, 1}},
        // Magnitudes of 2^31 and more do not fit the integer limb.
        {"TwoTo31", Int(65536), Int(32768)},
        {"MinusTwoTo31", Int(-65536), Int(32768)},
        {"SmallestIntegerSquareAboveTwoTo31", Int(46341), Int(46341)},
        {"JustAboveTwoTo31", {46340, 31 << 25, 0, 0, 0, 0}, {46340, 31 << 25, 0, 0, 0, 0}},
        {"BelowTwoTo31TimesAboveOne", kBelowTwoTo31, {1, 0, 0, 0, 0, 1}},
        {"TwoTo45", Int(1 << 15), Int(1 << 30)},
        {"TwoTo61", kBelowTwoTo31, {1 << 30, 0, 0, 0, 0, 1}},
        {"TopSquared", kBelowTwoTo31, kBelowTwoTo31},
    };
}

class FixMulRaiseTest : public testing::TestWithParam<MulRaiseCase> {};

TEST_P(FixMulRaiseTest, RaisesIntOverflowInEitherOrder)
{
    const MulRaiseCase& c = GetParam();
    TFix150 ab = c.A;
    EXPECT_THROW(FixMul(ab, c.B), EIntOverflow);
    // A separate copy, so that whatever the first call left in ab has no bearing on this one. The
    // limbs after a raise are not checked.
    TFix150 ba = c.B;
    EXPECT_THROW(FixMul(ba, c.A), EIntOverflow);
}

INSTANTIATE_TEST_SUITE_P(Table, FixMulRaiseTest, testing::ValuesIn(MulRaiseCases()),
                         [](const auto& info) { return info.param.name; });

TEST(FixMulOperands, NegativeMultiplierIsNegatedInTheCopyOnly)
{
    TFix150 a = kHalf;
    const TFix150 before = kMinusOnePointTwo;
    TFix150 b = before;
    FixMul(a, b);
    EXPECT_EQ(b, before);
    // 0.5 * -1.2 = -0.6, stored as -1 + 0.4. Nothing is cut here, since the last limb of |b|,
    // 214748364, is even and halves exactly.
    EXPECT_EQ(a, (TFix150{-1, 429496729, 644245094, 429496729, 644245094, 429496730}));
}

TEST(FixMulOperands, SameNumberGivesItsSquare)
{
    for (const TFix150& x : {kMinusOnePointTwo, kBelowOne, kThird, kMinusResolution,
                             TFix150{-3, 123456789, 987654321 & kMask, 5, kMask, 0}}) {
        SCOPED_TRACE(testing::PrintToString(x));
        TFix150 square = x;
        // Target and multiplier are the same object. This works because the second operand is
        // passed by value and so is copied before the first limb of the result is written; by
        // reference, the multiplier would change during the product.
        FixMul(square, square);
        TFix150 separate = x;
        const TFix150 copy = x;
        FixMul(separate, copy);
        EXPECT_EQ(square, separate);
        // The integers count units of 2^-150, so their product counts units of 2^-300 and the
        // shift by 150 brings it back. The shift rounds down, which matches the cut toward zero
        // only because a square is never negative.
        EXPECT_EQ(fixtest::ToMpz(square), (fixtest::ToMpz(x) * fixtest::ToMpz(x)) >> 150);
    }
}

}  // namespace
