/*
 * Checks PairToDecimal, which prints the exact sum of two extended parts as decimal text, cut to a
 * given number of places. The rows of the first table run through four parameterized tests:
 * literal text, exact reference, swapped parts and negated parts. The second table holds pairs
 * that must raise, split by which of two errors is due. Random pairs close the suite, with the
 * reference's overflow flag deciding whether a text or ERangeError is expected.
 */
#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "coord/coordinates.h"
#include "platform/runtime/errors.h"
#include "tests/reference/coord_test_support.h"

using coordtest::Describe;
using coordtest::ReferencePairToDecimal;

namespace {

// ldexp on 1 changes the exponent alone, so the parts built from it carry no rounding of their
// own.
Extended Pow2(int e) { return std::ldexp(1.0L, e); }

struct FormatCase {
    // Becomes the end of the gtest case name, so it must be unique in the table and hold only
    // letters, digits and underscores.
    const char* name;
    // Zero and negative counts are legal and give the same shape: the integer part and a bare
    // point, as in "123.".
    int32_t places;
    Extended hi;
    Extended lo;
    std::string text;
};

void PrintTo(const FormatCase& c, std::ostream* os)
{
    *os << c.name << ": Places " << c.places << ", Hi " << Describe(c.hi) << ", Lo "
        << Describe(c.lo);
}

// Rows fix the cut toward zero and the exactness of the sum. 1 - 2^-70 rounds to 1 in a 64-bit
// significand, so the text "0.999" appears only if the parts are never added as Extended. Digits
// end at the bit 2^-135: 2^-140 is about 7e-43 and would show in the 43rd place, yet 1 + 2^-140
// prints 45 zeros. The sign is taken before that cut, so -2^-140 alone still prints "-0.000".
const std::vector<FormatCase> kWorkedExamples = {
    {"MinusHalf", 3, -0.5L, 0, "-0.500"},
    {"MinusOnePointTwo", 3, -1.2L, 0, "-1.200"},
    {"MinusOnePointTwoShowsExtendedDigits", 25, -1.2L, 0, "-1.2000000000000000000433680"},
    {"CutNotRoundedTwoPlaces", 2, 0.9999L, 0, "0.99"},
    {"CutNotRoundedFourPlaces", 4, 0.9999L, 0, "0.9999"},
    {"LowPartBorrowsThroughFraction", 30, 1.25L, -Pow2(-70), "1.249999999999999999999152967052"},
    {"BorrowReachesIntegerPart", 25, 1.0L, -Pow2(-70), "0.9999999999999999999991529"},
    {"SumJustAboveMinusHalf", 3, -0.5L, Pow2(-60), "-0.499"},
    {"SumJustAboveMinusHalfTwentyPlaces", 20, -0.5L, Pow2(-60), "-0.49999999999999999913"},
    {"MinusOneSeventyFive", 5, -1.75L, 0, "-1.75000"},
    {"TinyNegativeKeepsSign", 3, -0.0001L, 0, "-0.000"},
    {"Zero", 3, 0, 0, "0.000"},
    {"ZeroPlacesNegative", 0, -0.5L, 0, "-0."},
    {"ZeroPlaces", 0, 123.75L, 0, "123."},
    {"NegativePlaces", -2, 123.75L, 0, "123."},
    {"LargestIntegerPart", 3, 2147483647.5L, 0, "2147483647.500"},
    {"LowBelowLastFractionBit", 45, 1.0L, Pow2(-140), "1." + std::string(45, '0')},
    {"OneThird", 45, 1.0L / 3.0L, 0, "0.333333333333333333342368351437379203616728773"},
    // Edge cases beyond the worked examples.
    {"OppositeSignsThreePlaces", 3, 1.0L, -Pow2(-70), "0.999"},
    {"NegativeZeroPartsGiveNoSign", 3, -0.0L, -0.0L, "0.000"},
    {"MixedZeroParts", 3, -0.0L, 0.0L, "0.000"},
    {"SignFromSumEvenWhenCutToZero", 3, 0.0L, -Pow2(-140), "-0.000"},
    {"MostNegativePlaces", std::numeric_limits<int32_t>::min(), -7.5L, 0, "-7."},
    {"AllNinesAreCut", 40, 1.0L, -Pow2(-135), "0.9999999999999999999999999999999999999999"},
    {"LastFractionBitAloneIsCut", 3, 2.0L, -Pow2(-135), "1.999"},
    {"LowPartAlone", 3, 0, 2.25L, "2.250"},
    {"IntegerParts64BitCancel", 3, Pow2(62) + 5, -Pow2(62), "5.000"},
    {"LargestTruncatablePartsCancel", 3, Pow2(63) - 1, -(Pow2(63) - 2), "1.000"},
    {"SubnormalPartIsBelowLastBit", 3, std::numeric_limits<Extended>::denorm_min(), 0, "0.000"},
};

class PairToDecimalExamples : public testing::TestWithParam<FormatCase> {};

TEST_P(PairToDecimalExamples, GivesTheText)
{
    const FormatCase& c = GetParam();
    EXPECT_EQ(PairToDecimal(c.places, c.hi, c.lo), c.text);
}

TEST_P(PairToDecimalExamples, AgreesWithExactReference)
{
    const FormatCase& c = GetParam();
    bool overflow = false;
    std::string expected = ReferencePairToDecimal(c.places, c.hi, c.lo, &overflow);
    // A row whose sum is out of range has no text to compare and belongs in kFailures.
    ASSERT_FALSE(overflow);
    EXPECT_EQ(PairToDecimal(c.places, c.hi, c.lo), expected);
}

TEST_P(PairToDecimalExamples, SwappingPartsChangesNothing)
{
    const FormatCase& c = GetParam();
    EXPECT_EQ(PairToDecimal(c.places, c.lo, c.hi), PairToDecimal(c.places, c.hi, c.lo));
}

// Holds because digits are cut toward zero, not down: -0.5 + 2^-60 prints "-0.499" and its
// negation "0.499". Rounding down would give "-0.500" for the first.
TEST_P(PairToDecimalExamples, NegatedPairOnlyTogglesTheSign)
{
    const FormatCase& c = GetParam();
    std::string text = PairToDecimal(c.places, c.hi, c.lo);
    // The sum tested for zero below is rounded, but two floats add to zero only when they cancel
    // exactly, so a tiny sum is not mistaken for zero.
    std::string toggled = text[0] == '-' ? text.substr(1) : "-" + text;
    // A zero sum, of either sign, prints no sign.
    std::string expected = c.hi + c.lo == 0 ? text : toggled;
    EXPECT_EQ(PairToDecimal(c.places, -c.hi, -c.lo), expected);
}

INSTANTIATE_TEST_SUITE_P(Table, PairToDecimalExamples, testing::ValuesIn(kWorkedExamples),
                         [](const testing::TestParamInfo<FormatCase>& info) {
                             return std::string(info.param.name);
                         });

TEST(PairToDecimal, DigitsPastTheLastFractionBitAreZero)
{
    // 2^-135 has exactly 135 decimal places, the last of them 5.
    std::string text = PairToDecimal(150, 0.5L, Pow2(-135));
    ASSERT_EQ(text.size(), 2u + 150u);
    EXPECT_EQ(text.substr(0, 4), "0.50");
    // The fraction starts at index 2, after "0.", so the 135th place is at index 2 + 134.
    EXPECT_EQ(text[2 + 134], '5');
    EXPECT_EQ(text.substr(2 + 135), std::string(15, '0'));
}

// RangeError is due when both parts are below 2^63 in magnitude but their sum reaches 2^31 in
// magnitude. InvalidOp is due when a part alone is NaN, infinite or at least 2^63 in magnitude,
// even if the sum would be 0.
enum class Failure { RangeError, InvalidOp };

struct FailureCase {
    const char* name;
    Extended hi;
    Extended lo;
    Failure failure;
};

void PrintTo(const FailureCase& c, std::ostream* os)
{
    *os << c.name << ": Hi " << Describe(c.hi) << ", Lo " << Describe(c.lo);
}

const Extended kInf = std::numeric_limits<Extended>::infinity();
const Extended kNaN = std::numeric_limits<Extended>::quiet_NaN();
const Extended kMax = std::numeric_limits<Extended>::max();

// Several sums look harmless after a narrowing step. 2^32 - 1 has the low 32 bits of -1, and twice
// 2^63 - 1 wraps to -2 in 64 bits, so the range check has to see the full sum.
const std::vector<FailureCase> kFailures = {
    {"TwoTo31", 2147483648.0L, 0, Failure::RangeError},
    {"MinusTwoTo31", -2147483648.0L, 0, Failure::RangeError},
    {"SumReachesTwoTo31", 2147483647.5L, 0.5L, Failure::RangeError},
    {"NegativeSumReachesTwoTo31", -2147483647.5L, -0.5L, Failure::RangeError},
    {"TwoTo32MinusOne", 4294967296.0L, -1.0L, Failure::RangeError},
    {"PartsSumPast64Bits", Pow2(62), Pow2(62), Failure::RangeError},
    {"LargestTruncatablePartsAdded", Pow2(63) - 1, Pow2(63) - 1, Failure::RangeError},
    {"HighPartTwoTo63", Pow2(63), 0, Failure::InvalidOp},
    {"HighPartMinusTwoTo63", -Pow2(63), 0, Failure::InvalidOp},
    {"LowPartTwoTo63", 0, Pow2(63), Failure::InvalidOp},
    {"PartsCancelButTooLarge", Pow2(63), -Pow2(63), Failure::InvalidOp},
    {"HugeHighPart", std::ldexp(1.0L, 16000), 0, Failure::InvalidOp},
    {"LargestFinitePartsOverflowTheSum", kMax, kMax, Failure::InvalidOp},
    {"Infinity", kInf, 0, Failure::InvalidOp},
    {"MinusInfinity", 0, -kInf, Failure::InvalidOp},
    {"NaNHigh", kNaN, 0, Failure::InvalidOp},
    {"NaNLow", 1.0L, kNaN, Failure::InvalidOp},
};

class PairToDecimalFailures : public testing::TestWithParam<FailureCase> {};

TEST_P(PairToDecimalFailures, RaisesTheError)
{
    const FailureCase& c = GetParam();
    // The error must not depend on the digit count: no digits, a few, and more than the 135 places
    // that can be nonzero.
    for (int32_t places : {0, 3, 200}) {
        SCOPED_TRACE(places);
        if (c.failure == Failure::RangeError)
            EXPECT_THROW(PairToDecimal(places, c.hi, c.lo), ERangeError);
        else
            EXPECT_THROW(PairToDecimal(places, c.hi, c.lo), EInvalidOp);
    }
}

INSTANTIATE_TEST_SUITE_P(Table, PairToDecimalFailures, testing::ValuesIn(kFailures),
                         [](const testing::TestParamInfo<FailureCase>& info) {
                             return std::string(info.param.name);
                         });

// Random parts: a high part of any magnitude up to 2^33 (so that both outcomes occur) and a
// low part anywhere from far below the last fraction bit to the size of the high part, often
// of the opposite sign so that borrows run through the limbs.
class PairToDecimalRandom : public testing::Test {
protected:
    Extended RandomExtended(int minExponent, int maxExponent)
    {
        // Setting the top bit keeps the significand at full 64-bit width, so the result lies from
        // 2^(exponent-1) up to, but not including, 2^exponent.
        uint64_t significand = rng_() | (uint64_t{1} << 63);
        int exponent = std::uniform_int_distribution<int>(minExponent, maxExponent)(rng_);
        Extended v = std::ldexp(static_cast<Extended>(significand), exponent - 64);
        return rng_() & 1 ? -v : v;
    }

