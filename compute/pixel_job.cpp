#include "compute/pixel_job.h"

#include <cassert>
#include <new>

void TPixelJob::Start(const TPixelInputs& inputs)
{
    Drop();
    TComputePool* pool = ComputePool();
    if (pool == nullptr || inputs.PixW < 0 || inputs.PixH < 0)
        return;
    // Without memory for the request the pass computes every pixel itself, as with no worker.
    try {
        request_ = std::make_shared<TPixelRequest>(inputs);
    } catch (const std::bad_alloc&) {
        return;
    }
    pool->Focus(request_);
}

void TPixelJob::Drop()
{
    if (request_ == nullptr)
        return;
    if (TComputePool* pool = ComputePool())
        pool->Forget(request_.get());
    request_.reset();
}

TPixelJob::TBegin TPixelJob::Begin(const TPixelInputs& inputs, int32_t x, int32_t y, int32_t& count)
{
    assert(claimed_ < 0);  // one claim at a time: computing a count runs no events
    TPixelRequest* request = request_.get();
    TComputePool* pool = ComputePool();
    if (request == nullptr || pool == nullptr || !SameInputs(request->Inputs, inputs) ||
        x >= request->Columns || y >= request->Rows)
        return TBegin::Alone;
    // A pass of another window may have had the workers since.
    pool->Focus(request_);
    const int32_t index = request->Index(x, y);
    std::atomic<uint32_t>& slot = request->Slot(index);
    for (;;) {
        uint32_t state = slot.load(std::memory_order_acquire);
        if (state >= TPixelRequest::kCount) {
            count = static_cast<int32_t>(state - TPixelRequest::kCount);
            NoteCountTakenFromPool();
            return TBegin::Taken;
        }
        if (state == TPixelRequest::kNone)
            return TBegin::Alone;
        if (state == TPixelRequest::kEmpty) {
            if (!slot.compare_exchange_strong(state, TPixelRequest::kBusy,
                                              std::memory_order_acquire))
                continue;
            // The workers go on after the pass: behind it their counts would come too late,
            // and a nested pass starting afresh wants them from here on.
            bool wasIdle = false;
            request->MoveCursorAfter(index, wasIdle);
            if (wasIdle)
                pool->Wake();
            claimed_ = index;
            return TBegin::Claimed;
        }
        // A worker is on this pixel. Its count is worth the wait only when it cannot give up;
        // while waiting, this thread computes pixels further on rather than idle.
        if (!request->WorkersFinish())
            return TBegin::Alone;
        if (!request->ComputeNext())
            slot.wait(TPixelRequest::kBusy, std::memory_order_acquire);
    }
}

void TPixelJob::Finish(uint32_t slotValue)
{
    assert(claimed_ >= 0);
    std::atomic<uint32_t>& slot = request_->Slot(claimed_);
    claimed_ = -1;
    slot.store(slotValue, std::memory_order_release);
    slot.notify_all();
}
