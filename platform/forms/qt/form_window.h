// The Qt window behind a TForm: it shows the form's canvas and turns Qt's input events into
// the form's handlers. It never draws anything of its own; a render pass never runs in here.
#pragma once

#include <QWidget>

#include <cstdint>

#include "platform/forms/form.h"
#include "platform/forms/peers.h"

class FormWindow : public QWidget, public FormPeer {
public:
    FormWindow(TForm* form, int clientWidth, int clientHeight);
    ~FormWindow() override;

    // The window behind a form; every form's peer is one.
    static FormWindow* Of(const TForm* form) { return static_cast<FormWindow*>(form->Peer()); }

    TForm* Form() const { return form_; }
    // The button a dialog key presses on this form: for Enter the focused button, else the
    // Default one; for Esc the Cancel one. Null when there is none.
    TButton* DialogButtonFor(uint16_t vk) const;

    int Left() const override { return x(); }
    void SetLeft(int left) override { move(left, y()); }
    int Top() const override { return y(); }
    void SetTop(int top) override { move(x(), top); }
    int ClientWidth() const override { return width(); }
    int ClientHeight() const override { return height(); }
    std::string Caption() const override;
    void SetCaption(const std::string& caption) override;
    bool Visible() const override { return isVisible(); }
    void Show(const TFont& font) override;
    void Hide() override { hide(); }
    void Repaint() override { update(); }
    void ReleasePicture() override;
    std::unique_ptr<ControlPeer> MakeLabel(TLabel* label) override;
    std::unique_ptr<ButtonPeer> MakeButton(TButton* button) override;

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
