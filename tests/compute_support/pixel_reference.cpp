/*
 * Steps one orbit until it reports its end; whatever the iteration raises passes to the caller.
 */
#include "tests/compute_support/pixel_reference.h"

int32_t PixelCount(const TPixelInputs& in, int32_t x, int32_t y)
{
    TPixelOrbit orbit(in, x, y);
    while (!orbit.Run(INT32_MAX)) {}
    return orbit.Count();
}
