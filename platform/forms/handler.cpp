#include "platform/forms/handler.h"

#include <climits>
#include <cstdio>
#include <exception>
#include <new>
#include <utility>

#include "platform/forms/memory_reserve.h"

namespace {

// Made while memory is plentiful: reporting an allocation failure allocates nothing.
const EOutOfMemory kOutOfMemory;
const EForeignError kForeignError;

struct THandlers {
    TErrorReceiver receiver;
    int depth = 0;
    int maxDepth = INT_MAX;
    uintptr_t stackFloor = 0;
    bool delivering = true;  // false while a handler runs, until it yields
};

THandlers& Handlers()
{
    static THandlers handlers;
    return handlers;
}

// One handler on the stack: counted while it runs, and not delivered by the event loop itself.
class TNesting {
public:
    explicit TNesting(THandlers& handlers)
        : handlers_(handlers), wasDelivering_(std::exchange(handlers.delivering, false))
    {
        ++handlers_.depth;
    }
    ~TNesting()
    {
        --handlers_.depth;
        handlers_.delivering = wasDelivering_;
    }
    TNesting(const TNesting&) = delete;
    TNesting& operator=(const TNesting&) = delete;

private:
    THandlers& handlers_;
    bool wasDelivering_;
};

// The guard's error goes straight to the receiver: deep in the stack, a throw is what the
// sanitizers' stack bookkeeping handles worst.
void Refuse(THandlers& handlers, TObject* sender)
{
    if (!handlers.receiver)
        throw EStackOverflow();
    handlers.receiver(sender, EStackOverflow());
}

// The frames between RunHandler's and the handler's own (the catch that guards it, the
// std::function call), with room to spare for the sanitizers' larger frames.
constexpr uintptr_t kHandlerEntryBytes = 4096;

// Measured where the handler would start, not estimated from the depth: what a nesting costs
// depends on the build, the platform and the event. The handler's frame lies below this one
// by the frames that call it, so the floor holds for the handler itself.
bool StackTooLow(const THandlers& handlers)
{
    return reinterpret_cast<uintptr_t>(__builtin_frame_address(0)) <
        handlers.stackFloor + kHandlerEntryBytes;
}

// The reserve goes back first, so that the box has memory to be built with.
void ReportOutOfMemory(THandlers& handlers, TObject* sender)
{
    ReleaseMemoryReserve();
    handlers.receiver(sender, kOutOfMemory);
}

// The user reads a Japanese text; the English detail is for whoever reads standard error.
void ReportForeignError(THandlers& handlers, TObject* sender, const char* detail)
{
    std::fputs("Zephrane: ", stderr);
    std::fputs(detail, stderr);
    std::fputs("\n", stderr);
    handlers.receiver(sender, kForeignError);
}

}  // namespace

void RunHandler(TObject* sender, const std::function<void()>& handler)
{
    THandlers& handlers = Handlers();
    if (handlers.delivering && (handlers.depth >= handlers.maxDepth || StackTooLow(handlers))) {
        Refuse(handlers, sender);
        return;
    }
    TNesting nesting(handlers);
    if (!handlers.receiver) {
        handler();
        return;
    }
    try {
        handler();
    } catch (...) {
        ReceiveCurrentError(sender);
    }
    TakeMemoryReserve();  // again, once memory allows: a no-op while it is held
}

void ReceiveCurrentError(TObject* sender)
{
    THandlers& handlers = Handlers();
    if (!handlers.receiver)
        throw;
    try {
        throw;
    } catch (const Exception& error) {
        handlers.receiver(sender, error);
    } catch (const std::bad_alloc&) {
        ReportOutOfMemory(handlers, sender);
    } catch (const std::exception& error) {
        ReportForeignError(handlers, sender, error.what());
    } catch (...) {
        ReportForeignError(handlers, sender, "an exception of no standard type");
    }
}

// A receiver can show errors: from now on memory is set aside for the box.
void SetErrorReceiver(TErrorReceiver receiver)
{
    Handlers().receiver = std::move(receiver);
    if (Handlers().receiver)
        TakeMemoryReserve();
}

int HandlerDepth() { return Handlers().depth; }

int MaxHandlerDepth() { return Handlers().maxDepth; }

void SetMaxHandlerDepth(int depth) { Handlers().maxDepth = depth; }

uintptr_t HandlerStackFloor() { return Handlers().stackFloor; }

void SetHandlerStackFloor(uintptr_t floor) { Handlers().stackFloor = floor; }

TEventDelivery::TEventDelivery() : was_(std::exchange(Handlers().delivering, true)) {}

TEventDelivery::~TEventDelivery() { Handlers().delivering = was_; }
