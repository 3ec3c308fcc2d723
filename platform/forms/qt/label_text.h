// The Qt label behind a TLabel: plain text over the form's canvas, which shows through it.
#pragma once

#include <QLabel>

#include "platform/forms/peers.h"

class LabelText : public QLabel, public ControlPeer {
public:
    LabelText(QWidget* window, TLabel* label);

    TControl* Control() const override;
    void Apply() override;
    int Width() const override { return width(); }
    int Height() const override { return height(); }
    void Show() override { show(); }

private:
    TLabel* label_;
};
