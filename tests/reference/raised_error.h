// Capturing an error a call raises, for the tests and fuzz targets: one try/catch for all of
// them, so a check reads as what it checks.
#pragma once

#include <optional>
#include <string>
#include <utility>

#include "platform/runtime/errors.h"

namespace reference {

// Whether `action` raised an error of kind E; an error of another kind passes through.
template <class E = Exception, class Action> bool Raises(Action&& action)
{
    try {
        std::forward<Action>(action)();
    } catch (const E&) {
        return true;
    }
    return false;
}

// The message of the error of kind E that `action` raised, or nothing when it raised none.
template <class E = Exception, class Action>
std::optional<std::string> RaisedMessage(Action&& action)
{
    try {
        std::forward<Action>(action)();
    } catch (const E& error) {
        return error.Message();
    }
    return std::nullopt;
}

}  // namespace reference
