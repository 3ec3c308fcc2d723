/*
 * Turns Qt's clicked signal into TButton::Click and leaves Enter and Esc unhandled for the parent
 * widget.
 */
#include "platform/forms/button_push.h"

#include <QKeyEvent>

#include "platform/forms/button.h"

ButtonPush::ButtonPush(QWidget* parent, TButton* button) : QPushButton(parent), button_(button)
{
    // A QDialog would click an auto-default button on Enter by itself.
    setAutoDefault(false);
    connect(this, &QPushButton::clicked, this, [button] { button->Click(); });
}

void ButtonPush::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Escape: event->ignore(); return;
    default: QPushButton::keyPressEvent(event);
    }
}
