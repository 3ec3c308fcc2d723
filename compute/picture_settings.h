// What a drawing window's picture depends on, in one value: the limit, the precision, the view
// (corner pairs and lengths), and the step and size worked out from them; with their bounds.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "platform/runtime/extended.h"

// An Extended that compares by its 80 bits: -0 and +0 differ, a NaN equals itself. The bytes
// after the 80 bits are padding and never compared. Reads as the Extended it holds.
class TExactExtended {
public:
    constexpr TExactExtended() = default;
    constexpr explicit TExactExtended(Extended value) : value_(value) {}
    constexpr TExactExtended& operator=(Extended value)
    {
        value_ = value;
        return *this;
    }
    constexpr operator Extended() const { return value_; }

    friend bool operator==(const TExactExtended& a, const TExactExtended& b)
    {
        return std::memcmp(&a.value_, &b.value_, kValueBytes) == 0;
    }

private:
    static constexpr std::size_t kValueBytes = 10;
    Extended value_ = 0;
};

struct TPictureSettings {
    static constexpr int32_t MinLim = 1;
    static constexpr int32_t MaxLim = 1000000000;
    static constexpr int32_t MinPrec = 64;     // Extended's significand
    static constexpr int32_t MaxPrec = 150;    // the 150-bit numbers
    static constexpr int32_t StartLim = 1000;  // a window Start opens
    static constexpr int32_t StartPrec = MinPrec;
    // The picture's client area, pixels each way: the larger length spans it.
    static constexpr int32_t ClientSize = 400;
    // Columns and rows a pass can reach, 0 .. ClientSize: the colour cache's side.
    static constexpr int32_t ReachableSide = ClientSize + 1;

    // Every field starts at zero, as in a window no settings have reached yet.
    int32_t Lim = 0;
    int32_t Prec = 0;
    TExactExtended XPosHi;  // the view's corner as a pair Hi + Lo, Lo below 2^-48
    TExactExtended XPosLo;
    TExactExtended YPosHi;
    TExactExtended YPosLo;
    TExactExtended XLen;
    TExactExtended YLen;
    TExactExtended Step;  // the plane's length of one pixel
    int32_t PixW = 0;     // the picture's last column and row
    int32_t PixH = 0;

    bool operator==(const TPictureSettings&) const = default;
};

// A limit and precision brought within their bounds.
constexpr int32_t ClampLim(int32_t lim)
{
    return std::clamp(lim, TPictureSettings::MinLim, TPictureSettings::MaxLim);
}
constexpr int32_t ClampPrec(int32_t prec)
{
    return std::clamp(prec, TPictureSettings::MinPrec, TPictureSettings::MaxPrec);
}

// Whether a precision is computed with the 150-bit numbers; the least uses Extended.
constexpr bool Uses150Bits(int32_t prec) { return prec > TPictureSettings::MinPrec; }
