// Pictures drawn with the compute pool are the pictures the user-interface thread draws alone:
// the same cache entries, the same canvas, the same errors at the same pixel, whatever runs
// inside the passes' yields.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>
#include <typeinfo>
#include <vector>

#include "compute/compute_pool.h"
#include "compute/process_pool.h"
#include "coord/coordinates.h"
#include "platform/runtime/errors.h"
#include "platform/runtime/processors.h"
#include "tests/compute_support/compute_pool_hooks.h"
#include "window_fixture.h"

namespace {

constexpr int kPoolThreads = 3;  // more threads than this machine's cores: more interleavings

struct WindowOutcome {
    std::string caption;
    int32_t lim = 0, prec = 0;
    bool visible = false;
    std::vector<TColor> cache;  // all 401 x 401 entries, column by column
    std::vector<TColor> canvas;
};

struct Outcome {
    std::vector<WindowOutcome> windows;  // the window, then its chain of zoom windows
    std::vector<std::string> errors;     // type and message, in order
};

class PoolTest;

struct Scenario {
    std::string name;
    std::function<TForm2*(PoolTest&)> draw;  // returns the window whose chain is compared
    bool poolMustHelp;                       // the pass is long enough for workers to get ahead
    bool raises = false;                     // the first pass ends with an error
};

void PrintTo(const Scenario& s, std::ostream* os) { *os << s.name; }

class PoolTest : public WindowTest, public testing::WithParamInterface<Scenario> {
public:
    using WindowTest::NewWindow;
    using WindowTest::Open;

protected:
    void TearDown() override
    {
        WindowTest::TearDown();
        SetComputeThreads(
            ComputeThreadsFromText(std::getenv("ZEPHRANE_THREADS"),
                                   static_cast<int>(std::thread::hardware_concurrency())));
    }

