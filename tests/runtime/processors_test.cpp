// The processors a CPU quota allows, from the control group's files, and the count the
// process may use.
#include <gtest/gtest.h>

#include <sched.h>

#include <optional>
#include <string>

#include "platform/runtime/processors.h"

namespace {

struct CpuMaxCase {
    const char* text;
    std::optional<int> processors;
};

const CpuMaxCase kCpuMax[] = {
    {"max 100000\n", std::nullopt},                          // no quota
    {"200000 100000\n", 2},         {"150000 100000\n", 1},  // rounded down
    {"50000 100000\n", 1},                                   // at least one
    {"6400000 100000", 64},         {"", std::nullopt},
    {"100000", std::nullopt},       {"100000 0\n", std::nullopt},
    {"-1 100000\n", std::nullopt},  {"abc 100000\n", std::nullopt},
};

TEST(ProcessorsTest, QuotaFromCpuMax)
{
    for (const CpuMaxCase& c : kCpuMax) {
        SCOPED_TRACE(std::string("cpu.max \"") + c.text + "\"");
        EXPECT_EQ(ProcessorsFromCpuMax(c.text), c.processors);
    }
}

struct CfsCase {
    const char* quota;
    const char* period;
    std::optional<int> processors;
};

const CfsCase kCfs[] = {
    {"-1\n", "100000\n", std::nullopt},  // no quota
    {"300000\n", "100000\n", 3},        {"250000\n", "100000\n", 2},
    {"10000\n", "100000\n", 1},         {"", "", std::nullopt},  // no such files
    {"100000\n", "", std::nullopt},
};

TEST(ProcessorsTest, QuotaFromCfsFiles)
{
    for (const CfsCase& c : kCfs) {
        SCOPED_TRACE(std::string("quota \"") + c.quota + "\", period \"" + c.period + "\"");
        EXPECT_EQ(ProcessorsFromCfs(c.quota, c.period), c.processors);
    }
}

// The affinity mask bounds the count; a quota may lower it further.
TEST(ProcessorsTest, NoMoreThanTheAffinityMaskAllows)
{
    cpu_set_t set;
    ASSERT_EQ(sched_getaffinity(0, sizeof set, &set), 0);
    const int allowed = CPU_COUNT(&set);
    EXPECT_GE(AvailableProcessors(), 1);
    EXPECT_LE(AvailableProcessors(), allowed);

    cpu_set_t one;
    CPU_ZERO(&one);
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
        if (CPU_ISSET(cpu, &set)) {
            CPU_SET(cpu, &one);
            break;
        }
    ASSERT_EQ(sched_setaffinity(0, sizeof one, &one), 0);
    EXPECT_EQ(AvailableProcessors(), 1);
    ASSERT_EQ(sched_setaffinity(0, sizeof set, &set), 0);
}

}  // namespace
