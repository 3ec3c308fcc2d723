// The palette: an escape count to a colour, cycling cyan, magenta, yellow on a log scale.
#pragma once

#include <cstdint>

#include "platform/runtime/colour.h"

// 0 (black) for NotEscaped; else from round(ln(n) * 1000) mod 765.
TColor EscapeColour(int32_t n);
