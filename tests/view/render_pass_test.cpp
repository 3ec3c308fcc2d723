#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <memory>

#include "platform/runtime/errors.h"
#include "tests/support/synthetic_input.h"
#include "window_fixture.h"

namespace {

using RenderPassTest = WindowTest;

TEST_F(RenderPassTest, DefaultPictureFillsTheCacheAndTheCanvas)
{
    TForm2* w = OpenDefault();
    EXPECT_TRUE(errors.empty());
    ExpectCacheMatchesFreshPicture(*w);
    ExpectCanvasShowsCache(*w);
    EXPECT_EQ(w->Cache[0][0], 12058440);  // escape count 2
    EXPECT_EQ(w->Cache[200][200], 0);     // on the real axis, never escapes
    EXPECT_EQ(w->Cache[100][200], 0);
    EXPECT_EQ(w->Cache[400][400], 16776960);  // count 1, just outside the client area
}

TEST_F(RenderPassTest, RepaintFromAFullCacheComputesNothing)
{
    TForm2* w = OpenDefault();
    MarkTheCache(*w);
    w->Repaint();
    ExpectTheMarksShown(*w);
}

TEST_F(RenderPassTest, WideViewShowsFrameRowAndBackground)
{
    TForm2* w = Open(-2.0L, -0.75L, 3.0L, 1.5L, 50);
    ASSERT_EQ(w->Settings().PixH, 200);
    for (int x = 0; x < 400; ++x) {
        ASSERT_EQ(w->Canvas()->Pixel(x, 200), w->Cache[x][200]);
        ASSERT_EQ(w->Canvas()->Pixel(x, 201), clWhite);
        for (int y = 202; y < 400; ++y)
            ASSERT_EQ(w->Canvas()->Pixel(x, y), clBtnFace);
    }
}

TEST_F(RenderPassTest, OneColumnPictureHasItsFrameAtColumnOne)
{
    TForm2* w = Open(-0.5L, -1.2L, 0, 2.4L, 50);
    ASSERT_EQ(w->Settings().PixW, 0);
    for (int y = 0; y < 400; ++y) {
        ASSERT_EQ(w->Canvas()->Pixel(0, y), w->Cache[0][y]);
        ASSERT_EQ(w->Canvas()->Pixel(1, y), clWhite);
        ASSERT_EQ(w->Canvas()->Pixel(2, y), clBtnFace);
    }
    EXPECT_EQ(w->Cache[1][0], -1);
}

TEST_F(RenderPassTest, NegativeWidthDrawsOnlyTheBackground)
{
    TForm2* w = Open(-0.5L, -1.2L, -1.0L, 2.4L, 50);
    for (int x = 0; x < 400; x += 7)
        for (int y = 0; y < 400; y += 7)
            ASSERT_EQ(w->Canvas()->Pixel(x, y), clBtnFace);
    EXPECT_EQ(w->Cache[0][0], -1);
}

TEST_F(RenderPassTest, SettingsChangedDuringAYieldRunANestedPass)
{
    TForm2* w = OpenDefault(1000);
    AtYield(30, [w] { w->ApplySettings(10, 64); });
    w->ApplySettings(1000, 64);
    EXPECT_TRUE(errors.empty());
    EXPECT_EQ(w->Settings().Lim, 10);
    ExpectCacheMatchesFreshPicture(*w);
    ExpectCanvasShowsCache(*w);
}

// A closed window gives its memory back once its pass has ended, so what the pass reached is
// looked at as the window closes; after that the pass yields no more.
TEST_F(RenderPassTest, ClosingDuringAYieldEndsThePass)
{
    TForm2* w = OpenDefault(100);
    bool closed = false;
    AtYield(50, [&] {
        // Columns 0..48 were drawn before the 50th yield; the rest was never reached.
        EXPECT_EQ(w->Cache[48][400], Fresh(*w, 48, 400));
        for (int x = 49; x <= 400; ++x)
            for (int y = 0; y <= 400; ++y)
                ASSERT_EQ(w->Cache[x][y], -1) << x << "," << y;
        w->Close();
        closed = true;
        EXPECT_FALSE(w->Cache.Released()) << "the pass on the stack still holds the cache";
    });
    const auto yieldedAfterClosing = std::make_shared<bool>(false);
    AtYield(51, [yieldedAfterClosing] { *yieldedAfterClosing = true; });
    w->ApplySettings(100, 64);
    EXPECT_TRUE(closed);
    EXPECT_FALSE(*yieldedAfterClosing);
    EXPECT_TRUE(w->Closing);
    EXPECT_FALSE(w->Visible());
    EXPECT_TRUE(w->Cache.Released());
    EXPECT_TRUE(w->Canvas()->Released());
}

// A window's closing flag stops its own passes only. An outer pass of another window is
// suspended beneath a nested one: either of the two may be closed from the inner pass.
TEST_F(RenderPassTest, ClosingOneWindowLeavesTheOtherWindowsPassRunning)
{
    struct Case {
        const char* name;
        bool closeOuter;  // else the inner window, the one whose pass is nested
    };
    for (const Case& c : {Case{"outer window closed", true}, Case{"inner window closed", false}}) {
        SCOPED_TRACE(c.name);
        TForm2* outer = OpenDefault(100);
        TForm2* inner = nullptr;
        AtYield(20, [&] {
            inner = NewWindow();
            AtYield(10, [&] { (c.closeOuter ? outer : inner)->Close(); });
            inner->InitView(100, 64, 20, 20, -0.5L, 0, -1.2L, 0, 2.4L, 2.4L);
        });
        outer->ApplySettings(100, 64);
        ASSERT_NE(inner, nullptr);
        EXPECT_TRUE(errors.empty());
        TForm2* closed = c.closeOuter ? outer : inner;
        TForm2* open = c.closeOuter ? inner : outer;
        EXPECT_TRUE(closed->Closing);
        EXPECT_TRUE(closed->Cache.Released()) << "the closed window's passes have all ended";
        EXPECT_FALSE(open->Closing);
        ExpectCacheMatchesFreshPicture(*open);  // its pass ran to its last pixel
        ExpectCanvasShowsCache(*open);
    }
}

TEST_F(RenderPassTest, OverflowEndsThePassAndReachesTheApplication)
{
    // Step is so large that the square at pixel (0, 1) leaves the Extended range.
    TForm2* w = Open(-0.5L, -1.2L, 1e4000L, 1e4000L);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(*errors[0].type, typeid(EOverflow));
    EXPECT_EQ(errors[0].message, "浮動小数点数のオーバーフロー");
    EXPECT_EQ(w->Cache[0][0], EscapeColour(2));
    EXPECT_EQ(w->Canvas()->Pixel(0, 0), EscapeColour(2));
    EXPECT_EQ(w->Cache[0][1], -1);
    EXPECT_TRUE(w->Visible());
}

TEST_F(RenderPassTest, SubnormalStepPastTheCacheIsARangeError)
{
    const Extended tiny = std::numeric_limits<Extended>::denorm_min();
    // One row, and 2.5 units of the smallest step rounded to 2: 501 columns.
    TForm2* w = Open(-0.5L, -1.2L, 1000 * tiny, 0, 5);
    ASSERT_EQ(w->Settings().PixW, 500);
    ASSERT_EQ(w->Settings().PixH, 0);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(*errors[0].type, typeid(ERangeError));
    EXPECT_EQ(errors[0].message, "範囲チェックエラー");
    EXPECT_GE(w->Cache[400][0], 0);  // every column up to the last index was drawn
}

}  // namespace
