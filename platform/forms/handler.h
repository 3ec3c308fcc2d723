// The one way into the program's handlers. What a handler raises goes to the receiver the
// application installs (OnException or the error box), so no exception ever unwinds through
// Qt's event delivery, and the program keeps running.
#pragma once

#include <cstdint>
#include <functional>

#include "platform/forms/component.h"
#include "platform/runtime/errors.h"

using TErrorReceiver = std::function<void(TObject* Sender, const Exception& E)>;

// Runs the handler; an error it raises goes to the receiver with the sender. With no receiver
// (no application yet) nothing could show the error, so it reaches the caller. A failed
// allocation reaches the receiver as EOutOfMemory, after the memory reserve has been given
// back (memory_reserve.h), and any other std::exception as EForeignError, its what() on
// standard error. The reserve is taken again after the handler when memory allows.
// Handlers nest without bound only through the event loop: a yield delivers the next key press
// into the pass of the one before. A handler the event loop delivers while MaxHandlerDepth()
// handlers are on the stack, or with the stack below HandlerStackFloor(), is not run; it raises
// EStackOverflow instead. A handler run directly
// by another (its repaint, a new form's OnCreate) is part of that one and never refused, so a
// refused press leaves nothing half done.
void RunHandler(TObject* sender, const std::function<void()>& handler);

// From a catch block: the error being handled goes to the receiver as a handler's would (a
// failed allocation as EOutOfMemory, and so on), or, with no receiver, on to the caller. The
// event loop uses it for what leaves the window system's own code outside every handler.
void ReceiveCurrentError(TObject* sender);

// The application installs itself while it lives; an empty receiver removes it.
void SetErrorReceiver(TErrorReceiver receiver);

// Handlers now on the stack, and how many the event loop may nest (the application sets it
// from the main thread's stack; tests lower it).
int HandlerDepth();
int MaxHandlerDepth();
void SetMaxHandlerDepth(int depth);
// The lowest stack address at which the event loop still delivers a handler (0: anywhere):
// the stack's end and the room left there for what the deepest handler runs without nesting.
std::uintptr_t HandlerStackFloor();
void SetHandlerStackFloor(std::uintptr_t floor);

// Marks where the event loop delivers events (the main loop, a yield, a modal box): a handler
// started inside it nests one deeper and is subject to the guard.
class TEventDelivery {
public:
    TEventDelivery();
    ~TEventDelivery();
    TEventDelivery(const TEventDelivery&) = delete;
    TEventDelivery& operator=(const TEventDelivery&) = delete;

private:
    bool was_;
};
