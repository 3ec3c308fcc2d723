// The named colours of the forms; the colour type itself is the runtime's (colour.h).
#pragma once

#include "platform/runtime/colour.h"

constexpr TColor clWindowText = RGB(0, 0, 0);
constexpr TColor clWhite = RGB(255, 255, 255);
constexpr TColor clRed = RGB(255, 0, 0);
constexpr TColor clBtnFace = RGB(240, 240, 240);
