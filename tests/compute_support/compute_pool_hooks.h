// What the tests and benchmarks change or read of the compute pool of the process. They link
// test_process_pool.cpp in place of the program's compute/process_pool.cpp: by default its pool
// is the program's (ZEPHRANE_THREADS, the program's wait), and everything below can change it.
#pragma once

#include <chrono>
#include <cstdint>

#include "compute/compute_pool.h"

// Replaces the pool: threads computing threads in all, 1 for none. Call from the
// user-interface thread; requests already handed out stay valid.
void SetComputeThreads(int threads);
// Computing threads in use, the user-interface thread included: those that started.
int ComputeThreads();

// Starting a worker fails, as when the system refuses a thread, once `started` workers of a
// pool have started; negative: never. Applies to the pools made from now on.
void SetWorkerStartLimit(int started);

// A starter that lets `allowed` threads start and refuses every later one as the system does
// (negative: refuses none), counting in `asked` the threads asked for. Used while `asked` lives.
TThreadStarter RefusingStarter(int allowed, int& asked);

// The counts the render passes of this process took from the pool rather than computing them.
int64_t CountsTakenFromPool();

// The orbits started by the workers and the render passes of this process: one per pixel
// computed, as no count is computed twice.
int64_t OrbitsStarted();

// Whether every request made so far has been given up by everyone (windows and workers),
// waiting up to `timeout` for the workers to let theirs go.
bool RequestsReleased(std::chrono::milliseconds timeout);

// How long a render pass waits for a worker's count before it lets events run (by default
// kWaitBeforeEvents, compute/process_pool.h). Tests that place events at exact yields make it
// long, so that no yield comes from a worker that happened to be slow.
void SetWaitBeforeEvents(std::chrono::microseconds wait);
