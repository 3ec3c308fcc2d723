#include "compute/compute_pool.h"

#include <algorithm>
#include <new>
#include <optional>

#include "compute/picture_settings.h"
#include "compute/slot_wait.h"
#include "compute/work_notes.h"

namespace {

constexpr int kMaxThreads = 256;

}  // namespace

TPixelRequest::TPixelRequest(const TPixelInputs& inputs)
    : Inputs(inputs), Columns(std::min(inputs.PixW, TPictureSettings::ReachableSide - 1) + 1),
      Rows(std::min(inputs.PixH, TPictureSettings::ReachableSide - 1) + 1), Pixels(Columns * Rows),
      slots_(new std::atomic<uint32_t>[static_cast<size_t>(Pixels)]())
{
}

namespace {

// One claimed pixel of a worker, its orbit once its point is converted.
struct TWorkerPixel {
    int32_t index = -1;
    std::optional<TPixelOrbit> orbit;
};

}  // namespace

// No error is recorded: the pass raises it in its own order when it comes to the pixel (errors
// arise within the first two iterations).
uint32_t TPixelRequest::FinalState(const TPixelOrbit& orbit)
{
    return orbit.Raised() ? kNone : static_cast<uint32_t>(orbit.Count()) + kCount;
}

bool TPixelRequest::ComputeNextPair(const std::stop_token& stop)
{
    const int64_t first = cursor_.fetch_add(2, std::memory_order_relaxed);
    if (first >= Pixels)
        return false;
    TWorkerPixel pixels[2];
    int held = 0;
    for (int64_t i = first; i < first + 2 && i < Pixels; ++i) {
        const auto index = static_cast<int32_t>(i);
        if (!Claim(index, kWorker))
            continue;
        TWorkerPixel& p = pixels[held++];
        p.index = index;
        try {
            p.orbit.emplace(Inputs, index / Rows, index % Rows);
            NoteOrbitStarted();
        } catch (...) {
            Record(index, kNone);
            p.index = -1;
        }
    }
    // Each slice ends with a look at whether the counts are still wanted; a finished orbit is
    // recorded at once, so the pass waits no longer than its own pixel takes.
    for (;;) {
        TWorkerPixel* open[2];
        int running = 0;
        for (TWorkerPixel& p : pixels)
            if (p.index >= 0)
                open[running++] = &p;
        if (running == 0)
            return true;
        if (Dropped() || stop.stop_requested()) {
            for (int i = 0; i < running; ++i)
                Record(open[i]->index, kNone);
            return true;
        }
        if (running == 2)
            RunPair(*open[0]->orbit, *open[1]->orbit, kSliceIterations);
        else
            open[0]->orbit->RunCatching(kSliceIterations);
        for (int i = 0; i < running; ++i) {
            if (open[i]->orbit->Done()) {
                Record(open[i]->index, FinalState(*open[i]->orbit));
                open[i]->index = -1;
            }
        }
    }
}

int32_t TPixelRequest::ClaimNextForPass()
{
    for (;;) {
        const int64_t index = cursor_.fetch_add(1, std::memory_order_relaxed);
        if (index >= Pixels)
            return -1;
        if (Claim(static_cast<int32_t>(index), kPass))
            return static_cast<int32_t>(index);
    }
}

void TPixelRequest::MoveCursorAfter(int32_t index, bool& wasIdle)
{
    const int64_t before = cursor_.exchange(index + 1, std::memory_order_relaxed);
    wasIdle = before >= Pixels;
}

// A thread computes a pixel only after moving its slot from kEmpty to its own state.
bool TPixelRequest::Claim(int32_t index, uint32_t by)
{
    uint32_t expected = kEmpty;
    return Slot(index).compare_exchange_strong(expected, by, std::memory_order_acquire);
}

// The store and the load of waiters_ are sequentially consistent, as are their counterparts in
// WaitWhile: either the waiter sees the new state or the recorder sees the waiter. A wake that
// is missed all the same costs the waiter its timeout, nothing more.
void TPixelRequest::Record(int32_t index, uint32_t state)
{
    std::atomic<uint32_t>& slot = Slot(index);
    slot.store(state, std::memory_order_seq_cst);
    if (waiters_.load(std::memory_order_seq_cst) > 0)
        WakeWaiters(slot);
}

