// The iteration, one orbit and two at once, against the loop written on the row-by-row
// product (RowByRowIterate): the same count or the same EIntOverflow for every point, over a
// picture's grid, near the edges of the fast range and where the arithmetic fails.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>

#include "fixed/fix_iteration.h"
#include "tests/reference/fix_orbit_variants.h"
#include "tests/reference/fix_iteration_reference.h"
#include "tests/reference/fix_test_support.h"
#include "tests/reference/raised_error.h"

namespace {

using fixtest::kRaised;
using fixtest::RowByRowIterate;
using fixtest::TFixRandom;

int32_t Iterate(const TFix150& cx, const TFix150& cy, int32_t Lim, TOrbitCheck check)
{
    int32_t count = 0;
    const bool raised =
        reference::Raises<EIntOverflow>([&] { count = FixIterateFrom(cx, cy, Lim, check); });
    return raised ? kRaised : count;
}

const char* CheckName(TOrbitCheck check)
{
    return check == TOrbitCheck::NoRepeatWatch ? "no repeat watch" : "stop on repeat";
}

class FixIterationTwinTest : public testing::Test {
protected:
    // Both orbit checks against the row-by-row loop; reports the first few differences.
    void Check(const TFix150& cx, const TFix150& cy, int32_t Lim)
    {
        const int32_t want = RowByRowIterate(cx, cy, Lim);
        raised_ += want == kRaised;
        for (TOrbitCheck check : {TOrbitCheck::NoRepeatWatch, TOrbitCheck::StopOnRepeat}) {
            const int32_t got = Iterate(cx, cy, Lim, check);
            if (got != want && ++failures_ <= 10)
                ADD_FAILURE() << "cx = " << testing::PrintToString(cx)
                              << "\ncy = " << testing::PrintToString(cy) << ", Lim " << Lim << ", "
                              << CheckName(check) << ": got " << got
                              << ", the row-by-row loop gives " << want << " (-1: EIntOverflow)";
        }
    }