    Outcome Draw(int threads)
    {
        SetComputeThreads(threads);
        errors.clear();
        TForm2* w = GetParam().draw(*this);
        Outcome outcome;
        for (const ReportedError& e : errors)
            outcome.errors.push_back(std::string(e.type->name()) + ": " + e.message);
        for (TForm2* f = w; f != nullptr; f = f->Child) {
            WindowOutcome o{f->Caption(), f->Settings().Lim, f->Settings().Prec, f->Visible(),
                            {},           Snapshot(*f)};
            for (const auto& column : f->Cache)
                o.cache.insert(o.cache.end(), std::begin(column), std::end(column));
            outcome.windows.push_back(std::move(o));
        }
        // The workers may still be on this picture (a pass that raised leaves it in focus):
        // the window goes while they compute.
        delete w;
        return outcome;
    }
};

void ExpectSameOutcome(const Outcome& alone, const Outcome& pooled)
{
    EXPECT_EQ(pooled.errors, alone.errors);
    ASSERT_EQ(pooled.windows.size(), alone.windows.size());
    for (size_t i = 0; i < alone.windows.size(); ++i) {
        SCOPED_TRACE("window " + std::to_string(i) + " of the chain");
        const WindowOutcome &a = alone.windows[i], &p = pooled.windows[i];
        EXPECT_EQ(p.caption, a.caption);
        EXPECT_EQ(p.lim, a.lim);
        EXPECT_EQ(p.prec, a.prec);
        EXPECT_EQ(p.visible, a.visible);
        for (size_t k = 0; k < a.cache.size(); ++k)
            ASSERT_EQ(p.cache[k], a.cache[k])
                << "cache entry of pixel " << k / TForm2::CacheSize << "," << k % TForm2::CacheSize;
        for (size_t k = 0; k < a.canvas.size(); ++k)
            ASSERT_EQ(p.canvas[k], a.canvas[k]) << "canvas pixel " << k % 400 << "," << k / 400;
    }
}

void Key(TForm2* w, uint16_t vk) { w->FormKeyDown(w, vk, TShiftState()); }

// A window whose first pass runs action at its n-th yield.
TForm2* WithActionAtYield(PoolTest& t, int n, std::function<void(TForm2*)> action,
                          std::function<void(TForm2*)> initView)
{
    TForm2* w = t.NewWindow();
    AtYield(n, [w, action] { action(w); });
    initView(w);
    return w;
}

void InitDefaultStrip(TForm2* w, int32_t lim, int32_t prec)
{
    w->InitView(lim, prec, 20, 20, -0.5L, 0, -1.2L, 0, 0.24L, 2.4L);
}

void InitDeepStrip(TForm2* w, int32_t lim, int32_t prec, Extended width)
{
    Extended xHi, xLo, yHi, yLo;
    DecimalToPair("0.74364388703715870475219150611", xHi, xLo);
    DecimalToPair("-0.13182590420531197049313205638", yHi, yLo);
    w->InitView(lim, prec, 20, 20, xHi, xLo, yHi, yLo, width, 1e-22L);
}

void InitDefault(TForm2* w, int32_t lim, int32_t prec)
{
    w->InitView(lim, prec, 20, 20, -0.5L, 0, -1.2L, 0, 2.4L, 2.4L);
}

TForm2* Opened(PoolTest& t, const std::function<void(TForm2*)>& initView)
{
    TForm2* w = t.NewWindow();
    initView(w);
    return w;
}

void Drag(TForm2* w, int x0, int y0, int x1, int y1)
{
    w->FormMouseDown(w, mbLeft, TShiftState(), x0, y0);
    w->FormMouseUp(w, mbLeft, TShiftState(), x1, y1);
}

const std::vector<Scenario> kScenarios = {
    {"Default64",
     [](PoolTest& t) { return Opened(t, [](TForm2* w) { InitDefault(w, 1000, 64); }); }, true},
    {"DefaultStrip64Lim100000",
     [](PoolTest& t) { return Opened(t, [](TForm2* w) { InitDefaultStrip(w, 100000, 64); }); },
     true},
    {"DefaultStrip150",
     [](PoolTest& t) { return Opened(t, [](TForm2* w) { InitDefaultStrip(w, 1000, 150); }); },
     true},
    // The deep view's first 11 columns.
    {"DeepStrip150",
     [](PoolTest& t) {
         return Opened(t, [](TForm2* w) { InitDeepStrip(w, 1000, 150, 2.5e-24L); });
     },
     true},
    // Rows from 33 on have |c| >= 2^15: the 150-bit iteration raises in column 0, row 33,
    // while the next column's first rows still compute.
    {"RaisesAt150", [](PoolTest& t) { return t.Open(0, 0, 400000, 400000, 20, 150); }, false, true},
    // Rows from 110 on square past the Extended range: EOverflow in column 0.
    {"RaisesAt64", [](PoolTest& t) { return t.Open(0, 0, 4e2466L, 4e2466L, 20, 64); }, false, true},
    {"ConversionErrorAt150", [](PoolTest& t) { return t.Open(0, 0, 1e12L, 1e-3L, 20, 150); }, false,
     true},
};

// Settings, zooms, repaints and closes inside the passes' yields. The 150-bit path yields at
// every column and before every pixel it computes; the 64-bit path at every column.
const std::vector<Scenario> kYieldScenarios = {
    {"UpAtPixelYield150",
     [](PoolTest& t) {
         return WithActionAtYield(
             t, 300, [](TForm2* w) { Key(w, VK_UP); },
             [](TForm2* w) { InitDefaultStrip(w, 100, 150); });
     },
     true},
    // The pass waiting before a pixel still computes that pixel at 150 bits after Left.
    {"LeftAtPixelYield150",
     [](PoolTest& t) {
         return WithActionAtYield(
             t, 200, [](TForm2* w) { Key(w, VK_LEFT); },
             [](TForm2* w) { InitDeepStrip(w, 1000, 150, 2.5e-24L); });
     },
     true},
    {"RightAtColumnYield64",
     [](PoolTest& t) {
         return WithActionAtYield(
             t, 7, [](TForm2* w) { Key(w, VK_RIGHT); },
             [](TForm2* w) { InitDefaultStrip(w, 100, 64); });
     },
     true},
    {"DownAtColumnYield64",
     [](PoolTest& t) {
         return WithActionAtYield(
             t, 150, [](TForm2* w) { Key(w, VK_DOWN); },
             [](TForm2* w) { InitDefault(w, 1000, 64); });
     },
     true},
    // A nested pass over the same inputs: Enter replots and computes what is missing; Right at
    // 150 bits applies the same settings again and clears the cache.
    {"EnterAtPixelYield150",
     [](PoolTest& t) {
         return WithActionAtYield(
             t, 400, [](TForm2* w) { Key(w, VK_RETURN); },
             [](TForm2* w) { InitDefaultStrip(w, 1000, 150); });
     },
     true},
    {"SameSettingsAtPixelYield150",
     [](PoolTest& t) {
         return WithActionAtYield(
             t, 400, [](TForm2* w) { Key(w, VK_RIGHT); },
             [](TForm2* w) { InitDefaultStrip(w, 1000, 150); });
     },
     true},
    // Another window's whole first pass runs nested; then this pass resumes.
    {"ZoomAtColumnYield64",
     [](PoolTest& t) {
         return WithActionAtYield(
             t, 120, [](TForm2* w) { Drag(w, 100, 150, 180, 230); },
             [](TForm2* w) { InitDefault(w, 1000, 64); });
     },
     true},
    {"LineZoomAtPixelYield150",
     [](PoolTest& t) {
         return WithActionAtYield(
             t, 250, [](TForm2* w) { Drag(w, 5, 0, 5, 300); },
             [](TForm2* w) { InitDefaultStrip(w, 300, 150); });
     },
     true},
    {"CloseAtPixelYield150",
     [](PoolTest& t) {
         return WithActionAtYield(
             t, 500, [](TForm2* w) { w->Close(); },
             [](TForm2* w) { InitDefaultStrip(w, 1000, 150); });
     },
     false},
};

// One thread computes every pixel alone; with two and three, the workers compute theirs in
// pairs.
TEST_P(PoolTest, PictureEqualsTheOneThreadPicture)
{
    const Outcome alone = Draw(1);
    for (int threads : {2, kPoolThreads}) {
        SCOPED_TRACE(std::to_string(threads) + " threads");
        const int64_t takenBefore = CountsTakenFromPool();
        const Outcome pooled = Draw(threads);
        ExpectSameOutcome(alone, pooled);
        // One worker beside the pass may, on a loaded machine, be given no time at all.
        if (GetParam().poolMustHelp && threads == kPoolThreads) {
            EXPECT_GT(CountsTakenFromPool(), takenBefore) << "no count came from the pool";
        }
    }
    if (GetParam().raises) {
        // The error ended the pass part of the way: some entries are left at -1.
        EXPECT_EQ(alone.errors.size(), 1u);
        const std::vector<TColor>& cache = alone.windows.at(0).cache;
        EXPECT_NE(std::count(cache.begin(), cache.end(), -1), 0);
        EXPECT_NE(std::count_if(cache.begin(), cache.end(), [](TColor c) { return c >= 0; }), 0);
    }
}

std::string ScenarioName(const testing::TestParamInfo<Scenario>& info) { return info.param.name; }

INSTANTIATE_TEST_SUITE_P(Views, PoolTest, testing::ValuesIn(kScenarios), ScenarioName);
INSTANTIATE_TEST_SUITE_P(Yields, PoolTest, testing::ValuesIn(kYieldScenarios), ScenarioName);

// The system may refuse worker threads (a process limit, no memory for a stack): of the three
// asked for, only those started work, none meaning the one-thread program. The pictures,
// captions and errors are those of one thread, and the pool goes without a hang.
class RefusedWorkersTest : public WindowTest, public testing::WithParamInterface<int> {
protected:
    void TearDown() override
    {
        SetWorkerStartLimit(-1);
        WindowTest::TearDown();
        SetComputeThreads(
            ComputeThreadsFromText(std::getenv("ZEPHRANE_THREADS"), AvailableProcessors()));
    }

