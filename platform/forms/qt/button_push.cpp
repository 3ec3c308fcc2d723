#include "platform/forms/qt/button_push.h"

#include <QKeyEvent>

#include "platform/forms/button.h"
#include "platform/forms/qt/control_look.h"

namespace {

// As on a dialog, the focus moves among the buttons only; the form's keys still reach the
// window when no button has the focus.
QWidget* DialogWindow(QWidget* window)
{
    window->setFocusPolicy(Qt::NoFocus);
    return window;
}

}  // namespace

ButtonPush::ButtonPush(QWidget* window, TButton* button)
    : QPushButton(DialogWindow(window)), button_(button)
{
    setAutoDefault(false);
    connect(this, &QPushButton::clicked, this, [button] { button->Click(); });
}

TControl* ButtonPush::Control() const { return button_; }

void ButtonPush::Apply() { ApplyControlLook(*this, *button_); }

// The window's focus widget, not the application's: a form that is not active still knows
// which of its buttons will have the focus when it is.
bool ButtonPush::Focused() const { return window()->focusWidget() == this; }

void ButtonPush::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Escape: event->ignore(); return;
    default: QPushButton::keyPressEvent(event);
    }
}
