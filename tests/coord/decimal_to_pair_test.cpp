/*
 * Checks how decimal text becomes a pair of 80-bit values: Hi with the integer part and the first
 * 60 fraction bits, Lo with the next 75 fraction bits rounded to 64. One table pins results bit
 * for bit; separate tests rebuild the parts from 15-bit limbs, measure the pair's error in exact
 * rational arithmetic, and follow Hi's rounding under a large integer part. A second table covers
 * texts that must raise, checking both the piece named in the message and what the two output
 * arguments hold afterwards.
 */
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "coord/coordinates.h"
#include "platform/runtime/errors.h"
#include "tests/reference/coord_test_support.h"
#include "tests/reference/raised_error.h"

using coordtest::BitsOf;
using coordtest::ExactDecimal;
using coordtest::ExactPair;
using coordtest::ExtendedBits;
using coordtest::NotIntegerMessage;
using coordtest::RoundedDyadic;

namespace {

// The two zeros compare equal as numbers, so the sign of an empty part shows only in the bits:
// "-5." must leave a negative zero in Lo, "-5" a positive one.
constexpr ExtendedBits kPlusZero{0x0000, 0};
constexpr ExtendedBits kMinusZero{0x8000, 0};

struct ParseCase {
    const char* name;
    std::string text;
    ExtendedBits hi;
    ExtendedBits lo;
};

// GoogleTest finds this by argument-dependent lookup and prints a failing case by name and text.
void PrintTo(const ParseCase& c, std::ostream* os) { *os << c.name << ": \"" << c.text << "\""; }

// The first field holds the sign and the exponent biased by 16383, the second the significand with
// its leading one explicit. So 0x3FFE with 0x8000000000000000 is 2^-1, or 0.5, and 0xBFFE is the
// same with the sign bit set. In "--1.5" the first minus negates the fraction and the integer part
// is then -1, giving -0.5 + 1 = 0.5 with a negative zero in Lo.
const std::vector<ParseCase> kResults = {
    {"MinusHalf", "-0.5", {0xBFFE, 0x8000000000000000}, kMinusZero},
    {"Half", "0.5", {0x3FFE, 0x8000000000000000}, kPlusZero},
    {"OneAndAQuarter", "1.25", {0x3FFF, 0xA000000000000000}, kPlusZero},
    {"OneTenth", "0.1", {0x3FFB, 0xCCCCCCCCCCCCCC80}, {0x3FC2, 0x999999999999999A}},
    {"MinusOnePointTwo", "-1.2", {0xBFFF, 0x9999999999999998}, {0xBFC0, 0xCCCCCCCCCCCCCCCD}},
    {"DeepZoomCentre",
     "-0.743643887037158704752191506114774",
     {0xBFFE, 0xBE5F721EB1E5F290},
     {0xBFC2, 0xD6C6FEFA7E73429C}},
    {"IntegerWithoutPoint", "5", {0x4001, 0xA000000000000000}, kPlusZero},
    {"PointAsLastCharacter", "5.", {0x4001, 0xA000000000000000}, kPlusZero},
    {"PlusSign", "+0.5", {0x3FFE, 0x8000000000000000}, kPlusZero},
    {"LeadingSpace", " 1.5", {0x3FFF, 0xC000000000000000}, kPlusZero},
    // Further edges of the same steps.
    {"Quarter", "0.25", {0x3FFD, 0x8000000000000000}, kPlusZero},
    {"NegativeIntegerWithoutPointKeepsPlusZero", "-5", {0xC001, 0xA000000000000000}, kPlusZero},
    {"NegativeWithEmptyFraction", "-5.", {0xC001, 0xA000000000000000}, kMinusZero},
    {"MinusZeroPointZero", "-0.0", kMinusZero, kMinusZero},
    {"ZeroPointZero", "0.0", kPlusZero, kPlusZero},
    {"MinusZeroWithoutPoint", "-0", kPlusZero, kPlusZero},
    {"LowestIntegerWithoutPoint", "-2147483648", {0xC01E, 0x8000000000000000}, kPlusZero},
    {"HighestIntegerPart", "2147483647.5", {0x401D, 0xFFFFFFFF00000000}, kPlusZero},
    {"LeadingZerosInIntegerPart", "0003.5", {0x4000, 0xE000000000000000}, kPlusZero},
    {"TrailingZerosInFraction",
     "0.50000000000000000000000000000000000000000000000",
     {0x3FFE, 0x8000000000000000},
     kPlusZero},
    // Only a leading "-" makes the fraction negative; a sign after spaces belongs to the
    // integer part, which is then added to the positive fraction.
    {"SpaceBeforeMinus", " -1.5", {0xBFFE, 0x8000000000000000}, kPlusZero},
    {"SignAfterMinus", "--1.5", {0x3FFE, 0x8000000000000000}, kMinusZero},
    // The last fraction bit, 2^-135, alone in the low part.
    {"SmallestFraction",
     "0.0000000000000000000000000000000000000000230",
     kPlusZero,
     {0x3F78, 0x8000000000000000}},
};

class DecimalToPairResults : public testing::TestWithParam<ParseCase> {};

TEST_P(DecimalToPairResults, GivesThePartsBitForBit)
{
    const ParseCase& c = GetParam();
    // No row expects 7, so a part left unwritten fails the comparison.
    Extended hi = 7, lo = 7;
    DecimalToPair(c.text, hi, lo);
    EXPECT_EQ(BitsOf(hi), c.hi);
    EXPECT_EQ(BitsOf(lo), c.lo);
}

INSTANTIATE_TEST_SUITE_P(Table, DecimalToPairResults, testing::ValuesIn(kResults),
                         [](const testing::TestParamInfo<ParseCase>& info) {
                             // GoogleTest accepts only unique names of letters, digits and
                             // underscores here, which limits what a row may be called.
                             return std::string(info.param.name);
                         });

// The limbs left by the digit loop, seen through the parts: limbs 1-4 make Hi's fraction
// exactly, limbs 5-9 make Lo after one rounding to 64 bits.
struct LimbCase {
    const char* text;
    int32_t integerPart;  // of the magnitude
    bool negative;
    // Most significant first, 15 bits each, the rest cut off: 0.1 * 32768 = 3276.8 gives 3276,
    // then 0.8 * 32768 = 26214.4 gives 26214.
    int32_t limbs[9];
};

TEST(DecimalToPair, PartsComeFromTheListedLimbs)
{
    const LimbCase cases[] = {
        {"0.1", 0, false, {3276, 26214, 13107, 6553, 19660, 26214, 13107, 6553, 19660}},
        {"-1.2", 1, true, {6553, 19660, 26214, 13107, 6553, 19660, 26214, 13107, 6553}},
    };
    for (const LimbCase& c : cases) {
        SCOPED_TRACE(c.text);
        // Starting from the integer part puts it above the four limbs, at 2^60 in units of 2^-60.
        mpz_class high = c.integerPart, low = 0;
        for (int k = 0; k < 4; ++k)
            high = (high << 15) + c.limbs[k];
        for (int k = 4; k < 9; ++k)
            low = (low << 15) + c.limbs[k];
        Extended expectedHi = RoundedDyadic(high, -60);  // at most 61 bits: exact
        // Five limbs can fill 75 bits: for 0.1 the top limb 19660 uses all its 15, so 11 bits are
        // rounded away here.
        Extended expectedLo = RoundedDyadic(low, -135);
        // The limbs describe the magnitude, so the sign goes onto both parts, after the rounding.
        if (c.negative) {
            expectedHi = -expectedHi;
            expectedLo = -expectedLo;
        }
        Extended hi, lo;
        DecimalToPair(c.text, hi, lo);
        EXPECT_EQ(BitsOf(hi), BitsOf(expectedHi));
        EXPECT_EQ(BitsOf(lo), BitsOf(expectedLo));
    }
}

// For 0.1, Lo lies just above 2^-61, where neighbouring values are 2^-124 (about 4.7e-38) apart;
// rounding up by 0.4 of that gives 1.9e-38. Cutting the fraction at 2^-135 loses less than
// 2.3e-41, too little to show.
TEST(DecimalToPair, ErrorOfThePairComesFromRoundingLo)
{
    struct {
        const char* text;
        double error;  // (Hi + Lo) minus the decimal value, to two digits
    } const cases[] = {
        {"0.1", 1.9e-38},
        {"-1.2", -2.4e-39},
        {"-0.743643887037158704752191506114774", -1.3e-38},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        Extended hi, lo;
        DecimalToPair(c.text, hi, lo);
        // The subtraction is done in rationals and only the difference becomes a double; a double
        // could not hold the operands closely enough.
        double error = mpq_class(ExactPair(hi, lo) - ExactDecimal(c.text)).get_d();
        // The 3% allows for errors listed to two digits: -2.4e-39 stands for about -2.35e-39.
        EXPECT_NEAR(error, c.error, std::fabs(c.error) * 0.03);
    }
}

TEST(DecimalToPair, LargeIntegerPartRoundsHiAndLeavesLoAlone)
{
    // Past magnitude 15 the sum with the integer part drops low bits of the fraction's high
    // part; they are lost, not moved into Lo.
    Extended fractionHi, fractionLo;
    DecimalToPair("0.1", fractionHi, fractionLo);
    // 15 takes 4 bits and, with 60 fraction bits, just fills the 64-bit significand; 16 needs a
    // fifth, so it is the first integer part to push a bit out.
    for (int32_t whole : {16, 1000000000, 2147483647}) {
        SCOPED_TRACE(whole);
        const std::string digits = std::to_string(whole) + ".1";
        Extended hi, lo;
        DecimalToPair(digits, hi, lo);
        EXPECT_EQ(BitsOf(hi), BitsOf(static_cast<Extended>(whole) + fractionHi));
        EXPECT_EQ(BitsOf(lo), BitsOf(fractionLo));
        DecimalToPair("-" + digits, hi, lo);
        // The negative text mirrors the positive one: the fraction is negated first and the
        // integer part subtracted from it.
        EXPECT_EQ(BitsOf(hi), BitsOf(-fractionHi - static_cast<Extended>(whole)));
        EXPECT_EQ(BitsOf(lo), BitsOf(-fractionLo));
    }
    Extended hi, lo;
    DecimalToPair("1000000000.1", hi, lo);
    // The comparisons in the loop would also hold if nothing had been lost. Here 1000000000 takes
    // 30 bits, leaving 34 for the fraction, so the pair minus the integer must differ from the
    // pair for 0.1.
    EXPECT_NE(ExactPair(hi, lo) - 1000000000, ExactPair(fractionHi, fractionLo))
        << "the integer part should have rounded Hi";
}

struct FailureCase {
    const char* name;
    std::string text;
    std::string named;  // what the message names in place of %s
    // The parts left behind: nullptr when the failure comes before they are written,
    // otherwise a text whose result they equal (the fraction alone, still positive).
    const char* partsAsFor;
};

void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.name << ": \"" << c.text << "\""; }

