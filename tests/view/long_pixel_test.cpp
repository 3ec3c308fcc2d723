// Pixels that need millions of iterations: the pass lets events run while it works one out
// (between its own slices, or while a worker finishes it), a key pressed then gives the
// picture and caption of the new settings, and a close ends the pass at its next check.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>

#include "compute/compute_pool.h"
#include "compute/palette.h"
#include "compute/pixel_count.h"
#include "compute/process_pool.h"
#include "platform/runtime/processors.h"
#include "tests/compute_support/compute_pool_hooks.h"
#include "tests/compute_support/pixel_reference.h"
#include "window_fixture.h"

namespace {

struct LongPixelCase {
    const char* name;
    int32_t prec;
    Extended epsilon;  // the column lies this far outside the cusp
    int32_t lim;       // the long pixel stays within it; ten times more lets it escape
    int threads;
};

void PrintTo(const LongPixelCase& c, std::ostream* os) { *os << c.name; }

// One column of 401 pixels across the cusp; row 256 lies on the axis and escapes only after
// 2221440 (150 bits) or 22214409 (64 bits) iterations, far above a slice; its neighbours are
// inside the set or escape early.
const LongPixelCase kCases[] = {
    {"Path150OneThread", 150, 2e-12L, 1000000, 1},
    {"Path150TwoThreads", 150, 2e-12L, 1000000, 2},
    {"Path64OneThread", 64, 2e-14L, 10000000, 1},
    {"Path64TwoThreads", 64, 2e-14L, 10000000, 2},
};

constexpr int32_t kLongRow = 256;

class LongPixelTest : public WindowTest, public testing::WithParamInterface<LongPixelCase> {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        SetComputeThreads(GetParam().threads);
        // A pass that waits for a worker lets events run as the program does.
        SetWaitBeforeEvents(kWaitBeforeEvents);
    }
    void TearDown() override
    {
        SetWaitBeforeEvents(std::chrono::seconds(60));
        WindowTest::TearDown();
        SetComputeThreads(
            ComputeThreadsFromText(std::getenv("ZEPHRANE_THREADS"), AvailableProcessors()));
    }

    void InitColumn(TForm2* w, int32_t lim)
    {
        const Extended step = 0x1p-10L;
        w->InitView(lim, GetParam().prec, 20, 20, -0.25L - GetParam().epsilon, 0, -0.25L, 0,
                    step / 4, 400 * step);
    }

    // The scenarios act at a yield while the long pixel is worked out. A machine that holds the
    // pass up long enough for a worker to finish that pixel first keeps the scenario from
    // happening: it is run again, in a new window, a few times at most. `scenario` returns
    // whether the pass was still on the long pixel at its yield.
    template <class Scenario> void RunWhileOnTheLongPixel(Scenario scenario)
    {
        constexpr int kAttempts = 5;
        for (int attempt = 1; attempt <= kAttempts; ++attempt) {
            if (scenario())
                return;
            Application->ProcessMessages();  // calls still posted for later yields go
            errors.clear();
        }
        FAIL() << "the long pixel was done before the yield in every attempt";
    }

    // The window's picture computed afresh, pixel by pixel, on its own path.
    static void ExpectThePictureOfItsSettings(TForm2& w)
    {
        ASSERT_EQ(w.Settings().PixW, 0);
        ASSERT_EQ(w.Settings().PixH, 400);
        const TPixelInputs in(w.Settings(), Uses150Bits(w.Settings().Prec));
        for (int32_t y = 0; y <= w.Settings().PixH; ++y)
            ASSERT_EQ(w.Cache[0][y], EscapeColour(PixelCount(in, 0, y))) << "row " << y;
        ExpectCanvasShowsCache(w);
    }
};

TEST_P(LongPixelTest, TheLongPixelNeedsMoreThanTheOldBudgets)
{
    TForm2* w = NewWindow();
    InitColumn(w, GetParam().lim * 10);
    ExpectThePictureOfItsSettings(*w);
    EXPECT_NE(w->Cache[0][kLongRow], 0) << "the long pixel escapes at the higher limit";
}

