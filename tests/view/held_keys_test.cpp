// Key presses that come faster than a pass ends, as from a held key: each one handled in a
// yield runs a complete nested pass, so they nest as deep as they come. Tens of thousands
// nest on the main thread's stack; past the application's guard a press is refused with an
// error, and everything below it carries on.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMessageBox>
#include <QTimer>

#include <algorithm>
#include <cstdint>
#include <iostream>
#include <random>
#include <vector>

#include "compute/pixel_count.h"
#include "fixed/fix_iteration.h"
#include "platform/forms/application.h"
#include "platform/forms/handler.h"
#include "tests/support/synthetic_input.h"
#include "platform/runtime/errors.h"
#include "platform/runtime/main_stack.h"
#include "tests/support/gui_test.h"
#include "window_fixture.h"

namespace {

constexpr int32_t kStartLim = 1000;

// What the keys make of the limit and precision, one after the other as FormKeyDown takes them.
struct Settings {
    int32_t lim = kStartLim;
    int32_t prec = 64;

    void Apply(uint16_t key)
    {
        switch (key) {
        case VK_UP:
            lim = lim > TPictureSettings::MaxLim / 10 ? TPictureSettings::MaxLim : lim * 10;
            break;
        case VK_DOWN: lim = std::max(lim / 10, 1); break;
        case VK_RIGHT: prec = 150; break;
        case VK_LEFT: prec = 64; break;
        default: break;
        }
    }
};

// Up, Down, Left, Right and Enter mixed, Down a little more often than Up: the limit wanders
// over its whole range and stays mostly where it shapes the strip's picture.
std::vector<uint16_t> MixedKeys(int count, uint32_t seed)
{
    std::mt19937 rng(seed);
    std::discrete_distribution<int> pick({4, 5, 2, 2, 2});
    const uint16_t kinds[] = {VK_UP, VK_DOWN, VK_LEFT, VK_RIGHT, VK_RETURN};
    std::vector<uint16_t> keys;
    for (int i = 0; i < count; ++i)
        keys.push_back(kinds[pick(rng)]);
    return keys;
}

class HeldKeysTest : public WindowTest {
protected:
    // A strip just left of the cusp, c from -0.47 to -0.27 and imaginary parts near -0.004:
    // 400 x 2 pixels, every point outside the set with escape counts from a few to a few
    // dozen, so limits up to about 50 give different pictures and none a slow one.
    // The keys are posted in the first yield of the window's first pass; each is then
    // delivered in the first yield of the pass the one before it started.
    TForm2* OpenWithKeysInItsFirstPass(const std::vector<uint16_t>& keys)
    {
        TForm2* w = NewWindow();
        const TKeyEvent handler = w->OnKeyDown;
        w->OnKeyDown = [this, handler](TObject* sender, uint16_t& key, TShiftState shift) {
            ++handled;
            deepest = std::max(deepest, HandlerDepth());
            const auto here = reinterpret_cast<uintptr_t>(__builtin_frame_address(0));
            if (handled == 1)
                firstFrame = here;
            lowestFrame = std::min(lowestFrame, here);
            handler(sender, key, shift);
        };
        PostCall([w, keys] {
            for (uint16_t key : keys)
                PostKeyDown(w, key);
        });
        w->InitView(kStartLim, 64, 20, 20, -0.47L, 0, -0.004L, 0, 0.2L, 0.0008L);
        return w;
    }

    static TColor FreshAt(const TForm2& w, int x, int y)
    {
        if (Uses150Bits(w.Settings().Prec))
            return EscapeColour(FixIterate(
                w.Settings().XPosHi, PixelLowPart(x, w.Settings().Step, w.Settings().XPosLo),
                w.Settings().YPosHi, PixelLowPart(y, w.Settings().Step, w.Settings().YPosLo),
                w.Settings().Lim));
        return Fresh(w, x, y);
    }

    // The cache holds the picture of the window's settings, computed afresh, and the canvas
    // shows it.
    static void ExpectFreshPictureShown(TForm2& w)
    {
        ASSERT_GE(w.Settings().PixW, 399);
        ASSERT_EQ(w.Settings().PixH, 1);
        for (int x = 0; x <= w.Settings().PixW; ++x)
            for (int y = 0; y <= w.Settings().PixH; ++y) {
                ASSERT_EQ(w.Cache[x][y], FreshAt(w, x, y)) << "pixel " << x << "," << y;
                ASSERT_EQ(w.Canvas()->Pixel(x, y), w.Cache[x][y]) << "pixel " << x << "," << y;
            }
    }

