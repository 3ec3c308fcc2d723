// What a worker records for one pixel, and how the render pass's job takes, waits for or
// computes a pixel's count: once, whatever the limit.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <chrono>

#include "compute/compute_pool.h"
#include "compute/process_pool.h"
#include "compute/pixel_job.h"
#include "platform/runtime/errors.h"
#include "platform/runtime/escape_count.h"
#include "platform/runtime/processors.h"
#include "tests/compute_support/compute_pool_hooks.h"
#include "tests/compute_support/pixel_reference.h"

namespace {

struct WorkerCase {
    const char* name;
    bool fixed;
    Extended x;  // the one pixel's point: PixW = PixH = 0
    int32_t lim;
    uint32_t slot;  // what the worker leaves in the pixel's slot
};

constexpr uint32_t Count(int32_t n) { return static_cast<uint32_t>(n) + TPixelRequest::kCount; }

// Workers finish every pixel at any limit: a repeat far above a slice, escapes, and errors
// (recorded as nothing: the pass raises them in its order).
const WorkerCase kCases[] = {
    {"Escape64", false, -2, 1000, Count(2)},
    {"EscapeAtTheHighestLimit64", false, -2, 1000000000, Count(2)},
    {"StaysWithinTheLimit64", false, 0, 1000, Count(NotEscaped)},
    {"StaysAtTheHighestLimit64", false, 0.1L, 1000000000, Count(NotEscaped)},
    {"Overflow64", false, 1e2467L, 10, TPixelRequest::kNone},
    {"Escape150", true, 3, 1000, Count(1)},
    {"EscapeAtTheHighestLimit150", true, 3, 1000000000, Count(1)},
    {"StaysWithinTheLimit150", true, 0.25L, 1000, Count(NotEscaped)},
    {"StaysAtTheHighestLimit150", true, 0.25L, 1000000000, Count(NotEscaped)},
    {"ConversionError150", true, 2147483648.0L, 10, TPixelRequest::kNone},
};

TEST(PixelRequestTest, WorkerRecordsTheCountOrNothing)
{
    for (const WorkerCase& c : kCases) {
        SCOPED_TRACE(c.name);
        TPixelInputs inputs;
        inputs.Fixed = c.fixed;
        inputs.Lim = c.lim;
        inputs.XPosHi = c.x;
        inputs.Step = 1;
        TPixelRequest request(inputs);
        ASSERT_EQ(request.Pixels, 1);
        const std::stop_source running;
        EXPECT_TRUE(request.ComputeNextPair(running.get_token()));
        EXPECT_EQ(request.Slot(0).load(), c.slot);
        EXPECT_FALSE(request.ComputeNextPair(running.get_token())) << "one pixel only";
    }
}

// Pixels taken two at a time (as the workers take them) record what each pixel's own count
// is: counts, errors in the iteration and in the conversions, and an odd pixel at the end.
TEST(PixelRequestTest, PairsRecordEachPixelsOwnCount)
{
    struct TView {
        const char* name;
        bool fixed;
        Extended x, y, step;
        int32_t lim;
    };
    const TView views[] = {
        {"Default150", true, -2.0L, -1.2L, 0.2L, 200},
        {"Default64", false, -2.0L, -1.2L, 0.2L, 200},
        // 0 stays, 2e8 squares past the 150-bit range, 2.2e9 and more fail to convert.
        {"Raises150", true, 0, 0, 2e8L, 20},
        {"Overflows64", false, 0, 0, 4e2465L, 20},
    };
    for (const TView& v : views) {
        SCOPED_TRACE(v.name);
        TPixelInputs inputs;
        inputs.Fixed = v.fixed;
        inputs.Lim = v.lim;
        inputs.PixW = 12;
        inputs.PixH = 10;  // 13 x 11 pixels: an odd number
        inputs.XPosHi = v.x;
        inputs.YPosHi = v.y;
        inputs.Step = v.step;
        TPixelRequest pairs(inputs);
        const std::stop_source running;
        while (pairs.ComputeNextPair(running.get_token())) {}
        int none = 0;
        for (int32_t i = 0; i < pairs.Pixels; ++i) {
            uint32_t want = TPixelRequest::kNone;
            try {
                want = Count(PixelCount(inputs, i / pairs.Rows, i % pairs.Rows));
            } catch (const Exception&) {
                ++none;
            }
            EXPECT_EQ(pairs.Slot(i).load(), want) << "pixel " << i;
        }
        if (std::string(v.name).starts_with("Default"))
            EXPECT_EQ(none, 0);
        else
            EXPECT_GT(none, 0);
    }
}

TEST(PixelRequestTest, ThePassOrderColumnByColumn)
{
    TPixelInputs inputs;
    inputs.Lim = 10;
    inputs.PixW = 500;  // a subnormal step's picture: the pass stops at column 401
    inputs.PixH = 2;
    inputs.Step = 1;
    TPixelRequest request(inputs);
    EXPECT_EQ(request.Columns, 401);
    EXPECT_EQ(request.Rows, 3);
    EXPECT_EQ(request.Index(1, 0), 3);
    EXPECT_EQ(request.Index(400, 2), request.Pixels - 1);
}

// A pass whose events change nothing; it counts the yields it was asked for.
class CountingYield : public TYieldPoint {
public:
    TAfterYield Yield() override
    {
        ++yields;
        return TAfterYield::Same;
    }
    int yields = 0;
};

// A job with a worker beside the pass. The pool is made afresh for each test.
class JobTest : public testing::Test {
protected:
    void SetUp() override { SetComputeThreads(2); }
    void TearDown() override
    {
        SetComputeThreads(
            ComputeThreadsFromText(std::getenv("ZEPHRANE_THREADS"), AvailableProcessors()));
    }

