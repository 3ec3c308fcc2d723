// The drawing window: one view of the plane, its settings and caption, the render pass that
// fills its colour cache, and the keyboard and mouse commands that change or zoom the view.
// Its methods live in four files, each calling only those listed below it:
//   view/commands.cpp        the keyboard and mouse commands (FormKey..., FormMouse..., DrawBand,
//                            Zoom);
//   view/settings.cpp        settings and lifetime (InitView, ApplySettings, CloseChain,
//                            FormClose);
//   view/render_pass.cpp     the render pass (FormPaint and what it calls, the pixel's count);
//   view/drawing_window.cpp  the constructor, which wires the handlers, and what the others
//                            share: CacheEntry, and what a closed window gives back.
// What the window computes, with no window in it, is in compute/.
#pragma once

#include <cstdint>

#include "view/colour_cache.h"
#include "compute/picture_settings.h"
#include "compute/pixel_job.h"
#include "platform/forms/form.h"
#include "platform/runtime/extended.h"

class TForm2 : public TForm {
public:
    static constexpr int32_t CacheSize = TColourCache::Size;  // indexes 0..400 in both directions

    explicit TForm2(TComponent* Owner);

    // Settings and lifetime.
    void InitView(int32_t Lim, int32_t Prec, int32_t Left, int32_t Top, Extended XPosHi,
                  Extended XPosLo, Extended YPosHi, Extended YPosLo, Extended XLen, Extended YLen);
    void ApplySettings(int32_t Lim, int32_t Prec);
    void CloseChain();
    void FormClose(TObject* Sender, TCloseAction& Action);

    // Render pass.
    void FormPaint(TObject* Sender);
    void PaintBackground(int32_t W, int32_t H);
    void PlotPixel(int32_t X, int32_t Y, TColor Colour);

    // Commands.
    void FormKeyDown(TObject* Sender, uint16_t& Key, TShiftState Shift);
    void FormMouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void FormMouseMove(TObject* Sender, TShiftState Shift, int X, int Y);
    void FormMouseUp(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);

    // What the picture depends on; changed only by InitView and ApplySettings.
    const TPictureSettings& Settings() const { return settings_; }

    // State; every field starts at zero, Child empty.
    bool Closing = false;
    int32_t DragStartX = 0;
    int32_t DragStartY = 0;
    int32_t DragEndX = 0;
    int32_t DragEndY = 0;
    TColourCache Cache;       // [column][row]; -1 not yet computed, else colour
    TForm2* Child = nullptr;  // last zoom window opened here; owns nothing

private:
    int32_t& CacheEntry(int32_t x, int32_t y);  // both indexes checked (ERangeError)
    enum class TYieldKind { Always, WhenDue };
    bool YieldAndCheckClosing(TYieldKind kind);
    bool PaintColumn(int32_t x);
    class TPixelYield;
    TAfterYield ComputePixel(int32_t x, int32_t y, int32_t& n);
    void ChangeSettings(TPictureSettings next, int32_t Lim, int32_t Prec);
    void DrawBand();
    void Zoom(int X, int Y);

    // A closed window keeps only itself: the workers stop at its close, and its cache, canvas
    // and screen copy go once no pass of it is left on the stack. A pass on the stack is a
    // TRunningPass; the one place that gives the memory back is GiveBackMemoryWhenClosed.
    class TRunningPass;
    void TakeMemoryForPass();
    void PassEnded();
    void GiveBackMemoryWhenClosed();
    int32_t passesRunning_ = 0;

    TPictureSettings settings_;
    TPixelJob Ahead;  // counts the compute pool works out ahead of this window's passes
};
