/*
 * Works out one pixel's escape count from a set of picture inputs, and tells whether two such sets
 * are identical, bit for bit in their coordinates.
 */
#include "view/pixel_inputs.h"

#include <cstring>

#include "fixed/fix_iteration.h"
#include "view/extended_iteration.h"

namespace {

// Only the 80 bits of an Extended carry its value; the padding after them is arbitrary.
bool SameBits(Extended a, Extended b) { return std::memcmp(&a, &b, 10) == 0; }

}  // namespace

// Stricter than numeric equality: 0 and -0 differ here, and Prec counts although PixelCount never
// reads it.
bool SameInputs(const TPixelInputs& a, const TPixelInputs& b)
{
    return a.Fixed == b.Fixed && a.Lim == b.Lim && a.Prec == b.Prec && a.PixW == b.PixW &&
        a.PixH == b.PixH && SameBits(a.XPosHi, b.XPosHi) && SameBits(a.XPosLo, b.XPosLo) &&
        SameBits(a.YPosHi, b.YPosHi) && SameBits(a.YPosLo, b.YPosLo) && SameBits(a.Step, b.Step);
}

// The iteration limit is the argument lim; in.Lim is not consulted.
int32_t PixelCount(const TPixelInputs& in, int32_t x, int32_t y, int32_t lim)
{
    // High and low parts stay separate here, so the pixel's offset is not rounded into the high
    // part.
    if (in.Fixed)
        return FixIterate(in.XPosHi, PixelLowPart(x, in.Step, in.XPosLo), in.YPosHi,
                          PixelLowPart(y, in.Step, in.YPosLo), lim);
    Extended X = PixelCoordinate(x, in.Step, in.XPosHi, in.XPosLo);
    Extended Y = PixelCoordinate(y, in.Step, in.YPosHi, in.YPosLo);
    return ExtendedIterate(X, Y, lim);
}