    // Waits until a worker holds slot index (it has started that pixel).
    static void WaitForAWorkerOn(TPixelRequest& request, int32_t index)
    {
        while (request.Slot(index).load() != TPixelRequest::kWorker)
            std::this_thread::yield();
    }
};

// A count recorded for one set of inputs is taken only by a pass whose inputs are the same
// bit for bit; every other pass computes the pixel itself.
class InputMatchTest : public JobTest {
protected:
    static TPixelInputs Recorded()
    {
        TPixelInputs in;
        in.Fixed = true;
        in.Lim = 1000;
        in.PixW = 3;
        in.PixH = 3;
        in.XPosHi = -0.5L;
        in.XPosLo = 0;
        in.YPosHi = -1.2L;
        in.YPosLo = 0x1p-60L;
        in.Step = 0.5L;
        return in;
    }

    // Whether a pass asking for pixel (1, 2) with these inputs, after one asked with the
    // recorded inputs, takes the recorded count.
    bool TakesTheRecordedCount(const TPixelInputs& asked)
    {
        TPixelJob job;
        job.Start(Recorded());
        CountingYield yieldPoint;
        int32_t recorded = 0, count = 0;
        EXPECT_EQ(job.Count(Recorded(), 1, 2, yieldPoint, recorded), TAfterYield::Same);
        const int64_t taken = CountsTakenFromPool();
        EXPECT_EQ(job.Count(asked, 1, 2, yieldPoint, count), TAfterYield::Same);
        EXPECT_EQ(count, PixelCount(asked, 1, 2));
        return CountsTakenFromPool() > taken;
    }
};

struct MismatchCase {
    const char* field;
    std::function<void(TPixelInputs&)> change;
};

const MismatchCase kMismatches[] = {
    {"Fixed", [](TPixelInputs& in) { in.Fixed = false; }},
    {"Lim", [](TPixelInputs& in) { in.Lim = 1001; }},
    {"PixW", [](TPixelInputs& in) { in.PixW = 4; }},
    {"PixH", [](TPixelInputs& in) { in.PixH = 2; }},
    {"XPosHi", [](TPixelInputs& in) { in.XPosHi = std::nextafter(in.XPosHi, 0.0L); }},
    {"XPosLo sign of zero", [](TPixelInputs& in) { in.XPosLo = -0.0L; }},
    {"YPosHi", [](TPixelInputs& in) { in.YPosHi = -1.25L; }},
    {"YPosLo", [](TPixelInputs& in) { in.YPosLo = 0x1p-61L; }},
    {"Step", [](TPixelInputs& in) { in.Step = std::nextafter(in.Step, 1.0L); }},
};

TEST_F(InputMatchTest, AnyFieldThatDiffersMakesThePassComputeThePixel)
{
    for (const MismatchCase& c : kMismatches) {
        SCOPED_TRACE(c.field);
        TPixelInputs asked = Recorded();
        c.change(asked);
        EXPECT_FALSE(TakesTheRecordedCount(asked));
    }
}

// Only the 80 bits of an Extended hold its value: the bytes after them may differ.
TEST_F(InputMatchTest, TheSameInputsTakeTheRecordedCount)
{
    TPixelInputs asked = Recorded();
    for (TExactExtended* field : {&asked.XPosHi, &asked.XPosLo, &asked.YPosHi, &asked.Step})
        std::memset(reinterpret_cast<unsigned char*>(field) + 10, 0xA5, sizeof(Extended) - 10);
    EXPECT_TRUE(TakesTheRecordedCount(asked));
}

// Pixels on the axis beside the cusp that escape after about 2.2 million iterations each, far
// above a slice: the counts a 150-bit picture at a high limit is made of.
TPixelInputs LongPixels(int32_t columns, int32_t lim)
{
    TPixelInputs in;
    in.Fixed = true;
    in.Lim = lim;
    in.PixW = columns - 1;
    in.PixH = 0;
    in.XPosHi = -0.25L - 2e-12L;
    in.YPosHi = 0;
    in.Step = 1e-16L;
    return in;
}

TEST_F(JobTest, EveryPixelIsComputedOnceWhateverTheLimit)
{
    const TPixelInputs in = LongPixels(6, 10000000);
    TPixelJob job;
    const int64_t orbitsBefore = OrbitsStarted();
    job.Start(in);
    CountingYield yieldPoint;
    for (int32_t x = 0; x <= in.PixW; ++x) {
        for (int32_t y = 0; y <= in.PixH; ++y) {
            int32_t count = 0;
            ASSERT_EQ(job.Count(in, x, y, yieldPoint, count), TAfterYield::Same);
            EXPECT_GT(count, 1 << 21) << x << "," << y;
            EXPECT_NE(count, NotEscaped);
        }
    }
    EXPECT_EQ(OrbitsStarted() - orbitsBefore, 6) << "a pixel computed twice, or given up";
    // The same counts, worked out without the pool.
    SetComputeThreads(1);
    for (int32_t x = 0; x <= in.PixW; ++x) {
        for (int32_t y = 0; y <= in.PixH; ++y) {
            int32_t count = 0;
            TPixelJob alone;
            alone.Start(in);
            ASSERT_EQ(alone.Count(in, x, y, yieldPoint, count), TAfterYield::Same);
            EXPECT_EQ(count, PixelCount(in, x, y));
        }
    }
}

TEST_F(JobTest, ThePassWaitsForTheWorkersCountLettingEventsRun)
{
    const TPixelInputs in = LongPixels(1, 10000000);
    TPixelJob job;
    const int64_t orbitsBefore = OrbitsStarted(), takenBefore = CountsTakenFromPool();
    job.Start(in);
    // The worker takes pixels two at a time from the first: it holds pixel 0.
    CountingYield yieldPoint;
    int32_t count = 0;
    // Give the worker time to start; the pass then finds pixel 0 taken.
    for (int i = 0; i < 1000 && OrbitsStarted() == orbitsBefore; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_GT(OrbitsStarted(), orbitsBefore) << "no worker started";
    ASSERT_EQ(job.Count(in, 0, 0, yieldPoint, count), TAfterYield::Same);
    EXPECT_EQ(CountsTakenFromPool() - takenBefore, 1) << "the pass did not take the worker's count";
    EXPECT_GT(yieldPoint.yields, 0) << "no event ran while the pass waited";
    EXPECT_EQ(count, PixelCount(in, 0, 0));
}

// A pass that ends, or whose inputs change, while it waits gives no count.
TEST_F(JobTest, AnAnswerOtherThanSameEndsTheWait)
{
    struct EndingYield : TYieldPoint {
        TAfterYield answer;
        explicit EndingYield(TAfterYield a) : answer(a) {}
        TAfterYield Yield() override { return answer; }
    };
    for (TAfterYield answer : {TAfterYield::Ends, TAfterYield::Changed}) {
        SetComputeThreads(1);  // the pass computes alone, in slices
        const TPixelInputs in = LongPixels(1, 10000000);
        TPixelJob job;
        job.Start(in);
        EndingYield yieldPoint(answer);
        int32_t count = -5;
        EXPECT_EQ(job.Count(in, 0, 0, yieldPoint, count), answer);
        EXPECT_EQ(count, -5);
    }
}

// A dropped request's workers stop between two slices and record nothing: the pixel they held
// would have taken some ten seconds.
TEST_F(JobTest, ADroppedRequestStopsItsWorkers)
{
    TPixelInputs in = LongPixels(1, 1000000000);
    in.XPosHi = -0.25L;  // creeps towards 1/2 without escaping or repeating
    auto request = std::make_shared<TPixelRequest>(in);
    TComputePool* pool = ComputePool();
    ASSERT_NE(pool, nullptr);
    pool->Focus(request);
    WaitForAWorkerOn(*request, 0);
    request->Drop();
    pool->Forget(request.get());
    while (request->Slot(0).load() == TPixelRequest::kWorker)
        std::this_thread::yield();
    EXPECT_EQ(request->Slot(0).load(), TPixelRequest::kNone);
}

}  // namespace
