#include "compute/process_pool.h"

#include <cstdlib>

#include "platform/runtime/processors.h"

// Made on first use; destroyed at the end of the program, which joins the workers. Threads the
// system refused are not asked for again.
TComputePool* ComputePool()
{
    static const std::unique_ptr<TComputePool> pool = MakeComputePool(
        ComputeThreadsFromText(std::getenv("ZEPHRANE_THREADS"), AvailableProcessors()));
    return pool.get();
}

std::shared_ptr<TPixelRequest> MakeRequest(const TPixelInputs& inputs)
{
    return std::make_shared<TPixelRequest>(inputs);
}

std::chrono::microseconds WaitBeforeEvents() { return kWaitBeforeEvents; }
