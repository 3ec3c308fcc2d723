// Run with arguments that Qt would take for its own ("-platform", "-geometry" ...): they must
// reach the program untouched, and Qt must not act on them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/forms/application.h"
#include "platform/forms/params.h"

namespace {

TEST(Arguments, ReachTheProgramAndNotQt)
{
    // The test program is registered with exactly these arguments (tests/forms/CMakeLists.txt).
    const std::vector<std::string> expected = {
        "-platform", "no-such-platform", "-geometry", "1x1", "-0.5", "", "-reverse"};
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(ParamStr(static_cast<int>(i + 1)), expected[i]) << "argument " << i + 1;
    EXPECT_NE(ParamStr(0), "");
    EXPECT_EQ(ParamStr(static_cast<int>(expected.size()) + 1), "");
}

}  // namespace
