/*
 * Builds Qt key, mouse and close events from the program's own input terms and queues them for the
 * widget that stands for a form or button. Nothing is delivered during these calls: the handlers
 * run once the event loop takes up the queue, in the order of posting. Qt owns an event once it is
 * posted, which is why each is made with new and not deleted here.
 */
#include "tests/support/synthetic_input.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QMetaObject>
#include <QMouseEvent>
#include <QWidget>

#include "platform/forms/application.h"
#include "platform/forms/handler.h"
#include "platform/forms/qt/button_push.h"
#include "platform/forms/qt/form_window.h"
#include "tests/support/qt_input_codes.h"

namespace {

// Letters come out in lower case unless Shift is held, while digits ignore it: Shift with 1 still
// gives "1". Keys outside the listed ones, such as function keys, give an empty text.
QString KeyText(int qtKey, Qt::KeyboardModifiers modifiers)
{
    if (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z) {
        const QChar letter(qtKey);
        return (modifiers & Qt::ShiftModifier) ? QString(letter) : QString(letter.toLower());
    }
    if ((qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9) || qtKey == Qt::Key_Space)
        return QString(QChar(qtKey));
    switch (qtKey) {
    case Qt::Key_Return:
    case Qt::Key_Enter: return QStringLiteral("\r");
    case Qt::Key_Escape: return QString(QChar(0x1B));
    case Qt::Key_Tab: return QStringLiteral("\t");
    case Qt::Key_Backspace: return QString(QChar(0x08));
    default: return QString();
    }
}

// held is the button state just after the event, as Qt defines it: a press includes its own button
// and a release leaves it out. The global position is worked out at posting time, so a window
// moved before delivery does not change it.
void PostMouse(QWidget* target, QEvent::Type type, Qt::MouseButton button, QPoint at,
               Qt::MouseButtons held, Qt::KeyboardModifiers modifiers)
{
    QCoreApplication::postEvent(target,
                                new QMouseEvent(type, QPointF(at), QPointF(target->mapToGlobal(at)),
                                                button, held, modifiers));
}

}  // namespace

void PostKeyDown(TForm* form, uint16_t vk, TShiftState shift)
{
    QWidget* window = FormWindow::Of(form);
    // A key goes to the child widget that has the focus, if there is one, and otherwise to the
    // window itself.
    QWidget* target = window->focusWidget() != nullptr ? window->focusWidget() : window;
    const int qtKey = QtKeyFromVirtualKey(vk);
    const Qt::KeyboardModifiers modifiers = QtModifiersFromShiftState(shift);
    // As the window system reports it, the state of a modifier key's own press excludes that
    // modifier; QKeyEvent::modifiers() toggles it back in.
    Qt::KeyboardModifiers state = modifiers;
    if (qtKey == Qt::Key_Shift)
        state ^= Qt::ShiftModifier;
    else if (qtKey == Qt::Key_Control)
        state ^= Qt::ControlModifier;
    else if (qtKey == Qt::Key_Alt)
        state ^= Qt::AltModifier;
    QCoreApplication::postEvent(
        target, new QKeyEvent(QEvent::KeyPress, qtKey, state, KeyText(qtKey, modifiers)));
}

void PostMouseDown(TForm* form, TMouseButton button, int x, int y, TShiftState shift)
{
    const Qt::MouseButton qtButton = QtButtonFromMouseButton(button);
    PostMouse(FormWindow::Of(form), QEvent::MouseButtonPress, qtButton, QPoint(x, y),
              QtButtonsFromShiftState(shift) | qtButton, QtModifiersFromShiftState(shift));
}

void PostMouseMove(TForm* form, int x, int y, TShiftState shift)
{
    PostMouse(FormWindow::Of(form), QEvent::MouseMove, Qt::NoButton, QPoint(x, y),
              QtButtonsFromShiftState(shift), QtModifiersFromShiftState(shift));
}

void PostMouseUp(TForm* form, TMouseButton button, int x, int y, TShiftState shift)
{
    const Qt::MouseButton qtButton = QtButtonFromMouseButton(button);
    PostMouse(FormWindow::Of(form), QEvent::MouseButtonRelease, qtButton, QPoint(x, y),
              QtButtonsFromShiftState(shift) & ~Qt::MouseButtons(qtButton),
              QtModifiersFromShiftState(shift));
}

void PostCloseBox(TForm* form)
{
    QCoreApplication::postEvent(FormWindow::Of(form), new QCloseEvent);
}

// Looks for the button's widget among the direct children of its form's window and posts a press
// and a release at its centre. A button with no parent, or with no such widget, posts nothing.
void PostClick(TButton* button)
{
    TForm* form = button->Parent();
    if (form == nullptr)
        return;
    for (QObject* child : FormWindow::Of(form)->children()) {
        auto* push = dynamic_cast<ButtonPush*>(child);
        if (push == nullptr || push->Button() != button)
            continue;
        const QPoint centre = push->rect().center();
        PostMouse(push, QEvent::MouseButtonPress, Qt::LeftButton, centre, Qt::LeftButton, {});
        PostMouse(push, QEvent::MouseButtonRelease, Qt::LeftButton, centre, {}, {});
        return;
    }
}

// The queued connection defers the call to the event loop even when it is posted from the same
// thread. The function is moved into the queued lambda, so it outlives this one, and it runs
// through RunHandler.
void PostCall(std::function<void()> call)
{
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [call = std::move(call)] { RunHandler(Application, call); },
        Qt::QueuedConnection);
}
