// Threads that work out escape counts ahead of the render pass. The pass stays on the
// user-interface thread and decides everything the user sees; the workers only fill slots
// of a request that the pass may take a count from when the inputs match bit for bit.
#pragma once

#include <atomic>
#include <cassert>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <stop_token>
#include <thread>
#include <vector>

#include "compute/pixel_count.h"

// One picture's counts for one set of inputs, in the pass's order (column by column, row by
// row). Holds no window: a window that goes away only drops it.
class TPixelRequest {
public:
    // Slot states; a count n is stored as n + kCount.
    static constexpr uint32_t kEmpty = 0;   // nobody has started it
    static constexpr uint32_t kWorker = 1;  // a worker is computing it
    static constexpr uint32_t kPass = 2;    // the user-interface thread is computing it
    static constexpr uint32_t kNone = 3;    // a worker met an error or stopped: nothing recorded
    static constexpr uint32_t kCount = 4;

    // The iterations an orbit runs between two looks at whether it is still wanted (a worker)
    // or two chances for events to run (the render pass): about a millisecond at 150 bits.
    static constexpr int32_t kSliceIterations = 1 << 16;

    explicit TPixelRequest(const TPixelInputs& inputs);  // PixW and PixH >= 0

    const TPixelInputs Inputs;
    const int32_t Columns;  // columns and rows the pass can reach: at most 401 each
    const int32_t Rows;
    const int32_t Pixels;

    int32_t Index(int32_t x, int32_t y) const
    {
        assert(x >= 0 && x < Columns && y >= 0 && y < Rows);
        return x * Rows + y;
    }
    std::atomic<uint32_t>& Slot(int32_t index)
    {
        assert(index >= 0 && index < Pixels);
        return slots_[index];
    }

    // A worker's turn: takes the next two pixels nobody has started and works out their counts
    // in slices, side by side, until both are recorded or the request is dropped; false when
    // no pixel is left.
    bool ComputeNextPair(const std::stop_token& stop);
    // The next pixel nobody has started, now the user-interface thread's (kPass); -1 if none.
    int32_t ClaimNextForPass();
    // Workers start after index from now on (the pass is there).
    void MoveCursorAfter(int32_t index, bool& wasIdle);

    // The slot's last state for a finished orbit: its count, or kNone where it raised.
    static uint32_t FinalState(const TPixelOrbit& orbit);
    // Stores a slot's last state (a count, kNone, or kEmpty for a pixel given back) and wakes
    // whoever waits for it.
    void Record(int32_t index, uint32_t state);
    // Returns when slot index is no longer `state`, or after `timeout`.
    void WaitWhile(int32_t index, uint32_t state, std::chrono::microseconds timeout);

    // Nobody takes counts from this request any more: its workers stop within a slice.
    void Drop() { dropped_.store(true, std::memory_order_relaxed); }
    bool Dropped() const { return dropped_.load(std::memory_order_relaxed); }

private:
    bool Claim(int32_t index, uint32_t by);

    std::unique_ptr<std::atomic<uint32_t>[]> slots_;
    // Written by every thread at every pixel: a cache line of its own, away from the reference
    // count and the inputs that the pass reads at every pixel.
    alignas(64) std::atomic<int64_t> cursor_{0};
    alignas(64) std::atomic<bool> dropped_{false};
    std::atomic<int32_t> waiters_{0};  // threads in WaitWhile
};

// Starts a thread that runs `work`; throws std::system_error when the system refuses one.
using TThreadStarter = std::function<std::jthread(std::function<void(std::stop_token)>)>;

// The system's threads: a std::jthread running `work`.
std::jthread StartThread(std::function<void(std::stop_token)> work);

// Owns the worker threads and joins them in its destructor. Used from the user-interface
// thread only; the workers see nothing but the request in focus.
class TComputePool {
public:
    // Starts up to `workers` threads: as many as `start` lets start (perhaps none).
    explicit TComputePool(int workers, const TThreadStarter& start = StartThread);
    ~TComputePool();
    TComputePool(const TComputePool&) = delete;
    TComputePool& operator=(const TComputePool&) = delete;

    int Workers() const { return static_cast<int>(threads_.size()); }

    // The workers turn to this request once they have finished the pixels they hold.
    void Focus(const std::shared_ptr<TPixelRequest>& request);
    // When request is in focus, the workers take no more pixels of it.
    void Forget(const TPixelRequest* request);
    // Idle workers look at the request in focus again.
    void Wake();

private:
    bool StartWorker(const TThreadStarter& start);
    void Run(std::stop_token stop);

    std::shared_ptr<TPixelRequest> LoadFocus();
    void StoreFocus(std::shared_ptr<TPixelRequest> request);

    // focus_ is copied or replaced only under focusLock_, held for nothing longer than that.
    std::atomic_flag focusLock_;
    std::shared_ptr<TPixelRequest> focus_;
    std::atomic<uint32_t> epoch_{0};          // bumped at every change the workers must see
    const TPixelRequest* focused_ = nullptr;  // the user-interface thread's copy of focus_
    std::vector<std::jthread> threads_;       // last: started after the rest, joined first
};

// The computing threads ZEPHRANE_THREADS asks for, the user-interface thread included:
// a whole number from 1 to 256 in plain decimal digits, anything else (or none) gives cores.
int ComputeThreadsFromText(const char* text, int cores);

// The pool for `threads` computing threads in all, the user-interface thread included, with the
// workers that `start` let start; null when the user-interface thread computes alone: one
// thread asked for, no worker started, or no memory for the pool.
std::unique_ptr<TComputePool> MakeComputePool(int threads,
                                              const TThreadStarter& start = StartThread);
