// FixIterate: the listed escape counts, the limit, the setting up of the point from its two
// parts (conversion order, exact sum, errors), and agreement with the loop written on the
// row-by-row product.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "fixed/fix_iteration.h"
#include "tests/reference/fix_iteration_reference.h"
#include "tests/reference/fix_test_support.h"

namespace {

long double Pow2(int e) { return std::ldexp(1.0L, e); }

struct IterationCase {
    std::string name;
    long double cx, cy;
    int32_t expected;

    friend void PrintTo(const IterationCase& c, std::ostream* os) { *os << c.name; }
};

std::vector<IterationCase> IterationCases()
{
    return {
        {"Origin", 0, 0, NotEscaped},
        {"OneCyclesBetweenMinusOneAndZero", 1, 0, NotEscaped},
        {"MinusOneTouchesTheCircle", -1, 0, 3},
        {"TwoStaysOnTheCircle", 2, 0, NotEscaped},
        {"TwoIStartsOnTheCircle", 0, 2, 2},
        {"MinusTwo", -2, 0, 2},
        {"Three", 3, 0, 1},
        {"JustOutsideAtTwo", 2, 0.001L, 1},
        {"MinusHalfHalfI", -0.5L, 0.5L, 5},
        {"Quarter", 0.25L, 0, NotEscaped},
        {"MinusQuarter", -0.25L, 0, NotEscaped},
        // From 2^15 on, the first square has an integer part of 2^30 or more.
        {"TwoTo15", 32768, 0, 1},
        {"MinusTwoTo15I", 0, -32768, 1},
        {"LargestIntegerWithSquareBelowTwoTo31", -46340, 0, 1},
    };
}

class FixIterateTest : public testing::TestWithParam<IterationCase> {};

TEST_P(FixIterateTest, GivesTheListedCount)
{
    const IterationCase& c = GetParam();
    EXPECT_EQ(FixIterate(c.cx, 0, c.cy, 0, 1000), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Table, FixIterateTest, testing::ValuesIn(IterationCases()),
                         [](const auto& info) { return info.param.name; });

TEST(FixIterateLimit, CountMayEqualTheLimit)
{
    EXPECT_EQ(FixIterate(-1, 0, 0, 0, 2), NotEscaped);
    EXPECT_EQ(FixIterate(-1, 0, 0, 0, 3), 3);
    EXPECT_EQ(FixIterate(3, 0, 0, 0, 1), 1);
}

TEST(FixIterateLimit, NoIterationWithoutAPositiveLimit)
{
    for (int32_t lim : {0, -1, INT32_MIN}) {
        SCOPED_TRACE(lim);
        EXPECT_EQ(FixIterate(3, 0, 0, 0, lim), NotEscaped);
    }
}

TEST(FixIterateLimit, LargestLimitEndsOnAnEscape)
{
    EXPECT_EQ(FixIterate(-0.5L, 0, 0.5L, 0, INT32_MAX), 5);
}

TEST(FixIterateErrors, ConversionRaisesEvenWithoutIterations)
{
    const long double nan = std::numeric_limits<long double>::quiet_NaN();
    const long double inf = std::numeric_limits<long double>::infinity();
    struct Row {
        const char* name;
        long double xHi, xLo, yHi, yLo;
    };
    for (const Row& row : {Row{"XHi", Pow2(31), 0, 0, 0}, Row{"XLo", 0, -Pow2(31), 0, 0},
                           Row{"YHi", 0, 0, nan, 0}, Row{"YLo", 0, 0, 0, inf}}) {
        SCOPED_TRACE(row.name);
        for (int32_t lim : {0, 1000}) {
            EXPECT_THROW(FixIterate(row.xHi, row.xLo, row.yHi, row.yLo, lim), EInvalidOp);
        }
    }
}

TEST(FixIterateErrors, SumOfThePartsOutsideTheRange)
{
    const long double threeHalves30 = 1.5L * Pow2(30);
    EXPECT_THROW(FixIterate(threeHalves30, Pow2(30), 0, 0, 1000), EIntOverflow);
    EXPECT_THROW(FixIterate(0, 0, -threeHalves30, -Pow2(30), 0), EIntOverflow);
    // The x sum is formed before y is converted, so its error comes first.
    const long double nan = std::numeric_limits<long double>::quiet_NaN();
    EXPECT_THROW(FixIterate(threeHalves30, Pow2(30), nan, 0, 1000), EIntOverflow);
}

TEST(FixIterateErrors, SquareFromTwoTo31Up)
{
    EXPECT_THROW(FixIterate(46341, 0, 0, 0, 1000), EIntOverflow);
    EXPECT_THROW(FixIterate(0, 0, 0, -46341, 1000), EIntOverflow);
}

TEST(FixPointTest, LowPartKeepsItsBits)
{
    TFix150 c;
    FixPoint(1, Pow2(-100), c);
    EXPECT_EQ(c, (TFix150{1, 0, 0, 0, 0x100000, 0}));
    FixPoint(1, Pow2(-160), c);
    EXPECT_EQ(c, (TFix150{1, 0, 0, 0, 0, 0}));
    // Each part is cut toward zero on its own: -2^-151 and 3 * 2^-151 are cut to 0 and 2^-150.
    FixPoint(-Pow2(-151), 3 * Pow2(-151), c);
    EXPECT_EQ(c, (TFix150{0, 0, 0, 0, 0, 1}));
    // A negative low part borrows through every fraction limb.
    FixPoint(-1.5L, -Pow2(-150), c);
    const int32_t m = fixtest::kMask;
    EXPECT_EQ(c, (TFix150{-2, (1 << 29) - 1, m, m, m, m}));
}

TEST(FixPointTest, LowPartDecidesTheEscape)
{
    // c = 2 stays on the circle for ever; 2 + 2^-100 drifts off it, although the Extended sum
    // of the two parts is exactly 2.
    ASSERT_EQ(2.0L + Pow2(-100), 2.0L);
    const int32_t count = FixIterate(2, Pow2(-100), 0, 0, 1000);
    EXPECT_NE(count, NotEscaped);
    TFix150 cx, cy{};
    FixPoint(2, Pow2(-100), cx);
    EXPECT_EQ(count, fixtest::RowByRowIterate(cx, cy, 1000));
    EXPECT_EQ(FixIterate(2, Pow2(-160), 0, 0, 1000), NotEscaped);
}

TEST(FixIterateReference, RandomPointsMatchTheRowByRowLoop)
{
    fixtest::TFixRandom random(0x5EED0400);
    for (int k = 0; k < 400; ++k) {
        const long double x =
            std::ldexp(static_cast<long double>(random.IntIn(-1 << 20, 1 << 20)), -19);
        const long double y =
            std::ldexp(static_cast<long double>(random.IntIn(-1 << 20, 1 << 20)), -19);
        const long double xLo =
            std::ldexp(static_cast<long double>(random.IntIn(-1 << 30, 1 << 30)), -80);
        TFix150 cx, cy;
        FixPoint(x, xLo, cx);
        FixPoint(y, 0, cy);
        SCOPED_TRACE(testing::Message()
                     << "c = " << testing::PrintToString(cx) << ", " << testing::PrintToString(cy));
        EXPECT_EQ(FixIterate(x, xLo, y, 0, 300), fixtest::RowByRowIterate(cx, cy, 300));
    }
}

}  // namespace
