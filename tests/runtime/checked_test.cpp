/*
 * Pins the checked 32-bit operations on both sides of their limits: the last result that fits must
 * come back exactly, and the first that does not must raise.
 */
#include "platform/runtime/checked.h"

#include <gtest/gtest.h>

#include <climits>

namespace {

TEST(CheckedArithmetic, AdditionAtTheBoundaries)
{
    EXPECT_EQ(CheckedAdd(INT32_MAX - 1, 1), INT32_MAX);
    EXPECT_EQ(CheckedAdd(INT32_MIN, 0), INT32_MIN);
    EXPECT_EQ(CheckedAdd(INT32_MIN, INT32_MAX), -1);
    EXPECT_THROW(CheckedAdd(INT32_MAX, 1), EIntOverflow);
    EXPECT_THROW(CheckedAdd(INT32_MIN, -1), EIntOverflow);
}

TEST(CheckedArithmetic, SubtractionAtTheBoundaries)
{
    EXPECT_EQ(CheckedSub(INT32_MIN + 1, 1), INT32_MIN);
    // -1 - 2147483647 is exactly -2^31, the lowest value that fits.
    EXPECT_EQ(CheckedSub(-1, INT32_MAX), INT32_MIN);
    EXPECT_THROW(CheckedSub(INT32_MIN, 1), EIntOverflow);
    // The result would be 2^31, one more than INT32_MAX.
    EXPECT_THROW(CheckedSub(0, INT32_MIN), EIntOverflow);
    EXPECT_THROW(CheckedSub(INT32_MAX, -1), EIntOverflow);
}

TEST(CheckedArithmetic, NegationFailsOnlyForTheMinimum)
{
    EXPECT_EQ(CheckedNeg(INT32_MAX), -INT32_MAX);
    EXPECT_EQ(CheckedNeg(0), 0);
    EXPECT_THROW(CheckedNeg(INT32_MIN), EIntOverflow);
}

TEST(CheckedArithmetic, MultiplicationAtTheBoundaries)
{
    // 46340 is the largest integer whose square fits: 46341 squared is 2147488281, above
    // 2147483647.
    EXPECT_EQ(CheckedMul(46340, 46340), 2147395600);
    // The product -2^31 fits, while +2^31 below does not.
    EXPECT_EQ(CheckedMul(-65536, 32768), INT32_MIN);
    EXPECT_EQ(CheckedMul(100000000, 10), 1000000000);
    EXPECT_THROW(CheckedMul(46341, 46341), EIntOverflow);
    EXPECT_THROW(CheckedMul(65536, 32768), EIntOverflow);
    EXPECT_THROW(CheckedMul(INT32_MIN, -1), EIntOverflow);
}

TEST(CheckedArithmetic, IndexCheck)
{
    // Both bounds are inclusive, and an accepted index is returned unchanged.
    EXPECT_EQ(CheckIndex(0, 0, 400), 0);
    EXPECT_EQ(CheckIndex(400, 0, 400), 400);
    EXPECT_THROW(CheckIndex(401, 0, 400), ERangeError);
    EXPECT_THROW(CheckIndex(-1, 0, 400), ERangeError);
}

}  // namespace
