// Labels and buttons on a form. A control keeps its properties itself and pushes them to its
// widget whenever they change; the widget exists only while the control has a parent form.
#include <QKeyEvent>
#include <QPalette>

#include "platform/forms/application.h"
#include "platform/forms/control_widget.h"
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

TLabel::TLabel(TComponent* Owner) : TControl(Owner) {}

std::unique_ptr<ControlWidget> TLabel::MakeWidget(FormWindow* parent)
{
    return std::make_unique<LabelWidget>(parent, this);
}

LabelWidget::LabelWidget(QWidget* parent, const TLabel* label)
    : ControlWidget(new QLabel(parent)), label_(label)
{
    auto* qlabel = static_cast<QLabel*>(Widget());
    qlabel->setTextFormat(Qt::PlainText);
    qlabel->setMargin(0);
    qlabel->setAutoFillBackground(false);  // the form's canvas shows through
    qlabel->setAttribute(Qt::WA_TransparentForMouseEvents);
}

void LabelWidget::SetText(const QString& text)
{
    if (auto* qlabel = static_cast<QLabel*>(Widget()))
        qlabel->setText(text);
}

void LabelWidget::FitContent()
{
    if (QWidget* widget = Widget(); widget != nullptr && label_->AutoSize)
        widget->resize(widget->sizeHint());
}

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

ButtonPush::ButtonPush(QWidget* parent, TButton* button) : QPushButton(parent), button_(button)
{
    setAutoDefault(false);
    connect(this, &QPushButton::clicked, this, [button] { button->Click(); });
}

void ButtonPush::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Escape:
        event->ignore();
        return;
    default:
        QPushButton::keyPressEvent(event);
    }
}

ButtonWidget::ButtonWidget(QWidget* parent, TButton* button)
    : ControlWidget(new ButtonPush(parent, button))
{
}

void ButtonWidget::SetText(const QString& text)
{
    if (auto* push = static_cast<ButtonPush*>(Widget()))
        push->setText(text);
}
