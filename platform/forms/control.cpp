// A control keeps its properties itself and pushes them to its widget whenever they change;
// the widget exists only while the control has a parent form.
#include "platform/forms/control.h"

#include "platform/forms/form.h"
#include "platform/forms/peers.h"

TControl::TControl(TComponent* Owner) : TComponent(Owner) {}

TControl::~TControl() = default;

void TControl::SetParent(TForm* parent)
{
    if (parent == parent_)
        return;
    peer_.reset();
    parent_ = parent;
    if (parent_ != nullptr) {
        peer_ = MakePeer(*parent_->Peer());
        ApplyAll();
        peer_->Show();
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
    if (!peer_)
        return;
    peer_->Apply();
    width_ = peer_->Width();
    height_ = peer_->Height();
}
