/*
 * Holds a copy of the window system's factories and hands it out only once both are set;
 * registering again replaces it.
 */
#include "platform/forms/peers.h"

#include <stdexcept>

namespace {

TWindowSystem registered;

}  // namespace

void RegisterWindowSystem(const TWindowSystem& system) { registered = system; }

const TWindowSystem& WindowSystem()
{
    if (registered.MakeApplication == nullptr || registered.MakeForm == nullptr)
        throw std::logic_error("no window system registered before the application started");
    return registered;
}
