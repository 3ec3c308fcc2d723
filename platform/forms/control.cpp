// A control keeps its properties itself and pushes them to its widget whenever they change;
// the widget exists only while the control has a parent form.
#include "platform/forms/control.h"

#include <QPalette>

#include "platform/forms/control_widget.h"
#include "platform/forms/form.h"
#include "platform/forms/form_window.h"
#include "platform/forms/qt_bridge.h"

TControl::TControl(TComponent* Owner) : TComponent(Owner) {}

TControl::~TControl() = default;

void TControl::SetParent(TForm* parent)
{
    if (parent == parent_)
        return;
    widget_.reset();
    parent_ = parent;
    if (parent_ != nullptr) {
        widget_ = MakeWidget(parent_->Window());
        ApplyAll();
        if (QWidget* widget = widget_->Widget())
            widget->show();
    }
}

void TControl::SetBounds(int left, int top, int width, int height)
{
    left_ = left;
    top_ = top;
    width_ = width;
    height_ = height;
    ApplyAll();
}

int TControl::Left() const { return left_; }
int TControl::Top() const { return top_; }
int TControl::Width() const { return width_; }
int TControl::Height() const { return height_; }

void TControl::SetCaption(const std::string& caption)
{
    caption_ = caption;
    ApplyAll();
}

void TControl::SetFont(const TFont& font)
{
    font_ = font;
    ApplyAll();
}

void TControl::ApplyAll()
{
    QWidget* widget = widget_ ? widget_->Widget() : nullptr;
    if (widget == nullptr)
        return;
    widget->setFont(ToQFont(font_));
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, ToQColor(font_.Color));
    palette.setColor(QPalette::ButtonText, ToQColor(font_.Color));
    widget->setPalette(palette);
    widget_->SetText(ToQString(caption_));
    widget->setGeometry(left_, top_, width_, height_);
    widget_->FitContent();
    width_ = widget->width();
    height_ = widget->height();
}
