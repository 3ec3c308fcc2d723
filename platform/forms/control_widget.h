// The Qt widgets behind TLabel and TButton. A ControlWidget owns its QWidget, which also has
// the form's window as its Qt parent; whichever side goes first, the widget is deleted once.
#pragma once

#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QString>

#include "platform/forms/form.h"

class ControlWidget {
public:
    explicit ControlWidget(QWidget* widget) : widget_(widget) {}
    virtual ~ControlWidget() { delete widget_.data(); }
    ControlWidget(const ControlWidget&) = delete;
    ControlWidget& operator=(const ControlWidget&) = delete;

    QWidget* Widget() const { return widget_.data(); }
    virtual void SetText(const QString& text) = 0;
    // Called after every change of text, font or bounds: a label with AutoSize fits its text.
    virtual void FitContent() {}

private:
    QPointer<QWidget> widget_;
};

class LabelWidget : public ControlWidget {
public:
    LabelWidget(QWidget* parent, const TLabel* label);
    void SetText(const QString& text) override;
    void FitContent() override;

private:
    const TLabel* label_;
};

// Enter and Esc belong to the form's dialog keys, so the button passes them up to its form.
class ButtonPush : public QPushButton {
public:
    ButtonPush(QWidget* parent, TButton* button);
    TButton* Button() const { return button_; }

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    TButton* button_;
};

class ButtonWidget : public ControlWidget {
public:
    ButtonWidget(QWidget* parent, TButton* button);
    void SetText(const QString& text) override;
};
