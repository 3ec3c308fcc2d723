// A pixel's escape count worked out in one run, with nobody else's help: what the render pass
// and the workers must agree with.
#pragma once

#include <cstdint>

#include "compute/pixel_count.h"

// The escape count of pixel (x, y) for these inputs. Raises what the iteration raises.
int32_t PixelCount(const TPixelInputs& in, int32_t x, int32_t y);
