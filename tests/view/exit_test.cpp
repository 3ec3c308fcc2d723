// Passes nested under other passes when the main form closes. Every case ends the application
// for good, so each runs in a process of its own (CTest starts one per case).
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "window_fixture.h"

namespace {

// One pass on the stack, nested in a yield of the level before: a new window's first pass,
// or a fresh pass of a window an earlier level opened, run by new settings.
struct Level {
    int window;     // index of the window: the next new one opens it
    int32_t prec;   // 64: a yield per column; 150: a yield per computed pixel as well
    int nextAfter;  // the next level starts, or the main form closes, at this yield of this pass
};

struct Scenario {
    std::string name;
    std::vector<Level> levels;
    bool startAfterExit;  // a new window opens in the same yield, right after the main form closed
};

std::ostream& operator<<(std::ostream& out, const Scenario& s) { return out << s.name; }

// The entries a window's passes have computed so far.
int ComputedEntries(const TForm2& w)
{
    int computed = 0;
    for (int x = 0; x <= w.Settings().PixW; ++x)
        for (int y = 0; y <= w.Settings().PixH; ++y)
            computed += w.Cache[x][y] >= 0 ? 1 : 0;
    return computed;
}

class ExitDuringPasses : public WindowTest, public testing::WithParamInterface<Scenario> {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        ASSERT_FALSE(Application->Terminated())
            << "an earlier case ended the application: run one case per process";
        Application->CreateForm(mainForm_);
    }

    // Starts level i: posts the start of the level after it (or the main form's close), then
    // runs this level's pass, which returns only once everything nested in it has returned.
    void RunLevel(size_t i)
    {
        const std::vector<Level>& levels = GetParam().levels;
        const Level& level = levels[i];
        AtYield(level.nextAfter, [this, i, &levels] {
            if (i + 1 < levels.size())
                RunLevel(i + 1);
            else
                CloseMainForm();
        });
        if (level.window == static_cast<int>(windows_.size())) {
            windows_.push_back(NewWindow());
            windows_.back()->InitView(100, level.prec, 20, 20, -0.5L, 0, -1.2L, 0, 2.4L, 2.4L);
        } else {
            windows_[level.window]->ApplySettings(100, level.prec);
        }
    }

    void CloseMainForm()
    {
        mainForm_->Close();
        ASSERT_TRUE(Application->Terminated());
        for (TForm2* w : windows_)
            computedAtExit_[w] = ComputedEntries(*w);
        if (GetParam().startAfterExit) {
            lateWindow_ = NewWindow();
            lateWindow_->InitView(100, 64, 20, 20, -0.5L, 0, -1.2L, 0, 2.4L, 2.4L);
        }
    }

    TForm* mainForm_ = nullptr;
    std::vector<TForm2*> windows_;
    std::map<TForm2*, int> computedAtExit_;
    TForm2* lateWindow_ = nullptr;
};

// Once the main form has closed, no pass computes another pixel: each stops at the check
// right after the yield it is in, whichever window it draws and however deep it lies.
TEST_P(ExitDuringPasses, EveryPassStopsAtItsNextCheck)
{
    RunLevel(0);
    EXPECT_TRUE(errors.empty());
    ASSERT_EQ(computedAtExit_.size(), windows_.size()) << "the main form never closed";
    for (size_t i = 0; i < windows_.size(); ++i) {
        TForm2& w = *windows_[i];
        SCOPED_TRACE("window " + std::to_string(i));
        EXPECT_EQ(ComputedEntries(w), computedAtExit_[&w]);
        EXPECT_LT(computedAtExit_[&w], (w.Settings().PixW + 1) * (w.Settings().PixH + 1))
            << "the picture was whole before the exit: the case shows nothing";
        EXPECT_FALSE(w.Closing) << "the windows are left as they were, for the application to end";
        EXPECT_TRUE(w.Visible());
    }
    if (GetParam().startAfterExit) {
        ASSERT_NE(lateWindow_, nullptr);
        EXPECT_EQ(ComputedEntries(*lateWindow_), 0) << "its first pass stopped at its first check";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Nestings, ExitDuringPasses,
    testing::Values(
        // Start windows and a zoom-like window, each opened during the pass of the one before.
        Scenario{"ThreeWindowsEachInThePassOfTheOneBefore",
                 {{0, 64, 20}, {1, 150, 30}, {2, 64, 15}},
                 false},
        // The first window redrawn (a key) inside the pass of a window opened during its own.
        Scenario{"AWindowsPassAboveAnotherWindowsAboveItsOwn",
                 {{0, 150, 40}, {1, 64, 10}, {0, 64, 25}},
                 false},
        // Exit from a 150-bit pass's pixel yield with one older pass below.
        Scenario{"ExitInAFixedPointPixelYield", {{0, 64, 5}, {1, 150, 60}}, false},
        // Start queued behind Exit: the new window's first pass ends at once.
        Scenario{"StartRightAfterExit", {{0, 64, 12}, {1, 64, 8}}, true}),
    [](const testing::TestParamInfo<Scenario>& info) { return info.param.name; });

}  // namespace
