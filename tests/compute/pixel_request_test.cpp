// What a worker records for one pixel: the count when it is the count for the window's limit,
// and nothing when it met an error or stopped at its iteration budget without an escape.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>

#include "compute/compute_pool.h"
#include "compute/pixel_job.h"
#include "platform/runtime/escape_count.h"
#include "platform/runtime/processors.h"
#include "tests/support/compute_pool_hooks.h"

namespace {

struct WorkerCase {
    const char* name;
    bool fixed;
    Extended x;  // the one pixel's point: PixW = PixH = 0
    int32_t lim;
    uint32_t slot;  // what the worker leaves in the pixel's slot
};

constexpr uint32_t Count(int32_t n) { return static_cast<uint32_t>(n) + TPixelRequest::kCount; }

const WorkerCase kCases[] = {
    {"EscapeWithinBudget64", false, -2, 1000, Count(2)},
    {"EscapeBeyondALimitOverBudget64", false, -2, TPixelRequest::kExtendedBudget + 1, Count(2)},
    {"StaysWithinTheLimit64", false, 0, 1000, Count(NotEscaped)},
    {"BudgetEndsWithoutEscape64", false, 0, TPixelRequest::kExtendedBudget + 1,
     TPixelRequest::kNone},
    {"Overflow64", false, 1e2467L, 10, TPixelRequest::kNone},
    {"EscapeWithinBudget150", true, 3, 1000, Count(1)},
    {"EscapeBeyondALimitOverBudget150", true, 3, TPixelRequest::kFixedBudget + 1, Count(1)},
    {"StaysWithinTheLimit150", true, 0.25L, 1000, Count(NotEscaped)},
    {"BudgetEndsWithoutEscape150", true, 0.25L, TPixelRequest::kFixedBudget + 1,
     TPixelRequest::kNone},
    {"ConversionError150", true, 2147483648.0L, 10, TPixelRequest::kNone},
};

TEST(PixelRequestTest, WorkerRecordsOnlyFinalCounts)
{
    for (const WorkerCase& c : kCases) {
        SCOPED_TRACE(c.name);
        TPixelInputs inputs;
        inputs.Fixed = c.fixed;
        inputs.Lim = c.lim;
        inputs.Prec = c.fixed ? 150 : 64;
        inputs.XPosHi = c.x;
        inputs.Step = 1;
        TPixelRequest request(inputs);
        ASSERT_EQ(request.Pixels, 1);
        EXPECT_EQ(request.WorkersFinish(), c.lim <= request.Budget);
        EXPECT_TRUE(request.ComputeNext());
        EXPECT_EQ(request.Slot(0).load(), c.slot);
        EXPECT_FALSE(request.ComputeNext()) << "one pixel only";
    }
}

// Pixels taken two at a time (as the workers take them) leave every slot as pixels taken one
// at a time do: counts, limits, errors in the iteration and in the conversions, and an odd
// pixel at the end.
TEST(PixelRequestTest, PairsRecordWhatSinglePixelsRecord)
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
        inputs.Prec = v.fixed ? 150 : 64;
        inputs.PixW = 12;
        inputs.PixH = 10;  // 13 x 11 pixels: an odd number
        inputs.XPosHi = v.x;
        inputs.YPosHi = v.y;
        inputs.Step = v.step;
        TPixelRequest one(inputs), pairs(inputs);
        while (one.ComputeNext()) {}
        while (pairs.ComputeNextPair()) {}
        int none = 0, counts = 0;
        for (int32_t i = 0; i < one.Pixels; ++i) {
            const uint32_t slot = one.Slot(i).load();
            EXPECT_EQ(pairs.Slot(i).load(), slot) << "pixel " << i;
            none += slot == TPixelRequest::kNone;
            counts += slot >= TPixelRequest::kCount;
        }
        EXPECT_EQ(none + counts, one.Pixels);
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
    inputs.Prec = 64;
    inputs.PixW = 500;  // a subnormal step's picture: the pass stops at column 401
    inputs.PixH = 2;
    inputs.Step = 1;
    TPixelRequest request(inputs);
    EXPECT_EQ(request.Columns, 401);
    EXPECT_EQ(request.Rows, 3);
    EXPECT_EQ(request.Index(1, 0), 3);
    EXPECT_EQ(request.Index(400, 2), request.Pixels - 1);
}

// A count recorded for one set of inputs is taken only by a pass whose inputs are the same
// bit for bit; every other pass computes the pixel itself. A first Count leaves a count for
// kRecorded in the pixel's slot (the worker's, or the pass's own when it got there first).
class InputMatchTest : public testing::Test {
protected:
    static constexpr int32_t kComputedHere = -7;

    void SetUp() override { SetComputeThreads(2); }
    void TearDown() override
    {
        SetComputeThreads(
            ComputeThreadsFromText(std::getenv("ZEPHRANE_THREADS"), AvailableProcessors()));
    }

    static TPixelInputs Recorded()
    {
        TPixelInputs in;
        in.Fixed = true;
        in.Lim = 1000;
        in.Prec = 150;
        in.PixW = 3;
        in.PixH = 3;
        in.XPosHi = -0.5L;
        in.XPosLo = 0;
        in.YPosHi = -1.2L;
        in.YPosLo = 0x1p-60L;
        in.Step = 0.5L;
        return in;
    }

    // The count a pass gets at pixel (1, 2) with these inputs after the first Count.
    int32_t CountAfterRecording(const TPixelInputs& asked)
    {
        TPixelJob job;
        job.Start(Recorded());
        const int32_t recorded = job.Count(Recorded(), 1, 2, [] { return 12345; });
        EXPECT_NE(recorded, kComputedHere);
        return job.Count(asked, 1, 2, [] { return kComputedHere; });
    }
};

struct MismatchCase {
    const char* field;
    std::function<void(TPixelInputs&)> change;
};

const MismatchCase kMismatches[] = {
    {"Fixed", [](TPixelInputs& in) { in.Fixed = false; }},
    {"Lim", [](TPixelInputs& in) { in.Lim = 1001; }},
    {"Prec", [](TPixelInputs& in) { in.Prec = 64; }},  // a 150-bit pass that met Left in its yield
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
        EXPECT_EQ(CountAfterRecording(asked), kComputedHere);
    }
}

// Only the 80 bits of an Extended hold its value: the bytes after them may differ.
TEST_F(InputMatchTest, TheSameInputsTakeTheRecordedCount)
{
    TPixelInputs asked = Recorded();
    for (Extended* field : {&asked.XPosHi, &asked.XPosLo, &asked.YPosHi, &asked.Step})
        std::memset(reinterpret_cast<unsigned char*>(field) + 10, 0xA5, sizeof(Extended) - 10);
    EXPECT_NE(CountAfterRecording(asked), kComputedHere);
}

}  // namespace