    struct Drawn {
        std::string caption;
        std::vector<TColor> canvas;
        std::vector<std::string> errors;
    };

    // The default view, then a 150-bit one whose iteration overflows at its second pixel.
    std::vector<Drawn> DrawViews()
    {
        std::vector<Drawn> drawn;
        for (TForm2* w : {OpenDefault(), Open(0, 0, 1e10L, 1e10L, 20, 150)}) {
            Drawn d{w->Caption(), Snapshot(*w), {}};
            for (const ReportedError& e : errors)
                d.errors.push_back(std::string(e.type->name()) + ": " + e.message);
            errors.clear();
            drawn.push_back(std::move(d));
        }
        return drawn;
    }
};

TEST_P(RefusedWorkersTest, PicturesAreTheOneThreadPictures)
{
    const int started = GetParam();
    SetComputeThreads(1);
    const std::vector<Drawn> alone = DrawViews();

    SetWorkerStartLimit(started);
    SetComputeThreads(4);
    EXPECT_EQ(ComputeThreads(), std::min(started, 3) + 1);
    EXPECT_EQ(ComputePool() == nullptr, started == 0);
    const std::vector<Drawn> pooled = DrawViews();

    ASSERT_EQ(alone.size(), pooled.size());
    for (size_t i = 0; i < alone.size(); ++i) {
        SCOPED_TRACE(alone[i].caption);
        EXPECT_EQ(pooled[i].caption, alone[i].caption);
        EXPECT_EQ(pooled[i].errors, alone[i].errors);
        EXPECT_TRUE(pooled[i].canvas == alone[i].canvas) << "the pictures differ";
    }
    SetComputeThreads(1);  // joins the workers that started
}

INSTANTIATE_TEST_SUITE_P(Started, RefusedWorkersTest, testing::Values(0, 1, 2));

// A picture that ends in an error is not finished by anyone: the window and the workers give
// its request up (the workers within a slice), and with it the request's memory.
using ErrorReleasesRequestTest = RefusedWorkersTest;

constexpr std::chrono::seconds kReleaseWait{10};

TEST_F(ErrorReleasesRequestTest, APassThatRaisesLeavesTheWorkersIdle)
{
    SetComputeThreads(3);
    TForm2* w = Open(-0.5L, -1.2L, 1e4000L, 1e4000L);  // overflows at pixel (0, 1)
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_TRUE(RequestsReleased(kReleaseWait));
    w->Repaint();  // the window's next paint starts a new pass, which raises again
    EXPECT_EQ(errors.size(), 2u);
    EXPECT_TRUE(RequestsReleased(kReleaseWait));
}

TEST_F(ErrorReleasesRequestTest, SettingsThatRaiseAfterTheRequestLeaveTheWorkersIdle)
{
    SetComputeThreads(3);
    TForm2* w = NewWindow();
    // The picture's size is found, then the corner cannot be printed.
    EXPECT_THROW(w->InitView(1000, 64, 20, 20, -2147483648.0L, 0, 0, 0, 2.4L, 2.4L), ERangeError);
    EXPECT_TRUE(RequestsReleased(kReleaseWait));
}

}  // namespace
