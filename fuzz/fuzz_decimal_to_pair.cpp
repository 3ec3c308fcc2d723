// DecimalToPair on arbitrary bytes. The only error allowed is the integer conversion's
// EConvertError, naming exactly the piece an independent model of the parse names; every
// accepted text must give the pair computed on exact rationals: the fraction cut after 135
// binary places, Hi = the integer part combined with the first 60 places and rounded once,
// Lo = the next 75 places rounded once to 64 bits, both negated under a leading "-".
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include <gmpxx.h>

#include "coord/coordinates.h"
#include "fuzz/fuzz_support.h"
#include "platform/runtime/errors.h"
#include "tests/reference/coord_test_support.h"
#include "tests/reference/raised_error.h"

namespace {

using coordtest::SameBits;
using fuzzsupport::Fail;
using fuzzsupport::Quote;
using fuzzsupport::QuoteMessage;
using fuzzsupport::Show;

// Long texts only repeat what short ones reach; the bound keeps each run fast.
constexpr size_t kMaxText = 4096;
constexpr int kFractionBits = 135;
constexpr int kHighBits = 60;
constexpr int kLowBits = 75;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The integer conversion the parse relies on: leading spaces (character 32 only), an optional
// sign, one or more digits and nothing else, within -2^31 .. 2^31-1. Hexadecimal forms are not
// accepted, as the runtime's conversion does not accept them.
std::optional<int32_t> ModelInteger(std::string_view text)
{
    size_t i = 0;
    while (i < text.size() && text[i] == ' ')
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    if (i == text.size())
        return std::nullopt;
    int64_t magnitude = 0;
    for (; i < text.size(); ++i) {
        if (!IsDigit(text[i]))
            return std::nullopt;
        magnitude = magnitude * 10 + (text[i] - '0');
        if (magnitude > int64_t{1} << 31)
            return std::nullopt;
    }
    if (!negative && magnitude > INT32_MAX)
        return std::nullopt;
    return static_cast<int32_t>(negative ? -magnitude : magnitude);
}

// m * 2^exponent rounded once to 64 bits; m carries the sign, and a zero takes `zeroNegative`.
Extended SignedRounded(const mpz_class& m, int exponent, bool zeroNegative)
{
    if (m == 0)
        return zeroNegative ? -0.0L : 0.0L;
    Extended magnitude = coordtest::RoundedDyadic(abs(m), exponent);
    return m < 0 ? -magnitude : magnitude;
}

struct Outcome {
    bool fails = false;
    std::string piece;          // what the error message names
    bool partsWritten = false;  // a failing integer part leaves the fraction's parts behind
    Extended hi = 0;
    Extended lo = 0;
};

Outcome Model(const std::string& text)
{
    Outcome out;
    size_t point = text.rfind('.');
    if (point == std::string::npos) {
        std::optional<int32_t> n = ModelInteger(text);
        if (!n) {
            out.fails = true;
            out.piece = text;
            return out;
        }
        out.hi = *n;
        out.lo = 0.0L;
        return out;
    }

    // The digits are read from the last one back, so the rightmost stranger is named.
    for (size_t i = text.size(); i-- > point + 1;) {
        if (!IsDigit(text[i])) {
            out.fails = true;
            out.piece = std::string(1, text[i]);
            return out;
        }
    }

    std::string digits = text.substr(point + 1);
    mpz_class numerator = digits.empty() ? mpz_class(0) : mpz_class(digits, 10);
    mpz_class scale;
    mpz_ui_pow_ui(scale.get_mpz_t(), 10, digits.size());
    mpz_class fraction = (numerator << kFractionBits) / scale;  // floor: both are non-negative
    mpz_class high = fraction >> kLowBits;
    mpz_class low = fraction - (high << kLowBits);
    Extended fractionHi = SignedRounded(high, -kHighBits, false);  // 60 bits: exact
    Extended fractionLo = SignedRounded(low, -kFractionBits, false);

    bool negative = text[0] == '-';
    std::string integerText = negative ? text.substr(1, point - 1) : text.substr(0, point);
    std::optional<int32_t> n = ModelInteger(integerText);
    if (!n) {
        out.fails = true;
        out.piece = integerText;
        out.partsWritten = true;
        out.hi = fractionHi;
        out.lo = fractionLo;
        return out;
    }
    mpz_class whole = mpz_class(*n) << kHighBits;
    if (negative) {
        // (-fraction) - n: exactly zero only for a zero fraction and n = 0, and then -0.
        out.hi = SignedRounded(-high - whole, -kHighBits, true);
        out.lo = -fractionLo;
    } else {
        out.hi = SignedRounded(whole + high, -kHighBits, false);
        out.lo = fractionLo;
    }
    return out;
}

std::string NotIntegerMessage(const std::string& piece)
{
    return "'" + piece + "' は整数ではありません";
}

}  // namespace

