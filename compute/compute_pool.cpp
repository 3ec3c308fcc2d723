#include "compute/compute_pool.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <new>
#include <system_error>

#include "compute/colour_cache.h"
#include "platform/runtime/escape_count.h"
#include "platform/runtime/processors.h"

namespace {

constexpr int kMaxThreads = 256;

int workerStartLimit = -1;  // user-interface thread only

}  // namespace

TPixelRequest::TPixelRequest(const TPixelInputs& inputs)
    : Inputs(inputs), Columns(std::min(inputs.PixW, TColourCache::Size - 1) + 1),
      Rows(std::min(inputs.PixH, TColourCache::Size - 1) + 1), Pixels(Columns * Rows),
      Budget(std::min(inputs.Lim, inputs.Fixed ? kFixedBudget : kExtendedBudget)),
      slots_(new std::atomic<uint32_t>[static_cast<size_t>(Pixels)]())
{
}

bool TPixelRequest::ComputeNext()
{
    const int64_t index = cursor_.fetch_add(1, std::memory_order_relaxed);
    if (index >= Pixels)
        return false;
    const auto i = static_cast<int32_t>(index);
    if (Claim(i))
        Record(i, CountOf(i));
    return true;
}

bool TPixelRequest::ComputeNextPair()
{
    const int64_t index = cursor_.fetch_add(2, std::memory_order_relaxed);
    if (index >= Pixels)
        return false;
    int32_t claimed[2];
    int taken = 0;
    for (int64_t i = index; i < index + 2 && i < Pixels; ++i)
        if (Claim(static_cast<int32_t>(i)))
            claimed[taken++] = static_cast<int32_t>(i);
    if (taken == 1)
        Record(claimed[0], CountOf(claimed[0]));
    if (taken < 2)
        return true;
    const int32_t x[2] = {claimed[0] / Rows, claimed[1] / Rows};
    const int32_t y[2] = {claimed[0] % Rows, claimed[1] % Rows};
    TPixelCount counts[2];
    PixelCountPair(Inputs, x, y, Budget, counts);
    Record(claimed[0], counts[0]);
    Record(claimed[1], counts[1]);
    return true;
}

void TPixelRequest::MoveCursorAfter(int32_t index, bool& wasIdle)
{
    const int64_t before = cursor_.exchange(index + 1, std::memory_order_relaxed);
    wasIdle = before >= Pixels;
}

TPixelCount TPixelRequest::CountOf(int32_t index) const
{
    return PixelCountOrNone(Inputs, index / Rows, index % Rows, Budget);
}

// A thread computes a pixel only after moving its slot from kEmpty to kBusy.
bool TPixelRequest::Claim(int32_t index)
{
    uint32_t expected = kEmpty;
    return Slot(index).compare_exchange_strong(expected, kBusy, std::memory_order_acquire);
}

// Whatever happens, the slot leaves kBusy: the pass may be waiting for it. Errors end here,
// and only here, because a worker must not raise them: the pass computes such a pixel itself
// and raises the error in its order.
void TPixelRequest::Record(int32_t index, const TPixelCount& count)
{
    std::atomic<uint32_t>& slot = Slot(index);
    assert(slot.load(std::memory_order_relaxed) == kBusy);
    uint32_t result = kNone;
    // An escape within the budget is the escape for any larger limit too.
    if (!count.raised && (count.count != NotEscaped || WorkersFinish()))
        result = static_cast<uint32_t>(count.count) + kCount;
    slot.store(result, std::memory_order_release);
    slot.notify_all();
}

TComputePool::TComputePool(int workers)
{
    threads_.reserve(static_cast<size_t>(workers));
    for (int i = 0; i < workers && StartWorker(); ++i) {}
}

// A thread the system refuses (a process limit, no memory for its stack) means one worker
// fewer: the pass computes whatever no worker does.
bool TComputePool::StartWorker()
{
    try {
        if (workerStartLimit >= 0 && Workers() >= workerStartLimit)
            throw std::system_error(EAGAIN, std::generic_category(), "thread refused");
        threads_.emplace_back([this](std::stop_token stop) { Run(stop); });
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
    threads_.clear();  // joins: each worker ends its current pixel first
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
        if (request != nullptr && request->ComputeNextPair()) {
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

namespace {

// Destroyed at the end of the program, which joins the workers.
struct TPoolHolder {
    bool made = false;
    int threads = 1;
    std::unique_ptr<TComputePool> pool;
};

// The pool keeps the workers that started; with none the user-interface thread computes alone.
void MakePool(TPoolHolder& holder, int threads)
{
    holder.pool.reset();
    try {
        if (threads > 1)
            holder.pool = std::make_unique<TComputePool>(threads - 1);
    } catch (const std::bad_alloc&) {
        // No memory for the pool (it stays empty): the user-interface thread computes alone.
    }
    if (holder.pool != nullptr && holder.pool->Workers() == 0)
        holder.pool.reset();
    holder.threads = holder.pool != nullptr ? holder.pool->Workers() + 1 : 1;
}

TPoolHolder& Holder()
{
    static TPoolHolder holder;
    if (!holder.made) {
        holder.made = true;
        MakePool(holder,
                 ComputeThreadsFromText(std::getenv("ZEPHRANE_THREADS"), AvailableProcessors()));
    }
    return holder;
}

}  // namespace

namespace {
int64_t countsTaken = 0;  // user-interface thread only
}  // namespace

void NoteCountTakenFromPool() { ++countsTaken; }

TComputePool* ComputePool() { return Holder().pool.get(); }

int ComputeThreads() { return Holder().threads; }

// The hooks of the tests and benchmarks, declared for them in tests/support/compute_pool_hooks.h.

int64_t CountsTakenFromPool() { return countsTaken; }

void SetComputeThreads(int threads) { MakePool(Holder(), threads); }

void SetWorkerStartLimit(int started) { workerStartLimit = started; }
