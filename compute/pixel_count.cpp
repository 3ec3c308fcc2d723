#include "compute/pixel_count.h"

#include <cstring>

#include "compute/extended_iteration.h"
#include "fixed/fix_iteration.h"

namespace {

// Only the 80 bits of an Extended carry its value; the padding after them is arbitrary.
bool SameBits(Extended a, Extended b) { return std::memcmp(&a, &b, 10) == 0; }

}  // namespace

bool SameInputs(const TPixelInputs& a, const TPixelInputs& b)
{
    return a.Fixed == b.Fixed && a.Lim == b.Lim && a.Prec == b.Prec && a.PixW == b.PixW &&
        a.PixH == b.PixH && SameBits(a.XPosHi, b.XPosHi) && SameBits(a.XPosLo, b.XPosLo) &&
        SameBits(a.YPosHi, b.YPosHi) && SameBits(a.YPosLo, b.YPosLo) && SameBits(a.Step, b.Step);
}

namespace {

// The 150-bit path's point c of pixel (x, y): both low parts (whose only error is EOverflow),
// then the conversions of x and of y, as FixIterate makes them.
void FixedPoint(const TPixelInputs& in, int32_t x, int32_t y, TFix150& cx, TFix150& cy)
{
    const Extended xLo = PixelLowPart(x, in.Step, in.XPosLo);
    const Extended yLo = PixelLowPart(y, in.Step, in.YPosLo);
    FixPoint(in.XPosHi, xLo, cx);
    FixPoint(in.YPosHi, yLo, cy);
}

template <class Compute> TPixelCount Guarded(Compute compute)
{
    try {
        return {compute(), false};
    } catch (...) {
        return {0, true};
    }
}

}  // namespace

int32_t PixelCount(const TPixelInputs& in, int32_t x, int32_t y, int32_t lim)
{
    if (in.Fixed) {
        TFix150 cx, cy;
        FixedPoint(in, x, y, cx, cy);
        return FixIterateFrom(cx, cy, lim);
    }
    Extended X = PixelCoordinate(x, in.Step, in.XPosHi, in.XPosLo);
    Extended Y = PixelCoordinate(y, in.Step, in.YPosHi, in.YPosLo);
    return ExtendedIterate(X, Y, lim);
}

TPixelCount PixelCountOrNone(const TPixelInputs& in, int32_t x, int32_t y, int32_t lim)
{
    return Guarded([&] { return PixelCount(in, x, y, lim); });
}

// The conversions of each pixel come first, each raising on its own; the pair loop then gives
// each orbit exactly its own count or error.
void PixelCountPair(const TPixelInputs& in, const int32_t (&x)[2], const int32_t (&y)[2],
                    int32_t lim, TPixelCount (&counts)[2])
{
    if (!in.Fixed) {
        for (int i = 0; i < 2; ++i)
            counts[i] = PixelCountOrNone(in, x[i], y[i], lim);
        return;
    }
    TFixOrbit orbits[2];
    bool converted[2] = {};
    for (int i = 0; i < 2; ++i) {
        counts[i] = Guarded([&] {
            FixedPoint(in, x[i], y[i], orbits[i].cx, orbits[i].cy);
            converted[i] = true;
            return 0;
        });
    }
    if (converted[0] && converted[1]) {
        FixIteratePair(orbits[0], orbits[1], lim);
        for (int i = 0; i < 2; ++i)
            counts[i] = {orbits[i].count, orbits[i].raised};
        return;
    }
    for (int i = 0; i < 2; ++i)
        if (converted[i])
            counts[i] = Guarded([&] { return FixIterateFrom(orbits[i].cx, orbits[i].cy, lim); });
}
