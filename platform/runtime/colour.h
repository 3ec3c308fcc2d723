// Colours as the program writes them: red + 256*green + 65536*blue, each channel 0..255.
// The palette makes them and the canvas converts them to the screen's format; it is the only
// place that does.
#pragma once

#include <cstdint>

using TColor = int32_t;

constexpr TColor RGB(int red, int green, int blue) { return red + 256 * green + 65536 * blue; }

constexpr TColor clBlack = RGB(0, 0, 0);
