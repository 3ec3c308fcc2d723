// The process's compute pool for the tests and benchmarks: the program's, made again on demand,
// with its work counted (compute_pool_hooks.h).
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <system_error>
#include <thread>
#include <vector>

#include "compute/process_pool.h"
#include "platform/runtime/processors.h"
#include "tests/compute_support/compute_pool_hooks.h"

namespace {

// All but the counters are read and written on the user-interface thread only.
struct TTestPool {
    // Room for the requests alive at once (a few), so that noting one allocates nothing: tests
    // that make the program's allocations fail count on that.
    TTestPool() { requests.reserve(64); }

    bool made = false;
    int workerStartLimit = -1;
    std::chrono::microseconds waitBeforeEvents = kWaitBeforeEvents;
    int64_t countsTaken = 0;
    std::atomic<int64_t> orbitsStarted{0};
    std::vector<std::weak_ptr<TPixelRequest>> requests;
    // Last: destroyed first, its workers joined while the counters they note into still live.
    std::unique_ptr<TComputePool> pool;
};

TTestPool& TestPool()
{
    static TTestPool state;
    return state;
}

void MakePool(int threads)
{
    TTestPool& state = TestPool();
    state.made = true;
    state.pool.reset();  // joins the workers of the pool before
    int asked = 0;
    state.pool = MakeComputePool(threads, RefusingStarter(state.workerStartLimit, asked));
}

}  // namespace

TComputePool* ComputePool()
{
    TTestPool& state = TestPool();
    if (!state.made)
        MakePool(ComputeThreadsFromText(std::getenv("ZEPHRANE_THREADS"), AvailableProcessors()));
    return state.pool.get();
}

std::shared_ptr<TPixelRequest> MakeRequest(const TPixelInputs& inputs)
{
    auto request = std::make_shared<TPixelRequest>(inputs);
    std::vector<std::weak_ptr<TPixelRequest>>& requests = TestPool().requests;
    std::erase_if(requests, [](const auto& made) { return made.expired(); });
    requests.push_back(request);
    return request;
}

std::chrono::microseconds WaitBeforeEvents() { return TestPool().waitBeforeEvents; }

void NoteCountTakenFromPool() { ++TestPool().countsTaken; }

void NoteOrbitStarted() { TestPool().orbitsStarted.fetch_add(1, std::memory_order_relaxed); }

void SetComputeThreads(int threads) { MakePool(threads); }

int ComputeThreads()
{
    TComputePool* pool = ComputePool();
    return pool != nullptr ? pool->Workers() + 1 : 1;
}

void SetWorkerStartLimit(int started) { TestPool().workerStartLimit = started; }

TThreadStarter RefusingStarter(int allowed, int& asked)
{
    return [allowed, &asked](std::function<void(std::stop_token)> work) {
        if (allowed >= 0 && asked++ >= allowed)
            throw std::system_error(EAGAIN, std::generic_category(), "thread refused");
        return StartThread(std::move(work));
    };
}

int64_t CountsTakenFromPool() { return TestPool().countsTaken; }

int64_t OrbitsStarted() { return TestPool().orbitsStarted.load(std::memory_order_relaxed); }

bool RequestsReleased(std::chrono::milliseconds timeout)
{
    const auto end = std::chrono::steady_clock::now() + timeout;
    std::vector<std::weak_ptr<TPixelRequest>>& requests = TestPool().requests;
    for (;;) {
        std::erase_if(requests, [](const auto& made) { return made.expired(); });
        if (requests.empty())
            return true;
        if (std::chrono::steady_clock::now() >= end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

void SetWaitBeforeEvents(std::chrono::microseconds wait) { TestPool().waitBeforeEvents = wait; }
