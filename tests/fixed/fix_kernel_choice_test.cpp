// The run-time choice of the kernel: the rule, and the kernel this process uses.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "fixed/fix_mul.h"

namespace {

// The rule: ZEPHRANE_NO_AVX2 set to something other than "" or "0" gives the plain kernel;
// otherwise the kernel ZEPHRANE_FIX_KERNEL names when the processor runs it, the plain kernel
// when it is unset or empty, and the plain kernel with a warning when the processor lacks the
// kernel named or the name is unknown.
TEST(FixKernelChoiceTest, ChoiceFollowsTheProcessorAndTheEnvironment)
{
    struct TCase {
        TFixKernel widest;
        const char* requested;
        const char* noAvx2;
        TFixKernel expected;
        bool warns;
    };
    using enum TFixKernel;
    const TCase cases[] = {
        {Avx512, nullptr, nullptr, Plain, false}, {Avx512, nullptr, "1", Plain, false},
        {Avx2, nullptr, nullptr, Plain, false},   {Plain, nullptr, nullptr, Plain, false},
        {Avx2, "", nullptr, Plain, false},        {Plain, "plain", nullptr, Plain, false},
        {Avx512, "plain", nullptr, Plain, false}, {Avx512, "avx2", nullptr, Avx2, false},
        {Avx512, "avx512", nullptr, Avx512, false}, {Avx2, "avx2", nullptr, Avx2, false},
        {Avx2, "avx2", "0", Avx2, false},         {Avx2, "avx2", "", Avx2, false},
        {Avx2, "avx512", nullptr, Plain, true},   {Plain, "avx2", nullptr, Plain, true},
        {Avx2, "AVX2", nullptr, Plain, true},     {Avx2, "sse", nullptr, Plain, true},
        {Avx2, "avx2", "1", Plain, false},        {Avx2, "avx2", "yes", Plain, false},
        {Avx512, "avx512", "1", Plain, false},    {Avx2, "sse", "1", Plain, false},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "processor's widest kernel " << FixKernelName(c.widest)
                     << ", ZEPHRANE_FIX_KERNEL " << (c.requested ? c.requested : "unset")
                     << ", ZEPHRANE_NO_AVX2 " << (c.noAvx2 ? c.noAvx2 : "unset"));
        const TFixKernelChoice choice = ChooseFixKernel(c.widest, c.requested, c.noAvx2);
        EXPECT_EQ(choice.kernel, c.expected);
        EXPECT_EQ(!choice.warning.empty(), c.warns) << choice.warning;
        if (c.warns) {
            EXPECT_NE(choice.warning.find(c.requested), std::string::npos) << choice.warning;
            EXPECT_NE(choice.warning.find("using plain"), std::string::npos) << choice.warning;
        }
    }
}

// AVX-512 here implies AVX2, and the widest kernel is one the processor runs.
TEST(FixKernelChoiceTest, ProcessorKernelsNest)
{
    EXPECT_TRUE(ProcessorRuns(TFixKernel::Plain));
    if (ProcessorRuns(TFixKernel::Avx512)) {
        EXPECT_TRUE(ProcessorRuns(TFixKernel::Avx2));
    }
    EXPECT_TRUE(ProcessorRuns(WidestKernel()));
    if (ProcessorRuns(TFixKernel::Avx2)) {
        EXPECT_NE(WidestKernel(), TFixKernel::Plain);
    }
}

// The kernel in use honours this process's environment; ctest runs this case once with
// ZEPHRANE_FIX_KERNEL=avx2 as well.
TEST(FixKernelChoiceTest, KernelInUseHonoursTheEnvironment)
{
    const TFixKernelChoice choice = ChooseFixKernel(
        WidestKernel(), std::getenv("ZEPHRANE_FIX_KERNEL"), std::getenv("ZEPHRANE_NO_AVX2"));
    EXPECT_EQ(FixKernel(), choice.kernel);
    const char* noAvx2 = std::getenv("ZEPHRANE_NO_AVX2");
    if (noAvx2 != nullptr && std::string(noAvx2) == "1") {
        EXPECT_EQ(FixKernel(), TFixKernel::Plain);
    }
}

}  // namespace