    // The fixed seed repeats the same pairs on each run with the same standard library.
    std::mt19937_64 rng_{20240611};
};

TEST_F(PairToDecimalRandom, MatchesExactReference)
{
    int ranges = 0;
    for (int i = 0; i < 4000; ++i) {
        // Exponents 32 and 33 put the part at 2^31 or above. They are 2 of 174 choices, so roughly
        // 46 of the 4000 pairs are expected to start out of range.
        Extended hi = RandomExtended(-140, 33);
        int hiExponent = std::ilogb(hi);
        // ilogb gives one less than the exponent drawn for hi, which keeps this lo smaller in
        // magnitude than hi.
        Extended lo = RandomExtended(hiExponent - 90, hiExponent);
        switch (rng_() % 4) {
        case 0: lo = std::copysign(lo, -hi); break;           // opposite signs, as zooming makes
        // The addition rounds to 64 bits, so for a large hi the small term can vanish and leave a
        // sum of exactly zero.
        case 1: lo = -hi + RandomExtended(-140, -60); break;  // near cancellation
        case 2: lo = 0; break;
        default: break;
        }
        int32_t places = std::uniform_int_distribution<int32_t>(-1, 160)(rng_);
        SCOPED_TRACE("Places " + std::to_string(places) + ", Hi " + Describe(hi) + ", Lo " +
                     Describe(lo));
        bool overflow = false;
        std::string expected = ReferencePairToDecimal(places, hi, lo, &overflow);
        if (overflow) {
            ++ranges;
            EXPECT_THROW(PairToDecimal(places, hi, lo), ERangeError);
        } else {
            EXPECT_EQ(PairToDecimal(places, hi, lo), expected);
        }
    }
    // Without this check, a change to the exponent range could silently stop the ERangeError
    // branch from running.
    EXPECT_GT(ranges, 0) << "the random parts never reached the range limit";
}

}  // namespace
