// What the program settles before Qt starts: scale factors below 1 raised to 1 in the forms Qt
// reads them, everything else left as the user wrote it; the open-file limit raised and the
// descriptors left under it counted by number.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "platform/forms/qt/start_conditions.h"

namespace {

struct Factors {
    const char* value;
    const char* expected;
};

TEST(ScaleFactor, BelowOneRaisedOtherwiseAsWritten)
{
    const Factors cases[] = {
        {"0.5", "1"},      {"0.75", "1"},   {" 0.5 ", "1"},  {"+0.25", "1"},   {"1e-1", "1"},
        {"0.999", "1"},    {"1", "1"},      {"1.5", "1.5"},  {"2", "2"},       {"0", "0"},
        {"-0.5", "-0.5"},  {"", ""},        {"abc", "abc"},  {"0.5x", "0.5x"}, {"0,5", "0,5"},
    };
    for (const Factors& c : cases)
        EXPECT_EQ(ScaleFactorAtLeastOne(c.value), c.expected) << "QT_SCALE_FACTOR=" << c.value;
}

TEST(ScreenScaleFactors, EachBelowOneRaisedByPositionOrName)
{
    const Factors cases[] = {
        {"0.5", "1"},
        {"0.5;2", "1;2"},
        {"1.25;0.75", "1.25;1"},
        {"DP-1=0.5;HDMI-1=2", "DP-1=1;HDMI-1=2"},
        {"a=b=0.5", "a=b=1"},  // the name ends at the last "=", as Qt reads it
        {"=0.5", "=0.5"},      // an empty name: not a factor Qt reads
        {"DP-1=x;0.5", "DP-1=x;1"},
        {";0.5;", ";1;"},
        {"2;1.5", "2;1.5"},
        {"", ""},
    };
    for (const Factors& c : cases)
        EXPECT_EQ(ScreenScaleFactorsAtLeastOne(c.value), c.expected)
            << "QT_SCREEN_SCALE_FACTORS=" << c.value;
}

// Puts the open-file limit back after a case.
class OpenFiles : public testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &saved_), 0); }
    void TearDown() override { setrlimit(RLIMIT_NOFILE, &saved_); }
    rlimit saved_{};
};

TEST_F(OpenFiles, SoftLimitRaisedToTheHardOne)
{
    rlimit low = saved_;
    if (low.rlim_max != RLIM_INFINITY && low.rlim_max < 64)
        GTEST_SKIP() << "hard limit " << low.rlim_max << " is too low to lower the soft one";
    low.rlim_cur = 64;
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &low), 0);
    RaiseOpenFileLimit();
    rlimit raised{};
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &raised), 0);
    EXPECT_GT(raised.rlim_cur, 64u);
    if (saved_.rlim_max != RLIM_INFINITY) {
        EXPECT_EQ(raised.rlim_cur, saved_.rlim_max);
    }
}

TEST_F(OpenFiles, FreeOnesCountedBelowTheLimitOnly)
{
    rlimit limit = saved_;
    limit.rlim_cur = 200;
    if (limit.rlim_max != RLIM_INFINITY && limit.rlim_max < 300)
        GTEST_SKIP() << "hard limit " << limit.rlim_max;
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &limit), 0);
    const long before = FreeFileDescriptors();
    // One more below the limit takes one number; one far above it (opened before the limit
    // was lowered, as a process may inherit) takes none.
    const int below = open("/dev/null", O_RDONLY);
    ASSERT_GE(below, 0);
    EXPECT_EQ(FreeFileDescriptors(), before - 1);
    limit.rlim_cur = 300;
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &limit), 0);
    const int above = fcntl(below, F_DUPFD, 250);
    ASSERT_GE(above, 250);
    limit.rlim_cur = 200;
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &limit), 0);
    EXPECT_EQ(FreeFileDescriptors(), before - 1);
    close(above);
    close(below);
    EXPECT_EQ(FreeFileDescriptors(), before);
}

TEST(AddressSpace, LeftUnderALimitOrNot)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "AddressSanitizer maps its shadow memory under the same limit";
#endif
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_AS, &saved), 0);
    EXPECT_TRUE(AddressSpaceLeft(kAddressSpaceToStart));
    // Whatever the program holds now, a limit 16 MiB above its current mappings leaves room
    // for 8 MiB but not for 56.
    long pages = 0;
    FILE* statm = std::fopen("/proc/self/statm", "r");
    ASSERT_NE(statm, nullptr);
    ASSERT_EQ(std::fscanf(statm, "%ld", &pages), 1);
    std::fclose(statm);
    rlimit tight = saved;
    tight.rlim_cur = static_cast<rlim_t>(pages) * static_cast<rlim_t>(sysconf(_SC_PAGESIZE)) +
        (rlim_t{16} << 20);
    if (saved.rlim_cur != RLIM_INFINITY && saved.rlim_cur < tight.rlim_cur)
        GTEST_SKIP() << "an address-space limit is already set";
    ASSERT_EQ(setrlimit(RLIMIT_AS, &tight), 0);
    const bool small = AddressSpaceLeft(std::size_t{8} << 20);
    const bool needed = AddressSpaceLeft(kAddressSpaceToStart);
    setrlimit(RLIMIT_AS, &saved);
    EXPECT_TRUE(small);
    EXPECT_FALSE(needed);
}

}  // namespace
