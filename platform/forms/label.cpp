/*
 * The parent's window peer picks and builds the label's widget.
 */
#include "platform/forms/label.h"

#include "platform/forms/peers.h"

TLabel::TLabel(TComponent* Owner) : TControl(Owner) {}

std::unique_ptr<ControlPeer> TLabel::MakePeer(FormPeer& parent) { return parent.MakeLabel(this); }
