// The Qt push button behind a TButton, and its only widget. The form's window finds its
// buttons among its children through it.
#pragma once

#include <QPushButton>

#include "platform/forms/peers.h"

// Enter and Esc belong to the form's dialog keys, so the button passes them up to its form.
class ButtonPush : public QPushButton, public ButtonPeer {
public:
    ButtonPush(QWidget* window, TButton* button);
    TButton* Button() const { return button_; }

    TControl* Control() const override;
    void Apply() override;
    int Width() const override { return width(); }
    int Height() const override { return height(); }
    void Show() override { show(); }
    void SetFocus() override { setFocus(Qt::OtherFocusReason); }
    bool Focused() const override;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    TButton* button_;
};