// Up arrives while the long pixel is being worked out: the nested pass draws the whole
// picture at the new limit, and the suspended pass only replots (64 bits) or works out that
// one pixel again at the new limit (150 bits); the long pixel escapes there.
TEST_P(LongPixelTest, AKeyDuringTheLongPixelGivesThePictureOfTheNewLimit)
{
    TForm2* w = nullptr;
    // Pixel yields come after a few slices of the long pixel, or while a worker finishes it.
    const int yield = Uses150Bits(GetParam().prec) ? 1 + kLongRow + 1 + 5 : 1 + 5;
    RunWhileOnTheLongPixel([&] {
        w = NewWindow();
        bool pressed = false, onTheLongPixel = false;
        AtYield(yield, [&] {
            onTheLongPixel = w->Cache[0][kLongRow] == -1;
            pressed = true;
            uint16_t up = 38;
            w->FormKeyDown(w, up, TShiftState());
        });
        InitColumn(w, GetParam().lim);
        EXPECT_TRUE(pressed);
        return onTheLongPixel;
    });
    if (HasFatalFailure())
        return;
    EXPECT_EQ(w->Settings().Lim, GetParam().lim * 10);
    EXPECT_EQ(w->Caption().rfind("Lim:" + std::to_string(GetParam().lim * 10) + " Prec:", 0), 0u)
        << w->Caption();
    ExpectThePictureOfItsSettings(*w);
    EXPECT_NE(w->Cache[0][kLongRow], 0);
    EXPECT_TRUE(errors.empty());
}

// A close while the long pixel is being worked out ends the pass at its next check: no yield
// follows, and the long pixel's entry was never written.
TEST_P(LongPixelTest, ClosingDuringTheLongPixelEndsThePass)
{
    TForm2* w = nullptr;
    const int yield = Uses150Bits(GetParam().prec) ? 1 + kLongRow + 1 + 5 : 1 + 5;
    RunWhileOnTheLongPixel([&] {
        w = NewWindow();
        bool closed = false, onTheLongPixel = false;
        AtYield(yield, [&] {
            onTheLongPixel = w->Cache[0][kLongRow] == -1;
            w->Close();
            closed = true;
        });
        const auto yieldedAfterClosing = std::make_shared<bool>(false);
        AtYield(yield + 1, [yieldedAfterClosing] { *yieldedAfterClosing = true; });
        InitColumn(w, GetParam().lim);
        EXPECT_TRUE(closed);
        if (onTheLongPixel) {
            EXPECT_FALSE(*yieldedAfterClosing);
        }
        return onTheLongPixel;
    });
    if (HasFatalFailure())
        return;
    EXPECT_TRUE(w->Closing);
    EXPECT_FALSE(w->Visible());
    Application->ProcessMessages();  // the call posted for the next yield goes
}

INSTANTIATE_TEST_SUITE_P(Paths, LongPixelTest, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<LongPixelCase>& info) {
                             return std::string(info.param.name);
                         });

// Right arrives while a 64-bit pixel is worked out. On its path the pixel's inputs are the same
// as before (the same limit and view), but the settings are not: the count being worked out is
// not used, and the pixel shows the colour the nested 150-bit pass gave it. The column's low
// part, below half a unit in the last place of its high part, is lost on the 64-bit path only,
// and the limit lies between the two paths' counts of the long pixel: it escapes on one path
// and not on the other.
using PrecisionDuringALongPixelTest = LongPixelTest;

TEST_P(PrecisionDuringALongPixelTest, RightGivesThePictureAt150Bits)
{
    const Extended step = 0x1p-10L;
    const Extended xHi = -0.25L - GetParam().epsilon, xLo = -1e-20L;
    TPixelInputs in;
    in.Lim = GetParam().lim;
    in.PixH = 400;
    in.XPosHi = xHi;
    in.XPosLo = xLo;
    in.YPosHi = -0.25L;
    in.Step = step;
    const int32_t count64 = PixelCount(in, 0, kLongRow);
    in.Fixed = true;
    const int32_t count150 = PixelCount(in, 0, kLongRow);
    ASSERT_NE(count64, count150) << "the long pixel does not tell the two paths apart";
    const int32_t lim = std::max(count64, count150) - 1;

    TForm2* w = nullptr;
    RunWhileOnTheLongPixel([&] {
        w = NewWindow();
        bool pressed = false, onTheLongPixel = false;
        AtYield(1 + 5, [&] {
            onTheLongPixel = w->Cache[0][kLongRow] == -1;
            EXPECT_NE(w->Cache[0][kLongRow - 1], -1) << "the pass has not reached the long pixel";
            pressed = true;
            uint16_t right = VK_RIGHT;
            w->FormKeyDown(w, right, TShiftState());
        });
        w->InitView(lim, 64, 20, 20, xHi, xLo, -0.25L, 0, step / 4, 400 * step);
        EXPECT_TRUE(pressed);
        return onTheLongPixel;
    });
    if (HasFatalFailure())
        return;
    EXPECT_EQ(w->Settings().Prec, 150);
    EXPECT_TRUE(errors.empty());
    ExpectThePictureOfItsSettings(*w);
}

const LongPixelCase kPrecisionCases[] = {
    {"OneThread", 64, 2e-14L, 30000000, 1},
    {"TwoThreads", 64, 2e-14L, 30000000, 2},
};

INSTANTIATE_TEST_SUITE_P(Path64, PrecisionDuringALongPixelTest, testing::ValuesIn(kPrecisionCases),
                         [](const testing::TestParamInfo<LongPixelCase>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
