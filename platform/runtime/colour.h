// Colours as the program writes them: red + 256*green + 65536*blue, each channel 0..255, and
// the named ones it uses. The palette makes them and the forms draw with them; they become the
// screen's format in two places, the canvas's pixels (platform/forms/canvas.h) and the colours
// of a window's background and text (ToQColor, platform/forms/qt/qt_bridge.h).
#pragma once

#include <cstdint>

using TColor = int32_t;

constexpr TColor RGB(int red, int green, int blue) { return red + 256 * green + 65536 * blue; }

constexpr TColor clBlack = RGB(0, 0, 0);
constexpr TColor clWindowText = RGB(0, 0, 0);
constexpr TColor clWhite = RGB(255, 255, 255);
constexpr TColor clRed = RGB(255, 0, 0);
constexpr TColor clBtnFace = RGB(240, 240, 240);
