/*
 * Shows a TLabel as a Qt label that leaves mouse events to the window beneath it.
 */
#include "platform/forms/qt/label_text.h"

#include "platform/forms/label.h"
#include "platform/forms/qt/control_look.h"

LabelText::LabelText(QWidget* window, TLabel* label) : QLabel(window), label_(label)
{
    setTextFormat(Qt::PlainText);
    setMargin(0);
    setAutoFillBackground(false);  // the form's canvas shows through
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

TControl* LabelText::Control() const { return label_; }

void LabelText::Apply()
{
    // sizeHint() measures the label as it stands, so the look must be applied first.
    ApplyControlLook(*this, *label_);
    if (label_->AutoSize)
        resize(sizeHint());
}
