#include "fuzz/fuzz_support.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "tests/coord/coord_test_support.h"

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
    if (exponent != 0 && !integerBit)
        bits.significand |= kIntegerBit;
    else if (exponent == 0 && integerBit)
        bits.signExponent = static_cast<uint16_t>((bits.signExponent & 0x8000) | 1);
    return coordtest::FromBits(bits);
}

ExactMagnitude MagnitudeOf(Extended v)
{
    coordtest::ExtendedBits bits = coordtest::BitsOf(v);
    int exponent = bits.signExponent & kExponentMask;
    // A subnormal has the weight of the smallest normal exponent and no integer bit.
    int unbiased = (exponent == 0 ? 1 : exponent) - kExponentBias;
    return {(bits.signExponent & 0x8000) != 0, bits.significand, unbiased - 63};
}

mpq_class ExactValue(Extended v)
{
    ExactMagnitude m = MagnitudeOf(v);
    mpz_class significand(static_cast<unsigned long>(m.significand));
    mpq_class value(significand);
    if (m.exponent >= 0)
        mpq_mul_2exp(value.get_mpq_t(), value.get_mpq_t(), static_cast<unsigned long>(m.exponent));
    else
        mpq_div_2exp(value.get_mpq_t(), value.get_mpq_t(), static_cast<unsigned long>(-m.exponent));
    return m.negative ? mpq_class(-value) : value;
}

mpz_class ScaledMagnitude(Extended v, int shift)
{
    ExactMagnitude m = MagnitudeOf(v);
    mpz_class r(static_cast<unsigned long>(m.significand));
    long total = static_cast<long>(m.exponent) + shift;
    if (total >= 0)
        r <<= static_cast<unsigned long>(total);
    else
        r >>= static_cast<unsigned long>(-total);
    return r;
}

std::string Show(Extended v) { return coordtest::Describe(v); }

std::string Quote(const std::string& text)
{
    std::string quoted = "\"";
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
    std::fflush(stderr);
    std::abort();
}

bool SameBits(Extended a, Extended b) { return coordtest::BitsOf(a) == coordtest::BitsOf(b); }

}  // namespace fuzzsupport
