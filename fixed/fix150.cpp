// The conversion of an Extended to TFix150; the limb operations are inline in fix150.h.
#include "fixed/fix150.h"

#include <cstdint>
#include <cstring>

#include "platform/runtime/errors.h"

namespace {

constexpr Extended kTwoTo31 = 2147483648.0L;

// The bits of a (0 <= a < 2^31) from 2^30 down to 2^-150, the rest dropped: floor(a * 2^150)
// as three 64-bit words, read straight from a's significand and exponent. The significand
// holds the value times 2^(63 - exponent), so the shift that scales it to units of 2^-150 is
// exponent - 63 + 150; it is at most 117 below 2^31, and anything shifted past the lowest
// word is below 2^-150.
void ScaledBits(Extended a, uint64_t (&w)[3])
{
    uint64_t significand;
    uint16_t signAndExponent;
    std::memcpy(&significand, &a, 8);
    std::memcpy(&signAndExponent, reinterpret_cast<const unsigned char*>(&a) + 8, 2);
    const int exponent = (signAndExponent & 0x7FFF) == 0 ? 1 - 16383 : (signAndExponent & 0x7FFF) - 16383;
    const int shift = exponent - 63 + 150;
    w[0] = w[1] = w[2] = 0;
    if (shift <= -64)
        return;
    if (shift < 0) {
        w[0] = significand >> -shift;
        return;
    }
    const int word = shift / 64, bit = shift % 64;
    w[word] = significand << bit;
    if (bit != 0 && word + 1 < 3)
        w[word + 1] = significand >> (64 - bit);
}

// 30 bits of the three words from bit `from` up.
int32_t Bits30(const uint64_t (&w)[3], int from)
{
    const int word = from / 64, bit = from % 64;
    uint64_t v = w[word] >> bit;
    if (bit > 34 && word + 1 < 3)
        v |= w[word + 1] << (64 - bit);
    return static_cast<int32_t>(v & 0x3FFFFFFF);
}

}  // namespace

void FixFromExtended(Extended x, TFix150& result)
{
    // -0 counts as not negative. NaN fails the range test below whatever its sign.
    const Extended a = x >= 0 ? x : -x;
    if (!(a < kTwoTo31))
        throw EInvalidOp();
    // Each limb is the next 30 bits of |x|, the integral part's 31 first; the rest is dropped.
    uint64_t w[3];
    ScaledBits(a, w);
    result.L0 = static_cast<int32_t>(w[2] >> 22);
    result.L1 = Bits30(w, 120);
    result.L2 = Bits30(w, 90);
    result.L3 = Bits30(w, 60);
    result.L4 = Bits30(w, 30);
    result.L5 = Bits30(w, 0);
    if (x < 0)
        FixNeg(result);
}
