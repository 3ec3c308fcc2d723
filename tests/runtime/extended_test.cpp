/*
 * Checks the Extended arithmetic and its conversions: the 64-bit significand, truncation and
 * rounding to integers, logarithms, and which error each failing operation raises. Expected values
 * sit at ties and range edges, where a narrower type or another rounding mode would give a
 * different result.
 */
#include "platform/runtime/extended.h"

#include <gtest/gtest.h>

#include <cmath>

#include "platform/runtime/errors.h"

namespace {

// Keeps the compiler from folding the arithmetic at compile time.
Extended Opaque(Extended v)
{
    volatile Extended copy = v;
    return copy;
}

TEST(ExtendedFormat, RoundsToNearestEvenWithA64BitSignificand)
{
    Extended one = Opaque(1);
    // The spacing just above 1 is 2^-63, so 2^-64 is a tie and goes to the even neighbour, 1.
    // Three times 2^-64 is one and a half spacings, a tie that goes up to two, 2^-62.
    EXPECT_EQ(one + std::ldexp(Opaque(1), -64), 1.0L);
    EXPECT_EQ(one + std::ldexp(Opaque(3), -64), 1.0L + std::ldexp(1.0L, -62));
    EXPECT_EQ(one + std::ldexp(Opaque(1), -63), 1.0L + std::ldexp(1.0L, -63));
}

TEST(ExtendedFormat, SubnormalsStandWithoutError)
{
    Extended tiny = std::numeric_limits<Extended>::denorm_min();
    EXPECT_GT(Opaque(tiny), 0);
    // Half the smallest subnormal is a tie between it and 0, and 0 is even.
    EXPECT_EQ(Mul(Opaque(tiny), 0.5L), 0);  // underflow passes silently
}

TEST(Truncation, To32BitsAndItsTwoErrors)
{
    EXPECT_EQ(TruncToInt32(399.99999L), 399);
    EXPECT_EQ(TruncToInt32(-2.9L), -2);
    // The range applies after truncation: the fraction is dropped first, leaving exactly
    // INT32_MIN.
    EXPECT_EQ(TruncToInt32(-2147483648.9L), INT32_MIN);
    EXPECT_EQ(TruncToInt32(2147483647.9L), INT32_MAX);
    EXPECT_THROW(TruncToInt32(2147483648.0L), ERangeError);
    EXPECT_THROW(TruncToInt32(-2147483649.0L), ERangeError);
    // 2^62 still fits 64 bits, so only the 32-bit range fails; from 2^63 on, the 64-bit conversion
    // itself is invalid.
    EXPECT_THROW(TruncToInt32(std::ldexp(1.0L, 62)), ERangeError);
    EXPECT_THROW(TruncToInt32(std::ldexp(1.0L, 63)), EInvalidOp);
    EXPECT_THROW(TruncToInt32(-std::ldexp(1.0L, 64)), EInvalidOp);
    EXPECT_THROW(TruncToInt32(INFINITY), EInvalidOp);
    EXPECT_THROW(TruncToInt32(NAN), EInvalidOp);
}

TEST(Truncation, To64BitsAtItsEdges)
{
    EXPECT_EQ(TruncToInt64(-std::ldexp(1.0L, 63)), INT64_MIN);
    // 2^63 - 1 needs all 64 significand bits; in double it would round to 2^63.
    EXPECT_EQ(TruncToInt64(std::ldexp(1.0L, 63) - 1), INT64_MAX);
    EXPECT_THROW(TruncToInt64(std::ldexp(1.0L, 63)), EInvalidOp);
    EXPECT_THROW(TruncToInt64(-std::ldexp(1.0L, 63) - 2), EInvalidOp);
}

TEST(IntAndFrac, KeepTheSignAndAreExact)
{
    EXPECT_EQ(Int(-2.75L), -2.0L);
    EXPECT_EQ(Frac(-2.75L), -0.75L);
    EXPECT_EQ(Int(2.75L), 2.0L);
    EXPECT_EQ(Frac(2.75L), 0.75L);
    Extended t = std::ldexp(0x999999999999999AULL * 1.0L, -60);  // 9.6 with 64 bits
    EXPECT_EQ(Int(t) + Frac(t), t);
}

TEST(Ceil, IsIntegerPartPlusOneForAPositiveFraction)
{
    // For -0.4 the integer part is 0 and the fraction is negative, so nothing is added.
    struct Case {
        Extended v;
        int32_t ceil;
    } cases[] = {
        {2.2L, 3}, {3.0L, 3}, {-0.4L, 0}, {-1.0L, -1}, {-1.5L, -1}, {0.0L, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<double>(c.v));
        EXPECT_EQ(CeilToInt32(c.v), c.ceil);
    }
}

TEST(Ceil, OfMinusLog10OfTheSteps)
{
    // 2.4 / 400 is 0.006, whose negated logarithm is about 2.22, giving 3. For 40 it is about
    // -1.6, giving -1.
    struct Case {
        Extended step;
        int32_t places;
    } cases[] = {
        {2.4L / 400, 3}, {0.0075L, 3}, {0.0000025L, 6}, {1.0L, 0}, {40.0L, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<double>(c.step));
        EXPECT_EQ(CeilToInt32(-Log10(c.step)), c.places);
    }
}

TEST(Logarithms, ErrorsForNegativeAndZero)
{
    EXPECT_EQ(Ln(1), 0);
    EXPECT_NEAR(static_cast<double>(Ln(2)), 0.6931471805599453, 1e-15);
    // Doubles near 3 lie about 4e-16 apart, so after the cast the result must be exactly 3.
    EXPECT_NEAR(static_cast<double>(Log10(1000)), 3.0, 1e-18);  // within the last bit
    EXPECT_THROW(Ln(-1), EInvalidOp);
    // This value would become zero in double, so the sign survives only in the wider format.
    EXPECT_THROW(Log10(-1e-4000L), EInvalidOp);
    EXPECT_THROW(Log10(NAN), EInvalidOp);
    EXPECT_THROW(Ln(0), EZeroDivide);
}

TEST(Rounding, NearestWithTiesToEven)
{
    // Ties go to the even neighbour, so 1.5 and 2.5 both give 2.
    struct Case {
        Extended v;
        int64_t r;
    } cases[] = {
        {0.5L, 0}, {1.5L, 2}, {2.5L, 2}, {-2.5L, -2}, {693.147L, 693}, {2.4999L, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<double>(c.v));
        EXPECT_EQ(RoundToInt64(c.v), c.r);
    }
    EXPECT_THROW(RoundToInt64(std::ldexp(1.0L, 63)), EInvalidOp);
}

TEST(Division, ZeroDivideInvalidAndOverflow)
{
    EXPECT_EQ(Divide(3, 4), 0.75L);
    EXPECT_THROW(Divide(1, 0), EZeroDivide);
    EXPECT_THROW(Divide(-1, 0), EZeroDivide);
    // Zero over zero counts as an invalid operation, not as a division by zero.
    EXPECT_THROW(Divide(0, 0), EInvalidOp);
    EXPECT_THROW(Divide(std::numeric_limits<Extended>::max(), 0.5L), EOverflow);
}

TEST(CheckedOperations, OverflowRaises)
{
    Extended big = Opaque(std::numeric_limits<Extended>::max());
    EXPECT_THROW(Add(big, big), EOverflow);
    EXPECT_THROW(Sub(-big, big), EOverflow);
    EXPECT_THROW(Mul(big, 2), EOverflow);
    EXPECT_EQ(Mul(big, 0.5L), big / 2);
    // The divisor 281474976710656 is 2^48.
    EXPECT_EQ(Scale2(1, -48), 1.0L / 281474976710656.0L);
    EXPECT_THROW(Scale2(big, 1), EOverflow);
}

}  // namespace