void TPixelRequest::WaitWhile(int32_t index, uint32_t state, std::chrono::microseconds timeout)
{
    waiters_.fetch_add(1, std::memory_order_seq_cst);
    WaitForChange(Slot(index), state, timeout);
    waiters_.fetch_sub(1, std::memory_order_seq_cst);
}

std::jthread StartThread(std::function<void(std::stop_token)> work)
{
    return std::jthread(std::move(work));
}

TComputePool::TComputePool(int workers, const TThreadStarter& start)
{
    threads_.reserve(static_cast<size_t>(workers));
    for (int i = 0; i < workers && StartWorker(start); ++i) {}
}

// A thread the system refuses (a process limit, no memory for its stack) means one worker
// fewer: the pass computes whatever no worker does.
bool TComputePool::StartWorker(const TThreadStarter& start)
{
    try {
        threads_.push_back(start([this](std::stop_token stop) { Run(stop); }));
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

TComputePool::~TComputePool()
{
    for (std::jthread& thread : threads_)
        thread.request_stop();
    Wake();
    threads_.clear();  // joins: each worker stops after its current slice
}

void TComputePool::Focus(const std::shared_ptr<TPixelRequest>& request)
{
    if (focused_ == request.get())
        return;
    focused_ = request.get();
    StoreFocus(request);
    Wake();
}

void TComputePool::Forget(const TPixelRequest* request)
{
    if (focused_ != request || request == nullptr)
        return;
    focused_ = nullptr;
    StoreFocus(nullptr);
    Wake();
}

std::shared_ptr<TPixelRequest> TComputePool::LoadFocus()
{
    while (focusLock_.test_and_set(std::memory_order_acquire))
        std::this_thread::yield();
    std::shared_ptr<TPixelRequest> request = focus_;
    focusLock_.clear(std::memory_order_release);
    return request;
}

// The request replaced is released outside the lock: its last owner frees it.
void TComputePool::StoreFocus(std::shared_ptr<TPixelRequest> request)
{
    while (focusLock_.test_and_set(std::memory_order_acquire))
        std::this_thread::yield();
    focus_.swap(request);
    focusLock_.clear(std::memory_order_release);
}

void TComputePool::Wake()
{
    epoch_.fetch_add(1, std::memory_order_release);
    epoch_.notify_all();
}

// The epoch is read before the focus: a change after that read ends the wait at once.
void TComputePool::Run(std::stop_token stop)
{
    uint32_t epoch = epoch_.load(std::memory_order_acquire);
    std::shared_ptr<TPixelRequest> request = LoadFocus();
    while (!stop.stop_requested()) {
        if (request != nullptr && request->ComputeNextPair(stop)) {
            const uint32_t now = epoch_.load(std::memory_order_acquire);
            if (now != epoch) {
                epoch = now;
                request = LoadFocus();
            }
            continue;
        }
        epoch_.wait(epoch, std::memory_order_acquire);
        epoch = epoch_.load(std::memory_order_acquire);
        request = LoadFocus();
    }
}

int ComputeThreadsFromText(const char* text, int cores)
{
    const int fallback = std::max(cores, 1);
    if (text == nullptr || *text == '\0')
        return fallback;
    int value = 0;
    for (const char* c = text; *c != '\0'; ++c) {
        if (*c < '0' || *c > '9')
            return fallback;
        value = std::min(value * 10 + (*c - '0'), kMaxThreads + 1);  // leading zeros allowed
    }
    return value >= 1 && value <= kMaxThreads ? value : fallback;
}

std::unique_ptr<TComputePool> MakeComputePool(int threads, const TThreadStarter& start)
{
    if (threads <= 1)
        return nullptr;
    std::unique_ptr<TComputePool> pool;
    try {
        pool = std::make_unique<TComputePool>(threads - 1, start);
    } catch (const std::bad_alloc&) {
        return nullptr;  // no memory for the pool: the user-interface thread computes alone
    }
    if (pool->Workers() == 0)
        return nullptr;
    return pool;
}
