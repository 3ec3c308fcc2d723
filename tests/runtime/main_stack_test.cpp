// The main thread's stack: the program starts again with the stack limit raised, its
// arguments, environment and name untouched, room for the whole stack below it, and threads
// started afterwards with the usual stack. CTest starts this program with the usual 8 MiB
// limit, the arguments kExpectedArguments and the variable kProbe (tests/runtime/CMakeLists.txt).
#include <gtest/gtest.h>

#include <pthread.h>
#include <sys/auxv.h>
#include <sys/resource.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/runtime/main_stack.h"

namespace {

const std::vector<std::string> kExpectedArguments{"-platform", "", "two words", "ü", "--"};
const char* const kProbe = "ZEPHRANE_STACK_PROBE";

std::vector<std::string> arguments;  // as main received them, before GoogleTest took its own

bool LimitCanReachTheStack()
{
    rlimit limit{};
    return getrlimit(RLIMIT_STACK, &limit) == 0 &&
        (limit.rlim_max == RLIM_INFINITY || limit.rlim_max >= kMainStackBytes);
}

TEST(MainStack, TheProgramRunsWithTheRaisedLimitAndItsArgumentsAndEnvironmentUntouched)
{
    if (!LimitCanReachTheStack())
        GTEST_SKIP() << "the hard stack limit is below " << kMainStackBytes << " bytes here";
    rlimit limit{};
    ASSERT_EQ(getrlimit(RLIMIT_STACK, &limit), 0);
    EXPECT_TRUE(limit.rlim_cur == RLIM_INFINITY || limit.rlim_cur >= kMainStackBytes)
        << limit.rlim_cur;
    EXPECT_EQ(MainStackBytes(), kMainStackBytes);
    ASSERT_FALSE(arguments.empty());
    // Started again by the path it was first started by, so the system shows its own name.
    EXPECT_STREQ(reinterpret_cast<const char*>(getauxval(AT_EXECFN)), arguments[0].c_str());
    std::ifstream comm("/proc/self/comm");
    std::string name;
    std::getline(comm, name);
    EXPECT_EQ(name, "main_stack_test");
    EXPECT_EQ(std::vector<std::string>(arguments.begin() + 1, arguments.end()), kExpectedArguments);
    const char* probe = std::getenv(kProbe);
    EXPECT_STREQ(probe, "kept ü");
}

// The kernel lets the stack grow until it meets the next mapping below; the gap it leaves
// there is set from the limit when the program starts.
TEST(MainStack, NoMappingLiesWithinTheStackSizeBelowTheStack)
{
    if (!LimitCanReachTheStack())
        GTEST_SKIP() << "the hard stack limit is below " << kMainStackBytes << " bytes here";
    std::ifstream maps("/proc/self/maps");
    std::vector<std::pair<uintptr_t, uintptr_t>> ranges;
    uintptr_t stackBottom = 0, stackTop = 0;
    for (std::string line; std::getline(maps, line);) {
        const size_t dash = line.find('-');
        const uintptr_t start = std::stoull(line.substr(0, dash), nullptr, 16);
        const uintptr_t end = std::stoull(line.substr(dash + 1), nullptr, 16);
        ranges.emplace_back(start, end);
        if (line.find("[stack]") != std::string::npos) {
            stackBottom = start;
            stackTop = end;
        }
    }
    ASSERT_NE(stackTop, 0u) << "no [stack] in /proc/self/maps";
    uintptr_t nearest = 0;  // the end of the nearest mapping below the stack
    for (const auto& [start, end] : ranges)
        if (end <= stackBottom)
            nearest = std::max(nearest, end);
    EXPECT_GE(stackTop - nearest, kMainStackBytes)
        << std::hex << "stack top 0x" << stackTop << ", next mapping below ends at 0x" << nearest;
}

constexpr size_t kFrame = 64 << 10;

// Touches one byte in every page of a frame of kFrame bytes, then goes one frame deeper,
// until `frames` frames are on the stack; returns where the shallowest and deepest ones are.
void Descend(int frames, uintptr_t& shallowest, uintptr_t& deepest)
{
    volatile char frame[kFrame];
    for (size_t i = 0; i < kFrame; i += 4096)
        frame[i] = static_cast<char>(i);
    const auto here = reinterpret_cast<uintptr_t>(&frame[0]);
    shallowest = std::max(shallowest, here);
    deepest = std::min(deepest, here);
    if (frames > 1)
        Descend(frames - 1, shallowest, deepest);
    frame[0] = frame[0];  // not a tail call: the frame stays until the deeper ones return
}

TEST(MainStack, GrowsFarPastTheUsualLimit)
{
    if (!LimitCanReachTheStack())
        GTEST_SKIP() << "the hard stack limit is below " << kMainStackBytes << " bytes here";
    constexpr int kFrames = 4096;  // 256 MiB: past the smallest gap the kernel ever leaves
    uintptr_t shallowest = 0, deepest = UINTPTR_MAX;
    Descend(kFrames, shallowest, deepest);
    EXPECT_GE(shallowest - deepest, (kFrames - 1) * kFrame);
}

// The stack's end as the guard measures it: below every frame, the limit's size from its top.
TEST(MainStack, BoundsEncloseTheStack)
{
    const TStackBounds bounds = MainStackBounds();
    ASSERT_NE(bounds.End, 0u);
    const auto here = reinterpret_cast<uintptr_t>(__builtin_frame_address(0));
    EXPECT_LT(bounds.End, here);
    EXPECT_LE(here - bounds.End, bounds.Bytes);
    EXPECT_LE(bounds.Bytes, MainStackBytes());
    EXPECT_GT(bounds.Bytes, MainStackBytes() / 2);
}

TEST(MainStack, ThreadsStartedAfterwardsHaveTheUsualStack)
{
    size_t size = 0;
    std::thread([&size] {
        pthread_attr_t attributes;
        if (pthread_getattr_np(pthread_self(), &attributes) == 0) {
            pthread_attr_getstacksize(&attributes, &size);
            pthread_attr_destroy(&attributes);
        }
    }).join();
    EXPECT_GT(size, 0u);
    EXPECT_LE(size, size_t{8} << 20);
}

}  // namespace

int main(int argc, char** argv)
{
    ReserveMainStack(argv);
    arguments.assign(argv, argv + argc);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
