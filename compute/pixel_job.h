// A drawing window's share of the compute pool: the request for its current inputs. The
// window owns it; the pool only ever holds the request, so a window can go at any time.
#pragma once

#include <cstdint>
#include <exception>
#include <memory>

#include "compute/compute_pool.h"
#include "compute/pixel_count.h"

class TPixelJob {
public:
    TPixelJob() = default;
    ~TPixelJob() { Drop(); }
    TPixelJob(const TPixelJob&) = delete;
    TPixelJob& operator=(const TPixelJob&) = delete;

    // New inputs for the whole picture: the workers start on them from the first pixel. With
    // no memory for the request, no worker helps and every count is computed here.
    void Start(const TPixelInputs& inputs);
    // The workers stop on this window's picture.
    void Drop();

    // The count of pixel (x, y) for exactly these inputs: a worker's when it has one (waiting
    // for the worker that is computing this very pixel, and meanwhile computing pixels further
    // on), otherwise computeHere(), whose errors pass unchanged. Never runs events.
    template <class Compute>
    int32_t Count(const TPixelInputs& inputs, int32_t x, int32_t y, Compute computeHere)
    {
        int32_t count = 0;
        switch (Begin(inputs, x, y, count)) {
        case TBegin::Taken: return count;
        case TBegin::Alone: return computeHere();
        case TBegin::Claimed: break;
        }
        try {
            count = computeHere();
        } catch (...) {
            Finish(TPixelRequest::kNone);
            throw;
        }
        Finish(static_cast<uint32_t>(count) + TPixelRequest::kCount);
        return count;
    }

private:
    enum class TBegin { Taken, Alone, Claimed };
    TBegin Begin(const TPixelInputs& inputs, int32_t x, int32_t y, int32_t& count);
    void Finish(uint32_t slotValue);

    std::shared_ptr<TPixelRequest> request_;
    int32_t claimed_ = -1;  // the slot this thread is computing, between Begin and Finish
};

// Drops the job when the scope it guards is left by an error: nothing will take the rest of
// that picture, so the workers go idle.
class TDropJobOnError {
public:
    explicit TDropJobOnError(TPixelJob& job) : job_(job), errors_(std::uncaught_exceptions()) {}
    ~TDropJobOnError()
    {
        if (std::uncaught_exceptions() > errors_)
            job_.Drop();
    }
    TDropJobOnError(const TDropJobOnError&) = delete;
    TDropJobOnError& operator=(const TDropJobOnError&) = delete;

private:
    TPixelJob& job_;
    const int errors_;
};
