// The early exit of FixIterate for orbits that return to an earlier state: whole pictures
// equal with and without it, cycles of period 1, 2 and 4 found on Brent's schedule, and
// orbits whose repeat comes only after the limit.
#include <gtest/gtest.h>

#include <array>
#include <map>
#include <string>
#include <vector>

#include "fixed/fix_iteration.h"
#include "tests/reference/fix_orbit_variants.h"
#include "tests/reference/fix_iteration_reference.h"
#include "tests/reference/fix_test_support.h"

namespace {

// ---------------------------------------------------------------- whole pictures

struct PictureCase {
    std::string name;
    long double cornerX, cornerY, width;
    int32_t lim;
    int stride;  // every stride-th column and row of the 401 x 401 pixels

    friend void PrintTo(const PictureCase& c, std::ostream* os) { *os << c.name; }
};

std::vector<PictureCase> PictureCases()
{
    // Runs without the watch at the high limit take long on non-escaping points, hence the sparse
    // grids.
    return {
        {"DefaultView", -0.5L, -1.2L, 2.4L, 1000, 5},
        {"NeedleView", 1.9398L, -0.001L, 0.002L, 1000, 5},
        {"DefaultViewHighLimit", -0.5L, -1.2L, 2.4L, 100000, 50},
        {"NeedleViewHighLimit", 1.9398L, -0.001L, 0.002L, 100000, 50},
    };
}

class FixPictureTest : public testing::TestWithParam<PictureCase> {};

TEST_P(FixPictureTest, EarlyExitChangesNoPixel)
{
    const PictureCase& c = GetParam();
    const long double step = c.width / 400;
    int differences = 0, repeats = 0, escapes = 0;
    for (int x = 0; x <= 400; x += c.stride) {
        for (int y = 0; y <= 400; y += c.stride) {
            // The pixel's point as the render pass forms it: high part, then x * step + 0.
            TFix150 cx, cy;
            FixPoint(c.cornerX, x * step + 0.0L, cx);
            FixPoint(c.cornerY, y * step + 0.0L, cy);
            int32_t foundAt = 0;
            const int32_t fast = FixIterateFrom(cx, cy, c.lim, TOrbitCheck::StopOnRepeat, &foundAt);
            const int32_t unwatched = FixIterateFrom(cx, cy, c.lim, TOrbitCheck::NoRepeatWatch);
            repeats += foundAt != 0;
            escapes += unwatched != NotEscaped;
            if (fast != unwatched && ++differences <= 10)
                ADD_FAILURE() << "pixel (" << x << ", " << y << "): " << fast << " with the "
                              << "early exit, " << unwatched << " without";
        }
    }
    EXPECT_EQ(differences, 0);
    // The grids hold escaping points, and non-escaping points that the early exit cut short.
    EXPECT_GT(repeats, 0);
    EXPECT_GT(escapes, 0);
}

INSTANTIATE_TEST_SUITE_P(Views, FixPictureTest, testing::ValuesIn(PictureCases()),
                         [](const auto& info) { return info.param.name; });

// ---------------------------------------------------------------- cycles

using TState = std::array<int32_t, 12>;

TState StateOf(const TFix150& zx, const TFix150& zy)
{
    return {zx.L0, zx.L1, zx.L2, zx.L3, zx.L4, zx.L5, zy.L0, zy.L1, zy.L2, zy.L3, zy.L4, zy.L5};
}

struct TOrbitShape {
    int leadIn = -1;  // the first iteration of the cycle (0: the start itself)
    int period = 0;
};

// Runs the row-by-row loop step by step and remembers every state, so the lead-in and the
// period of the final cycle come out exactly.
TOrbitShape ShapeOf(const TFix150& cx, const TFix150& cy, int maxIterations)
{
    fixtest::TRowByRowOrbit orbit(cx, cy);
    std::map<TState, int> seen{{StateOf(orbit.zx(), orbit.zy()), 0}};
    for (int n = 1; n <= maxIterations; ++n) {
        orbit.Step();
        const auto [it, inserted] = seen.emplace(StateOf(orbit.zx(), orbit.zy()), n);
        if (!inserted)
            return TOrbitShape{it->second, n - it->second};
    }
    return TOrbitShape{};
}

// Where a repeat is seen when states are kept after iterations 0, 1, 2, 4, 8, ...
int BrentDetection(const TOrbitShape& shape)
{
    for (int saved = 0;; saved = saved == 0 ? 1 : 2 * saved) {
        const int nextSave = saved == 0 ? 1 : 2 * saved;
        if (saved >= shape.leadIn && saved + shape.period <= nextSave)
            return saved + shape.period;
    }
}

struct CycleCase {
    std::string name;
    long double cx, cy;
    int period;

