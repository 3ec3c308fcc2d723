#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <set>

#include "coord/coordinates.h"
#include "fixed/fix_iteration.h"
#include "platform/runtime/errors.h"
#include "tests/support/synthetic_input.h"
#include "window_fixture.h"

namespace {

using FixedPathTest = WindowTest;

TColor FreshFixed(const TForm2& w, int x, int y)
{
    return EscapeColour(
        FixIterate(w.Settings().XPosHi, PixelLowPart(x, w.Settings().Step, w.Settings().XPosLo),
                   w.Settings().YPosHi, PixelLowPart(y, w.Settings().Step, w.Settings().YPosLo),
                   w.Settings().Lim));
}

// A view 1e-30 wide at the tip of a dendrite of the set (c = -i for this map, the familiar
// point i turned half a turn), its corner given as text the way the command line gives it.
struct DeepView {
    Extended xHi, xLo, yHi, yLo;
    DeepView()
    {
        DecimalToPair("-0.0000000000000000000000000000005", xHi, xLo);
        DecimalToPair("-1.0000000000000000000000000000005", yHi, yLo);
    }
};

TEST_F(FixedPathTest, DefaultPictureAt150BitsMatchesTheIteration)
{
    TForm2* w = Open(-0.5L, -1.2L, 0.24L, 2.4L, 100, 150);  // 41 columns
    EXPECT_TRUE(errors.empty());
    for (int x = 0; x <= w->Settings().PixW; ++x)
        for (int y = 0; y <= w->Settings().PixH; ++y)
            ASSERT_EQ(w->Cache[x][y], FreshFixed(*w, x, y)) << x << "," << y;
    ExpectCanvasShowsCache(*w);
}

TEST_F(FixedPathTest, DeepViewKeepsItsDetailOnlyAt150Bits)
{
    DeepView v;
    TForm2* w = Open(v.xHi, v.yHi, 1e-30L, 1e-30L, 1000, 150, v.xLo, v.yLo);
    ASSERT_TRUE(errors.empty());
    std::set<TColor> colours;
    for (int x = 0; x <= 400; x += 4)
        for (int y = 0; y <= 400; y += 4)
            colours.insert(w->Cache[x][y]);
    EXPECT_GE(colours.size(), 10u);

    uint16_t left = VK_LEFT;
    w->FormKeyDown(w, left, TShiftState());
    ASSERT_EQ(w->Settings().Prec, 64);
    colours.clear();
    for (int x = 0; x <= 400; ++x)
        for (int y = 0; y <= 400; ++y)
            colours.insert(w->Cache[x][y]);
    EXPECT_EQ(colours.size(), 1u);  // the 64-bit picture has collapsed into one colour
}

TEST_F(FixedPathTest, LeftDuringTheYieldBeforeAPixelStillComputesThatPixelAt150Bits)
{
    DeepView v;
    // One column: the pass yields at the column, then before every pixel it computes.
    TForm2* w = Open(v.xHi, v.yHi, 0, 1e-30L, 1000, 150, v.xLo, v.yLo);
    ASSERT_EQ(w->Settings().PixW, 0);
    std::vector<TColor> fixed, extended;
    for (int y = 0; y <= 400; ++y) {
        fixed.push_back(FreshFixed(*w, 0, y));
        extended.push_back(Fresh(*w, 0, y));
    }
    int pixel = 10;
    while (pixel <= 400 && fixed[pixel] == extended[pixel])
        ++pixel;
    ASSERT_LE(pixel, 400) << "no pixel tells the two paths apart";

    AtYield(pixel + 2, [w] {
        uint16_t left = VK_LEFT;
        w->FormKeyDown(w, left, TShiftState());
    });
    w->ApplySettings(1000, 150);
    EXPECT_TRUE(errors.empty());
    EXPECT_EQ(w->Settings().Prec, 64);
    for (int y = 0; y <= 400; ++y)
        ASSERT_EQ(w->Cache[0][y], y == pixel ? fixed[y] : extended[y]) << "row " << y;
    ExpectCanvasShowsCache(*w);
}

TEST_F(FixedPathTest, AnErrorInTheIterationEndsThePassAndRecurs)
{
    // Step 2.5e7: the square of the second pixel's point does not fit the type.
    TForm2* w = Open(0, 0, 1e10L, 1e10L, 20, 150);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(*errors[0].type, typeid(EIntOverflow));
    EXPECT_EQ(errors[0].message, "整数のオーバーフロー");
    EXPECT_EQ(w->Cache[0][0], clBlack);
    EXPECT_EQ(w->Canvas()->Pixel(0, 0), clBlack);
    EXPECT_EQ(w->Cache[0][1], -1);

    w->Repaint();
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_EQ(*errors[1].type, typeid(EIntOverflow));
    EXPECT_EQ(w->Cache[0][1], -1);
}

TEST_F(FixedPathTest, ConversionErrorOfALowPart)
{
    // x*Step + XPosLo reaches 2^31 at the second column.
    TForm2* w = Open(0, 0, 1e12L, 1e-3L, 20, 150);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(*errors[0].type, typeid(EInvalidOp));
    EXPECT_GE(w->Cache[0][0], 0);
    EXPECT_EQ(w->Cache[1][0], -1);
}

TEST_F(FixedPathTest, ClosingDuringThePixelYieldEndsThePass)
{
    TForm2* w = Open(-0.5L, -1.2L, 0, 2.4L, 50, 150);
    bool closed = false;
    AtYield(12, [&] {  // the yield before pixel 10
        EXPECT_EQ(w->Cache[0][9], FreshFixed(*w, 0, 9));
        for (int y = 10; y <= 400; ++y)
            ASSERT_EQ(w->Cache[0][y], -1);
        w->Close();
        closed = true;
    });
    const auto yieldedAfterClosing = std::make_shared<bool>(false);
    AtYield(13, [yieldedAfterClosing] { *yieldedAfterClosing = true; });
    w->ApplySettings(50, 150);
    EXPECT_TRUE(closed);
    EXPECT_FALSE(*yieldedAfterClosing);
    EXPECT_FALSE(w->Visible());
    EXPECT_TRUE(w->Cache.Released());  // the pass ended without writing pixel 10
}

}  // namespace