// The rows fix the order of the steps. The text splits at its last point, so "1.2.3" has the
// fraction 3 and the integer part "1.2". The fraction is checked from its right end, so "1.2a3b4"
// names "b", and a bad character there leaves both parts untouched. The integer part is converted
// after the fraction is stored, so "1 .5" fails with 0.5 already in place. One leading minus is
// taken off first when there is a point, which is why "-2147483648.5" fails although "-2147483648"
// is accepted.
const std::vector<FailureCase> kFailures = {
    {"FractionOnly", ".5", "", "0.5"},
    {"MinusThenFraction", "-.5", "", "0.5"},
    {"LonePoint", ".", "", "0.0"},
    {"TwoPoints", "1.2.3", "1.2", "0.3"},
    {"LetterAfterDigits", "0.1x", "x", nullptr},
    {"SpaceInFraction", "0. 5", " ", nullptr},
    {"SpaceBeforePoint", "1 .5", "1 ", "0.5"},
    {"ExponentAfterFraction", "1.5e3", "e", nullptr},
    {"ExponentWithoutPoint", "1e3", "1e3", nullptr},
    // Further failures of the same kinds.
    {"EmptyText", "", "", nullptr},
    {"LoneMinus", "-", "-", nullptr},
    {"LonePlus", "+", "+", nullptr},
    {"MinusPoint", "-.", "", "0.0"},
    {"RightmostBadCharacterIsNamed", "1.2a3b4", "b", nullptr},
    {"SignInFraction", "1.+5", "+", nullptr},
    {"TrailingSpace", "1.5 ", " ", nullptr},
    {"TrailingMinus", "1.5-", "-", nullptr},
    {"IntegerPartTooLarge", "2147483648.5", "2147483648", "0.5"},
    {"NegativeIntegerPartTooLarge", "-2147483648.5", "2147483648", "0.5"},
    {"WithoutPointTooLarge", "2147483648", "2147483648", nullptr},
    {"SecondSignInIntegerPart", "-+-1.5", "+-1", "0.5"},
    {"CommaIsNoPoint", "1,5", "1,5", nullptr},
    {"HexWithoutPoint", "0x10", "0x10", nullptr},
    {"DollarHexWithoutPoint", "$10", "$10", nullptr},
    {"HexIntegerPart", "0x10.5", "0x10", "0.5"},
    {"NegativeHexIntegerPart", "-$A.5", "$A", "0.5"},
    {"Letters", "abc", "abc", nullptr},
};

