// What the tests and benchmarks change or read of the compute pool of the process; the
// program itself never calls these (compute/compute_pool.cpp defines them).
#pragma once

#include <cstdint>

// Replaces the pool: threads computing threads in all, 1 for none. Call from the
// user-interface thread; requests already handed out stay valid.
void SetComputeThreads(int threads);

// Starting a worker fails, as when the system refuses a thread, once `started` workers of a
// pool have started; negative: never.
void SetWorkerStartLimit(int started);

// The counts the render passes of this process took from the pool rather than computing them.
int64_t CountsTakenFromPool();
