// Test suites run once per kernel: every kernel is instantiated, and one this processor lacks
// is reported as skipped.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "fixed/fix_mul.h"
#include "tests/reference/fix_test_support.h"

namespace fixtest {

inline std::string KernelParamName(const testing::TestParamInfo<TFixKernel>& info)
{
    return KernelTestName(info.param);
}

// A suite run with GetParam() as its kernel.
class KernelTest : public testing::TestWithParam<TFixKernel> {
protected:
    void SetUp() override
    {
        if (!ProcessorRuns(GetParam()))
            GTEST_SKIP() << "this processor does not run the " << FixKernelName(GetParam())
                         << " kernel";
    }
};

}  // namespace fixtest
