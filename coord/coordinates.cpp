#include "coord/coordinates.h"

#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/runtime/checked.h"
#include "platform/runtime/errors.h"
#include "platform/runtime/text.h"

namespace {

constexpr int32_t kLimbBits = 15;
constexpr int32_t kLimbBase = 32768;  // 2^15
constexpr int kFractionLimbs = 9;     // 9 x 15 = 135 fraction bits

// Every finite Extended of this magnitude or more is an integer: it has no fraction bits.
constexpr Extended kTwoTo64 = 18446744073709551616.0L;

// The k-th group of 15 fraction bits of |v| (k = 1 is the most significant), with the sign
// of v: Trunc(Frac(v * 2^(15(k-1))) * 2^15), each step exact.
int32_t FractionGroup(Extended v, int k)
{
    // Such a v has no fraction bits at all; skipping it keeps the scaling from overflowing.
    // It cannot be truncated to 64 bits either, so the integer part rejects it later.
    if (!(std::fabs(v) < kTwoTo64))
        return 0;
    Extended shifted = Scale2(v, kLimbBits * (k - 1));
    return static_cast<int32_t>(TruncToInt64(Scale2(Frac(shifted), kLimbBits)));
}

// t mod 2^15 in 0 .. 32767, for any sign of t.
int32_t LowLimb(int32_t t)
{
    int32_t r = t % kLimbBase;
    return r < 0 ? r + kLimbBase : r;
}

}  // namespace

std::string PairToDecimal(int32_t Places, Extended Hi, Extended Lo)
{
    std::string text;

    // The sign of the rounded sum decides; a NaN is "not >= 0" and fails further down.
    Extended s = Hi + Lo;
    if (!(s >= 0)) {
        text += '-';
        Hi = -Hi;
        Lo = -Lo;
    }

    // limb[k] weighs 2^(-15k); a group sum that goes negative borrows from the limb above.
    int32_t limb[kFractionLimbs + 1] = {};
    int32_t carry = 0;
    for (int k = kFractionLimbs; k >= 1; --k) {
        int32_t t = carry + FractionGroup(Hi, k) + FractionGroup(Lo, k);  // |t| < 2^17
        limb[k] = LowLimb(t);
        carry = (t - limb[k]) / kLimbBase;
    }

    // Each truncation lies within +-2^63, so their exact sum needs more than 64 bits.
    __extension__ using Int128 = __int128;
    Int128 whole = Int128{carry} + TruncToInt64(Hi) + TruncToInt64(Lo);
    if (whole > INT32_MAX || whole < INT32_MIN)
        RaiseRangeError();
    std::string integerText = IntToStr(static_cast<int64_t>(whole));

    size_t digits = Places > 0 ? static_cast<size_t>(Places) : 0;
    text.reserve(text.size() + integerText.size() + 1 + digits);
    text += integerText;
    text += '.';

    // Multiply the fraction by ten; what crosses the binary point is the next digit.
    for (size_t place = 0; place < digits; ++place) {
        int32_t c = 0;
        for (int k = kFractionLimbs; k >= 1; --k) {
            int32_t t = 10 * limb[k] + c;  // at most 10 * 32767 + 9
            limb[k] = t % kLimbBase;
            c = t / kLimbBase;
        }
        text += static_cast<char>('0' + c);
    }
    return text;
}

namespace {

constexpr int kAccumulatorLimbs = 10;  // limb 0 (units) .. limb 9 (2^-135)

// Limb k times 2^(-15k): exact.
Extended LimbValue(int32_t limb, int k)
{
    return Scale2(static_cast<Extended>(limb), -kLimbBits * k);
}

}  // namespace

void DecimalToPair(std::string Text, Extended& Hi, Extended& Lo)
{
    size_t point = Text.rfind('.');
    if (point == std::string::npos) {
        Hi = StrToInt(Text);
        Lo = 0;
        return;
    }

    // Digits are taken from the last one back to the point: after each, the accumulator holds
    // the digits read so far as a fraction, truncated to 135 binary places. Between digits
    // every limb lies in 0 .. 32767 and limb 0 is 0.
    int32_t limb[kAccumulatorLimbs] = {};
    for (size_t i = Text.size(); i-- > point + 1;) {
        char ch = Text[i];
        // A single character is an integer exactly when it is a digit; the failure names it.
        if (ch < '0' || ch > '9')
            throw EConvertError::NotInteger(std::string(1, ch));
        limb[0] += ch - '0';
        int32_t c = 0;
        for (int k = 0; k < kAccumulatorLimbs; ++k) {
            int32_t e = c * kLimbBase + limb[k];  // below 10 * 2^15
            limb[k] = e / 10;
            c = e % 10;
        }
    }

    // Hi takes binary places 1 to 60 exactly; Lo places 61 to 135, rounded once on the last
    // addition. The caller sees these parts even when the integer part below fails.
    Hi = 0;
    for (int k = 1; k <= 4; ++k)
        Hi = LimbValue(limb[k], k) + Hi;
    Lo = 0;
    for (int k = 5; k <= 9; ++k)
        Lo = LimbValue(limb[k], k) + Lo;

    std::string_view view(Text);
    if (!Text.empty() && Text[0] == '-') {
        int32_t n = StrToInt(view.substr(1, point - 1));
        Hi = (-Hi) - static_cast<Extended>(n);
        Lo = -Lo;
    } else {
        int32_t n = StrToInt(view.substr(0, point));
        Hi = static_cast<Extended>(n) + Hi;
    }
}
