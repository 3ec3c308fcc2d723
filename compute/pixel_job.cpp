#include "compute/pixel_job.h"

#include <chrono>
#include <new>

#include "compute/process_pool.h"
#include "compute/work_notes.h"

namespace {

// How long the pass sleeps at most on a worker's slot before it looks around again.
constexpr std::chrono::microseconds kWorkerWait{1000};

}  // namespace

void TPixelJob::Start(const TPixelInputs& inputs)
{
    Drop();
    TComputePool* pool = ComputePool();
    if (pool == nullptr || inputs.PixW < 0 || inputs.PixH < 0)
        return;
    // Without memory for the request the pass computes every pixel itself, as with no worker.
    try {
        request_ = MakeRequest(inputs);
    } catch (const std::bad_alloc&) {
        return;
    }
    pool->Focus(request_);
}

void TPixelJob::Drop()
{
    orbit_.reset();
    if (request_ == nullptr)
        return;
    request_->Drop();
    if (TComputePool* pool = ComputePool())
        pool->Forget(request_.get());
    request_.reset();
}

// The request whose slot holds pixel (x, y) for these inputs, or null: the pass then computes
// the pixel alone.
TPixelRequest* TPixelJob::RequestFor(const TPixelInputs& inputs, int32_t x, int32_t y) const
{
    if (request_ == nullptr || request_->Inputs != inputs || x >= request_->Columns ||
        y >= request_->Rows)
        return nullptr;
    return request_.get();
}

// A request dropped meanwhile still holds the counts recorded in it, and the inputs they are
// for are still the pixel's: the pass takes them, but no worker starts a new one. The request
// is held only where events may run; a count that is ready costs no reference.
TAfterYield TPixelJob::Count(const TPixelInputs& inputs, int32_t x, int32_t y,
                             TYieldPoint& yieldPoint, int32_t& count)
{
    std::shared_ptr<TPixelRequest> held;
    for (;;) {
        TPixelRequest* request = RequestFor(inputs, x, y);
        if (request == nullptr)
            request = held.get();
        int32_t index = -1;
        uint32_t state = TPixelRequest::kNone;
        if (request != nullptr) {
            TComputePool* pool = ComputePool();
            if (request == request_.get() && pool != nullptr)
                pool->Focus(request_);  // a pass of another window may have had the workers
            index = request->Index(x, y);
            state = request->Slot(index).load(std::memory_order_acquire);
        }
        if (state >= TPixelRequest::kCount) {
            count = static_cast<int32_t>(state - TPixelRequest::kCount);
            NoteCountTakenFromPool();
            return TAfterYield::Same;
        }
        if (request == request_.get() && request != nullptr)
            held = request_;
        TAfterYield after = TAfterYield::Same;
        const TStep step = state == TPixelRequest::kWorker
            ? WaitForWorker(held, index, yieldPoint, after)
            : ComputeHere(inputs, x, y, held, index, state, yieldPoint, after, count);
        if (step == TStep::Counted)
            return TAfterYield::Same;
        if (step == TStep::Yielded && after != TAfterYield::Same)
            return after;
    }
}

// While a worker finishes the pixel, this thread works ahead, or sleeps a little when there is
// nothing left to start; after a while of that it lets events run.
TPixelJob::TStep TPixelJob::WaitForWorker(const std::shared_ptr<TPixelRequest>& request,
                                          int32_t index, TYieldPoint& yieldPoint,
                                          TAfterYield& after)
{
    const auto start = std::chrono::steady_clock::now();
    for (;;) {
        if (request->Dropped() || !WorkAhead(request))
            request->WaitWhile(index, TPixelRequest::kWorker, kWorkerWait);
        if (request->Slot(index).load(std::memory_order_acquire) != TPixelRequest::kWorker)
            return TStep::Retry;
        if (std::chrono::steady_clock::now() - start >= WaitBeforeEvents()) {
            after = yieldPoint.Yield();
            return TStep::Yielded;
        }
    }
}

