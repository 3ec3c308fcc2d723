#include "view/drawing_window.h"

#include "compute/palette.h"
#include "compute/pixel_count.h"
#include "platform/forms/application.h"
#include "platform/runtime/checked.h"

// A pass on the stack: it holds its window's memory (taken afresh when a closed window is
// painted all the same, given back by the last pass of a closed window to end) and wants the
// workers on its picture. They go idle when the pass raises, when it has drawn the whole
// picture, and when it ends for an ending application (nobody will see the picture).
class TForm2::TRunningPass {
public:
    explicit TRunningPass(TForm2& window) : memory_(window), workers_(window.Ahead) {}
    ~TRunningPass()
    {
        if (Application->Terminated())
            workers_.Idle();
    }
    TRunningPass(const TRunningPass&) = delete;
    TRunningPass& operator=(const TRunningPass&) = delete;

    void PictureWhole() { workers_.Idle(); }

private:
    class TMemory {
    public:
        explicit TMemory(TForm2& window) : window_(window) { window_.TakeMemoryForPass(); }
        ~TMemory() { window_.PassEnded(); }
        TMemory(const TMemory&) = delete;
        TMemory& operator=(const TMemory&) = delete;

    private:
        TForm2& window_;
    };

    TMemory memory_;  // first in, last out: the workers are let go before the memory
    TJobScope workers_;
};

// One pass over the whole picture. Passes nest inside each other's yields, so a pass keeps
// only its position and the counts it took; everything else is read again where it is used.
// A nested pass that ran to its end leaves a full cache, and this one then merely replots.
void TForm2::FormPaint(TObject* /*Sender*/)
{
    TRunningPass pass(*this);
    PaintBackground(Settings().PixW, Settings().PixH);
    if (Settings().PixW < 0)
        return;
    const int32_t lastColumn = Settings().PixW;
    for (int32_t x = 0;; ++x) {
        if (YieldAndCheckClosing(TYieldKind::Always) || !PaintColumn(x))
            return;
        if (x == lastColumn) {
            pass.PictureWhole();  // nothing is left for the workers to do
            return;
        }
    }
}

// Plots column x from the cache, computing the entries not yet computed; false when the
// pass must end because the window was closed during a yield.
bool TForm2::PaintColumn(int32_t x)
{
    const int32_t lastRow = Settings().PixH;
    if (lastRow < 0)
        return true;
    for (int32_t y = 0;;) {
        TColor c = CacheEntry(x, y);
        if (c < 0) {
            int32_t n = 0;
            const TAfterYield after = ComputePixel(x, y, n);
            if (after == TAfterYield::Ends)
                return false;
            if (after == TAfterYield::Changed)
                continue;  // events ran before this pixel: its cache entry is read again
            c = EscapeColour(n);
            CacheEntry(x, y) = c;
        }
        PlotPixel(x, y, c);
        if (y == lastRow)
            return true;
        ++y;
    }
}

// Lets the pending events run (at a column's start every time, elsewhere when they are due);
// true when the pass must end. A window closed meanwhile is closed again. An ending
// application stops every pass, whichever window it draws: no picture outlives it, and the
// program ends only once the last pass below has returned.
bool TForm2::YieldAndCheckClosing(TYieldKind kind)
{
    if (kind == TYieldKind::Always)
        Application->ProcessMessages();
    else
        Application->ProcessMessagesWhenDue();
    if (Closing) {
        Close();
        return true;
    }
    return Application->Terminated();
}

// The yields while a pixel's count is worked out (a worker's to wait for, or this thread's in
// slices). Each is the pixel's yield again: the pass ends as after it, and a count for settings
// that changed in it is not used.
class TForm2::TPixelYield final : public TYieldPoint {
public:
    explicit TPixelYield(TForm2& window) : window_(window), settings_(window.Settings()) {}

    TAfterYield Yield() override
    {
        if (window_.YieldAndCheckClosing(TYieldKind::WhenDue))
            return TAfterYield::Ends;
        return window_.Settings() == settings_ ? TAfterYield::Same : TAfterYield::Changed;
    }

private:
    TForm2& window_;
    const TPictureSettings settings_;  // as the pixel's count was asked for
};

// The escape count of pixel (x, y) with the precision current at this pixel. The 150-bit
// path yields first, and decides its path before the yield: whatever runs in the yield, or in
// the yields while the count is worked out, this one pixel is computed with the 150-bit
// iteration and the settings read after the last of them. The 64-bit path yields only while a
// count is worked out; when the settings changed there, the pixel is read again from the
// cache, as at the next column's yield. A count a worker has for exactly these inputs is taken.
TAfterYield TForm2::ComputePixel(int32_t x, int32_t y, int32_t& n)
{
    const bool fixed = Uses150Bits(Settings().Prec);
    if (fixed && YieldAndCheckClosing(TYieldKind::WhenDue))
        return TAfterYield::Ends;
    for (;;) {
        TPixelYield yieldPoint(*this);  // every setting read after the yield
        const TAfterYield after = Ahead.Count(TPixelInputs(Settings(), fixed), x, y, yieldPoint, n);
        if (after != TAfterYield::Changed || !fixed)
            return after;
    }
}

// The client area in clBtnFace, and a white frame line along column W + 1 and row H + 1
// (the outline's other two sides lie outside, at -1).
void TForm2::PaintBackground(int32_t W, int32_t H)
{
    TCanvas* canvas = Canvas();
    canvas->Brush.SetColor(clBtnFace);
    canvas->FillRect(0, 0, TCanvas::Width, TCanvas::Height);
    canvas->Pen.Mode = pmCopy;
    canvas->Pen.Color = clWhite;
    canvas->Rectangle(-1, -1, CheckedAdd(W, 2), CheckedAdd(H, 2));
}

// The pen mode is set for every pixel: a rubber band between two pixels leaves it at pmNot.
void TForm2::PlotPixel(int32_t X, int32_t Y, TColor Colour)
{
    TCanvas* canvas = Canvas();
    canvas->Pen.Mode = pmCopy;
    canvas->Pen.Color = Colour;
    canvas->MoveTo(X, Y);
    canvas->LineTo(X, CheckedAdd(Y, 1));
}
