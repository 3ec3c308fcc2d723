/*
 * Passes presses to OnClick and focus calls to the button's widget, which exists only while the
 * button has a parent form.
 */
#include "platform/forms/button.h"

#include "platform/forms/handler.h"
#include "platform/forms/peers.h"

TButton::TButton(TComponent* Owner) : TControl(Owner) {}

std::unique_ptr<ControlPeer> TButton::MakePeer(FormPeer& parent) { return parent.MakeButton(this); }

void TButton::Click()
{
    // The handler runs from a copy, so it may reassign OnClick meanwhile.
    if (const TNotifyEvent handler = OnClick)
        RunHandler(this, [this, &handler] { handler(this); });
}

void TButton::SetFocus()
{
    if (ButtonPeer* peer = static_cast<ButtonPeer*>(Peer()))
        peer->SetFocus();
}

bool TButton::Focused() const
{
    const auto* peer = static_cast<const ButtonPeer*>(Peer());
    return peer != nullptr && peer->Focused();
}