class DecimalToPairFailures : public testing::TestWithParam<FailureCase> {};

TEST_P(DecimalToPairFailures, NamesTheOffendingPiece)
{
    const FailureCase& c = GetParam();
    // Different starting values that no row produces, so an early failure can be seen to have
    // changed neither part.
    Extended hi = 7, lo = 9;
    EXPECT_EQ(reference::RaisedMessage<EConvertError>([&] { DecimalToPair(c.text, hi, lo); }),
              NotIntegerMessage(c.named));
    if (c.partsAsFor == nullptr) {
        EXPECT_EQ(hi, 7);
        EXPECT_EQ(lo, 9);
    } else {
        Extended expectedHi, expectedLo;
        // The expected parts come from the same function on a valid text; the results table pins
        // "0.5" and "0.0" independently. For "-.5" they are those of "0.5", as the sign has not
        // been applied when the error is raised.
        DecimalToPair(c.partsAsFor, expectedHi, expectedLo);
        EXPECT_EQ(BitsOf(hi), BitsOf(expectedHi));
        EXPECT_EQ(BitsOf(lo), BitsOf(expectedLo));
    }
}

INSTANTIATE_TEST_SUITE_P(Table, DecimalToPairFailures, testing::ValuesIn(kFailures),
                         [](const testing::TestParamInfo<FailureCase>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