namespace {

void Check(const std::string& text)
{
    const Outcome expected = Model(text);

    // Values that no conversion produces, so that untouched outputs show.
    Extended hi = -1234.5L;
    Extended lo = -1234.5L;
    std::optional<std::string> convertError;
    const std::optional<std::string> otherError = reference::RaisedMessage([&] {
        convertError =
            reference::RaisedMessage<EConvertError>([&] { DecimalToPair(text, hi, lo); });
    });
    if (otherError)
        Fail("DecimalToPair(" + Quote(text) +
             ") raised an error other than EConvertError: " + QuoteMessage(*otherError));
    if (convertError) {
        if (!expected.fails)
            Fail("DecimalToPair(" + Quote(text) + ") raised EConvertError " +
                 QuoteMessage(*convertError) + "; expected Hi " + Show(expected.hi) + ", Lo " +
                 Show(expected.lo));
        if (*convertError != NotIntegerMessage(expected.piece))
            Fail("DecimalToPair(" + Quote(text) + ") raised " + QuoteMessage(*convertError) +
                 "; expected " + QuoteMessage(NotIntegerMessage(expected.piece)));
        if (expected.partsWritten && (!SameBits(hi, expected.hi) || !SameBits(lo, expected.lo)))
            Fail("DecimalToPair(" + Quote(text) + ") failed on its integer part leaving Hi " +
                 Show(hi) + ", Lo " + Show(lo) + "; expected the fraction's parts Hi " +
                 Show(expected.hi) + ", Lo " + Show(expected.lo));
        return;
    }
    if (expected.fails)
        Fail("DecimalToPair(" + Quote(text) + ") accepted the text, giving Hi " + Show(hi) +
             ", Lo " + Show(lo) + "; expected EConvertError " +
             QuoteMessage(NotIntegerMessage(expected.piece)));
    if (!SameBits(hi, expected.hi) || !SameBits(lo, expected.lo))
        Fail("DecimalToPair(" + Quote(text) + ") gave Hi " + Show(hi) + ", Lo " + Show(lo) +
             "; expected Hi " + Show(expected.hi) + ", Lo " + Show(expected.lo));
}

// The same bytes spelt as a well-formed coordinate: byte 0 picks the sign and the size of the
// integer part (up to 15, where Hi stays exact, or up to 2^31-1), bytes 1-4 give the integer
// part and every later byte one fraction digit.
std::string CoordinateFromBytes(const uint8_t* data, size_t size)
{
    uint8_t head[5] = {};
    if (size > 0)
        std::memcpy(head, data, size < 5 ? size : 5);
    uint32_t whole = head[1] | head[2] << 8 | head[3] << 16 | uint32_t{head[4]} << 24;
    whole = (head[0] & 2) ? whole & 0x7FFFFFFF : whole % 16;
    std::string text = (head[0] & 1) ? "-" : "";
    text += std::to_string(whole) + ".";
    for (size_t i = 5; i < size; ++i)
        text += static_cast<char>('0' + data[i] % 10);
    return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > kMaxText)
        return 0;
    Check(std::string(reinterpret_cast<const char*>(data), size));
    // Mutations rarely spell long numbers; read as digits, every input also tests the rounding.
    Check(CoordinateFromBytes(data, size));
    return 0;
}
