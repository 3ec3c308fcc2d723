/*
 * Turns text into numbers and numbers into text, with syntax rules of its own rather than those of
 * the C library. Both parsers examine the whole text and raise EConvertError quoting it unchanged,
 * so a partial value is never returned. Floating-point digits are left to the C library, run under
 * the C locale. Format walks its pattern and hands each directive to the matching converter.
 */
#include "platform/runtime/text.h"

#include <cassert>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <locale.h>

#include "platform/runtime/errors.h"

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The C locale, so that "." is the decimal separator whatever setlocale() chose.
locale_t CLocale()
{
    // Created on first use and kept for the life of the process, so callers must not free it.
    static locale_t c = newlocale(LC_ALL_MASK, "C", nullptr);
    return c;
}

}  // namespace

int32_t StrToInt(std::string_view text)
{
    size_t i = 0;
    while (i < text.size() && text[i] == ' ')
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    // Catches an empty text, one of spaces only, and a sign with nothing after it.
    if (i == text.size())
        throw EConvertError::NotInteger(std::string(text));
    // Accumulate the magnitude negatively, so that -2147483648 fits without a wider type.
    int64_t value = 0;
    for (; i < text.size(); ++i) {
        if (!IsDigit(text[i]))
            throw EConvertError::NotInteger(std::string(text));
        value = value * 10 - (text[i] - '0');
        // Tested after each digit, so value is at least INT32_MIN before the next multiplication
        // and a text of any length cannot overflow 64 bits.
        if (value < INT32_MIN)
            throw EConvertError::NotInteger(std::string(text));
    }
    if (!negative) {
        // The negative range is one larger: "-2147483648" passes, while "2147483648" has the same
        // accumulated value and is refused here.
        if (value < -INT32_MAX)
            throw EConvertError::NotInteger(std::string(text));
        value = -value;
    }
    return static_cast<int32_t>(value);
}

namespace {

// Returns the text without its surrounding spaces when it has the syntax StrToFloat accepts,
// or an empty view when it does not.
std::string_view FloatSyntax(std::string_view text)
{
    size_t begin = 0, end = text.size();
    while (begin < end && text[begin] == ' ')
        ++begin;
    while (end > begin && text[end - 1] == ' ')
        --end;
    std::string_view body = text.substr(begin, end - begin);

    size_t i = 0;
    if (i < body.size() && (body[i] == '+' || body[i] == '-'))
        ++i;
    // Digits on both sides of the point are counted together, so "5." and ".5" are accepted but
    // "." is not.
    size_t digits = 0;
    while (i < body.size() && IsDigit(body[i]))
        ++i, ++digits;
    if (i < body.size() && body[i] == '.') {
        ++i;
        while (i < body.size() && IsDigit(body[i]))
            ++i, ++digits;
    }
    if (digits == 0)
        return {};
    if (i < body.size() && (body[i] == 'E' || body[i] == 'e')) {
        ++i;
        if (i < body.size() && (body[i] == '+' || body[i] == '-'))
            ++i;
        size_t exponentDigits = 0;
        while (i < body.size() && IsDigit(body[i]))
            ++i, ++exponentDigits;
        // An exponent letter needs digits after it: "1e" and "1e+" are refused.
        if (exponentDigits == 0)
            return {};
    }
    // Anything left over fails the text; "1.2.3" stops at its second point.
    return i == body.size() ? body : std::string_view{};
}

}  // namespace

Extended StrToFloat(std::string_view text)
{
    std::string_view body = FloatSyntax(text);
    if (body.empty())
        throw EConvertError::NotFloat(std::string(text));
    // glibc's strtold is correctly rounded; the syntax check above leaves it nothing to guess.
    std::string copy(body);
    char* end = nullptr;
    errno = 0;
    Extended value = strtold_l(copy.c_str(), &end, CLocale());
    // A value too large, such as "1e99999", passes the syntax check but comes back as infinity and
    // is refused here.
    if (end != copy.c_str() + copy.size() || std::isinf(value))
        throw EConvertError::NotFloat(std::string(text));
    return value;
}

std::string IntToStr(int64_t value) { return std::to_string(value); }

std::string FormatExp4(Extended value)
{
    char buffer[64];
    // snprintf takes no locale argument, so the calling thread's locale is switched around it;
    // other threads are unaffected, and the previous one must be put back.
    locale_t previous = uselocale(CLocale());
    std::snprintf(buffer, sizeof buffer, "%.3Le", value);
    uselocale(previous);
    // buffer is "[-]d.ddde[+-]dd...": rewrite the exponent with "E" and at least three digits.
    std::string text(buffer);
    size_t e = text.find('e');
    if (e == std::string::npos)  // not a finite number: nothing to rewrite
        return text;
    std::string mantissa = text.substr(0, e);
    char sign = text[e + 1];
    std::string digits = text.substr(e + 2);
    // 2.4 arrives as "2.400e+00", and its "00" grows to "000". An Extended exponent can have four
    // digits, which stay as they are.
    while (digits.size() < 3)
        digits.insert(digits.begin(), '0');
    return mantissa + "E" + sign + digits;
}

std::string Format(std::string_view pattern, const std::vector<FormatArg>& args)
{
    std::string out;
    size_t next = 0;
    for (size_t i = 0; i < pattern.size(); ++i) {
        if (pattern[i] != '%') {
            out += pattern[i];
            continue;
        }
        std::string_view rest = pattern.substr(i);
        if (rest.starts_with("%%")) {
            out += '%';
            // Skips all but the last character of the directive; the loop's own ++i passes that
            // one.
            i += 1;
        } else if (rest.starts_with("%d")) {
            // at() throws when the arguments run out and std::get when the kind differs, so a
            // mismatch does not print a wrong value.
            out += IntToStr(std::get<int32_t>(args.at(next++)));
            i += 1;
        } else if (rest.starts_with("%s")) {
            out += std::get<std::string>(args.at(next++));
            i += 1;
        } else if (rest.starts_with("%.4e")) {
            out += FormatExp4(std::get<Extended>(args.at(next++)));
            i += 3;
        } else {
            assert(false && "unsupported format directive");
        }
    }
    return out;
}
