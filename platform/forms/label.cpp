#include "platform/forms/label.h"

#include <QLabel>

#include "platform/forms/control_widget.h"
#include "platform/forms/form_window.h"

namespace {

class LabelWidget : public ControlWidget {
public:
    LabelWidget(QWidget* parent, const TLabel* label)
        : ControlWidget(new QLabel(parent)), label_(label)
    {
        auto* qlabel = static_cast<QLabel*>(Widget());
        qlabel->setTextFormat(Qt::PlainText);
        qlabel->setMargin(0);
        qlabel->setAutoFillBackground(false);  // the form's canvas shows through
        qlabel->setAttribute(Qt::WA_TransparentForMouseEvents);
    }

    void SetText(const QString& text) override
    {
        if (auto* qlabel = static_cast<QLabel*>(Widget()))
            qlabel->setText(text);
    }

    void FitContent() override
    {
        if (QWidget* widget = Widget(); widget != nullptr && label_->AutoSize)
            widget->resize(widget->sizeHint());
    }

private:
    const TLabel* label_;
};

}  // namespace

TLabel::TLabel(TComponent* Owner) : TControl(Owner) {}

std::unique_ptr<ControlWidget> TLabel::MakeWidget(FormWindow* parent)
{
    return std::make_unique<LabelWidget>(parent, this);
}
