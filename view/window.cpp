/*
 * Puts a new window in its starting state and routes its close, paint, key and mouse events to its
 * own methods; InitView gives it a view afterwards.
 */
#include "view/drawing_window.h"

// The stored layout every new drawing window receives: hidden, captioned "Form2".
// The picture's client area is the whole canvas.
static_assert(TPictureSettings::ClientSize == TCanvas::Width &&
              TPictureSettings::ClientSize == TCanvas::Height);

TForm2::TForm2(TComponent* Owner) : TForm(Owner)
{
    // Stays until ChangeSettings writes the view's caption, which it skips when the step is 0.
    SetCaption("Form2");
    SetColor(clBtnFace);
    // InitView overwrites this position with its own arguments.
    SetLeft(190);
    SetTop(212);
    Font = TFont{};

    // The handlers capture a bare this, so none may run after the window is destroyed.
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
