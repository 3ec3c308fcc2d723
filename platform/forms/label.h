// Static text on a form.
#pragma once

#include <memory>

#include "platform/forms/control.h"

// With AutoSize (the default) it sizes itself to its caption.
class TLabel : public TControl {
public:
    explicit TLabel(TComponent* Owner);
    bool AutoSize = true;

protected:
    std::unique_ptr<ControlPeer> MakePeer(FormPeer& parent) override;
};
