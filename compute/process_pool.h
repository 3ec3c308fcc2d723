// The compute pool of the process, as the render passes reach it. The program links
// process_pool.cpp, which makes the pool once from ZEPHRANE_THREADS; the tests and benchmarks
// link tests/compute_support/test_process_pool.cpp in its place: a pool they can make again
// with other threads, whose work they count.
#pragma once

#include <chrono>
#include <memory>

#include "compute/compute_pool.h"
#include "compute/pixel_count.h"
#include "compute/work_notes.h"

// Null when the user-interface thread computes alone (also when the system let no worker start).
TComputePool* ComputePool();

// A new request for the pool to work on.
std::shared_ptr<TPixelRequest> MakeRequest(const TPixelInputs& inputs);

// How long a render pass waits for a worker's count before it lets events run: the wait then
// goes on, events running about this often. The program's is kWaitBeforeEvents, a millisecond:
// a user sees no delay, and a wait that short is rare.
inline constexpr std::chrono::microseconds kWaitBeforeEvents{1000};
std::chrono::microseconds WaitBeforeEvents();
