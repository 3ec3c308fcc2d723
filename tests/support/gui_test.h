// Helpers for GUI tests running under gui_test_main.cpp.
#pragma once

#include <string>
#include <vector>

#include "platform/forms/application.h"
#include "platform/forms/handler.h"

// Records the errors that reach the application while it lives, instead of failing the test.
class ErrorLog {
public:
    ErrorLog() : previous_(Application->OnException)
    {
        Application->OnException = [this](TObject* sender, const Exception& error) {
            senders.push_back(sender);
            messages.push_back(error.Message());
        };
    }
    ~ErrorLog() { Application->OnException = previous_; }
    ErrorLog(const ErrorLog&) = delete;
    ErrorLog& operator=(const ErrorLog&) = delete;

    std::vector<TObject*> senders;
    std::vector<std::string> messages;

private:
    decltype(TApplication::OnException) previous_;
};

// Lowers (or raises) the application's guard on nested dispatches for one test.
class DispatchDepthLimit {
public:
    explicit DispatchDepthLimit(int depth) : saved_(MaxHandlerDepth())
    {
        SetMaxHandlerDepth(depth);
    }
    ~DispatchDepthLimit() { SetMaxHandlerDepth(saved_); }
    DispatchDepthLimit(const DispatchDepthLimit&) = delete;
    DispatchDepthLimit& operator=(const DispatchDepthLimit&) = delete;

private:
    int saved_;
};

// Sets the lowest stack address at which the event loop delivers a handler, for one test.
class HandlerStackFloorAt {
public:
    explicit HandlerStackFloorAt(uintptr_t floor) : saved_(HandlerStackFloor())
    {
        SetHandlerStackFloor(floor);
    }
    ~HandlerStackFloorAt() { SetHandlerStackFloor(saved_); }
    HandlerStackFloorAt(const HandlerStackFloorAt&) = delete;
    HandlerStackFloorAt& operator=(const HandlerStackFloorAt&) = delete;

private:
    uintptr_t saved_;
};

// Delivers what is queued, including what the delivered events queue in turn.
inline void PumpEvents(int rounds = 3)
{
    for (int i = 0; i < rounds; ++i)
        Application->ProcessMessages();
}
