// The QPushButton behind a TButton. The form's window finds its buttons among its children
// through it.
#pragma once

#include <QPushButton>

class TButton;

// Enter and Esc belong to the form's dialog keys, so the button passes them up to its form.
class ButtonPush : public QPushButton {
public:
    ButtonPush(QWidget* parent, TButton* button);
    TButton* Button() const { return button_; }

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    TButton* button_;
};
