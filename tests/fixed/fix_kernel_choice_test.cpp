// The run-time choice of the kernel: the rule, and the kernel this process uses.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "fixed/fix_mul.h"

namespace {

// The rule: ZEPHRANE_NO_AVX2 set to something other than "" or "0" gives the plain kernel;
// otherwise the kernel ZEPHRANE_FIX_KERNEL names when the processor runs it, and the best one
// (with a warning) when it does not or the name is unknown.
TEST(FixKernelChoiceTest, ChoiceFollowsTheProcessorAndTheEnvironment)
{
    struct TCase {
        TFixKernel best;
        const char* requested;
        const char* noAvx2;
        TFixKernel expected;
        bool warns;
    };
    using enum TFixKernel;
    const TCase cases[] = {
        {Avx512, nullptr, nullptr, Avx512, false}, {Avx512, nullptr, "1", Plain, false},
        {Avx512, nullptr, "0", Avx512, false},     {Avx2, nullptr, nullptr, Avx2, false},
        {Avx2, nullptr, "1", Plain, false},        {Avx2, nullptr, "0", Avx2, false},
        {Avx2, nullptr, "", Avx2, false},          {Avx2, nullptr, "yes", Plain, false},
        {Plain, nullptr, nullptr, Plain, false},   {Plain, nullptr, "0", Plain, false},
        {Plain, nullptr, "1", Plain, false},       {Avx512, "plain", nullptr, Plain, false},
        {Avx512, "avx2", nullptr, Avx2, false},    {Avx512, "avx512", nullptr, Avx512, false},
        {Avx2, "avx512", nullptr, Avx2, true},     {Plain, "avx2", nullptr, Plain, true},
        {Avx2, "AVX2", nullptr, Avx2, true},       {Avx2, "sse", nullptr, Avx2, true},
        {Avx2, "", nullptr, Avx2, false},          {Avx2, "avx2", "1", Plain, false},
        {Avx512, "avx512", "1", Plain, false},     {Avx2, "sse", "1", Plain, false},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "processor's best kernel " << FixKernelName(c.best)
                     << ", ZEPHRANE_FIX_KERNEL " << (c.requested ? c.requested : "unset")
                     << ", ZEPHRANE_NO_AVX2 " << (c.noAvx2 ? c.noAvx2 : "unset"));
        const TFixKernelChoice choice = ChooseFixKernel(c.best, c.requested, c.noAvx2);
        EXPECT_EQ(choice.kernel, c.expected);
        EXPECT_EQ(!choice.warning.empty(), c.warns) << choice.warning;
        if (c.warns) {
            EXPECT_NE(choice.warning.find(c.requested), std::string::npos) << choice.warning;
            EXPECT_NE(choice.warning.find(FixKernelName(c.best)), std::string::npos)
                << choice.warning;
        }
    }
}

// AVX-512 here implies AVX2, and the best kernel is one the processor runs.
TEST(FixKernelChoiceTest, ProcessorKernelsNest)
{
    EXPECT_TRUE(ProcessorRuns(TFixKernel::Plain));
    if (ProcessorRuns(TFixKernel::Avx512)) {
        EXPECT_TRUE(ProcessorRuns(TFixKernel::Avx2));
    }
    EXPECT_TRUE(ProcessorRuns(ProcessorKernel()));
    if (ProcessorRuns(TFixKernel::Avx2)) {
        EXPECT_NE(ProcessorKernel(), TFixKernel::Plain);
    }
}

// The kernel in use honours this process's environment; ctest runs this case once with
// ZEPHRANE_NO_AVX2=1 as well.
TEST(FixKernelChoiceTest, KernelInUseHonoursTheEnvironment)
{
    const TFixKernelChoice choice = ChooseFixKernel(
        ProcessorKernel(), std::getenv("ZEPHRANE_FIX_KERNEL"), std::getenv("ZEPHRANE_NO_AVX2"));
    EXPECT_EQ(FixKernel(), choice.kernel);
    const char* noAvx2 = std::getenv("ZEPHRANE_NO_AVX2");
    if (noAvx2 != nullptr && std::string(noAvx2) == "1") {
        EXPECT_EQ(FixKernel(), TFixKernel::Plain);
    }
}

}  // namespace
