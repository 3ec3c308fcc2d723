/*
 * Converts decimal texts to a Hi and Lo pair with DecimalToPair, compares the parts bit for bit
 * with an exact reference, and prints them back with PairToDecimal. Short random texts check the
 * whole trip, and fractions that fit Hi alone must return unchanged. Texts of 100,000 characters
 * then test conversion and the wording of its errors, and a last case prints 100,000 places.
 */
#include <algorithm>
#include <random>
#include <string>

#include <gtest/gtest.h>

#include "coord/coordinates.h"
#include "platform/runtime/errors.h"
#include "tests/reference/coord_test_support.h"
#include "tests/reference/raised_error.h"

using coordtest::BitsOf;
using coordtest::Describe;
using coordtest::ExactDecimal;
using coordtest::ExactPair;
using coordtest::ExpectedPair;
using coordtest::NotIntegerMessage;
using coordtest::ReferenceDecimalToPair;
using coordtest::ReferencePairToDecimal;

namespace {

class CoordinateText : public testing::Test {
protected:
    // A count of 0 gives an empty string, so random texts may end in a bare point, as in "7.".
    std::string RandomDigits(size_t count)
    {
        std::string digits(count, '0');
        for (char& d : digits)
            d = static_cast<char>('0' + rng_() % 10);
        return digits;
    }

    // Raises the error DecimalToPair raises for `text`, and returns its message.
    static std::string FailureMessage(const std::string& text)
    {
        Extended hi, lo;
        return reference::RaisedMessage<EConvertError>([&] { DecimalToPair(text, hi, lo); })
            .value_or("(no error)");
    }

