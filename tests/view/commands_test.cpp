/*
 * Drives a window's key and mouse handlers and checks what they do to its settings, its pixel
 * cache, its canvas and the child window a drag opens. Two helpers call the handlers directly, so
 * a command's picture is finished, or its exception thrown, before the next line runs. The last
 * two tests post events instead, so that they arrive in the middle of a pass. Several tests plant
 * a 7 in the cache: if it is gone afterwards, the command recomputed the picture; if it stays,
 * nothing was redrawn.
 */
#include <gtest/gtest.h>

#include "platform/runtime/errors.h"
#include "tests/support/synthetic_input.h"
#include "window_fixture.h"

namespace {

using KeysTest = WindowTest;
using ZoomTest = WindowTest;

// The handler takes the key by reference, so it gets this function's own copy. An error is thrown
// straight at the caller instead of being reported to the window fixture's list.
void Press(TForm2* w, uint16_t key) { w->FormKeyDown(w, key, TShiftState()); }

// Sends a press, a move to the midpoint, a move to the end and a release. The release carries an
// empty shift state because the button is no longer held by then.
void Drag(TForm2* w, int x0, int y0, int x1, int y1, TMouseButton button = mbLeft)
{
    unsigned held = button == mbLeft ? ssLeft : button == mbRight ? ssRight : ssMiddle;
    w->FormMouseDown(w, button, TShiftState(held), x0, y0);
    w->FormMouseMove(w, TShiftState(held), (x0 + x1) / 2, (y0 + y1) / 2);
    w->FormMouseMove(w, TShiftState(held), x1, y1);
    w->FormMouseUp(w, button, TShiftState(), x1, y1);
}

// A view far outside the set: every pixel leaves in the first iteration, so passes are cheap
// at any limit.
TEST_F(KeysTest, UpMultipliesTheLimitUpToItsMaximum)
{
    TForm2* w = Open(5, 5, 1, 1);
    // Six presses take the limit from 1000 to 1000000000. Ten times that would not fit in int32_t,
    // so the seventh must stay there.
    const int32_t expected[] = {10000,     100000,     1000000,   10000000,
                                100000000, 1000000000, 1000000000};
    for (int32_t lim : expected) {
        for (auto& column : w->Cache)
            column[0] = 7;  // every Up recomputes, also at the clamp
        Press(w, VK_UP);
        EXPECT_EQ(w->Settings().Lim, lim);
        EXPECT_EQ(w->Cache[0][0], EscapeColour(1));
    }
    EXPECT_EQ(w->Caption(), "Lim:1000000000 Prec:64 P(5.000,5.000) Len(1.000E+000,1.000E+000)");
}

TEST_F(KeysTest, DownDividesAndStopsAtOne)
{
    TForm2* w = Open(5, 5, 1, 1, 25);
    // Integer division: 25 / 10 gives 2, then 2 / 10 gives 0, which is raised to 1.
    Press(w, VK_DOWN);
    EXPECT_EQ(w->Settings().Lim, 2);
    Press(w, VK_DOWN);
    EXPECT_EQ(w->Settings().Lim, 1);
    w->Cache[3][3] = 7;
    Press(w, VK_DOWN);
    EXPECT_EQ(w->Settings().Lim, 1);
    EXPECT_EQ(w->Cache[3][3], EscapeColour(1));  // redrawn from scratch
}

TEST_F(KeysTest, RightThenLeftSwitchThePrecision)
{
    TForm2* w = Open(5, 5, 1, 1, 10);
    Press(w, VK_RIGHT);
    EXPECT_EQ(w->Settings().Prec, 150);
    EXPECT_EQ(w->Caption(), "Lim:10 Prec:150 P(5.000,5.000) Len(1.000E+000,1.000E+000)");
    Press(w, VK_LEFT);
    EXPECT_EQ(w->Settings().Prec, 64);
    // The precision is already 64 here, yet Left must still recompute.
    w->Cache[1][1] = 7;
    Press(w, VK_LEFT);
    EXPECT_EQ(w->Cache[1][1], EscapeColour(1));
}

TEST_F(KeysTest, EnterRepaintsFromTheCache)
{
    TForm2* w = OpenDefault(100);
    // The marks differ from the computed picture, so they reach the canvas only if Enter draws the
    // cache as it stands.
    MarkTheCache(*w);
    Press(w, VK_RETURN);
    ExpectTheMarksShown(*w);
}

TEST_F(KeysTest, OtherKeysAndModifiersChangeNothing)
{
    TForm2* w = Open(5, 5, 1, 1, 10);
    w->Cache[1][1] = 7;
    for (uint16_t key : {uint16_t{65}, uint16_t{32}, uint16_t{16}, uint16_t{112}, uint16_t{0}})
        Press(w, key);
    EXPECT_EQ(w->Cache[1][1], 7);
    EXPECT_EQ(w->Settings().Lim, 10);
    uint16_t up = VK_UP;
    // Shift and Ctrl don't alter what Up does: 10 becomes 100. The key must also come back
    // unchanged.
    w->FormKeyDown(w, up, TShiftState(ssShift | ssCtrl));
    EXPECT_EQ(w->Settings().Lim, 100);
    EXPECT_EQ(up, VK_UP);
}

TEST_F(KeysTest, EscClosesOnlyItsOwnWindow)
{
    TForm2* parent = Open(5, 5, 1, 1, 10);
    Drag(parent, 10, 10, 100, 100);
    TForm2* middle = parent->Child;
    ASSERT_NE(middle, nullptr);
    Drag(middle, 10, 10, 100, 100);
    TForm2* grandchild = middle->Child;
    ASSERT_NE(grandchild, nullptr);
    // Closing the window in the middle of the chain must reach neither its parent nor its child.
    Press(middle, VK_ESCAPE);
    EXPECT_FALSE(middle->Visible());
    EXPECT_TRUE(middle->Closing);
    EXPECT_TRUE(parent->Visible());
    EXPECT_TRUE(grandchild->Visible());
    EXPECT_FALSE(grandchild->Closing);
}

TEST_F(ZoomTest, TheWorkedExampleBitForBit)
{
    TForm2* w = OpenDefault(50);
    // The parent's step is 2.4 / 400 = 0.006, so the corner is -0.5 + 100 * 0.006 = 0.1 and -1.2 +
    // 150 * 0.006 = -0.3, and the size is 1.2 by 0.6.
    Drag(w, 100, 150, 300, 250);
    TForm2* c = w->Child;
    ASSERT_NE(c, nullptr);
    // The high part has its lowest bits cleared; the low part carries the remainder, so the pair
    // together is finer than one Extended.
    EXPECT_EQ(Hex(c->Settings().XPosHi), "3FFB CCCCCCCCCCC80000");
    EXPECT_EQ(Hex(c->Settings().XPosLo), "3FCE 999A000000000000");
    EXPECT_EQ(Hex(c->Settings().YPosHi), "BFFD 99999999999A6668");
    EXPECT_EQ(Hex(c->Settings().YPosLo), "3FCD CCCE000000000000");
    EXPECT_EQ(Hex(c->Settings().XLen), "3FFF 999999999999999A");
    EXPECT_EQ(Hex(c->Settings().YLen), "3FFE 999999999999999A");
    EXPECT_EQ(c->Settings().Lim, 50);
    EXPECT_EQ(c->Settings().Prec, 64);
    // The longer side gets 400 pixels, and 0.6 at the new step of 0.003 gives 200.
    EXPECT_EQ(c->Settings().PixW, 400);
    EXPECT_EQ(c->Settings().PixH, 200);
    EXPECT_EQ(c->Left(), w->Left() + 20);
    EXPECT_EQ(c->Top(), w->Top() + 20);
    EXPECT_TRUE(c->Visible());
    ExpectCacheMatchesFreshPicture(*c);  // its first pass ran before the release returned
}

TEST_F(ZoomTest, BackwardsDragGivesTheSameWindow)
{
    TForm2* w = OpenDefault(50);
    Drag(w, 100, 150, 300, 250);
    TForm2* forwards = w->Child;
    // The drag now ends at the top left corner, so the corner must come from the smaller
    // coordinates, not from the press point.
    Drag(w, 300, 250, 100, 150);
    TForm2* backwards = w->Child;
    ASSERT_NE(backwards, forwards);
    for (auto field :
         {&TPictureSettings::XPosHi, &TPictureSettings::XPosLo, &TPictureSettings::YPosHi,
          &TPictureSettings::YPosLo, &TPictureSettings::XLen, &TPictureSettings::YLen})
        EXPECT_EQ(Hex(backwards->Settings().*field), Hex(forwards->Settings().*field));
    EXPECT_TRUE(forwards->Visible());  // replaced in Child, not closed
}

TEST_F(ZoomTest, DragFromTheCornerCarriesTheLowPartsOver)
{
    TForm2* w = OpenDefault(50);
    Drag(w, 100, 150, 300, 250);
    TForm2* c = w->Child;
    // A drag from pixel 0,0 adds nothing to the corner, so both parts must pass through unchanged.
    // The size is 200 * 0.003 by 100 * 0.003.
    Drag(c, 0, 0, 200, 100);
    TForm2* g = c->Child;
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(Hex(g->Settings().XPosHi), Hex(c->Settings().XPosHi));
    EXPECT_EQ(Hex(g->Settings().XPosLo), Hex(c->Settings().XPosLo));
    EXPECT_EQ(Hex(g->Settings().YPosHi), Hex(c->Settings().YPosHi));
    EXPECT_EQ(Hex(g->Settings().YPosLo), Hex(c->Settings().YPosLo));
    EXPECT_EQ(g->Settings().XLen, 0.6L);
    EXPECT_EQ(g->Settings().YLen, 0.3L);
}

TEST_F(ZoomTest, VerticalLineOpensAZeroWidthWindowThatCannotZoom)
{
    TForm2* w = OpenDefault(20);
    // Only a release exactly at the press point counts as no zoom; equal columns with different
    // rows still open a window.
    Drag(w, 100, 100, 100, 300);
    TForm2* thin = w->Child;
    ASSERT_NE(thin, nullptr);
    EXPECT_EQ(thin->Settings().XLen, 0);
    EXPECT_EQ(thin->Settings().PixW, 0);

    std::vector<TColor> before = Snapshot(*thin);
    // In floating point, a non-zero number over zero is a zero divide and 0 / 0 is an invalid
    // operation, so starting at column 10 or column 0 decides which error comes out.
    EXPECT_THROW(Drag(thin, 10, 10, 50, 50), EZeroDivide);
    EXPECT_EQ(thin->Child, nullptr);
    EXPECT_EQ(Snapshot(*thin), before);  // the band was erased first
    EXPECT_THROW(Drag(thin, 0, 10, 50, 50), EInvalidOp);
    EXPECT_EQ(thin->Child, nullptr);
    EXPECT_EQ(Snapshot(*thin), before);
}

TEST_F(ZoomTest, BandLeavesNoMark)
{
    TForm2* w = OpenDefault(30);
    std::vector<TColor> before = Snapshot(*w);
    w->FormMouseDown(w, mbLeft, TShiftState(ssLeft), 50, 60);
    // The moves run from 50,60 to 297,-73, so the band also crosses the top edge of the client
    // area.
    for (int i = 0; i < 20; ++i)
        w->FormMouseMove(w, TShiftState(ssLeft), 50 + 13 * i, 60 - 7 * i);
    w->FormMouseMove(w, TShiftState(), 300, 300);      // without the button: ignored
    w->FormMouseMove(w, TShiftState(ssLeft), 50, 60);  // back to the press point
    w->FormMouseUp(w, mbLeft, TShiftState(), 50, 60);  // back at the press point: no zoom
    EXPECT_EQ(w->Child, nullptr);
    EXPECT_EQ(Snapshot(*w), before);

    // Only the left button draws a band or zooms.
    Drag(w, 20, 20, 200, 200, mbRight);
    Drag(w, 20, 20, 200, 200, mbMiddle);
    EXPECT_EQ(w->Child, nullptr);
    EXPECT_EQ(Snapshot(*w), before);
}

TEST_F(ZoomTest, BandIsVisibleWhileDragging)
{
    TForm2* w = OpenDefault(30);
    // Column 50 is the band's left edge and row 70 lies between its ends. The band inverts the
    // colours under it, so drawing it a second time restores them.
    TColor under = w->Canvas()->Pixel(50, 70);
    w->FormMouseDown(w, mbLeft, TShiftState(ssLeft), 50, 60);
    w->FormMouseMove(w, TShiftState(ssLeft), 150, 160);
    EXPECT_EQ(w->Canvas()->Pixel(50, 70), 0xFFFFFF ^ under);
}

TEST_F(ZoomTest, UpDuringAPassRecomputesEverythingNested)
{
    TForm2* w = OpenDefault(100);
    // The key waits in the queue until the pass yields. The interrupted pass then resumes under
    // the new limit and must leave no entry computed with the old one.
    PostKeyDown(w, VK_UP);
    w->Repaint();  // the key arrives at the first yield of this pass
    EXPECT_TRUE(errors.empty());
    EXPECT_EQ(w->Settings().Lim, 1000);
    ExpectCacheMatchesFreshPicture(*w);
    ExpectCanvasShowsCache(*w);
}

TEST_F(ZoomTest, DragDuringTheParentsPassOpensTheZoomNested)
{
    TForm2* w = OpenDefault(100);
    PostMouseDown(w, mbLeft, 100, 150, TShiftState(ssLeft));
    PostMouseMove(w, 300, 250, TShiftState(ssLeft));
    PostMouseUp(w, mbLeft, 300, 250);
    // The child's first pass runs inside the parent's, so both pictures must come out whole, and
    // no trace of the band may remain on the parent.
    w->ApplySettings(200, 64);  // the drag arrives during this pass
    EXPECT_TRUE(errors.empty());
    ASSERT_NE(w->Child, nullptr);
    ExpectCacheMatchesFreshPicture(*w->Child);
    ExpectCacheMatchesFreshPicture(*w);
    ExpectCanvasShowsCache(*w);
}

}  // namespace
