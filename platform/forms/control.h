// A child control on a form: the properties every control shares. The control keeps them
// itself and pushes them to its widget, which exists only while the control has a parent.
#pragma once

#include <memory>
#include <string>

#include "platform/forms/component.h"
#include "platform/forms/font.h"

class TForm;
class FormPeer;
class ControlPeer;  // the widget behind a control

// Position and size in client pixels, caption, font.
class TControl : public TComponent {
public:
    explicit TControl(TComponent* Owner);
    ~TControl() override;

    void SetParent(TForm* parent);
    TForm* Parent() const { return parent_; }
    void SetBounds(int left, int top, int width, int height);
    int Left() const;
    int Top() const;
    int Width() const;
    int Height() const;
    std::string Caption() const { return caption_; }
    void SetCaption(const std::string& caption);
    TFont Font() const { return font_; }
    void SetFont(const TFont& font);

protected:
    virtual std::unique_ptr<ControlPeer> MakePeer(FormPeer& parent) = 0;
    ControlPeer* Peer() const { return peer_.get(); }

private:
    void ApplyAll();

    TForm* parent_ = nullptr;
    std::unique_ptr<ControlPeer> peer_;
    int left_ = 0, top_ = 0, width_ = 0, height_ = 0;
    std::string caption_;
    TFont font_;
};
