/*
 * Maps a count's scaled logarithm onto three linear colour ramps that join end to end.
 */
#include "compute/palette.h"

#include "platform/runtime/escape_count.h"
#include "platform/runtime/extended.h"

TColor EscapeColour(int32_t n)
{
    if (n >= NotEscaped)
        return clBlack;
    Extended v = Mul(Ln(n), 1000);
    const int u = static_cast<int>(RoundToInt64(v) % 765);  // v >= 0, so u lies in 0..764
    if (u <= 255)
        return RGB(u, 255 - u, 255);
    if (u <= 510)
        return RGB(255, u - 255, 510 - u);
    // For n = 2, u = 693 gives RGB(72, 255, 183).
    return RGB(765 - u, 255, u - 510);
}
