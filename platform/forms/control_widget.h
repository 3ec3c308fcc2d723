// The Qt widget behind a control. A ControlWidget owns its QWidget, which also has the form's
// window as its Qt parent; whichever side goes first, the widget is deleted once.
#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

class ControlWidget {
public:
    explicit ControlWidget(QWidget* widget);
    virtual ~ControlWidget();
    ControlWidget(const ControlWidget&) = delete;
    ControlWidget& operator=(const ControlWidget&) = delete;

    QWidget* Widget() const { return widget_.data(); }
    virtual void SetText(const QString& text) = 0;
    // Called after every change of text, font or bounds: a label with AutoSize fits its text.
    virtual void FitContent() {}

private:
    QPointer<QWidget> widget_;
};
