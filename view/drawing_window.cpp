// The drawing window's constructor, and what the settings, the render pass and the commands all
// read or release of its state; it calls none of them, so they meet here rather than in each
// other.
#include "view/drawing_window.h"

#include "platform/runtime/checked.h"

// The stored layout every new drawing window receives: hidden, captioned "Form2".
// The picture's client area is the whole canvas.
static_assert(TPictureSettings::ClientSize == TCanvas::Width &&
              TPictureSettings::ClientSize == TCanvas::Height);

TForm2::TForm2(TComponent* Owner) : TForm(Owner)
{
    SetCaption("Form2");
    SetColor(clBtnFace);
    SetLeft(190);
    SetTop(212);
    Font = TFont{};

    OnClose = [this](TObject* Sender, TCloseAction& Action) { FormClose(Sender, Action); };
    OnPaint = [this](TObject* Sender) { FormPaint(Sender); };
    OnKeyDown = [this](TObject* Sender, uint16_t& Key, TShiftState Shift) {
        FormKeyDown(Sender, Key, Shift);
    };
    OnMouseDown = [this](TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y) {
        FormMouseDown(Sender, Button, Shift, X, Y);
    };
    OnMouseMove = [this](TObject* Sender, TShiftState Shift, int X, int Y) {
        FormMouseMove(Sender, Shift, X, Y);
    };
    OnMouseUp = [this](TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y) {
        FormMouseUp(Sender, Button, Shift, X, Y);
    };
}

int32_t& TForm2::CacheEntry(int32_t x, int32_t y)
{
    return Cache[CheckIndex(x, 0, CacheSize - 1)][CheckIndex(y, 0, CacheSize - 1)];
}

// A closed window's memory, in one place. A pass takes the cache afresh when it finds it given
// back (the window closed and painted all the same); the last pass of a closed window to end
// gives it back again, as the close does when no pass is on the stack.
void TForm2::TakeMemoryForPass()
{
    if (Cache.Released())
        Cache.Fill(-1);
    ++passesRunning_;
}

void TForm2::PassEnded()
{
    if (--passesRunning_ == 0 && Closing)
        GiveBackMemoryWhenClosed();
}

// Nothing shows a closed window again: the workers stop at once; its cache, canvas and the
// window system's copy go once no pass of it is left on the stack.
void TForm2::GiveBackMemoryWhenClosed()
{
    Ahead.Drop();
    if (passesRunning_ > 0)
        return;
    Cache.Release();
    ReleasePicture();
}
