// The stack of the main thread, which runs the windows and every handler of the program.
//
// Every key press handled inside a yield runs a complete nested render pass on this one
// stack, so presses that come faster than a pass ends deepen it for as long as they come.
// It is made large enough that no human input reaches its end: one nested press takes about
// 2.6 KiB (4.8 KiB with AddressSanitizer), a key held at 30 presses a second about 80 KiB a
// second. The application refuses handlers nested deeper than what it holds with a margin
// (MaxHandlerDepth in platform/forms/handler.h).
#pragma once

#include <cstddef>

// What the main thread's stack may grow to. Pages are taken from memory only as the stack
// reaches them.
inline constexpr std::size_t kMainStackBytes = std::size_t{1} << 30;

// Call first in main, before any other thread or library starts. When the stack limit is
// below kMainStackBytes and may be raised, raises it and starts the program again with the
// same argv and environment, untouched; returns in the program that runs with the stack.
// Where the limit cannot be raised or the program not started again, returns with the
// limit as it was: MainStackBytes() then tells how much there is.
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

// The bytes the main thread's stack may grow to: its limit, or kMainStackBytes when the limit
// is higher or unlimited.
std::size_t MainStackBytes();
