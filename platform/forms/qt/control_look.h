// What every control's widget shows of its control, for the Qt side's control widgets.
#pragma once

#include <QPalette>

#include "platform/forms/control.h"
#include "platform/forms/qt/qt_bridge.h"

// The font, the caption in the font's colour, and the bounds; the text goes before the bounds,
// so that a widget that fits its text fits the new one.
template <class Widget> void ApplyControlLook(Widget& widget, const TControl& control)
{
    const TFont font = control.Font();
    widget.setFont(ToQFont(font));
    QPalette palette = widget.palette();
    palette.setColor(QPalette::WindowText, ToQColor(font.Color));
    palette.setColor(QPalette::ButtonText, ToQColor(font.Color));
    widget.setPalette(palette);
    widget.setText(ToQString(control.Caption()));
    widget.setGeometry(control.Left(), control.Top(), control.Width(), control.Height());
}
