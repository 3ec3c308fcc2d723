// A push button on a form.
#pragma once

#include <memory>

#include "platform/forms/control.h"
#include "platform/forms/events.h"

// Enter presses the focused button, or the Default one when no button has the focus; Esc
// presses the Cancel one. TabOrder follows creation order.
class TButton : public TControl {
public:
    explicit TButton(TComponent* Owner);
    bool Default = false;
    bool Cancel = false;
    TNotifyEvent OnClick;
    void Click();  // as a press of the button: runs OnClick
    void SetFocus();
    bool Focused() const;

protected:
    std::unique_ptr<ControlPeer> MakePeer(FormPeer& parent) override;
};
