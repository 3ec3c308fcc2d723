#include "platform/forms/button.h"

#include "platform/forms/button_push.h"
#include "platform/forms/control_widget.h"
#include "platform/forms/form_window.h"
#include "platform/forms/handler.h"

namespace {

class ButtonWidget : public ControlWidget {
public:
    ButtonWidget(QWidget* parent, TButton* button) : ControlWidget(new ButtonPush(parent, button))
    {
    }

    void SetText(const QString& text) override
    {
        if (auto* push = static_cast<ButtonPush*>(Widget()))
            push->setText(text);
    }
};

}  // namespace

TButton::TButton(TComponent* Owner) : TControl(Owner) {}

std::unique_ptr<ControlWidget> TButton::MakeWidget(FormWindow* parent)
{
    // As on a dialog, the focus moves among the buttons only; the form's keys still reach it
    // when no button has the focus.
    parent->setFocusPolicy(Qt::NoFocus);
    return std::make_unique<ButtonWidget>(parent, this);
}

void TButton::Click()
{
    if (const TNotifyEvent handler = OnClick)
        RunHandler(this, [this, &handler] { handler(this); });
}

void TButton::SetFocus()
{
    if (QWidget* widget = Widget() ? Widget()->Widget() : nullptr)
        widget->setFocus(Qt::OtherFocusReason);
}

// The window's focus widget, not the application's: a form that is not active still knows
// which of its buttons will have the focus when it is.
bool TButton::Focused() const
{
    QWidget* widget = Widget() ? Widget()->Widget() : nullptr;
    return widget != nullptr && widget->window()->focusWidget() == widget;
}
