#include "platform/forms/handler.h"

#include <exception>
#include <utility>

namespace {

TErrorReceiver& Receiver()
{
    static TErrorReceiver receiver;
    return receiver;
}

}  // namespace

void RunHandler(TObject* sender, const std::function<void()>& handler)
{
    const TErrorReceiver& receive = Receiver();
    if (!receive) {
        handler();
        return;
    }
    try {
        handler();
    } catch (const Exception& error) {
        receive(sender, error);
    } catch (const std::exception& error) {
        receive(sender, Exception(error.what()));
    }
}

void SetErrorReceiver(TErrorReceiver receiver) { Receiver() = std::move(receiver); }
