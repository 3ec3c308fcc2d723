// The canvas's pixel rules. Coordinates arrive as any int; all range arithmetic is done in
// 64 bits so that corners near INT_MIN or INT_MAX neither overflow nor loop over the void.
#include "platform/forms/canvas.h"

#include <algorithm>
#include <cstdlib>

namespace {

__extension__ using WideUnsigned = unsigned __int128;

constexpr int64_t kLastColumn = TCanvas::Width - 1;
constexpr int64_t kLastRow = TCanvas::Height - 1;

int64_t Sign(int64_t v) { return (v > 0) - (v < 0); }

}  // namespace

TCanvas::TCanvas(TColor background)
    : bits_(static_cast<size_t>(Width) * Height, CanvasPixelFromColor(background))
{
}

bool TCanvas::TakeChanged()
{
    const bool changed = changed_;
    changed_ = false;
    return changed;
}

void TCanvas::SetBackground(TColor background)
{
    if (drawnOn_)
        return;
    std::fill(bits_.begin(), bits_.end(), CanvasPixelFromColor(background));
    changed_ = true;
}

void TCanvas::Release()
{
    plotColumns_ = 0;
    std::vector<uint32_t>().swap(bits_);
    changed_ = false;
}

void TCanvas::Restore(TColor background)
{
    if (!Released())
        return;
    bits_.assign(static_cast<size_t>(Width) * Height, CanvasPixelFromColor(background));
    plotColumns_ = Width;
    changed_ = true;
    drawnOn_ = false;
}

TColor TCanvas::Pixel(int x, int y) const
{
    if (x < 0 || x >= Width || y < 0 || y >= Height || Released())
        return -1;
    return ColorFromCanvasPixel(bits_[static_cast<size_t>(y) * Width + static_cast<size_t>(x)]);
}

void TCanvas::FillClipped(int64_t l, int64_t t, int64_t r, int64_t b, uint32_t rgb32, bool invert)
{
    l = std::max<int64_t>(l, 0);
    t = std::max<int64_t>(t, 0);
    r = std::min<int64_t>(r, Width);
    b = std::min<int64_t>(b, Height);
    if (l >= r || t >= b || Released())
        return;
    for (int64_t y = t; y < b; ++y) {
        uint32_t* row = bits_.data() + y * Width;
        if (invert)
            std::for_each(row + l, row + r, [](uint32_t& pixel) { pixel ^= 0x00FFFFFFu; });
        else
            std::fill(row + l, row + r, rgb32);
    }
    changed_ = true;
    drawnOn_ = true;
}

void TCanvas::FillRect(int l, int t, int r, int b)
{
    if (Brush.Style() == bsClear)
        return;
    FillClipped(l, t, r, b, CanvasPixelFromColor(Brush.Color()));
}

// The outline of the ordered box [left, right) x [top, bottom) is the set of pixels on its
// first and last row and on its first and last column. Each pixel of that set is plotted
// exactly once, also when rows or columns coincide (a box one pixel wide or high), so that
// pmNot applied twice restores every pixel. A box without width or height has no outline.
void TCanvas::Rectangle(int x1, int y1, int x2, int y2)
{
    const int64_t left = std::min(x1, x2), right = std::max(x1, x2);
    const int64_t top = std::min(y1, y2), bottom = std::max(y1, y2);
    if (left == right || top == bottom || Released())
        return;

    // The pen's raster operation applies to the inside too: in pmNot a solid brush inverts it,
    // so drawing the same rectangle twice still restores every pixel.
    if (Brush.Style() == bsSolid)
        FillClipped(left + 1, top + 1, right - 1, bottom - 1, CanvasPixelFromColor(Brush.Color()),
                    Pen.Mode == pmNot);

    const int64_t lastColumn = right - 1, lastRow = bottom - 1;
    const int64_t fromX = std::max<int64_t>(left, 0), toX = std::min(lastColumn, kLastColumn);
    const auto plotRow = [&](int64_t y) {
        if (y < 0 || y > kLastRow)
            return;
        for (int64_t x = fromX; x <= toX; ++x)
            Plot(static_cast<int>(x), static_cast<int>(y));
    };
    plotRow(top);
    if (lastRow != top)
        plotRow(lastRow);

    // The columns between the two rows already drawn.
    const int64_t fromY = std::max<int64_t>(top + 1, 0), toY = std::min(lastRow - 1, kLastRow);
    const auto plotColumn = [&](int64_t x) {
        if (x < 0 || x > kLastColumn)
            return;
        for (int64_t y = fromY; y <= toY; ++y)
            Plot(static_cast<int>(x), static_cast<int>(y));
    };
    plotColumn(left);
    if (lastColumn != left)
        plotColumn(lastColumn);
}

// A line covers one pixel per step along its longer axis, from the start up to but not
// including the end; at step k the other axis is offset by k*minor/major rounded to the nearest
// integer, halves toward the start. Only the steps that can fall inside the surface are walked.
void TCanvas::DrawLine(int x, int y)
{
    const int64_t x0 = penX_, y0 = penY_;
    penX_ = x;
    penY_ = y;
    const int64_t dx = x - x0, dy = y - y0;
    const bool xMajor = std::llabs(dx) >= std::llabs(dy);
    const int64_t steps = xMajor ? std::llabs(dx) : std::llabs(dy);
    if (steps == 0 || Released())
        return;
    const int64_t minorSpan = xMajor ? std::llabs(dy) : std::llabs(dx);
    const int64_t majorSign = Sign(xMajor ? dx : dy), minorSign = Sign(xMajor ? dy : dx);
    const int64_t major0 = xMajor ? x0 : y0, minor0 = xMajor ? y0 : x0;
    const int64_t majorLast = xMajor ? kLastColumn : kLastRow;
    const int64_t minorLast = xMajor ? kLastRow : kLastColumn;

    int64_t kFrom = majorSign > 0 ? -major0 : major0 - majorLast;
    int64_t kTo = majorSign > 0 ? majorLast - major0 : major0;
    kFrom = std::max<int64_t>(kFrom, 0);
    kTo = std::min(kTo, steps - 1);
    for (int64_t k = kFrom; k <= kTo; ++k) {
        const WideUnsigned numerator =
            WideUnsigned(2) * WideUnsigned(k) * WideUnsigned(minorSpan) + WideUnsigned(steps - 1);
        const auto offset =
            static_cast<int64_t>(numerator / (WideUnsigned(2) * WideUnsigned(steps)));
        const int64_t major = major0 + majorSign * k;
        const int64_t minor = minor0 + minorSign * offset;
        if (minor < 0 || minor > minorLast)
            continue;
        Plot(static_cast<int>(xMajor ? major : minor), static_cast<int>(xMajor ? minor : major));
    }
}
