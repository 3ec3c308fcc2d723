/*
 * Turns raw fuzzer bytes into Extended operands and formats values and texts for the message that
 * Fail prints before it ends the process.
 */
#include "fuzz/fuzz_support.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "tests/reference/coord_test_support.h"

namespace fuzzsupport {

namespace {

constexpr uint64_t kIntegerBit = uint64_t{1} << 63;
constexpr int kExponentBias = 16383;
constexpr uint16_t kExponentMask = 0x7FFF;

}  // namespace

Extended ExtendedFromBytes(const uint8_t* bytes)
{
    coordtest::ExtendedBits bits{};
    std::memcpy(&bits.significand, bytes, 8);
    std::memcpy(&bits.signExponent, bytes + 8, 2);
    uint16_t exponent = bits.signExponent & kExponentMask;
    bool integerBit = (bits.significand & kIntegerBit) != 0;
    // Exponent 0x3FFF with a zero significand becomes 1.0 here. In the other branch, exponents 0
    // and 1 share the scale 2^-16382, so writing 1 keeps the value, and 0x8000 keeps the sign.
    if (exponent != 0 && !integerBit)
        bits.significand |= kIntegerBit;
    else if (exponent == 0 && integerBit)
        bits.signExponent = static_cast<uint16_t>((bits.signExponent & 0x8000) | 1);
    return coordtest::FromBits(bits);
}

std::string Show(Extended v) { return coordtest::Describe(v); }

std::string Quote(const std::string& text)
{
    std::string quoted = "\"";
    // Unsigned, so that byte 0xE3 prints as \xE3 and not sign-extended; a quote becomes \x22,
    // which keeps the closing quote unambiguous.
    for (unsigned char ch : text) {
        if (ch >= 0x20 && ch < 0x7F && ch != '"' && ch != '\\') {
            quoted += static_cast<char>(ch);
        } else {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\x%02X", ch);
            quoted += escape;
        }
    }
    return quoted + "\"";
}

std::string QuoteMessage(const std::string& message) { return "\"" + message + "\""; }

void Fail(const std::string& what)
{
    std::fprintf(stderr, "\n==== FINDING ====\n%s\n", what.c_str());
    // abort need not flush open streams.
    std::fflush(stderr);
    std::abort();
}

}  // namespace fuzzsupport
