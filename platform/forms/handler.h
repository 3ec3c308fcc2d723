// The one way into the program's handlers. What a handler raises goes to the receiver the
// application installs (OnException or the error box), so no exception ever unwinds through
// Qt's event delivery, and the program keeps running.
#pragma once

#include <functional>

#include "platform/forms/component.h"
#include "platform/runtime/errors.h"

using TErrorReceiver = std::function<void(TObject* Sender, const Exception& E)>;

// Runs the handler; an error it raises goes to the receiver with the sender. With no receiver
// (no application yet) nothing could show the error, so it reaches the caller.
void RunHandler(TObject* sender, const std::function<void()>& handler);

// The application installs itself while it lives; an empty receiver removes it.
void SetErrorReceiver(TErrorReceiver receiver);