    // gtest builds a new fixture for each test, so the sequence restarts from this seed and does
    // not depend on which tests ran before.
    std::mt19937_64 rng_{7130};
};

// Texts "[-|+]n.digits" with n from 0 to 15 and up to 40 fraction digits: the parts match the
// exact reference bit for bit, and printing them at 40 places shows the text's value to within
// the rounding of Lo (below 2^-124) plus the cut of the last place.
TEST_F(CoordinateText, RandomTextsRoundTrip)
{
    // The sum is 10^-40 for the cut of the 40th place plus 2^-124 for Lo, held as exact rationals
    // so that the bound itself has no rounding.
    const mpq_class tolerance =
        mpq_class(1, mpz_class("1" + std::string(40, '0'))) + mpq_class(1, mpz_class(1) << 124);
    for (int i = 0; i < 5000; ++i) {
        int sign = static_cast<int>(rng_() % 3);  // none, "-", "+"
        int32_t whole = static_cast<int32_t>(rng_() % 16);
        std::string digits = RandomDigits(rng_() % 41);
        if (rng_() % 8 == 0)  // runs of nines and zeros carry through every limb
            std::fill(digits.begin() + static_cast<long>(digits.size() / 2), digits.end(),
                      rng_() & 1 ? '9' : '0');
        std::string text = std::string(sign == 1       ? "-"
                                           : sign == 2 ? "+"
                                                       : "") +
            std::to_string(whole) + "." + digits;
        SCOPED_TRACE(text);

        Extended hi, lo;
        DecimalToPair(text, hi, lo);
        ExpectedPair expected = ReferenceDecimalToPair(sign == 1, whole, digits);
        // Bits are compared because == treats -0.0 and 0.0 as equal.
        ASSERT_EQ(BitsOf(hi), BitsOf(expected.hi));
        ASSERT_EQ(BitsOf(lo), BitsOf(expected.lo));

        std::string printed = PairToDecimal(40, hi, lo);
        bool overflow = false;
        ASSERT_EQ(printed, ReferencePairToDecimal(40, hi, lo, &overflow));
        mpq_class difference = ExactDecimal(printed) - ExactDecimal(text);
        EXPECT_LT(abs(difference), tolerance) << printed;
    }
}

TEST_F(CoordinateText, ExactlyRepresentableTextsPrintUnchanged)
{
    // Fractions with at most 30 binary places fit Hi alone and come back digit for digit.
    for (int i = 0; i < 1000; ++i) {
        uint32_t numerator = static_cast<uint32_t>(rng_() % (uint64_t{1} << 30));
        mpz_class fivePower;
        mpz_ui_pow_ui(fivePower.get_mpz_t(), 5, 30);
        // For numerator 2^29 this is 5 * 10^29, the fraction .5 followed by 29 zeros. For
        // numerator 1 it is 5^30, which has 21 digits and needs the padding below.
        mpz_class digits = fivePower * numerator;  // numerator / 2^30 = digits / 10^30
        std::string fraction = digits.get_str();
        // The product stays below 10^30, so it has at most 30 digits and the subtraction cannot
        // wrap.
        fraction.insert(0, 30 - fraction.size(), '0');
        std::string text = (rng_() & 1 ? "-" : "") + std::to_string(rng_() % 1000) + "." + fraction;
        SCOPED_TRACE(text);
        Extended hi, lo;
        DecimalToPair(text, hi, lo);
        // An integer part below 1000 takes 10 bits and the fraction 30, well inside the 64 bits of
        // Hi, so nothing is left for Lo.
        EXPECT_EQ(lo, 0);
        std::string printed = PairToDecimal(30, hi, lo);
        if (text[0] == '-' && numerator == 0 && text[1] == '0')
            EXPECT_EQ("-" + printed, text);  // -0.000...: a zero sum prints no sign
        else
            EXPECT_EQ(printed, text);
    }
}

TEST_F(CoordinateText, HundredThousandCharacterTextsConvert)
{
    const size_t length = 100000;
    {
        // Two characters fewer, because "0." brings the text to exactly the full length; "-13."
        // below takes four.
        std::string digits = RandomDigits(length - 2);
        Extended hi, lo;
        DecimalToPair("0." + digits, hi, lo);
        ExpectedPair expected = ReferenceDecimalToPair(false, 0, digits);
        EXPECT_EQ(BitsOf(hi), BitsOf(expected.hi));
        EXPECT_EQ(BitsOf(lo), BitsOf(expected.lo));
    }
    {
        std::string digits = RandomDigits(length - 4);
        Extended hi, lo;
        DecimalToPair("-13." + digits, hi, lo);
        ExpectedPair expected = ReferenceDecimalToPair(true, 13, digits);
        EXPECT_EQ(BitsOf(hi), BitsOf(expected.hi));
        EXPECT_EQ(BitsOf(lo), BitsOf(expected.lo));
    }
    {
        // A long integer part of leading zeros.
        Extended hi, lo;
        DecimalToPair(std::string(length - 4, '0') + "12.5", hi, lo);
        EXPECT_EQ(hi, 12.5L);
        EXPECT_EQ(BitsOf(lo), BitsOf(0.0L));
    }
}

TEST_F(CoordinateText, HundredThousandCharacterTextsWithOneBadCharacter)
{
    const size_t length = 100000;
    {
        std::string text = "0." + RandomDigits(length - 2);
        // This index falls after the point, and a bad character in the fraction is reported by
        // itself.
        text[length / 2] = 'x';
        EXPECT_EQ(FailureMessage(text), NotIntegerMessage("x"));
    }
    {
        std::string integerPart = std::string(length - 2, '0');
        integerPart[length / 2] = '#';
        // A bad character before the point is reported with the whole integer part, leaving out
        // the fraction and, in the next check, the sign.
        EXPECT_EQ(FailureMessage(integerPart + ".5"), NotIntegerMessage(integerPart));
        EXPECT_EQ(FailureMessage("-" + integerPart + ".5"), NotIntegerMessage(integerPart));
    }
    {
        std::string text = std::string(length, '1');
        // With no point, the whole text counts as the integer part and is quoted in full.
        text[7] = 'z';
        EXPECT_EQ(FailureMessage(text), NotIntegerMessage(text));
    }
}

TEST_F(CoordinateText, HundredThousandPlaces)
{
    Extended hi, lo;
    DecimalToPair("-0.743643887037158704752191506114774", hi, lo);
    std::string text = PairToDecimal(100000, hi, lo);
    bool overflow = false;
    std::string expected = ReferencePairToDecimal(100000, hi, lo, &overflow);
    // The 3 stands for the characters "-0." before the digits.
    ASSERT_EQ(text.size(), 3u + 100000u);
    // Comparing inside EXPECT_TRUE keeps two strings of 100,000 digits out of the failure output.
    EXPECT_TRUE(text == expected) << Describe(hi) << " " << Describe(lo);
    EXPECT_EQ(text.find_first_not_of('0', 3 + 135), std::string::npos)
        << "digits past the 135th place must be 0";
}

}  // namespace
