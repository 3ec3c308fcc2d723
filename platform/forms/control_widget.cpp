/*
 * Deletes the widget unless its Qt parent already has, which nulls the QPointer.
 */
#include "platform/forms/control_widget.h"

ControlWidget::ControlWidget(QWidget* widget) : widget_(widget) {}

ControlWidget::~ControlWidget() { delete widget_.data(); }
