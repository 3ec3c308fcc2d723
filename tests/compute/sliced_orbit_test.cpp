// An orbit run in slices gives what one uninterrupted orbit gives, however it is cut: the
// count, the iteration at which a repeat ends it, an error at the iteration it arises; and two
// orbits run side by side give what each gives alone.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "compute/extended_iteration.h"
#include "compute/pixel_count.h"
#include "fixed/fix_iteration.h"
#include "fixed/fix_sliced_orbit.h"
#include "platform/runtime/errors.h"
#include "tests/compute_support/pixel_reference.h"
#include "tests/reference/extended_reference.h"
#include "tests/reference/fix_orbit_variants.h"

namespace {

// The lengths of slice the cases are cut into: single iterations, odd lengths that cut the
// repeat watch's runs anywhere, powers of two that end on its saves, and the pool's own slice.
const int32_t kSlices[] = {1, 2, 3, 7, 63, 64, 65, 128, 1000, 1 << 16};

struct OrbitCase {
    const char* name;
    Extended x, y;
    int32_t lim;
};

// Escapes early and late, cycles found by the repeat watch at several depths (their periods
// straddle the slice ends), and limits that end exactly on a slice's end or a save.
const OrbitCase kCases[] = {
    {"EscapesAtOnce", 3, 0, 1000},
    {"EscapesLate", -0.2501L, 0, 100000},
    {"EscapesAtTheLimit", -1, 0, 3},
    {"FixedPoint", 0.1L, 0, 100000},
    {"TwoCycleOffTheAxis", 0.9L, 0.05L, 100000},
    {"FourCycleLateStart", 1.1L, 0, 100000},
    {"SlowCusp", -0.25L, 0, 4096},  // creeps towards 1/2: no repeat before the limit
    {"LimitIsAPowerOfTwo", 0.75L, 0.1L, 1024},
    {"LimitOneAboveASave", 0.75L, 0.1L, 129},
    {"LimitOne", 0.3L, 0.2L, 1},
    {"NoIteration", 0.3L, 0.2L, 0},
};

// Runs an orbit to its end in slices of `slice`; its count.
template <class Orbit> int32_t RunInSlices(Orbit& orbit, int32_t slice)
{
    int calls = 0;
    while (!orbit.RunTo(orbit.Iterations() + slice))
        EXPECT_LT(++calls, 10000000) << "an orbit that never ends";
    return orbit.Count();
}

TFixSlicedOrbit FixedOrbit(const OrbitCase& c)
{
    TFix150 cx, cy;
    FixPoint(c.x, 0, cx);
    FixPoint(c.y, 0, cy);
    return TFixSlicedOrbit(cx, cy, c.lim);
}

TEST(SlicedOrbitTest, ExtendedSlicesGiveTheUninterruptedOrbit)
{
    for (const OrbitCase& c : kCases) {
        SCOPED_TRACE(c.name);
        TExtendedOrbit whole(c.x, c.y, c.lim);
        whole.RunTo(INT32_MAX);
        ASSERT_TRUE(whole.Done());
        EXPECT_EQ(whole.Count(), ExtendedIteratePlain(c.x, c.y, c.lim)) << "without the watch";
        for (int32_t slice : kSlices) {
            SCOPED_TRACE("slices of " + std::to_string(slice));
            TExtendedOrbit sliced(c.x, c.y, c.lim);
            EXPECT_EQ(RunInSlices(sliced, slice), whole.Count());
            EXPECT_EQ(sliced.Iterations(), whole.Iterations()) << "ended at another iteration";
        }
    }
}

TEST(SlicedOrbitTest, FixedSlicesGiveTheUninterruptedOrbit)
{
    for (const OrbitCase& c : kCases) {
        SCOPED_TRACE(c.name);
        TFix150 cx, cy;
        FixPoint(c.x, 0, cx);
        FixPoint(c.y, 0, cy);
        int32_t repeatAt = 0;
        const int32_t want = FixIterateFrom(cx, cy, c.lim, TOrbitCheck::StopOnRepeat, &repeatAt);
        EXPECT_EQ(want, FixIterateFrom(cx, cy, c.lim, TOrbitCheck::NoRepeatWatch));
        for (int32_t slice : kSlices) {
            SCOPED_TRACE("slices of " + std::to_string(slice));
            TFixSlicedOrbit sliced = FixedOrbit(c);
            EXPECT_EQ(RunInSlices(sliced, slice), want);
            if (repeatAt != 0) {
                EXPECT_EQ(sliced.Iterations(), repeatAt) << "the repeat seen at another iteration";
            }
        }
    }
}

// The repeat cases above do repeat, so the watch is exercised across slice ends.
TEST(SlicedOrbitTest, TheCasesIncludeRepeatsFoundLate)
{
    int found = 0;
    for (const OrbitCase& c : kCases) {
        TFix150 cx, cy;
        FixPoint(c.x, 0, cx);
        FixPoint(c.y, 0, cy);
        int32_t repeatAt = 0;
        FixIterateFrom(cx, cy, c.lim, TOrbitCheck::StopOnRepeat, &repeatAt);
        found += repeatAt > 64;
    }
    EXPECT_GE(found, 3);
}

struct RaiseCase {
    const char* name;
    bool fixed;
    Extended x, y;
};

// Every error arises in the first iteration or the conversion: a slice of one iteration
// raises it, and so does the first slice of any length.
const RaiseCase kRaises[] = {
    {"Overflow64", false, 1e2467L, 0},
    {"SquarePastTheRange150", true, 33000, 33000},
    {"ConversionError150", true, 2147483648.0L, 0},
};

TEST(SlicedOrbitTest, AnErrorComesFromTheFirstSlice)
{
    for (const RaiseCase& c : kRaises) {
        SCOPED_TRACE(c.name);
        TPixelInputs in;
        in.Fixed = c.fixed;
        in.Lim = 1000000;
        in.XPosHi = c.x;
        in.YPosHi = c.y;
        in.Step = 1;
        std::string wanted;
        try {
            PixelCount(in, 0, 0);
            ADD_FAILURE() << "no error";
        } catch (const Exception& e) {
            wanted = e.Message();
        }
        for (int32_t slice : {1, 1 << 16}) {
            try {
                TPixelOrbit orbit(in, 0, 0);
                orbit.Run(slice);
                ADD_FAILURE() << "no error in the first slice of " << slice;
            } catch (const Exception& e) {
                EXPECT_EQ(e.Message(), wanted);
            }
        }
    }
}

// Two orbits side by side, in slices, each as alone: pairs that end at different iterations,
// in different ways, and pairs with a point that raises.
TEST(SlicedOrbitTest, PairsGiveWhatEachGivesAlone)
{
    for (bool fixed : {false, true}) {
        SCOPED_TRACE(fixed ? "150 bits" : "64 bits");
        for (const OrbitCase& a : kCases) {
            for (const OrbitCase& b : kCases) {
                if (a.lim != b.lim)
                    continue;
                SCOPED_TRACE(std::string(a.name) + " beside " + b.name);
                TPixelInputs in;
                in.Fixed = fixed;
                in.Lim = a.lim;
                in.XPosHi = a.x;
                in.YPosHi = a.y;
                in.Step = 1;
                // Pixel (0, 0) is a; pixel (1, 1) is b when the step is the difference.
                TPixelInputs inB = in;
                inB.XPosHi = b.x;
                inB.YPosHi = b.y;
                for (int32_t slice : {1, 7, 64, 1000}) {
                    TPixelOrbit oa(in, 0, 0), ob(inB, 0, 0);
                    int calls = 0;
                    while (!(oa.Done() && ob.Done()) && ++calls < 10000000)
                        RunPair(oa, ob, slice);
                    ASSERT_FALSE(oa.Raised() || ob.Raised());
                    EXPECT_EQ(oa.Count(), PixelCount(in, 0, 0)) << "slices of " << slice;
                    EXPECT_EQ(ob.Count(), PixelCount(inB, 0, 0)) << "slices of " << slice;
                }
            }
        }
    }
}

TEST(SlicedOrbitTest, APairWithAnErrorKeepsTheOtherCount)
{
    for (const RaiseCase& c : kRaises) {
        SCOPED_TRACE(c.name);
        TPixelInputs bad;
        bad.Fixed = c.fixed;
        bad.Lim = 1000;
        bad.XPosHi = c.x;
        bad.YPosHi = c.y;
        bad.Step = 1;
        if (c.x == 2147483648.0L)
            continue;  // its conversion raises before there is an orbit to pair
        TPixelInputs good = bad;
        good.XPosHi = -0.2501L;
        good.YPosHi = 0;
        TPixelOrbit ob(bad, 0, 0), og(good, 0, 0);
        while (!(ob.Done() && og.Done()))
            RunPair(ob, og, 64);
        EXPECT_TRUE(ob.Raised());
        EXPECT_FALSE(og.Raised());
        EXPECT_EQ(og.Count(), PixelCount(good, 0, 0));
    }
}

}  // namespace
