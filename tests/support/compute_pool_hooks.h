// What the tests and benchmarks change or read of the compute pool of the process; the
// program itself never calls these (compute/compute_pool.cpp defines them).
#pragma once

#include <chrono>
#include <cstdint>

// Replaces the pool: threads computing threads in all, 1 for none. Call from the
// user-interface thread; requests already handed out stay valid.
void SetComputeThreads(int threads);

// Starting a worker fails, as when the system refuses a thread, once `started` workers of a
// pool have started; negative: never.
void SetWorkerStartLimit(int started);

// The counts the render passes of this process took from the pool rather than computing them.
int64_t CountsTakenFromPool();

// The orbits started by the workers and the render passes of this process: one per pixel
// computed, as no count is computed twice.
int64_t OrbitsStarted();

// How long a render pass waits for a worker's count before it lets events run (by default
// kWaitBeforeEvents, compute/pixel_job.h). Tests that place events at exact yields make it
// long, so that no yield comes from a worker that happened to be slow.
void SetWaitBeforeEvents(std::chrono::microseconds wait);
