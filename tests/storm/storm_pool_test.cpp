// The event storm with the compute pool on: every seed leaves the windows exactly as it does
// with the user-interface thread computing alone, and the storm's own checks hold.
#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "compute/compute_pool.h"
#include "tests/compute_support/compute_pool_hooks.h"
#include "tests/support/gui_test.h"
#include "tests/support/set_params.h"
#include "storm_harness.h"

namespace {

// Runs the same seeded storm twice in one process, first with one computing thread and then with
// three, and compares the two outcomes as plain strings. Each run builds its own storm and error
// log and turns them into text before they are destroyed, so only the strings outlive a run. The
// strip view and the thread count are settings of the whole process, so they are set before the
// storms and replaced after each test.
const std::vector<std::string> kStripView{"Zephrane", "-0.47", "-0.004", "0.2", "0.004"};
const uint32_t kSeeds[] = {1, 20240611, 987654321};

// What the storm leaves behind, in text: each window's settings, caption, visibility, links,
// cache and canvas, the errors in order, and what the storm did.
std::string Record(storm::Storm& storm, const ErrorLog& errors)
{
    std::ostringstream text;
    for (const auto& record : storm.Windows()) {
        TForm2& w = *record->window;
        // Links are written as window numbers because addresses may differ between the two runs;
        // -1 stands for a Child that matches no recorded window.
        int child = -1;
        for (const auto& other : storm.Windows())
            if (other->window == w.Child)
                child = other->number;
        text << "window " << record->number << " \"" << w.Caption() << "\" Lim " << w.Settings().Lim
             << " Prec " << w.Settings().Prec << (w.Visible() ? " shown" : " hidden")
             << (w.Closing ? " closing" : "") << " child " << child << " state "
             << storm::WindowStateHash(w) << "\n";
    }
    for (const std::string& message : errors.messages)
        text << "error " << message << "\n";
    for (const std::string& violation : storm.Violations())
        text << "violation " << violation << "\n";
    const storm::Tally& t = storm.Counts();
    text << "depth " << storm.MaxDepth() << " posted " << storm.Posted() << " keys " << t.keys
         << " zooms " << t.zoomDrags << " closes " << t.closes << " dropped " << t.droppedInputs
         << " closedWhilePassing " << t.closedWhilePassing << " chainClosed " << t.chainClosed
         << "\n";
    return text.str();
}

class StormPoolTest : public testing::TestWithParam<uint32_t> {
protected:
    void SetUp() override { SetParams(kStripView); }
    void TearDown() override
    {
        SetParams({"Zephrane"});
        // The pooled run leaves three threads in force, so the count is worked out again from the
        // environment and the machine for whatever test follows.
        SetComputeThreads(
            ComputeThreadsFromText(std::getenv("ZEPHRANE_THREADS"),
                                   static_cast<int>(std::thread::hardware_concurrency())));
    }

    std::string RunStorm(int threads)
    {
        SetComputeThreads(threads);
        // Declared before the storm, so it is destroyed after it and still catches errors raised
        // while the storm is torn down.
        ErrorLog errors;
        storm::Options options;
        options.seed = GetParam();
        storm::Storm storm(options);
        storm.Run();
        return Record(storm, errors);
    }
};

TEST_P(StormPoolTest, PoolLeavesTheSameRecordAsOneThread)
{
    const std::string alone = RunStorm(1);
    const std::string pooled = RunStorm(3);
    // Two equal records could both hold the same violation, so the single-thread one is searched
    // for that word first; equality then covers the pooled one.
    EXPECT_EQ(alone.find("violation"), std::string::npos) << alone;
    EXPECT_EQ(pooled, alone);
}

INSTANTIATE_TEST_SUITE_P(Seeds, StormPoolTest, testing::ValuesIn(kSeeds),
                         [](const testing::TestParamInfo<uint32_t>& info) {
                             return "Seed" + std::to_string(info.param);
                         });

}  // namespace
