// StrToFloat on arbitrary bytes. A text must be accepted exactly when it has the documented
// syntax and its value rounds to a finite Extended, and then the result must be that nearest
// Extended, ties to even, subnormals included: MPFR at 64 bits over the full Extended exponent
// range decides. Every rejection is EConvertError naming the whole text.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include <gmpxx.h>
#include <mpfr.h>

#include "fuzz/fuzz_support.h"
#include "platform/runtime/errors.h"
#include "platform/runtime/text.h"
#include "tests/reference/coord_test_support.h"
#include "tests/reference/raised_error.h"

namespace {

using fuzzsupport::Fail;
using fuzzsupport::Quote;
using fuzzsupport::QuoteMessage;
using fuzzsupport::Show;

constexpr size_t kMaxText = 4096;

// The Extended format in MPFR's terms (significand in [1/2, 1)): the largest finite value is
// just below 2^16384, the smallest subnormal is 2^-16445 = 1/2 * 2^-16444.
constexpr mpfr_prec_t kPrecision = 64;
constexpr mpfr_exp_t kEmin = -16444;
constexpr mpfr_exp_t kEmax = 16384;

// Decimal exponents beyond which the outcome no longer depends on the digits: with at most
// kMaxText significant digits, 10^4933 passes the largest Extended (about 1.19 * 10^4932) and
// anything below 10^-4952 lies under half the smallest subnormal (about 3.6 * 10^-4951).
constexpr int64_t kOverflowPower = 4933;
constexpr int64_t kUnderflowPower = -4952;
constexpr int64_t kExponentCap = 1000000000;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

struct Decimal {
    bool negative = false;
    std::string digits;  // the integer digits, then the fraction digits
    int64_t power = 0;   // value = digits * 10^power
};

// Leading spaces, an optional sign, digits with an optional "." and fraction (one digit at
// least in all), an optional exponent of "E" or "e", an optional sign and one digit or more,
// trailing spaces, and nothing else.
std::optional<Decimal> ModelSyntax(std::string_view text)
{
    Decimal d;
    size_t i = 0;
    const size_t n = text.size();
    while (i < n && text[i] == ' ')
        ++i;
    if (i < n && (text[i] == '+' || text[i] == '-'))
        d.negative = text[i++] == '-';
    while (i < n && IsDigit(text[i]))
        d.digits += text[i++];
    if (i < n && text[i] == '.') {
        ++i;
        while (i < n && IsDigit(text[i])) {
            d.digits += text[i++];
            --d.power;
        }
    }
    if (d.digits.empty())
        return std::nullopt;
    if (i < n && (text[i] == 'E' || text[i] == 'e')) {
        ++i;
        bool negativeExponent = false;
        if (i < n && (text[i] == '+' || text[i] == '-'))
            negativeExponent = text[i++] == '-';
        if (i == n || !IsDigit(text[i]))
            return std::nullopt;
        int64_t exponent = 0;
        while (i < n && IsDigit(text[i])) {
            exponent = exponent * 10 + (text[i++] - '0');
            if (exponent > kExponentCap)
                exponent = kExponentCap;
        }
        d.power += negativeExponent ? -exponent : exponent;
    }
    while (i < n && text[i] == ' ')
        ++i;
    if (i != n)
        return std::nullopt;
    return d;
}

struct Outcome {
    bool fails = false;
    bool negative = false;
    mpq_class magnitude;  // of the nearest Extended
    Extended shown = 0;   // the same, for messages
};

Outcome Model(const std::string& text)
{
    Outcome out;
    std::optional<Decimal> d = ModelSyntax(text);
    if (!d) {
        out.fails = true;
        return out;
    }
    out.negative = d->negative;
    size_t firstNonZero = d->digits.find_first_not_of('0');
    if (firstNonZero == std::string::npos)
        return out;  // a zero of the text's sign
    const int64_t significant = static_cast<int64_t>(d->digits.size() - firstNonZero);
    const mpz_class digits(d->digits.substr(firstNonZero), 10);
    // digits lies in [10^(significant-1), 10^significant).
    if (d->power + significant - 1 >= kOverflowPower) {
        out.fails = true;
        return out;
    }
    if (d->power + significant < kUnderflowPower)
        return out;  // rounds to zero

    mpz_class scale;
    mpz_ui_pow_ui(scale.get_mpz_t(), 10, static_cast<unsigned long>(std::abs(d->power)));
    mpq_class exact = d->power >= 0 ? mpq_class(digits * scale) : mpq_class(digits, scale);
    exact.canonicalize();

    mpfr_set_emin(kEmin);
    mpfr_set_emax(kEmax);
    mpfr_t rounded;
    mpfr_init2(rounded, kPrecision);
    int ternary = mpfr_set_q(rounded, exact.get_mpq_t(), MPFR_RNDN);
    mpfr_subnormalize(rounded, ternary, MPFR_RNDN);
    if (mpfr_inf_p(rounded)) {
        out.fails = true;
    } else {
        mpfr_get_q(out.magnitude.get_mpq_t(), rounded);
        out.shown = mpfr_get_ld(rounded, MPFR_RNDN);
    }
    mpfr_clear(rounded);
    return out;
}

std::string NotFloatMessage(const std::string& text)
{
    return "'" + text + "' は浮動小数点数ではありません";
}

std::string Describe(const Outcome& o)
{
    if (o.fails)
        return "EConvertError";
    return Show(o.negative ? -o.shown : o.shown);
}

}  // namespace

