/*
 * Exercises the conversions between text and numbers: integers and extended floats in both
 * directions, plus the pattern formatter. Valid inputs run from tables, with each text as the
 * trace label, and rejected ones go through a helper that turns the raised conversion error into
 * its message. A wrongly accepted text therefore shows up as an empty string that fails the
 * comparison. One test changes the process-wide numeric locale and must put it back for the tests
 * after it.
 */
#include "platform/runtime/text.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstring>
#include <string>

#include "platform/runtime/errors.h"
#include "tests/reference/raised_error.h"

namespace {

// The message a text conversion raised, or "" when it raised none.
template <class Conversion> std::string ConvertError(Conversion convert)
{
    return reference::RaisedMessage<EConvertError>(convert).value_or("");
}

// Copies the first eight bytes, which in the little-endian x87 extended layout are the whole
// 64-bit significand with its explicit leading one; sign and exponent follow them.
uint64_t Significand(Extended v)
{
    uint64_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    return bits;
}

TEST(StrToInt, AcceptsSpacesSignAndDigits)
{
    struct Case {
        const char* text;
        int32_t value;
    } cases[] = {
        {"0", 0},
        {"7", 7},
        {"  42", 42},
        {"-0", 0},
        {"+15", 15},
        {"-2147483648", INT32_MIN},
        {"2147483647", INT32_MAX},
        {"  -000123", -123},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(StrToInt(c.text), c.value);
    }
}

TEST(StrToInt, RejectsEverythingElseNamingTheWholeText)
{
    // Spaces may lead but not trail, and a tab does not count as a space. 2147483648 and
    // -2147483649 each lie one past the int32_t range.
    const char* texts[] = {"",    " ",   "-",          "+",           "1 ",
                           "\t1", "1.0", "1e3",        "$10",         "0x10",
                           "abc", "--1", "2147483648", "-2147483649", "99999999999999999999",
                           "１"};
    for (const char* text : texts) {
        SCOPED_TRACE(text);
        EXPECT_EQ(ConvertError([&] { StrToInt(text); }),
                  std::string("'") + text + "' は整数ではありません");
    }
}

TEST(StrToFloat, GivesTheNearestExtended)
{
    Extended v = StrToFloat("2.4");
    // 2.4 is 1.2 * 2, and 1.2 * 2^63 is 0x9999999999999999 plus a fraction of 0.6, so the nearest
    // value ends in 9A. A detour through double would leave the low 11 bits zero.
    EXPECT_EQ(Significand(v), 0x999999999999999AULL);
    EXPECT_EQ(v, 2.4L);
    struct Case {
        const char* text;
        Extended value;
    } cases[] = {
        {"1.5", 1.5L},     {" -3 ", -3.0L},
        {"+.5", 0.5L},     {"5.", 5.0L},
        {"1e3", 1000.0L},  {"1.25E-2", 0.0125L},
        {"-0", -0.0L},     {"0.001", 0.001L},
        {"1e-5000", 0.0L}, {"1.18973149535723176502e+4932", std::numeric_limits<Extended>::max()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(StrToFloat(c.text), c.value);
    }
    // -0.0 compares equal to 0.0, so the table above cannot see a lost sign.
    EXPECT_TRUE(std::signbit(StrToFloat("-0")));
}

TEST(StrToFloat, RejectsOtherSyntaxAndOverflowNamingTheWholeText)
{
    // Overflow (1e99999) raises, whereas underflow (1e-5000 above) quietly gives zero.
    const char* texts[] = {"",          " ",     "abc",     ".",   "-",   "e5",
                           "1e",        "1e+",   "1.5x",    "1,5", "nan", "inf",
                           "-Infinity", "0x1p3", "1e99999", "--1", "1 2", "\t1"};
    for (const char* text : texts) {
        SCOPED_TRACE(text);
        EXPECT_EQ(ConvertError([&] { StrToFloat(text); }),
                  std::string("'") + text + "' は浮動小数点数ではありません");
    }
}

TEST(StrToFloat, IgnoresTheProcessLocale)
{
    const char* previous = std::setlocale(LC_NUMERIC, nullptr);
    // Copied because later setlocale calls may overwrite the returned string.
    std::string saved = previous ? previous : "C";
    bool switched = std::setlocale(LC_NUMERIC, "de_DE.UTF-8") != nullptr ||
        std::setlocale(LC_NUMERIC, "fr_FR.UTF-8") != nullptr;
    EXPECT_EQ(StrToFloat("1.5"), 1.5L);
    EXPECT_EQ(FormatExp4(2.4L), "2.400E+000");
    std::setlocale(LC_NUMERIC, saved.c_str());
    // Skipping comes last, after the checks have run and the locale is restored.
    if (!switched)
        GTEST_SKIP() << "no comma-decimal locale installed";
}

TEST(StrToFloat, LongTextsConvert)
{
    std::string digits(100000, '3');
    // Cutting the threes at 35 digits changes the value far less than half a unit in the last
    // place, so both round alike.
    EXPECT_EQ(StrToFloat("0." + digits), StrToFloat("0.33333333333333333333333333333333333"));
    EXPECT_NE(ConvertError([&] { StrToFloat(digits + "x"); }), "");
}

TEST(FormatExp4, FourSignificantDigitsAndThreeExponentDigits)
{
    struct Case {
        Extended value;
        const char* text;
    } cases[] = {
        {2.4L, "2.400E+000"},     {0.001L, "1.000E-003"},      {0.0L, "0.000E+000"},
        {-2.4L, "-2.400E+000"},   {400.0L, "4.000E+002"},      {1.2L, "1.200E+000"},
        {1.03125L, "1.031E+000"}, {1.03175L, "1.032E+000"},    {9.99999L, "1.000E+001"},
        {1e-30L, "1.000E-030"},   {-1e-4000L, "-1.000E-4000"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(FormatExp4(c.value), c.text);
    }
}

TEST(Format, TheCaptionPattern)
{
    EXPECT_EQ(Format("Lim:%d Prec:%d P(%s,%s) Len(%.4e,%.4e)",
                     {int32_t{1000}, int32_t{64}, std::string("-0.500"), std::string("-1.200"),
                      2.4L, 2.4L}),
              "Lim:1000 Prec:64 P(-0.500,-1.200) Len(2.400E+000,2.400E+000)");
    // %% consumes no argument.
    EXPECT_EQ(Format("%d%%", {int32_t{-5}}), "-5%");
}

TEST(IntToStr, Decimal)
{
    EXPECT_EQ(IntToStr(0), "0");
    EXPECT_EQ(IntToStr(-2147483648LL), "-2147483648");
}

}  // namespace
