// Threads that work out escape counts ahead of the render pass. The pass stays on the
// user-interface thread and decides everything the user sees; the workers only fill slots
// of a request that the pass may take a count from when the inputs match bit for bit.
#pragma once

#include <atomic>
#include <cassert>
#include <cstdint>
#include <memory>
#include <stop_token>
#include <thread>
#include <vector>

#include "compute/pixel_count.h"

// One picture's counts for one set of inputs, in the pass's order (column by column, row by
// row). Holds no window: a window that goes away only stops handing it out.
class TPixelRequest {
public:
    // Slot states; a count n is stored as n + kCount.
    static constexpr uint32_t kEmpty = 0;  // nobody has started it
    static constexpr uint32_t kBusy = 1;   // a thread is computing it
    static constexpr uint32_t kNone = 2;   // a worker met an error or gave up: nothing recorded
    static constexpr uint32_t kCount = 3;

    // The iterations a worker spends on one pixel at most, so that it stops within a fraction
    // of a second; a pixel that needs more is left to the pass.
    static constexpr int32_t kExtendedBudget = 1 << 24;
    static constexpr int32_t kFixedBudget = 1 << 20;

    explicit TPixelRequest(const TPixelInputs& inputs);  // PixW and PixH >= 0

    const TPixelInputs Inputs;
    const int32_t Columns;  // columns and rows the pass can reach: at most 401 each
    const int32_t Rows;
    const int32_t Pixels;
    const int32_t Budget;  // the iteration limit a worker uses: min(Lim, the path's budget)

    // True when a worker's count is the count for Inputs.Lim, so waiting for one is worth it.
    bool WorkersFinish() const { return Budget == Inputs.Lim; }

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

    // Takes the next pixel no thread has started and records its count (or kNone); false
    // when none is left.
    bool ComputeNext();
    // The same for the next two pixels, computed together (a worker's way: the two orbits
    // of the 150-bit path run side by side). Both are recorded when both are done.
    bool ComputeNextPair();
    // Workers start after index from now on (the pass is there).
    void MoveCursorAfter(int32_t index, bool& wasIdle);

private:
    bool Claim(int32_t index);
    TPixelCount CountOf(int32_t index) const;  // the worker's count, with Budget
    void Record(int32_t index, const TPixelCount& count);

    std::unique_ptr<std::atomic<uint32_t>[]> slots_;
    std::atomic<int64_t> cursor_{0};
};

// Owns the worker threads and joins them in its destructor. Used from the user-interface
// thread only; the workers see nothing but the request in focus.
class TComputePool {
public:
    // Starts up to `workers` threads: as many as the system lets start (perhaps none).
    explicit TComputePool(int workers);
    ~TComputePool();
    TComputePool(const TComputePool&) = delete;
    TComputePool& operator=(const TComputePool&) = delete;

    int Workers() const { return static_cast<int>(threads_.size()); }

    // The workers turn to this request after their current pixel.
    void Focus(const std::shared_ptr<TPixelRequest>& request);
    // When request is in focus, the workers stop on it after their current pixel.
    void Forget(const TPixelRequest* request);
    // Idle workers look at the request in focus again.
    void Wake();
    // Whether a request is in focus: false when the workers have nothing to do.
    bool HasFocus() const { return focused_ != nullptr; }

private:
    bool StartWorker();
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

// The pool of the process, created on first use from ZEPHRANE_THREADS (by default, the
// processors the process may run on); null when the user-interface thread computes alone,
// also when the system let no worker start. Threads refused are not asked for again.
TComputePool* ComputePool();
// Computing threads in use, the user-interface thread included: those that started.
int ComputeThreads();
// Counts a count the render pass took from the pool rather than computing it (the tests and
// benchmarks read the total: tests/support/compute_pool_hooks.h).
void NoteCountTakenFromPool();