    friend void PrintTo(const CycleCase& c, std::ostream* os) { *os << c.name; }
};

std::vector<CycleCase> CycleCases()
{
    return {
        {"OriginAtOnce", 0, 0, 1},
        {"FixedPointOnTheAxis", 0.1L, 0, 1},
        {"FixedPointOffTheAxis", -0.2L, 0.1L, 1},
        {"ExactTwoCycle", 1, 0, 2},
        {"TwoCycleOffTheAxis", 0.9L, 0.05L, 2},
        {"FourCycle", 1.3107L, 0, 4},
        {"FourCycleLateStart", 1.1L, 0, 4},
    };
}

class FixCycleTest : public testing::TestWithParam<CycleCase> {};

TEST_P(FixCycleTest, FoundOnBrentsScheduleWithTheSameResult)
{
    const CycleCase& c = GetParam();
    TFix150 cx, cy;
    FixPoint(c.cx, 0, cx);
    FixPoint(c.cy, 0, cy);
    const TOrbitShape shape = ShapeOf(cx, cy, 5000);
    ASSERT_EQ(shape.period, c.period) << "lead-in " << shape.leadIn;
    const int expectedAt = BrentDetection(shape);

    int32_t foundAt = 0;
    EXPECT_EQ(FixIterateFrom(cx, cy, 100000, TOrbitCheck::StopOnRepeat, &foundAt), NotEscaped);
    EXPECT_EQ(foundAt, expectedAt);
    EXPECT_EQ(FixIterateFrom(cx, cy, 100000, TOrbitCheck::NoRepeatWatch), NotEscaped);
    EXPECT_EQ(FixIterate(c.cx, 0, c.cy, 0, 1000000000), NotEscaped);
}

TEST_P(FixCycleTest, RepeatAfterTheLimitIsNotSeen)
{
    const CycleCase& c = GetParam();
    TFix150 cx, cy;
    FixPoint(c.cx, 0, cx);
    FixPoint(c.cy, 0, cy);
    const int expectedAt = BrentDetection(ShapeOf(cx, cy, 5000));
    // With the limit one short of the repeat, the loop runs to the limit and stops there.
    for (int32_t lim : {expectedAt - 1, expectedAt}) {
        SCOPED_TRACE(lim);
        int32_t foundAt = -1;
        EXPECT_EQ(FixIterateFrom(cx, cy, lim, TOrbitCheck::StopOnRepeat, &foundAt), NotEscaped);
        EXPECT_EQ(foundAt, lim == expectedAt ? expectedAt : 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Periods, FixCycleTest, testing::ValuesIn(CycleCases()),
                         [](const auto& info) { return info.param.name; });

TEST(FixRepeatTest, SlowOrbitWithoutRepeatRunsToTheLimit)
{
    // c = -1/4, the cusp: the orbit creeps toward 1/2 and repeats no state within the limit.
    TFix150 cx, cy{};
    FixPoint(-0.25L, 0, cx);
    int32_t foundAt = -1;
    EXPECT_EQ(FixIterateFrom(cx, cy, 20000, TOrbitCheck::StopOnRepeat, &foundAt), NotEscaped);
    EXPECT_EQ(foundAt, 0);
}

TEST(FixRepeatTest, LateEscapeIsCounted)
{
    // Points just outside the set escape after many iterations; no repeat can precede that.
    for (long double x : {-0.2501L, -0.25001L}) {
        SCOPED_TRACE(static_cast<double>(x));
        TFix150 cx, cy{};
        FixPoint(x, 0, cx);
        const int32_t unwatched = FixIterateFrom(cx, cy, 100000, TOrbitCheck::NoRepeatWatch);
        ASSERT_NE(unwatched, NotEscaped);
        EXPECT_GT(unwatched, 100);
        EXPECT_EQ(FixIterateFrom(cx, cy, 100000, TOrbitCheck::StopOnRepeat), unwatched);
        EXPECT_EQ(FixIterateFrom(cx, cy, unwatched, TOrbitCheck::StopOnRepeat), unwatched);
        EXPECT_EQ(FixIterateFrom(cx, cy, unwatched - 1, TOrbitCheck::StopOnRepeat), NotEscaped);
    }
}

}  // namespace
