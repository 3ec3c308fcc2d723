// A closed drawing window keeps only itself: its colour cache, its canvas and the window
// system's copy of it go as soon as no pass of it is left, also when it was closed while a
// pass of it was drawing or lay suspended under another window's pass. Three hundred windows
// opened and closed leave the resident memory where one left it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iostream>
#include <string>

#include "platform/forms/application.h"
#include "window_fixture.h"

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;  // freed memory is held back on purpose
#elif defined(__has_feature)
constexpr bool kSanitized = __has_feature(address_sanitizer) || __has_feature(thread_sanitizer);
#else
constexpr bool kSanitized = false;
#endif

long ResidentKiB()
{
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmRSS:", 0) == 0)
            return std::strtol(line.c_str() + 6, nullptr, 10);
    return -1;
}

class WindowMemoryTest : public WindowTest {
protected:
    // 401 columns of 2 rows: quick to draw, and every window takes its whole cache and canvas.
    TForm2* OpenSmall() { return Open(-0.5L, -1.2L, 2.4L, 0.012L, 10); }

    static void Drag(TForm2* w, int x0, int y0, int x1, int y1)
    {
        w->FormMouseDown(w, mbLeft, TShiftState(ssLeft), x0, y0);
        w->FormMouseUp(w, mbLeft, TShiftState(), x1, y1);
    }

    // Closed, and with no pass of it left: nothing but the object itself remains.
    static void ExpectReleased(TForm2* w)
    {
        Application->ProcessMessages();  // the window system's copy goes at the next turn
        EXPECT_TRUE(w->Closing);
        EXPECT_FALSE(w->Visible());
        EXPECT_TRUE(w->Cache.Released());
        EXPECT_TRUE(w->Canvas()->Released());
    }

    // One of four ways to open and close a window, by turn.
    void OpenAndClose(int turn)
    {
        switch (turn % 4) {
        case 0: {  // as Start then Esc
            TForm2* w = OpenSmall();
            uint16_t esc = VK_ESCAPE;
            w->FormKeyDown(w, esc, {});
            ExpectReleased(w);
            break;
        }
        case 1: {  // a zoom then Esc in it
            TForm2* w = OpenSmall();
            Drag(w, 100, 0, 300, 1);
            ASSERT_NE(w->Child, nullptr);
            TForm2* child = w->Child;
            uint16_t esc = VK_ESCAPE;
            child->FormKeyDown(child, esc, {});
            ExpectReleased(child);
            EXPECT_FALSE(w->Cache.Released());
            w->Close();
            ExpectReleased(w);
            break;
        }
        case 2: {  // closed while its pass draws
            TForm2* w = OpenSmall();
            AtYield(100, [w] { w->Close(); });
            w->ApplySettings(100, 64);
            ExpectReleased(w);
            break;
        }
        case 3: {  // closed while its pass lies suspended under a zoom window's first pass
            TForm2* w = OpenSmall();
            TForm2* child = nullptr;
            AtYield(50, [&] {
                Drag(w, 50, 0, 250, 1);
                child = w->Child;
            });
            AtYield(60, [&] {  // in the zoom window's first pass
                w->Close();
                EXPECT_FALSE(w->Cache.Released()) << "its pass is still on the stack";
            });
            w->ApplySettings(30, 64);
            ExpectReleased(w);
            ASSERT_NE(child, nullptr);
            EXPECT_FALSE(child->Closing);
            child->CloseChain();
            ExpectReleased(child);
            break;
        }
        }
    }
};

TEST_F(WindowMemoryTest, ThreeHundredClosedWindowsGiveTheirMemoryBack)
{
    OpenAndClose(0);
    const long afterFirst = ResidentKiB();
    for (int turn = 1; turn < 300; ++turn) {
        SCOPED_TRACE("window " + std::to_string(turn));
        OpenAndClose(turn);
        if (HasFatalFailure() || HasNonfatalFailure())
            return;
    }
    EXPECT_TRUE(errors.empty());
    const long afterAll = ResidentKiB();
    std::cout << "resident: " << afterFirst << " KiB after the first window, " << afterAll
              << " KiB after 300\n";
    RecordProperty("ResidentKiBAfterFirst", static_cast<int>(afterFirst));
    RecordProperty("ResidentKiBAfter300", static_cast<int>(afterAll));
    if (!kSanitized) {
        EXPECT_LE(afterAll - afterFirst, 40 * 1024);
    }
}

// A window closed and painted all the same takes its memory afresh for that pass only.
TEST_F(WindowMemoryTest, AClosedWindowPaintedAgainGivesItsMemoryBackAgain)
{
    TForm2* w = OpenSmall();
    w->Close();
    ExpectReleased(w);
    w->Repaint();  // the pass draws the background, yields, finds the window closed and ends
    ExpectReleased(w);
    EXPECT_TRUE(errors.empty());
}

}  // namespace
