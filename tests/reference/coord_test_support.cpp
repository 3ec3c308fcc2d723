/*
 * Rebuilds Extended values as GMP integers and rationals, so that conversions can be compared with
 * exact results. One path goes through the bit fields: BitsOf, then MagnitudeOf, then ExactValue
 * or ScaledMagnitude. The other, ScaledTo135, goes through frexp and feeds ReferencePairToDecimal
 * and ExactPair, which work in units of 2^-135. In the opposite direction ReferenceDecimalToPair
 * turns decimal digits into a pair and leaves the rounding of the low part to RoundedDyadic.
 */
#include "tests/reference/coord_test_support.h"

#include <cassert>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <sstream>

namespace coordtest {

namespace {

constexpr int kFractionBits = 135;
constexpr int kExponentBias = 16383;
constexpr uint16_t kExponentMask = 0x7FFF;

mpz_class FromU64(uint64_t v)
{
    static_assert(sizeof(unsigned long) == 8, "mpz_class conversions assume a 64-bit long");
    return mpz_class(static_cast<unsigned long>(v));
}

mpz_class PowerOfTen(size_t exponent)
{
    mpz_class p;
    mpz_ui_pow_ui(p.get_mpz_t(), 10, exponent);
    return p;
}

}  // namespace

ExtendedBits BitsOf(Extended v)
{
    // Bytes 0 to 7 hold the significand, 8 and 9 the sign and exponent. Any padding after them is
    // left out, so it cannot affect a comparison.
    unsigned char bytes[sizeof(Extended)];
    std::memcpy(bytes, &v, sizeof bytes);
    ExtendedBits bits{};
    std::memcpy(&bits.significand, bytes, 8);
    std::memcpy(&bits.signExponent, bytes + 8, 2);
    return bits;
}

Extended FromBits(ExtendedBits bits)
{
    unsigned char bytes[sizeof(Extended)] = {};
    std::memcpy(bytes, &bits.significand, 8);
    std::memcpy(bytes + 8, &bits.signExponent, 2);
    Extended v;
    std::memcpy(&v, bytes, sizeof v);
    return v;
}

void PrintTo(const ExtendedBits& bits, std::ostream* os)
{
    char buffer[96];
    std::snprintf(buffer, sizeof buffer, "%04X %016llX (%.21Lg)", bits.signExponent,
                  static_cast<unsigned long long>(bits.significand), FromBits(bits));
    *os << buffer;
}

std::string Describe(Extended v)
{
    std::ostringstream os;
    PrintTo(BitsOf(v), &os);
    return os.str();
}

bool SameBits(Extended a, Extended b) { return BitsOf(a) == BitsOf(b); }

ExactMagnitude MagnitudeOf(Extended v)
{
    ExtendedBits bits = BitsOf(v);
    int exponent = bits.signExponent & kExponentMask;
    // A subnormal has the weight of the smallest normal exponent and no integer bit.
    int unbiased = (exponent == 0 ? 1 : exponent) - kExponentBias;
    // The significand is read as an integer, hence the extra 63: 1.0 has exponent field 16383 and
    // significand 2^63, giving 2^63 * 2^-63.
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

std::string NotIntegerMessage(const std::string& text)
{
    return "'" + text + "' は整数ではありません";
}

mpz_class ScaledTo135(Extended v)
{
    assert(std::isfinite(v));
    if (v == 0)
        return 0;
    int exponent = 0;
    Extended mantissa = std::frexp(std::fabs(v), &exponent);  // in [0.5, 1)
    // The mantissa has at most 64 bits, so this is exact and below 2^64. For 0.5 the significand
    // is 2^63, the shift 71 and the result 2^134.
    uint64_t significand = static_cast<uint64_t>(std::ldexp(mantissa, 64));
    // |v| = significand * 2^(exponent - 64)
    long shift = static_cast<long>(exponent) - 64 + kFractionBits;
    mpz_class r = FromU64(significand);
    if (shift >= 0)
        r <<= static_cast<unsigned long>(shift);
    else
        r >>= static_cast<unsigned long>(-shift);  // a non-negative value: floor is the cut
    return v < 0 ? mpz_class(-r) : r;
}

std::string ReferencePairToDecimal(int32_t places, Extended hi, Extended lo, bool* overflow)
{
    *overflow = false;
    // Negative zero counts as non-negative, while a tiny negative sum keeps its minus even when
    // the printed digits are all zero.
    bool negative = !(hi + lo >= 0);
    if (negative) {
        hi = -hi;
        lo = -lo;
    }
    // With the sign moved out the exact sum is not negative, and cutting each part toward zero
    // cannot make it so.
    mpz_class v = ScaledTo135(hi) + ScaledTo135(lo);
    assert(v >= 0);
    mpz_class whole = v >> kFractionBits;
    if (whole > INT32_MAX) {
        *overflow = true;
        return {};
    }
    std::string text = (negative ? "-" : "") + whole.get_str() + ".";
    if (places > 0) {
        // The fraction is below 2^135, so digits is below 10^places and the padding count cannot
        // go negative. 0.0625 at 3 places gives 62, printed as 062.
        mpz_class fraction = v - (whole << kFractionBits);
        mpz_class digits = (fraction * PowerOfTen(static_cast<size_t>(places))) >> kFractionBits;
        std::string d = digits.get_str();
        text.append(static_cast<size_t>(places) - d.size(), '0');
        text += d;
    }
    return text;
}

ExpectedPair ReferenceDecimalToPair(bool negative, int32_t n, const std::string& digits)
{
    assert(n >= 0 && n <= 15);
    // Base 10 is explicit because GMP's default would read a leading zero as octal.
    mpz_class numerator = digits.empty() ? mpz_class(0) : mpz_class(digits, 10);
    mpz_class f = (numerator << kFractionBits) / PowerOfTen(digits.size());
    // For n = 3 and digits "5", f is 2^134, high is 2^59 and low is 0, so hi becomes 3.5 and lo 0.
    mpz_class high = f >> 75;
    mpz_class low = f - (high << 75);

    // n and the 60 high places fit one 64-bit significand exactly.
    mpz_class hiScaled = (mpz_class(n) << 60) + high;
    Extended hi = std::ldexp(static_cast<Extended>(hiScaled.get_ui()), -60);

    Extended lo = RoundedDyadic(low, -kFractionBits);
    // Both parts are negated, so a zero part becomes -0, which SameBits tells from +0.
    if (negative)
        return {-hi, -lo};
    return {hi, lo};
}

Extended RoundedDyadic(const mpz_class& m, int exponent)
{
    assert(m >= 0);
    size_t bits = mpz_sizeinbase(m.get_mpz_t(), 2);
    if (m == 0 || bits <= 64)
        return std::ldexp(static_cast<Extended>(m.get_ui()), exponent);
    unsigned long shift = bits - 64;
    mpz_class q = m >> shift;
    mpz_class rest = m - (q << shift);
    // A tie goes to the even q: 2^64 + 1 gives q = 2^63 with rest equal to half and stays, while
    // 2^64 + 3 gives the odd 2^63 + 1 and is raised.
    mpz_class half = mpz_class(1) << (shift - 1);
    if (rest > half || (rest == half && mpz_odd_p(q.get_mpz_t())))
        q += 1;
    // Rounding up may carry into a 65th bit: q is then 2^64.
    Extended qv =
        q == (mpz_class(1) << 64) ? std::ldexp(1.0L, 64) : static_cast<Extended>(q.get_ui());
    return std::ldexp(qv, exponent + static_cast<int>(shift));
}

mpq_class ExactPair(Extended hi, Extended lo)
{
    mpq_class value(ScaledTo135(hi) + ScaledTo135(lo), mpz_class(1) << kFractionBits);
    // GMP's rational comparisons need lowest terms.
    value.canonicalize();
    return value;
}

mpq_class ExactDecimal(const std::string& text)
{
    size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+'))
        negative = text[i++] == '-';
    size_t point = text.find('.', i);
    std::string whole = text.substr(i, point == std::string::npos ? std::string::npos : point - i);
    std::string fraction = point == std::string::npos ? std::string() : text.substr(point + 1);
    // Dropping the point turns "-1.25" into 125 over 100, reduced to 5/4 and then negated.
    mpz_class numerator(whole + fraction, 10);
    mpq_class value(numerator, PowerOfTen(fraction.size()));
    value.canonicalize();
    return negative ? mpq_class(-value) : value;
}

}  // namespace coordtest
