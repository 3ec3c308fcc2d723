// ZEPHRANE_THREADS: a whole number of computing threads in plain decimal digits; anything
// else gives the cores. The pool for that many threads keeps the workers the system lets start.
#include <gtest/gtest.h>

#include "compute/compute_pool.h"
#include "tests/compute_support/compute_pool_hooks.h"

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

struct PoolCase {
    int threads;
    int workersAllowed;  // the system refuses every thread after these; negative: none
    int workers;         // the pool's; 0: no pool
};

const PoolCase kPoolCases[] = {
    {1, -1, 0}, {0, -1, 0}, {2, -1, 1}, {4, -1, 3}, {4, 0, 0},
    {4, 1, 1},  {4, 2, 2},  {3, 5, 2},  {2, 0, 0},
};

TEST(ComputePoolTest, KeepsTheWorkersThatStarted)
{
    for (const PoolCase& c : kPoolCases) {
        SCOPED_TRACE("threads " + std::to_string(c.threads) + ", allowed " +
                     std::to_string(c.workersAllowed));
        int asked = 0;
        const std::unique_ptr<TComputePool> pool =
            MakeComputePool(c.threads, RefusingStarter(c.workersAllowed, asked));
        ASSERT_EQ(pool == nullptr, c.workers == 0);
        if (pool != nullptr) {
            EXPECT_EQ(pool->Workers(), c.workers);
        }
        // A refusal ends the asking: the system will not let the next one start either.
        EXPECT_LE(asked, std::max(c.threads - 1, 0));
    }
}

}  // namespace
