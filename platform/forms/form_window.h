// The Qt window behind a TForm: it shows the form's canvas and turns Qt's input events into
// the form's handlers. It never draws anything of its own; a render pass never runs in here.
#pragma once

#include <QWidget>

#include <cstdint>

#include "platform/forms/form.h"

class TButton;

class FormWindow : public QWidget {
public:
    FormWindow(TForm* form, int clientWidth, int clientHeight);

    TForm* Form() const { return form_; }
    // The button a dialog key presses on this form: for Enter the focused button, else the
    // Default one; for Esc the Cancel one. Null when there is none.
    TButton* DialogButtonFor(uint16_t vk) const;
    // Gives back the native window and the copy of the canvas kept for the screen, at the
    // next turn of the event loop if the window is hidden then; showing it makes them afresh.
    void ReleaseScreenBuffer();

protected:
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void DeliverButtonEvent(QMouseEvent* event, TMouseEvent handler);

    TForm* form_;
};
