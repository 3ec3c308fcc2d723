// The drawing surface of a form: a 400 x 400 pixel buffer the form owns. Qt only copies it to
// the screen; every pixel rule lives here. No Qt in this header.
#pragma once

#include <climits>
#include <cstdint>
#include <vector>

#include "platform/runtime/colour.h"

enum TPenMode { pmCopy, pmNot };
enum TBrushStyle { bsSolid, bsClear };

class TPen {
public:
    TColor Color = clBlack;
    TPenMode Mode = pmCopy;
};

class TBrush {
public:
    TColor Color() const { return color_; }
    // Setting a colour also makes a clear brush solid.
    void SetColor(TColor color)
    {
        color_ = color;
        style_ = bsSolid;
    }
    TBrushStyle Style() const { return style_; }
    void SetStyle(TBrushStyle style) { style_ = style; }

private:
    TColor color_ = clWhite;
    TBrushStyle style_ = bsSolid;
};

class TCanvas {
public:
    static constexpr int Width = 400;
    static constexpr int Height = 400;

    explicit TCanvas(TColor background = clBtnFace);

    TPen Pen;
    TBrush Brush;

    // Pixels l <= x < r, t <= y < b in the brush colour (a clear brush fills nothing).
    void FillRect(int l, int t, int r, int b);
    // Outline in the pen: columns x1 and x2-1 (rows y1..y2-1) and rows y1 and y2-1
    // (columns x1..x2-1), after ordering the corners; each outline pixel is drawn once, so
    // pmNot twice restores it. Inside filled with a solid brush. Empty when x1 = x2 or y1 = y2.
    void Rectangle(int x1, int y1, int x2, int y2);
    void MoveTo(int x, int y);
    // Line from the pen position to (x, y), end point not drawn; the pen then stands there.
    void LineTo(int x, int y);

    // The pixel's colour in the program's encoding; outside the surface, -1.
    TColor Pixel(int x, int y) const;

    // For the platform: the buffer in Qt's RGB32 layout, and whether it changed since last asked.
    const uint32_t* Bits() const { return bits_.data(); }
    bool TakeChanged();

    // For a form hidden for good: the pixels' memory goes back. A released canvas has no
    // pixels (Pixel answers -1) and drawing on it changes nothing until Restore gives it pixels
    // again, all of the background colour; a Restore that finds no memory leaves it released.
    void Release();
    void Restore(TColor background);
    bool Released() const { return bits_.empty(); }

private:
    friend class TForm;  // repaints the background with the form's colour until drawn on

    void Plot(int x, int y);  // one pixel in the pen's mode and colour, clipped
    void DrawLine(int x, int y);
    void FillClipped(int64_t l, int64_t t, int64_t r, int64_t b, uint32_t rgb32,
                     bool invert = false);
    void SetBackground(TColor background);  // only while nothing has been drawn

    std::vector<uint32_t> bits_;
    // Width, and 0 while there are no pixels: Plot's clipping then drops every pixel, so that
    // pixels given back or never allocated are not drawn into, at no cost per pixel.
    unsigned plotColumns_ = Width;
    int penX_ = 0, penY_ = 0;
    bool changed_ = true;
    bool drawnOn_ = false;
};

// The program's colour (0x00BBGGRR) as a Qt RGB32 pixel (0xFFRRGGBB); bits above 24 are ignored.
constexpr uint32_t CanvasPixelFromColor(TColor color)
{
    const uint32_t c = static_cast<uint32_t>(color);
    return 0xFF000000u | ((c & 0xFFu) << 16) | (c & 0xFF00u) | ((c >> 16) & 0xFFu);
}

constexpr TColor ColorFromCanvasPixel(uint32_t pixel)
{
    return static_cast<TColor>(((pixel >> 16) & 0xFFu) | (pixel & 0xFF00u) |
                               ((pixel & 0xFFu) << 16));
}

// Plotting sits on the render pass's hot path, once per pixel: keep it inline and branch-light.
inline void TCanvas::Plot(int x, int y)
{
    if (static_cast<unsigned>(x) >= plotColumns_ || static_cast<unsigned>(y) >= unsigned{Height})
        return;
    uint32_t& pixel = bits_[static_cast<unsigned>(y) * unsigned{Width} + static_cast<unsigned>(x)];
    pixel = Pen.Mode == pmNot ? pixel ^ 0x00FFFFFFu : CanvasPixelFromColor(Pen.Color);
    changed_ = true;
    drawnOn_ = true;
}

inline void TCanvas::MoveTo(int x, int y)
{
    penX_ = x;
    penY_ = y;
}

inline void TCanvas::LineTo(int x, int y)
{
    // The one-pixel step down is how the render pass sets a pixel; everything else is general.
    if (x == penX_ && penY_ != INT_MAX && y == penY_ + 1) {
        Plot(x, penY_);
        penY_ = y;
        return;
    }
    DrawLine(x, y);
}
