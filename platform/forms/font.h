// The font of a form or control, as the program names it.
#pragma once

#include <string>

#include "platform/runtime/colour.h"

enum TFontCharset { SHIFTJIS_CHARSET = 128 };

struct TFont {
    std::string Name = "ＭＳ ゴシック";  // falls back to a Japanese fixed-pitch Gothic face
    TFontCharset Charset = SHIFTJIS_CHARSET;
    int Height = 13;  // character height in pixels
    bool Bold = false;
    TColor Color = clWindowText;
};
