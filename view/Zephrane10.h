// The drawing window: one view of the plane, its settings and caption, the render pass that
// fills its colour cache, and the keyboard and mouse commands that change or zoom the view.
// Its methods live in five files, each calling only those listed below it:
//   view/window.cpp        the constructor, which wires the handlers;
//   view/commands.cpp      the keyboard and mouse commands (FormKey..., FormMouse..., DrawBand,
//                          Zoom);
//   view/settings.cpp      settings and lifetime (InitView, ApplySettings, CloseChain, FormClose);
//   view/render_pass.cpp   the render pass (FormPaint and what it calls, the pixel's count);
//   view/window_state.cpp  what they share: CacheEntry, PixelInputs, ReleaseMemoryWhenClosed.
// What the window computes, with no window in it, is in compute/.
#pragma once

#include <cstdint>

#include "compute/colour_cache.h"
#include "compute/pixel_job.h"
#include "platform/forms/form.h"
#include "platform/runtime/extended.h"

class TForm2 : public TForm {
public:
    static constexpr int32_t CacheSize = TColourCache::Size;  // indexes 0..400 in both directions
    static constexpr int32_t MaxLim = 1000000000;
    static constexpr int32_t MinPrec = 64;
    static constexpr int32_t MaxPrec = 150;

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

    // State; every field starts at zero, Child empty.
    int32_t Lim = 0;
    int32_t Prec = 0;
    bool Closing = false;
    int32_t DragStartX = 0;
    int32_t DragStartY = 0;
    int32_t DragEndX = 0;
    int32_t DragEndY = 0;
    Extended XPosHi = 0;
    Extended XPosLo = 0;
    Extended YPosHi = 0;
    Extended YPosLo = 0;
    Extended XLen = 0;
    Extended YLen = 0;
    Extended Step = 0;
    int32_t PixW = 0;
    int32_t PixH = 0;
    TColourCache Cache;       // [column][row]; -1 not yet computed, else colour
    TForm2* Child = nullptr;  // last zoom window opened here; owns nothing

private:
    int32_t& CacheEntry(int32_t x, int32_t y);  // both indexes checked (ERangeError)
    enum class TYieldKind { Always, WhenDue };
    bool YieldAndCheckClosing(TYieldKind kind);
    bool PaintColumn(int32_t x);
    class TPixelYield;
    TAfterYield ComputePixel(int32_t x, int32_t y, int32_t& n);
    TPixelInputs PixelInputs(bool fixed) const;
    void DrawBand();
    void Zoom(int X, int Y);

    // A closed window keeps only itself: its cache, canvas and screen copy go once no pass of
    // it is left on the stack (a pass counts itself with a TRunningPass).
    class TRunningPass;
    void ReleaseMemoryWhenClosed();
    int32_t passesRunning_ = 0;

    TPixelJob Ahead;  // counts the compute pool works out ahead of this window's passes
};
