/*
 * Checks ExtendedIterate, which may stop early on an orbit that never escapes, against known
 * counts and against ExtendedIteratePlain, the reference. Single points go through both with one
 * expected count; whole pictures and slow orbits compare the two directly. A count is the first
 * step of z <- z^2 - c, from z = 0, where |z|^2 exceeds 4, or NotEscaped if the limit comes first.
 */
#include "compute/extended_iteration.h"
#include "tests/reference/extended_reference.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "platform/runtime/errors.h"

namespace {

constexpr Extended kStep = 2.4L / 400;  // the default view's step

Extended DefaultX(int x) { return x * kStep + (-0.5L + 0.0L); }
Extended DefaultY(int y) { return y * kStep + (-1.2L + 0.0L); }

struct PointCase {
    const char* name;
    Extended X, Y;
    int32_t Lim;
    int32_t count;
};

class ExtendedIterateCases : public testing::TestWithParam<PointCase> {};

TEST_P(ExtendedIterateCases, EscapeCount)
{
    const PointCase& c = GetParam();
    EXPECT_EQ(ExtendedIterate(c.X, c.Y, c.Lim), c.count);
    EXPECT_EQ(ExtendedIteratePlain(c.X, c.Y, c.Lim), c.count);
}

// The bound is strict: c = -2 gives z = 2, whose square 4 stays, then 6, whose 36 escapes at step
// 2. The limit is inclusive: c = -1 runs 1, 2, 5, so limit 3 returns 3 and limit 2 returns
// NotEscaped.
const PointCase kPointCases[] = {
    {"DefaultPixel0x0", DefaultX(0), DefaultY(0), 1000, 2},
    {"DefaultPixel200x200", DefaultX(200), DefaultY(200), 1000, NotEscaped},
    {"DefaultPixel100x200", DefaultX(100), DefaultY(200), 1000, NotEscaped},
    {"DefaultPixel400x400", DefaultX(400), DefaultY(400), 1000, 1},
    {"ExactlyFourNeverEscapes", 2, 0, 1000, NotEscaped},
    {"ExactlyFourThenThirtySix", -2, 0, 1000, 2},
    {"LimitOneKeepsInnerPoints", DefaultX(0), DefaultY(0), 1, NotEscaped},
    {"LimitOneStillCountsFirstEscape", 3, 0, 1, 1},
    {"ZeroLimit", 5, 5, 0, NotEscaped},
    {"NegativeLimit", 5, 5, -3, NotEscaped},
    {"CountCanEqualTheLimit", -1, 0, 3, 3},
    {"OneShortOfTheEscape", -1, 0, 2, NotEscaped},
};

INSTANTIATE_TEST_SUITE_P(Points, ExtendedIterateCases, testing::ValuesIn(kPointCases),
                         [](const auto& info) { return std::string(info.param.name); });

// 200 * kStep must round to exactly 1.2L, or the row 200 cases would leave the real axis.
TEST(ExtendedIterate, DefaultPixel200x200LiesOnTheRealAxis) { EXPECT_EQ(DefaultY(200), 0.0L); }

TEST(ExtendedIterate, OverflowingSquareRaises)
{
    // 1e2467 squared is 1e4934, past the 80-bit maximum of about 1.19e4932.
    EXPECT_THROW(ExtendedIterate(1e2467L, 0, 1000), EOverflow);
    EXPECT_THROW(ExtendedIterate(0, -2e2466L, 1000), EOverflow);
    EXPECT_EQ(ExtendedIterate(1e2465L, 0, 1000), 1);  // its square still fits
}

// The early exit must give the plain loop's result on every pixel.
void ExpectSamePicture(Extended left, Extended top, Extended step, int32_t Lim, int stride)
{
    for (int x = 0; x <= 400; x += stride) {
        for (int y = 0; y <= 400; y += stride) {
            Extended X = x * step + left, Y = y * step + top;
            ASSERT_EQ(ExtendedIterate(X, Y, Lim), ExtendedIteratePlain(X, Y, Lim))
                << "pixel " << x << "," << y;
        }
    }
}

TEST(EarlyExit, DefaultPictureUnchanged) { ExpectSamePicture(-0.5L, -1.2L, kStep, 1000, 1); }

TEST(EarlyExit, DeepViewWithMuchInteriorUnchanged)
{
    const Extended step = 0.002L / 400;
    ExpectSamePicture(1.9398L, -0.001L, step, 1000, 1);
    ExpectSamePicture(1.9398L, -0.001L, step, 100000, 25);  // includes the row Y = 0
}

TEST(EarlyExit, CyclesOfSeveralPeriods)
{
    // z <- z^2 - c: c = 0 fixed at 0, c = 1 alternates -1, 0, and c = 1.3107 settles on a
    // cycle of period 4.
    for (Extended c : {0.0L, 1.0L, 1.3107L, 0.1L}) {
        SCOPED_TRACE(static_cast<double>(c));
        // A billion steps finish quickly only if the cycle is noticed, so the plain loop gets a
        // smaller limit.
        EXPECT_EQ(ExtendedIterate(c, 0, 1000000000), NotEscaped);
        EXPECT_EQ(ExtendedIteratePlain(c, 0, 100000), NotEscaped);
    }
}

TEST(EarlyExit, LongOrbitsThatEscapeLateKeepTheirCount)
{
    // Just past the cusp on the real axis, orbits crawl through a narrow gap for a long time.
    for (Extended c : {-0.2501L, -0.250001L}) {
        // Near z = 0.5, c = -0.2501 moves z by only (z - 0.5)^2 + 0.0001 a step; taking that for a
        // cycle would lose the escape.
        int32_t plain = ExtendedIteratePlain(c, 0, 1000000);
        SCOPED_TRACE(plain);
        EXPECT_GT(plain, 64);
        EXPECT_LT(plain, 1000000);
        EXPECT_EQ(ExtendedIterate(c, 0, 1000000), plain);
        EXPECT_EQ(ExtendedIterate(c, 0, plain - 1), NotEscaped);
    }
}

}  // namespace
