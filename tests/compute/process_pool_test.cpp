// The program's own pool of the process (compute/process_pool.cpp; every other test program
// links the tests' pool in its place): made once, on first use, from ZEPHRANE_THREADS.
#include <gtest/gtest.h>

#include <cstdlib>

#include "compute/process_pool.h"

namespace {

TEST(ProcessPoolTest, MadeOnceFromTheEnvironmentOnFirstUse)
{
    setenv("ZEPHRANE_THREADS", "3", /*overwrite=*/1);
    TComputePool* pool = ComputePool();
    ASSERT_NE(pool, nullptr);
    EXPECT_EQ(pool->Workers(), 2);  // the user-interface thread is the third

    setenv("ZEPHRANE_THREADS", "1", /*overwrite=*/1);
    EXPECT_EQ(ComputePool(), pool) << "the variable is read once";
    EXPECT_EQ(WaitBeforeEvents(), kWaitBeforeEvents);

    TPixelInputs inputs;
    inputs.PixW = 3;
    inputs.PixH = 1;
    const std::shared_ptr<TPixelRequest> request = MakeRequest(inputs);
    EXPECT_EQ(request->Inputs, inputs);
    EXPECT_EQ(request->Pixels, 8);
}

}  // namespace