    int failures_ = 0;
    int raised_ = 0;
};

// Every 20th pixel of the default view (corner (-0.5, -1.2), 0.006 apart) and of the view
// on the needle at 1.9408, each point from its high and low parts as the render pass sets it.
TEST_F(FixIterationTwinTest, PictureGridsEqualTheRowByRowLoop)
{
    struct TView {
        long double x, y, step;
    };
    for (const TView view : {TView{-0.5L, -1.2L, 0.006L}, TView{1.9398L, -0.001L, 0.000005L}}) {
        for (int x = 0; x <= 400; x += 20) {
            for (int y = 0; y <= 400; y += 20) {
                TFix150 cx, cy;
                FixPoint(view.x, x * view.step, cx);
                FixPoint(view.y, y * view.step, cy);
                Check(cx, cy, 300);
            }
        }
    }
    EXPECT_EQ(failures_, 0);
}

// A point with both coordinates of magnitude in [2^15, 2^15 + 1), outside the small points:
// each square lies just above 2^30, and their sum in the escape test of iteration 1 reaches
// 2^31 and raises.
const TFix150 kBothPastTwoTo15X{-32769, 0x20000000, 0x00000100, 0x00007FFF, 0x0FFFFFFF, 0x293680CE};
const TFix150 kBothPastTwoTo15Y{32768, 0x22A1DADA, 0x06E14D23, 0x22D98A2F, 0x1D4D67BF, 0x10000000};

// Points whose orbits leave the fast range (|z| from 2^29) or whose squares or sums fail: the
// iteration must raise in the same iteration as the row-by-row loop, or return the same count.
TEST_F(FixIterationTwinTest, LargeAndFailingPointsEqualTheRowByRowLoop)
{
    TFixRandom random(0x7A1F0006);
    for (int k = 0; k < 6000 && failures_ < 10; ++k) {
        switch (k % 6) {
        case 0: Check(random.Value(-3, 2), random.Value(-3, 2), 40); break;
        case 1: Check(random.Value(-50000, 50000), random.Value(-3, 2), 6); break;
        case 2: Check(random.Value(-3, 2), random.Value(-50000, 50000), 6); break;
        case 3:
            Check(random.Value(-(1 << 29) - 2, (1 << 29) + 1), random.Value(-(1 << 29) - 2, 3), 4);
            break;
        case 4: Check(random.AnyValue(), random.Value(-3, 2), 4); break;
        default: Check(random.AnyValue(), random.AnyValue(), 4); break;
        }
    }
    // The escape test at the edge of the fast squares: |c| just around 2^14.5, whose square
    // is about 2^29; both sides of the small points' bound 2^13, where the loop changes from
    // the tested operations to the untested words; and c on the circle of radius 2, where
    // |z|^2 = 4 exactly does not escape.
    for (int32_t l0 :
         {23169, 23170, 23171, -23170, -23171, -23172, 8191, 8192, -8192, -8193, 2, -2, 1, -1}) {
        for (const TFix150& fraction : {TFix150{0, 0, 0, 0, 0, 0}, TFix150{0, 1 << 29, 0, 0, 0, 0},
                                        TFix150{0, 0, 0, 0, 0, 1}}) {
            TFix150 c = fraction;
            c.L0 = l0;
            Check(c, TFix150{}, 10);
            Check(TFix150{}, c, 10);
        }
    }
    // Both coordinates just past 2^15 in magnitude: the squares fit, their sum does not.
    Check(kBothPastTwoTo15X, kBothPastTwoTo15Y, 1);
    EXPECT_EQ(failures_, 0);
    EXPECT_GT(raised_, 100);
}

// ---------------------------------------------------------------- two orbits at once

std::string Show(const TFixOrbit& o)
{
    if (o.raised)
        return "EIntOverflow";
    return std::to_string(o.count) + " (repeat at " + std::to_string(o.repeatFoundAt) + ")";
}

bool SameEnd(const TFixOrbit& a, const TFixOrbit& b)
{
    return a.raised == b.raised && a.count == b.count && a.repeatFoundAt == b.repeatFoundAt;
}

TFix150 PicturePoint(long double corner, long double offset)
{
    TFix150 c;
    FixPoint(corner, offset, c);
    return c;
}

struct TPairCase {
    const char* name;
    TFix150 ax, ay, bx, by;
    int32_t Lim;
    // What the case is there for, checked on the one-orbit results so that it cannot pass
    // without exercising it.
    bool (*shows)(const TFixOrbit& a, const TFixOrbit& b);
};

// In the default picture, c = -0.5 + 0.9i escapes in a few iterations and c = -0.1 + 0.1i
// never does, c = -0.26 escapes after some 30; c = 1 cycles 0, -1, 0; c = 2^30 raises in its
// first square; the point past 2^15 raises in the escape test of its only iteration.
const TPairCase kPairCases[] = {
    {"EarlyEscapeBesideTheLimit", PicturePoint(-0.5L, 0), PicturePoint(0.9L, 0),
     PicturePoint(-0.1L, 0), PicturePoint(0.1L, 0), 3000,
     [](const TFixOrbit& a, const TFixOrbit& b) {
         return !a.raised && a.count < 10 && !b.raised && b.count == NotEscaped;
     }},
    {"RaisesBesideALateEscape", TFix150{1 << 30, 0, 0, 0, 0, 0}, TFix150{}, PicturePoint(-0.26L, 0),
     TFix150{}, 3000,
     [](const TFixOrbit& a, const TFixOrbit& b) {
         return a.raised && !b.raised && b.count > 20 && b.count != NotEscaped;
     }},
    {"RepeatsBesideTheLimit", TFix150{1, 0, 0, 0, 0, 0}, TFix150{}, PicturePoint(-0.1L, 0),
     PicturePoint(0.1L, 0), 3000,
     [](const TFixOrbit& a, const TFixOrbit& b) {
         return a.count == NotEscaped && b.count == NotEscaped;
     }},
    {"BothEndOnTheSameIteration", PicturePoint(-0.5L, 0), PicturePoint(0.9L, 0),
     PicturePoint(-0.5L, 0), PicturePoint(-0.9L, 0), 3000,
     [](const TFixOrbit& a, const TFixOrbit& b) {
         return !a.raised && a.count == b.count && a.count > 1;
     }},
    {"BothRaise", TFix150{1 << 30, 0, 0, 0, 0, 0}, TFix150{}, TFix150{},
     TFix150{-(1 << 30), 0, 0, 0, 0, 0}, 3000,
     [](const TFixOrbit& a, const TFixOrbit& b) { return a.raised && b.raised; }},
    {"NoIteration", PicturePoint(-0.5L, 0), PicturePoint(0.9L, 0), TFix150{}, TFix150{}, 0,
     [](const TFixOrbit& a, const TFixOrbit& b) {
         return a.count == NotEscaped && b.count == NotEscaped;
     }},
    {"LimitOfOne", PicturePoint(-3, 0), TFix150{}, TFix150{}, TFix150{}, 1,
     [](const TFixOrbit& a, const TFixOrbit& b) { return a.count == 1 && b.count == NotEscaped; }},
    {"RaisesInTheOnlyIteration", kBothPastTwoTo15X, kBothPastTwoTo15Y, TFix150{}, TFix150{}, 1,
     [](const TFixOrbit& a, const TFixOrbit& b) { return a.raised && b.count == NotEscaped; }},
};

// The pair loop against the one-orbit loop, orbit by orbit, in both orders
// and with both orbit checks: count for count, error for error, repeat for repeat.
TEST_F(FixIterationTwinTest, PairEndsEachOrbitAsAlone)
{
    for (const TPairCase& c : kPairCases) {
        SCOPED_TRACE(c.name);
        for (TOrbitCheck check : {TOrbitCheck::NoRepeatWatch, TOrbitCheck::StopOnRepeat}) {
            SCOPED_TRACE(CheckName(check));
            const TFixOrbit wantA = fixtest::IterateAlone(c.ax, c.ay, c.Lim, check);
            const TFixOrbit wantB = fixtest::IterateAlone(c.bx, c.by, c.Lim, check);
            EXPECT_TRUE(c.shows(wantA, wantB)) << Show(wantA) << ", " << Show(wantB);
            for (bool swapped : {false, true}) {
                TFixOrbit a{c.ax, c.ay}, b{c.bx, c.by};
                if (swapped)
                    FixIteratePair(b, a, c.Lim, check);
                else
                    FixIteratePair(a, b, c.Lim, check);
                EXPECT_TRUE(SameEnd(a, wantA)) << "first: " << Show(a) << ", alone " << Show(wantA)
                                               << (swapped ? " (swapped)" : "");
                EXPECT_TRUE(SameEnd(b, wantB)) << "second: " << Show(b) << ", alone " << Show(wantB)
                                               << (swapped ? " (swapped)" : "");
            }
        }
    }
    // The cycle of c = 1 is caught in the pair: its state after iteration 4 is the one saved
    // after iteration 2.
    TFixOrbit a{TFix150{1, 0, 0, 0, 0, 0}, TFix150{}},
        b{PicturePoint(-0.1L, 0), PicturePoint(0.1L, 0)};
    FixIteratePair(a, b, 3000, TOrbitCheck::StopOnRepeat);
    EXPECT_EQ(a.repeatFoundAt, 4);
}

// Random pairs, from the picture's range to points whose arithmetic fails, against the
// row-by-row loop: each orbit of the pair gives its exact count or its EIntOverflow.
TEST_F(FixIterationTwinTest, RandomPairsEqualTheRowByRowLoop)
{
    TFixRandom random(0x9A12);
    int failures = 0, raised = 0, escaped = 0;
    const auto point = [&](int k) -> std::pair<TFix150, TFix150> {
        switch (k % 4) {
        case 0: return {random.Value(-3, 2), random.Value(-3, 2)};
        case 1: return {random.Value(-1, 0), random.Value(-1, 0)};
        case 2: return {random.Value(-50000, 50000), random.Value(-3, 2)};
        default: return {random.AnyValue(), random.AnyValue()};
        }
    };
    for (int k = 0; k < 3000 && failures < 10; ++k) {
        const auto [ax, ay] = point(k);
        const auto [bx, by] = point(k / 4 + k);
        const int32_t Lim = 1 + static_cast<int32_t>(random.Engine()() % 60);
        for (TOrbitCheck check : {TOrbitCheck::NoRepeatWatch, TOrbitCheck::StopOnRepeat}) {
            TFixOrbit a{ax, ay}, b{bx, by};
            FixIteratePair(a, b, Lim, check);
            for (const TFixOrbit* o : {&a, &b}) {
                const int32_t want = RowByRowIterate(o->cx, o->cy, Lim);
                const int32_t got = o->raised ? kRaised : o->count;
                raised += want == kRaised;
                escaped += want > 0 && want != NotEscaped;
                if (got != want && ++failures <= 10)
                    ADD_FAILURE() << "cx = " << testing::PrintToString(o->cx)
                                  << "\ncy = " << testing::PrintToString(o->cy) << ", Lim " << Lim
                                  << ": the pair gives " << got << ", the row-by-row loop " << want
                                  << " (-1: EIntOverflow)";
            }
        }
    }
    EXPECT_EQ(failures, 0);
    EXPECT_GT(raised, 100);
    EXPECT_GT(escaped, 100);
}

}  // namespace