namespace {

void Check(const std::string& text)
{
    const Outcome expected = Model(text);

    Extended value = 0;
    std::optional<std::string> convertError;
    const std::optional<std::string> otherError = reference::RaisedMessage([&] {
        convertError = reference::RaisedMessage<EConvertError>([&] { value = StrToFloat(text); });
    });
    if (otherError)
        Fail("StrToFloat(" + Quote(text) +
             ") raised an error other than EConvertError: " + QuoteMessage(*otherError));
    if (convertError) {
        if (!expected.fails)
            Fail("StrToFloat(" + Quote(text) + ") raised " + QuoteMessage(*convertError) +
                 "; expected " + Describe(expected));
        if (*convertError != NotFloatMessage(text))
            Fail("StrToFloat(" + Quote(text) + ") raised " + QuoteMessage(*convertError) +
                 "; expected " + QuoteMessage(NotFloatMessage(text)));
        return;
    }
    if (expected.fails)
        Fail("StrToFloat(" + Quote(text) + ") gave " + Show(value) + "; expected EConvertError");
    if (!std::isfinite(value) || std::signbit(value) != expected.negative ||
        abs(coordtest::ExactValue(value)) != expected.magnitude)
        Fail("StrToFloat(" + Quote(text) + ") gave " + Show(value) + "; expected " +
             Describe(expected));
}

// The same bytes spelt as a number "[-]d.ddd...e<exponent>": byte 0 picks the sign, bytes 1-2
// the decimal exponent (-4980 .. 4979, past both ends of the Extended range), every later
// byte one digit.
std::string NumberFromBytes(const uint8_t* data, size_t size)
{
    uint8_t head[3] = {};
    if (size > 0)
        std::memcpy(head, data, size < 3 ? size : 3);
    int exponent = (head[1] | head[2] << 8) % 9960 - 4980;
    std::string text = (head[0] & 1) ? "-" : "";
    text += size > 3 ? static_cast<char>('0' + data[3] % 10) : '1';
    text += ".";
    for (size_t i = 4; i < size; ++i)
        text += static_cast<char>('0' + data[i] % 10);
    return text + "e" + std::to_string(exponent);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > kMaxText)
        return 0;
    Check(std::string(reinterpret_cast<const char*>(data), size));
    // Mutations rarely spell long numbers; read as digits, every input also tests the rounding.
    Check(NumberFromBytes(data, size));
    return 0;
}