// The pixel's own orbit, in slices: one this thread claims (kEmpty), the one a pass of this
// window left in progress (kPass), or one of its own outside any request (kNone: a worker met
// an error there, and this thread raises it in the pass's order).
TPixelJob::TStep TPixelJob::ComputeHere(const TPixelInputs& inputs, int32_t x, int32_t y,
                                        const std::shared_ptr<TPixelRequest>& request,
                                        int32_t index, uint32_t state, TYieldPoint& yieldPoint,
                                        TAfterYield& after, int32_t& count)
{
    bool sliceFirst = true;  // the job's orbit runs a slice before the first yield
    if (state == TPixelRequest::kEmpty) {
        std::atomic<uint32_t>& slot = request->Slot(index);
        if (!slot.compare_exchange_strong(state, TPixelRequest::kPass, std::memory_order_acquire))
            return TStep::Retry;
        // The workers go on after the pass: behind it their counts would come too late.
        bool wasIdle = false;
        request->MoveCursorAfter(index, wasIdle);
        TComputePool* pool = ComputePool();
        if (wasIdle && !request->Dropped() && pool != nullptr)
            pool->Wake();
        if (FirstSlice(inputs, x, y, request, index, count))
            return TStep::Counted;
        sliceFirst = false;
    } else if (!OrbitIsFor(inputs, x, y)) {
        // kPass with no orbit left here (the job was dropped meanwhile) is taken over.
        const bool holdsSlot = state == TPixelRequest::kPass;
        if (FirstSlice(inputs, x, y, holdsSlot ? request : nullptr, holdsSlot ? index : -1, count))
            return TStep::Counted;
        sliceFirst = false;
    }
    for (;;) {
        if (sliceFirst) {
            bool done = false;
            try {
                done = orbit_->orbit.Run(TPixelRequest::kSliceIterations);
            } catch (...) {
                GiveBackOrbit();
                throw;
            }
            if (done) {
                count = orbit_->orbit.Count();
                RecordOrbit();
                return TStep::Counted;
            }
        }
        sliceFirst = true;
        after = yieldPoint.Yield();
        if (after != TAfterYield::Same)
            return TStep::Yielded;
        // A pass that ran in the yield may have finished this orbit, or given it up.
        if (!OrbitIsFor(inputs, x, y))
            return TStep::Retry;
        if (orbit_->orbit.Done()) {
            count = orbit_->orbit.Count();
            return TStep::Counted;
        }
    }
}

// A new orbit's first slice runs on the stack: most pixels end within it. One that goes on is
// kept in the job, where a pass of this window that runs in a yield continues it. True with
// the count recorded in the slot it holds, if any; an error gives the slot up as nothing.
bool TPixelJob::FirstSlice(const TPixelInputs& inputs, int32_t x, int32_t y,
                           const std::shared_ptr<TPixelRequest>& request, int32_t index,
                           int32_t& count)
{
    try {
        TPixelOrbit orbit(inputs, x, y);
        NoteOrbitStarted();
        if (!orbit.Run(TPixelRequest::kSliceIterations)) {
            GiveBackOrbit();
            orbit_.emplace(TOrbitInProgress{inputs, x, y, request, index, orbit});
            return false;
        }
        count = orbit.Count();
    } catch (...) {
        if (request != nullptr)
            request->Record(index, TPixelRequest::kNone);
        throw;
    }
    if (request != nullptr)
        request->Record(index, static_cast<uint32_t>(count) + TPixelRequest::kCount);
    return true;
}

// One slice of the job's orbit ahead of the pass, or a new one on the next pixel nobody has
// started; false when there is nothing to do. Errors are left for the pass to raise in order.
bool TPixelJob::WorkAhead(const std::shared_ptr<TPixelRequest>& request)
{
    if (orbit_.has_value() && !orbit_->orbit.Done()) {
        if (orbit_->request != request)
            return false;  // not this picture's: a suspended pass will want it
        orbit_->orbit.RunCatching(TPixelRequest::kSliceIterations);
        if (orbit_->orbit.Done())
            RecordOrbit();
        return true;
    }
    const int32_t index = request->ClaimNextForPass();
    if (index < 0)
        return false;
    const int32_t x = index / request->Rows, y = index % request->Rows;
    orbit_.reset();  // empty or finished: its count is recorded
    try {
        orbit_.emplace(TOrbitInProgress{request->Inputs, x, y, request, index,
                                        TPixelOrbit(request->Inputs, x, y)});
        NoteOrbitStarted();
    } catch (...) {
        request->Record(index, TPixelRequest::kNone);  // the pass raises it in its order
    }
    return true;
}

bool TPixelJob::OrbitIsFor(const TPixelInputs& inputs, int32_t x, int32_t y) const
{
    return orbit_.has_value() && orbit_->x == x && orbit_->y == y && !orbit_->orbit.Raised() &&
        orbit_->inputs == inputs;
}

// An orbit given up unfinished frees its slot for whoever comes next.
void TPixelJob::GiveBackOrbit()
{
    if (orbit_.has_value() && orbit_->request != nullptr && !orbit_->orbit.Done())
        orbit_->request->Record(orbit_->index, TPixelRequest::kEmpty);
    orbit_.reset();
}

// A finished orbit's count goes to its slot; the orbit stays until replaced, so a pass that
// yielded while another finished it still finds its count.
void TPixelJob::RecordOrbit()
{
    if (orbit_->request == nullptr)
        return;
    orbit_->request->Record(orbit_->index, TPixelRequest::FinalState(orbit_->orbit));
}
