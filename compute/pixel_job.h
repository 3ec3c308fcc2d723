// A drawing window's share of the compute pool: the request for its current inputs, and the one
// orbit its render passes have in progress. The window owns it; the pool only ever holds the
// request, so a window can go at any time.
#pragma once

#include <cstdint>
#include <exception>
#include <memory>
#include <optional>

#include "compute/compute_pool.h"
#include "compute/pixel_count.h"

// What the render pass says after letting events run while a count was being worked out.
enum class TAfterYield {
    Same,     // the pixel's inputs are unchanged: the count is still wanted
    Changed,  // the pixel's inputs changed: the count is not used
    Ends,     // the pass ends (its window closed, or the application is ending)
};

// Where a count's computation lets the render pass run events.
class TYieldPoint {
public:
    virtual TAfterYield Yield() = 0;

protected:
    ~TYieldPoint() = default;
};

class TPixelJob {
public:
    TPixelJob() = default;
    ~TPixelJob() { Drop(); }
    TPixelJob(const TPixelJob&) = delete;
    TPixelJob& operator=(const TPixelJob&) = delete;

    // New inputs for the whole picture: the workers start on them from the first pixel. With
    // no memory for the request, no worker helps and every count is computed here.
    void Start(const TPixelInputs& inputs);
    // The workers stop on this window's picture; the orbit in progress is given up.
    void Drop();

    // The count of pixel (x, y) for exactly these inputs: a worker's when one has started it,
    // else worked out here in slices. While a worker finishes it, this thread works on pixels
    // further on. Between slices and while waiting it calls yieldPoint.Yield(); unless that
    // answers Same, no count is given (Changed or Ends) and the orbit in progress stays for a
    // pass that wants it. Errors of the computation here pass unchanged.
    TAfterYield Count(const TPixelInputs& inputs, int32_t x, int32_t y, TYieldPoint& yieldPoint,
                      int32_t& count);

private:
    enum class TStep { Counted, Retry, Yielded };
    struct TOrbitInProgress {
        TPixelInputs inputs;
        int32_t x = 0, y = 0;
        std::shared_ptr<TPixelRequest> request;  // the request whose slot it holds (kPass)
        int32_t index = -1;                      // that slot, or -1
        TPixelOrbit orbit;
    };

    TPixelRequest* RequestFor(const TPixelInputs& inputs, int32_t x, int32_t y) const;
    TStep WaitForWorker(const std::shared_ptr<TPixelRequest>& request, int32_t index,
                        TYieldPoint& yieldPoint, TAfterYield& after);
    TStep ComputeHere(const TPixelInputs& inputs, int32_t x, int32_t y,
                      const std::shared_ptr<TPixelRequest>& request, int32_t index, uint32_t state,
                      TYieldPoint& yieldPoint, TAfterYield& after, int32_t& count);
    bool FirstSlice(const TPixelInputs& inputs, int32_t x, int32_t y,
                    const std::shared_ptr<TPixelRequest>& request, int32_t index, int32_t& count);
    bool WorkAhead(const std::shared_ptr<TPixelRequest>& request);
    bool OrbitIsFor(const TPixelInputs& inputs, int32_t x, int32_t y) const;
    void GiveBackOrbit();
    void RecordOrbit();

    std::shared_ptr<TPixelRequest> request_;
    std::optional<TOrbitInProgress> orbit_;
};

// A scope that wants the workers on its window's picture: a render pass, or the settings that
// start a picture. Left by an error, or after Idle, it sends them idle (nothing will take the
// rest of that picture, or nothing is left of it); left otherwise, they go on working ahead.
class TJobScope {
public:
    explicit TJobScope(TPixelJob& job) : job_(job), errors_(std::uncaught_exceptions()) {}
    ~TJobScope()
    {
        if (idle_ || std::uncaught_exceptions() > errors_)
            job_.Drop();
    }
    TJobScope(const TJobScope&) = delete;
    TJobScope& operator=(const TJobScope&) = delete;

    // The workers begin on a new picture at once.
    void Start(const TPixelInputs& inputs) { job_.Start(inputs); }
    // The workers go idle when the scope ends.
    void Idle() { idle_ = true; }

private:
    TPixelJob& job_;
    const int errors_;
    bool idle_ = false;
};
