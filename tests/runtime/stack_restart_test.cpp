// Whether the program starts again with a larger stack, and with which limit.
#include <gtest/gtest.h>

#include <string>

#include "platform/runtime/main_stack.h"

namespace {

constexpr rlim_t kMiB = rlim_t{1} << 20;
constexpr rlim_t kFull = kMainStackBytes;

struct RestartCase {
    const char* name;
    TStackRestartFacts facts;
    rlim_t limit;  // 0: runs on the stack it has
};

// Facts: secure exec, /proc/self/exe is the program, a path to it, soft and hard limits.
const RestartCase kCases[] = {
    {"UsualLimit", {false, true, true, 8 * kMiB, RLIM_INFINITY}, kFull},
    {"HardLimitAboveTheStack", {false, true, true, 8 * kMiB, 2 * kFull}, kFull},
    {"HardLimitLowerThanWanted", {false, true, true, 8 * kMiB, 64 * kMiB}, 64 * kMiB},
    {"HardLimitIsTheSoftOne", {false, true, true, 8 * kMiB, 8 * kMiB}, 0},
    {"LimitAlreadyHigh", {false, true, true, kFull, RLIM_INFINITY}, 0},
    {"StartedAgainWithTheHardLimit", {false, true, true, 64 * kMiB, 64 * kMiB}, 0},
    {"Unlimited", {false, true, true, RLIM_INFINITY, RLIM_INFINITY}, 0},
    {"SecureExec", {true, true, true, 8 * kMiB, RLIM_INFINITY}, 0},
    {"ThroughTheLoader", {false, false, true, 8 * kMiB, RLIM_INFINITY}, 0},
    {"UnderAToolLikeValgrind", {false, false, true, 8 * kMiB, RLIM_INFINITY}, 0},
    {"NoProc", {false, false, false, 8 * kMiB, RLIM_INFINITY}, 0},
    {"NoPathToTheProgram", {false, true, false, 8 * kMiB, RLIM_INFINITY}, 0},
};

class StackRestartTest : public testing::TestWithParam<RestartCase> {};

TEST_P(StackRestartTest, Decision)
{
    const RestartCase& c = GetParam();
    const rlim_t limit = StackLimitToRestartWith(c.facts);
    EXPECT_EQ(limit, c.limit);
    if (limit != 0) {
        // Started again with that limit, the program does not start a second time.
        TStackRestartFacts again = c.facts;
        again.Soft = limit;
        EXPECT_EQ(StackLimitToRestartWith(again), 0u);
    }
}

std::string CaseName(const testing::TestParamInfo<RestartCase>& info) { return info.param.name; }

INSTANTIATE_TEST_SUITE_P(Facts, StackRestartTest, testing::ValuesIn(kCases), CaseName);

}  // namespace
