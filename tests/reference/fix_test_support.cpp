/*
 * Converts TFix150 values to text and to GMP integers and back, and draws operands for the tests.
 * A value is a signed limb L0 followed by five 30-bit fraction limbs, so both conversions work 30
 * bits at a time. The random methods share one engine, so the order of calls decides which
 * operands a seed gives.
 */
#include "tests/reference/fix_test_support.h"

#include "tests/reference/raised_error.h"

#include <cmath>
#include <cstdio>

void PrintTo(const TFix150& x, std::ostream* os)
{
    char text[160];
    // Limb k weighs 2^(-30k). The sum rounds to long double, so the decimal is approximate while
    // the limbs printed before it are exact.
    const long double value = x.L0 + std::ldexp(static_cast<long double>(x.L1), -30) +
        std::ldexp(static_cast<long double>(x.L2), -60) +
        std::ldexp(static_cast<long double>(x.L3), -90) +
        std::ldexp(static_cast<long double>(x.L4), -120) +
        std::ldexp(static_cast<long double>(x.L5), -150);
    std::snprintf(text, sizeof text, "(%d, 0x%08X, 0x%08X, 0x%08X, 0x%08X, 0x%08X) ~ %.21Lg", x.L0,
                  static_cast<unsigned>(x.L1), static_cast<unsigned>(x.L2),
                  static_cast<unsigned>(x.L3), static_cast<unsigned>(x.L4),
                  static_cast<unsigned>(x.L5), value);
    *os << text;
}

namespace fixtest {

void AssignMpz(mpz_class& n, const TFix150& x)
{
    // Only L0 carries the sign; the fraction limbs are added as non-negative. L0 = -1 with L1 =
    // 2^29 therefore stands for -0.5.
    mpz_set_si(n.get_mpz_t(), x.L0);
    for (int32_t limb : {x.L1, x.L2, x.L3, x.L4, x.L5}) {
        mpz_mul_2exp(n.get_mpz_t(), n.get_mpz_t(), 30);
        mpz_add_ui(n.get_mpz_t(), n.get_mpz_t(), static_cast<uint32_t>(limb));
    }
}

mpz_class ToMpz(const TFix150& x)
{
    mpz_class n;
    AssignMpz(n, x);
    return n;
}

TFix150 FromMpz(const mpz_class& n)
{
    // Floor division keeps every fraction limb non-negative, as two's complement does.
    mpz_class rest = n;
    int32_t limbs[6];
    // Lowest limb first, the remainder taken before the quotient overwrites rest. For n = -1 each
    // step gives 2^30-1 and leaves rest at -1, which becomes L0.
    for (int k = 5; k >= 1; --k) {
        mpz_class low;
        mpz_fdiv_r_2exp(low.get_mpz_t(), rest.get_mpz_t(), 30);
        mpz_fdiv_q_2exp(rest.get_mpz_t(), rest.get_mpz_t(), 30);
        limbs[k] = static_cast<int32_t>(low.get_ui());
    }
    limbs[0] = static_cast<int32_t>(rest.get_si());
    return TFix150{limbs[0], limbs[1], limbs[2], limbs[3], limbs[4], limbs[5]};
}

int32_t TFixRandom::Fraction()
{
    // One draw serves twice: the low three bits choose between pattern and uniform word, higher
    // bits supply the value.
    const uint64_t r = engine_();
    switch (r % 8) {
    case 0: {
        static constexpr int32_t kPatterns[] = {0, 1, 1 << 29, kMask - 1, kMask};
        return kPatterns[(r >> 8) % 5];
    }
    default: return static_cast<int32_t>((r >> 32) & static_cast<uint64_t>(kMask));
    }
}

int32_t TFixRandom::IntIn(int32_t low, int32_t high)
{
    return std::uniform_int_distribution<int32_t>(low, high)(engine_);
}

TFix150 TFixRandom::Value(int32_t low, int32_t high)
{
    TFix150 x;
    x.L0 = IntIn(low, high);
    switch (engine_() % 8) {
    case 0: x.L1 = x.L2 = x.L3 = x.L4 = x.L5 = kMask; break;
    case 1: x.L1 = x.L2 = x.L3 = x.L4 = x.L5 = 0; break;
    default:
        // Separate statements fix the order of the draws; as function arguments their order would
        // be unspecified.
        x.L1 = Fraction();
        x.L2 = Fraction();
        x.L3 = Fraction();
        x.L4 = Fraction();
        x.L5 = Fraction();
        break;
    }
    return x;
}

TFix150 TFixRandom::AnyValue()
{
    static constexpr int32_t kEdges[] = {INT32_MIN,  INT32_MIN + 1,
                                         INT32_MAX,  INT32_MAX - 1,
                                         1 << 30,    (1 << 30) - 1,
                                         -(1 << 30), -(1 << 30) - 1,
                                         0,          -1,
                                         1};
    TFix150 x = Value(INT32_MIN, INT32_MAX);
    // Only L0 is replaced, so an edge still meets the fraction patterns Value drew.
    if (engine_() % 4 == 0)
        x.L0 = kEdges[engine_() % std::size(kEdges)];
    return x;
}

TFixOrbit IterateAlone(const TFix150& cx, const TFix150& cy, int32_t Lim, TOrbitCheck check)
{
    TFixOrbit orbit{cx, cy};
    // When the call raises, the assignment never happens and count stays 0.
    orbit.raised = reference::Raises<EIntOverflow>(
        [&] { orbit.count = FixIterateFrom(cx, cy, Lim, check, &orbit.repeatFoundAt); });
    return orbit;
}

}  // namespace fixtest
