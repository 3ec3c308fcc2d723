// The keyboard and mouse commands of a drawing window: the arrows, Enter and Esc, and the
// rubber band whose release opens a zoom window on the rectangle it shows.
#include "view/drawing_window.h"

#include <algorithm>

#include "platform/runtime/checked.h"
#include "view/window_opening.h"

namespace {

constexpr int32_t kLimitFactor = 10;
constexpr int kSplitBits = 48;        // a zoom moves the high part in whole multiples of 2^-48

// Splits an offset d at 2^-48 and adds its coarse part to hi: hi' + lo' = hi + d, with
// lo' strictly inside (-2^-48, 2^-48) and of the sign of d. Int and Frac are exact here.
void SplitOffset(Extended d, Extended hi, Extended& newHi, Extended& newLo)
{
    Extended t = Scale2(d, kSplitBits);
    newHi = Add(Scale2(Int(t), -kSplitBits), hi);
    newLo = Scale2(Frac(t), -kSplitBits);
}

}  // namespace

void TForm2::FormKeyDown(TObject* /*Sender*/, uint16_t& Key, TShiftState /*Shift*/)
{
    const int32_t lim = Settings().Lim, prec = Settings().Prec;
    switch (Key) {
    case VK_UP:
        ApplySettings(lim > TPictureSettings::MaxLim / kLimitFactor ? TPictureSettings::MaxLim
                                                                    : CheckedMul(lim, kLimitFactor),
                      prec);
        break;
    case VK_DOWN: ApplySettings(lim / kLimitFactor, prec); break;
    case VK_RIGHT: ApplySettings(lim, TPictureSettings::MaxPrec); break;
    case VK_LEFT: ApplySettings(lim, TPictureSettings::MinPrec); break;
    case VK_RETURN: Repaint(); break;
    case VK_ESCAPE: Close(); break;
    default: break;
    }
}

// The rubber band is drawn by inversion: the same outline drawn again erases it.
void TForm2::DrawBand()
{
    Canvas()->Pen.Mode = pmNot;
    Canvas()->Rectangle(DragStartX, DragStartY, DragEndX, DragEndY);
}

void TForm2::FormMouseDown(TObject* /*Sender*/, TMouseButton Button, TShiftState /*Shift*/, int X,
                           int Y)
{
    if (Button != mbLeft)
        return;
    DragStartX = X;
    DragStartY = Y;
    Canvas()->Brush.SetStyle(bsClear);
    DragEndX = X;
    DragEndY = Y;
    DrawBand();
}

void TForm2::FormMouseMove(TObject* /*Sender*/, TShiftState Shift, int X, int Y)
{
    if (!Shift.Contains(ssLeft))
        return;
    DrawBand();
    DragEndX = X;
    DragEndY = Y;
    DrawBand();
}

void TForm2::FormMouseUp(TObject* /*Sender*/, TMouseButton Button, TShiftState /*Shift*/, int X,
                         int Y)
{
    if (Button != mbLeft)
        return;
    if (X == DragStartX && Y == DragStartY)
        return;
    Zoom(X, Y);
}

// Opens a window on the selection from the press point to (X, Y). The selection's corner is
// taken as a proportion of PixW and PixH of the current view and added to the coordinate
// pair at 2^-48, so the corner keeps its precision however deep the zooms go.
void TForm2::Zoom(int X, int Y)
{
    DrawBand();
    DragEndX = X;
    DragEndY = Y;

    const Extended x0 = std::min(X, DragStartX), x1 = std::max(X, DragStartX);
    const Extended y0 = std::min(Y, DragStartY), y1 = std::max(Y, DragStartY);

    const TPictureSettings& view = Settings();
    Extended newXPosHi, newXPosLo, newYPosHi, newYPosLo;
    Extended dX = Add(Mul(Divide(x0, view.PixW), view.XLen), view.XPosLo);
    SplitOffset(dX, view.XPosHi, newXPosHi, newXPosLo);
    Extended dY = Add(Mul(Divide(y0, view.PixH), view.YLen), view.YPosLo);
    SplitOffset(dY, view.YPosHi, newYPosHi, newYPosLo);

    Extended newXLen = Mul(Divide(x1 - x0, view.PixW), view.XLen);
    Extended newYLen = Mul(Divide(y1 - y0, view.PixH), view.YLen);

    OpenLinkedWindow(Child, this, [&](TForm2& window) {
        window.InitView(view.Lim, view.Prec, CheckedAdd(Left(), kOpeningOffset),
                        CheckedAdd(Top(), kOpeningOffset), newXPosHi, newXPosLo, newYPosHi,
                        newYPosLo, newXLen, newYLen);
    });
}
