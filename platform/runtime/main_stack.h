// The stack of the main thread, which runs the windows and every handler of the program.
//
// Every key press handled inside a yield runs a complete nested render pass on this one
// stack, so presses that come faster than a pass ends deepen it for as long as they come.
// It is made large enough that no human input reaches its end: one nested press takes about
// 2.6 KiB (4.8 KiB with AddressSanitizer), a key held at 30 presses a second about 80 KiB a
// second. The application refuses handlers nested deeper than what it holds with a margin
// (MaxHandlerDepth and HandlerStackFloor in platform/forms/handler.h); where the limit cannot
// be raised, the stack left is measured from its end (MainStackBounds).
#pragma once

#include <sys/resource.h>

#include <cstddef>
#include <cstdint>

// What the main thread's stack may grow to. Pages are taken from memory only as the stack
// reaches them.
inline constexpr std::size_t kMainStackBytes = std::size_t{1} << 30;

// Call first in main, before any other thread or library starts. When the stack limit is
// below kMainStackBytes and may be raised, raises it and starts the program again with the
// same argv and environment, untouched, by the path it was started by (so the system shows
// it under its own name); returns in the program that runs with the stack. Where the limit
// cannot be raised or the program not started again, returns with the limit as it was:
// MainStackBytes() then tells how much there is.
//
// Why start again rather than run the program on a thread with a large stack:
// - the kernel sets the gap between the stack and the lowest mapping below it from the stack
//   limit when a program starts; a limit raised later lets the stack grow only until it meets
//   a mapping placed for the old limit, so the limit must be in place at exec;
// - the main thread's stack is taken from memory only as it grows, also under strict
//   overcommit accounting, where a thread's 1 GiB stack mapping is charged in full at once;
// - Qt's application and its windows stay on the thread Qt and the window system see as the
//   main one, and AddressSanitizer takes the main thread's bounds from the stack limit (up
//   to 1 GiB, exactly this size).
// The raised limit would also be every new thread's default stack size; threads started
// later get the usual 8 MiB instead.
void ReserveMainStack(char** argv);

// What ReserveMainStack decides on.
struct TStackRestartFacts {
    bool SecureExec = false;    // setuid, setgid or capabilities: every exec resets the limit
    bool ExeIsProgram = false;  // /proc/self/exe is this program, not a loader or tool running it
    bool HavePath = false;      // a path names the program's file, to start it again by
    rlim_t Soft = 0;            // the stack limit now
    rlim_t Hard = 0;
};

// The soft stack limit to start the program again with, or 0 to run on the stack it has.
// Once started again the limit is in place, so the program starts again at most once.
rlim_t StackLimitToRestartWith(const TStackRestartFacts& facts);

// The bytes the main thread's stack may grow to: its limit, or kMainStackBytes when the limit
// is higher or unlimited.
std::size_t MainStackBytes();

// Where the main thread's stack ends: the lowest address it may grow down to (by its limit,
// or the mapping below it), and its size from its top. Both 0 when they cannot be told.
// Call on the main thread.
struct TStackBounds {
    std::uintptr_t End = 0;
    std::size_t Bytes = 0;
};
TStackBounds MainStackBounds();