    int handled = 0;
    int deepest = 0;
    uintptr_t firstFrame = 0;
    uintptr_t lowestFrame = UINTPTR_MAX;
};

TEST_F(HeldKeysTest, FiftyThousandPressesNestAndTheLastOneGivesThePicture)
{
    constexpr int kPresses = 50000;
    const std::vector<uint16_t> keys = MixedKeys(kPresses, 20240613);
    Settings expected;
    for (uint16_t key : keys)
        expected.Apply(key);

    TForm2* w = OpenWithKeysInItsFirstPass(keys);

    EXPECT_TRUE(errors.empty());
    EXPECT_EQ(handled, kPresses);
    // The window's first pass, then each press's key handler and the pass it started.
    EXPECT_EQ(deepest, 2 * kPresses);
    EXPECT_EQ(HandlerDepth(), 0);
    EXPECT_TRUE(w->Visible());
    EXPECT_EQ(w->Settings().Lim, expected.lim);
    EXPECT_EQ(w->Settings().Prec, expected.prec);
    ExpectFreshPictureShown(*w);

    // What one nesting costs in this build, and the stack left below the guard at that cost.
    const double perPress = double(firstFrame - lowestFrame) / double(kPresses - 1);
    const double atGuard = perPress / 2 * MaxHandlerDepth();
    std::cout << "stack per nested press: " << perPress << " bytes; guard depth "
              << MaxHandlerDepth() << " dispatches (" << MaxHandlerDepth() / 2
              << " presses) reaches " << atGuard / (1 << 20) << " MiB of "
              << MainStackBytes() / (1 << 20) << " MiB\n";
    RecordProperty("StackBytesPerNestedPress", static_cast<int>(perPress));
    EXPECT_LE(atGuard + (64 << 20), double(MainStackBytes()))
        << "the guard leaves less than 64 MiB of the stack at " << perPress << " bytes a press";
}

// The guard counts dispatches: the window's first pass is one, and every press two, its key
// handler and the repaint that handler runs directly. With either parity of the guard, ten
// presses are handled whole and the eleventh is refused before it changes anything.
class GuardLoweredTest : public HeldKeysTest, public testing::WithParamInterface<int> {};

TEST_P(GuardLoweredTest, PressesPastTheGuardAreRefusedAndThePassesBelowCarryOn)
{
    DispatchDepthLimit guard(GetParam());
    const std::vector<uint16_t> admitted{VK_RIGHT, VK_DOWN, VK_DOWN, VK_RETURN, VK_UP,
                                         VK_DOWN,  VK_DOWN, VK_LEFT, VK_DOWN,   VK_UP};
    const std::vector<uint16_t> refused{VK_UP, VK_RIGHT, VK_RETURN, VK_DOWN};
    std::vector<uint16_t> keys = admitted;
    keys.insert(keys.end(), refused.begin(), refused.end());
    Settings expected;
    for (uint16_t key : admitted)
        expected.Apply(key);

    TForm2* w = OpenWithKeysInItsFirstPass(keys);

    EXPECT_EQ(handled, static_cast<int>(admitted.size()));
    EXPECT_EQ(deepest, 2 * static_cast<int>(admitted.size()));
    ASSERT_EQ(errors.size(), refused.size());
    for (const ReportedError& error : errors) {
        EXPECT_EQ(*error.type, typeid(EStackOverflow));
        EXPECT_EQ(error.message, "スタックオーバーフロー");
    }
    EXPECT_EQ(HandlerDepth(), 0);
    EXPECT_TRUE(w->Visible());
    EXPECT_EQ(w->Settings().Lim, expected.lim);
    EXPECT_EQ(w->Settings().Prec, expected.prec);
    ExpectFreshPictureShown(*w);
}

INSTANTIATE_TEST_SUITE_P(EvenAndOdd, GuardLoweredTest, testing::Values(20, 21));

// The guard measures the stack itself: with its floor 256 KiB below this test's frame, presses
// nest while the stack above the floor holds them, whatever each costs in this build, and the
// rest are refused; the passes below carry on to the picture of the presses admitted.
TEST_F(HeldKeysTest, PressesPastTheStackFloorAreRefused)
{
    constexpr int kPresses = 400;
    const uintptr_t floor = reinterpret_cast<uintptr_t>(__builtin_frame_address(0)) - (256 << 10);
    HandlerStackFloorAt guard(floor);
    const std::vector<uint16_t> keys = MixedKeys(kPresses, 20261217);

    TForm2* w = OpenWithKeysInItsFirstPass(keys);

    EXPECT_GT(handled, 10);
    EXPECT_LT(handled, kPresses);
    EXPECT_GE(lowestFrame, floor);
    ASSERT_EQ(static_cast<int>(errors.size()), kPresses - handled);
    for (const ReportedError& error : errors)
        EXPECT_EQ(*error.type, typeid(EStackOverflow));
    // Once one press is refused, every later one comes at the same depth and is refused too.
    Settings expected;
    for (int i = 0; i < handled; ++i)
        expected.Apply(keys[static_cast<size_t>(i)]);
    EXPECT_EQ(HandlerDepth(), 0);
    EXPECT_EQ(w->Settings().Lim, expected.lim);
    EXPECT_EQ(w->Settings().Prec, expected.prec);
    ExpectFreshPictureShown(*w);
}

// Without an OnException hook the refused press shows the error box; the press's turn ends
// when the box is closed, and the passes below go on to the right picture.
TEST_F(HeldKeysTest, ThePressPastTheGuardShowsTheErrorBox)
{
    DispatchDepthLimit guard(7);  // the first pass and three presses
    Application->OnException = nullptr;
    QString title, text;
    int boxes = 0;
    QTimer poll;  // runs in the passes' yields and in the box's own loop
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            ++boxes;
            title = box->windowTitle();
            text = box->text();
            box->accept();
        }
    });
    poll.start(1);

    TForm2* w = OpenWithKeysInItsFirstPass({VK_DOWN, VK_DOWN, VK_RIGHT, VK_UP});

    EXPECT_EQ(handled, 3);
    EXPECT_EQ(boxes, 1);
    EXPECT_EQ(title, QString::fromStdString(Application->Title));
    EXPECT_EQ(text, QStringLiteral("スタックオーバーフロー."));
    EXPECT_EQ(w->Settings().Lim, 10);
    EXPECT_EQ(w->Settings().Prec, 150);
    ExpectFreshPictureShown(*w);
}

}  // namespace
