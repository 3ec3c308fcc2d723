// ZEPHRANE_THREADS: a whole number of computing threads in plain decimal digits; anything
// else gives the cores.
#include <gtest/gtest.h>

#include "compute/compute_pool.h"

namespace {

struct ThreadsCase {
    const char* text;  // null: the variable is not set
    int cores;
    int threads;
};

const ThreadsCase kCases[] = {
    {nullptr, 2, 2}, {nullptr, 0, 1},  // a machine that cannot tell its cores
    {"1", 2, 1},     {"2", 2, 2},     {"7", 2, 7},   {"256", 2, 256},
    {"007", 2, 7},   {"", 5, 5},      {"0", 5, 5},   {"257", 5, 5},
    {"-1", 5, 5},    {"+2", 5, 5},    {" 2", 5, 5},  {"2 ", 5, 5},
    {"2x", 5, 5},    {"x", 4, 4},     {"1.5", 5, 5}, {"99999999999999999999", 5, 5},
    {"0x10", 5, 5},  {"0007", 5, 7},  {"000000000000000000000256", 5, 256},
    {"000", 5, 5},   {"0257", 5, 5},  {"\u0663", 5, 5},  // a digit, not a plain decimal one
};

TEST(ComputeThreadsTest, FromTheEnvironmentText)
{
    for (const ThreadsCase& c : kCases) {
        SCOPED_TRACE(std::string("text \"") + (c.text ? c.text : "(unset)") + "\", cores " +
                     std::to_string(c.cores));
        EXPECT_EQ(ComputeThreadsFromText(c.text, c.cores), c.threads);
    }
}

}  // namespace
