/*
 * Checks what a window works out from a view before any pixel is drawn: clamped limit and
 * precision, step, picture size, caption, cleared cache and visibility. Views go in through
 * OpenWithoutPass, or through InitView on a new window whose paint handler has been emptied, so a
 * cache entry of -1 still means not computed. The failure tests call InitView directly, expect a
 * particular error type, and then check which settings were stored before it and that the window
 * stayed hidden. The last tests cover applying settings again and closing a chain of linked
 * windows.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "platform/runtime/errors.h"
#include "tests/reference/raised_error.h"
#include "window_fixture.h"

namespace {

using SettingsTest = WindowTest;

struct CaptionCase {
    const char* name;
    // The low parts of the corner are not part of a case.
    Extended xHi, yHi, xLen, yLen;
    int32_t lim, prec;
    // Expected index of the last column and row, not a count: 400 means 401 pixels, 0 means one,
    // and a negative value means none.
    int32_t pixW, pixH;
    const char* caption;
};

class CaptionCases : public WindowTest, public testing::WithParamInterface<CaptionCase> {};

TEST_P(CaptionCases, CaptionAndPictureSize)
{
    const CaptionCase& c = GetParam();
    TForm2* w = OpenWithoutPass(c.xHi, c.yHi, c.xLen, c.yLen, c.lim, c.prec);
    EXPECT_EQ(w->Caption(), c.caption);
    EXPECT_EQ(w->Settings().PixW, c.pixW);
    EXPECT_EQ(w->Settings().PixH, c.pixH);
    EXPECT_TRUE(w->Visible());
}

const CaptionCase kCaptions[] = {
    {"Default", -0.5L, -1.2L, 2.4L, 2.4L, 1000, 64, 400, 400,
     "Lim:1000 Prec:64 P(-0.500,-1.200) Len(2.400E+000,2.400E+000)"},
    {"AfterUp", -0.5L, -1.2L, 2.4L, 2.4L, 10000, 64, 400, 400,
     "Lim:10000 Prec:64 P(-0.500,-1.200) Len(2.400E+000,2.400E+000)"},
    {"AfterRight", -0.5L, -1.2L, 2.4L, 2.4L, 1000, 150, 400, 400,
     "Lim:1000 Prec:150 P(-0.500,-1.200) Len(2.400E+000,2.400E+000)"},
    {"WideView", -2.0L, -0.75L, 3.0L, 1.5L, 1000, 64, 400, 200,
     "Lim:1000 Prec:64 P(-2.000,-0.750) Len(3.000E+000,1.500E+000)"},
    {"StepOne", -0.5L, -1.2L, 400.0L, 400.0L, 1000, 64, 400, 400,
     "Lim:1000 Prec:64 P(-0.,-1.) Len(4.000E+002,4.000E+002)"},
    {"ThousandthGives399", -0.5L, -1.2L, 0.001L, 0.001L, 1000, 64, 399, 399,
     "Lim:1000 Prec:64 P(-0.500000,-1.200000) Len(1.000E-003,1.000E-003)"},
    {"ZeroWidthOneColumn", -0.5L, -1.2L, 0.0L, 2.4L, 1000, 64, 0, 400,
     "Lim:1000 Prec:64 P(-0.500,-1.200) Len(0.000E+000,2.400E+000)"},
    {"ClampLimitUp", -0.5L, -1.2L, 2.4L, 2.4L, 0, 64, 400, 400,
     "Lim:1 Prec:64 P(-0.500,-1.200) Len(2.400E+000,2.400E+000)"},
    {"ClampNegativeLimit", -0.5L, -1.2L, 2.4L, 2.4L, -5, 64, 400, 400,
     "Lim:1 Prec:64 P(-0.500,-1.200) Len(2.400E+000,2.400E+000)"},
    {"ClampLimitDown", -0.5L, -1.2L, 2.4L, 2.4L, 2000000000, 64, 400, 400,
     "Lim:1000000000 Prec:64 P(-0.500,-1.200) Len(2.400E+000,2.400E+000)"},
    {"ClampPrecisionUp", -0.5L, -1.2L, 2.4L, 2.4L, 1000, 63, 400, 400,
     "Lim:1000 Prec:64 P(-0.500,-1.200) Len(2.400E+000,2.400E+000)"},
    {"ClampPrecisionDown", -0.5L, -1.2L, 2.4L, 2.4L, 1000, 151, 400, 400,
     "Lim:1000 Prec:150 P(-0.500,-1.200) Len(2.400E+000,2.400E+000)"},
    {"PrecisionInBetweenStays", -0.5L, -1.2L, 2.4L, 2.4L, 1000, 100, 400, 400,
     "Lim:1000 Prec:100 P(-0.500,-1.200) Len(2.400E+000,2.400E+000)"},
    {"NegativeWidth", -0.5L, -1.2L, -1.0L, 2.4L, 1000, 64, -166, 400,
     "Lim:1000 Prec:64 P(-0.500,-1.200) Len(-1.000E+000,2.400E+000)"},
};

INSTANTIATE_TEST_SUITE_P(Views, CaptionCases, testing::ValuesIn(kCaptions),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SettingsTest, DefaultViewStepAndCache)
{
    TForm2* w = OpenWithoutPass(-0.5L, -1.2L, 2.4L, 2.4L);
    EXPECT_EQ(w->Settings().Step, 2.4L / 400);
    EXPECT_EQ(w->Settings().Lim, 1000);
    EXPECT_EQ(w->Settings().Prec, 64);
    EXPECT_FALSE(w->Closing);
    EXPECT_EQ(w->Left(), 20);
    EXPECT_EQ(w->Top(), 20);
    // The window is visible by now, so entries still at -1 also show that no pass has run.
    for (auto& column : w->Cache)
        for (int32_t entry : column)
            ASSERT_EQ(entry, -1);
}

TEST_F(SettingsTest, WideViewStep)
{
    TForm2* w = OpenWithoutPass(-2.0L, -0.75L, 3.0L, 1.5L);
    // The longer side sets the step, here the width: 3.0 / 400 = 0.0075. The height would give
    // 0.00375.
    EXPECT_EQ(w->Settings().Step, 0.0075L);
}

TEST_F(SettingsTest, NewWindowStartsHiddenAndZero)
{
    TForm2* w = NewWindow();
    EXPECT_FALSE(w->Visible());
    EXPECT_EQ(w->Caption(), "Form2");
    EXPECT_EQ(w->Settings().Lim, 0);
    EXPECT_EQ(w->Child, nullptr);
    // A new cache holds 0, which is also the colour of a point that never escapes; only applying
    // settings marks the entries as not computed.
    EXPECT_EQ(w->Cache[400][400], 0);
}

TEST_F(SettingsTest, ZeroLengthsNeverShowTheWindow)
{
    // With both lengths zero the step is 0, so there is nothing to divide by: limit and precision
    // are stored, but the cache, caption and visibility stay as they were.
    TForm2* w = OpenWithoutPass(-0.5L, -1.2L, 0, 0, 5, 80);
    EXPECT_FALSE(w->Visible());
    EXPECT_EQ(w->Caption(), "Form2");
    EXPECT_EQ(w->Settings().Lim, 5);
    EXPECT_EQ(w->Settings().Prec, 80);
    EXPECT_EQ(w->Settings().Step, 0);
    EXPECT_EQ(w->Cache[0][0], 0);  // not cleared
}

TEST_F(SettingsTest, BothLengthsNegativeFailInTheLogarithm)
{
    TForm2* w = NewWindow();
    // An empty paint handler keeps a pass from starting, so only the settings code can raise.
    w->OnPaint = [](TObject*) {};
    // The larger length is -1, so the step is -1 / 400 = -0.0025. Both quotients are positive (400
    // and 960), and the error comes only when the logarithm of the negative step is taken for the
    // caption.
    EXPECT_THROW(w->InitView(1000, 64, 20, 20, -0.5L, 0, -1.2L, 0, -1.0L, -2.4L), EInvalidOp);
    EXPECT_FALSE(w->Visible());
    EXPECT_EQ(w->Caption(), "Form2");
    EXPECT_EQ(w->Cache[0][0], -1);  // steps 5 and 6 ran
    EXPECT_EQ(w->Settings().PixW, TruncToInt32(-1.0L / w->Settings().Step));
}

TEST_F(SettingsTest, CoordinateTooLargeToPrint)
{
    TForm2* w = NewWindow();
    w->OnPaint = [](TObject*) {};
    // The size is an ordinary 400 by 400; only the corner, at -2^31, makes this fail.
    EXPECT_THROW(w->InitView(1000, 64, 20, 20, -2147483648.0L, 0, 0, 0, 2.4L, 2.4L), ERangeError);
    EXPECT_FALSE(w->Visible());
    EXPECT_EQ(w->Caption(), "Form2");
}

TEST_F(SettingsTest, NegativeQuotientBeyond32BitsIsARangeError)
{
    TForm2* w = NewWindow();
    w->OnPaint = [](TObject*) {};
    // The step is 1 / 400, so the rows come to -1e10 * 400 = -4e12, which fits 64 bits but not 32.
    EXPECT_THROW(w->InitView(7, 64, 20, 20, 0, 0, 0, 0, 1.0L, -1e10L), ERangeError);
    EXPECT_EQ(w->Settings().Lim, 7);
    EXPECT_EQ(w->Settings().Step, 1.0L / 400);
    EXPECT_EQ(w->Settings().PixW, 400);  // stored before the failing row count
    EXPECT_EQ(w->Settings().PixH, 0);
    EXPECT_FALSE(w->Visible());
}

TEST_F(SettingsTest, NegativeQuotientBeyond64BitsIsInvalid)
{
    TForm2* w = NewWindow();
    w->OnPaint = [](TObject*) {};
    // Here the columns come to -1e30 * 400 = -4e32, too large even for 64 bits, which raises a
    // different error type from the 32-bit case.
    EXPECT_THROW(w->InitView(7, 64, 20, 20, 0, 0, 0, 0, -1e30L, 1.0L), EInvalidOp);
    EXPECT_EQ(w->Settings().PixW, 0);
}

// A quotient beyond the Extended range is an overflow, as for every other Extended operation,
// whichever length overflows and whatever its sign; the steps before it stay stored.
TEST_F(SettingsTest, QuotientBeyondTheExtendedRangeOverflows)
{
    constexpr Extended kHuge = std::numeric_limits<Extended>::max();
    // Divided by 400 this gives a step of exactly the smallest subnormal, so dividing the largest
    // value by it must overflow. In the last row the width itself yields 400 columns before the
    // height fails.
    const Extended tiny = std::numeric_limits<Extended>::denorm_min() * 400;
    struct Row {
        const char* what;
        Extended xLen, yLen;
        int32_t pixW;  // stored before the failing row count
    };
    for (const Row& row :
         {Row{"command line 0 0 -1e4000 1e-4000", -1e4000L, 1e-4000L, 0},
          Row{"negative width", -kHuge, tiny, 0}, Row{"negative height", tiny, -kHuge, 400}}) {
        SCOPED_TRACE(row.what);
        TForm2* w = NewWindow();
        w->OnPaint = [](TObject*) {};
        EXPECT_EQ(reference::RaisedMessage<EOverflow>(
                      [&] { w->InitView(7, 64, 20, 20, 0, 0, 0, 0, row.xLen, row.yLen); }),
                  "浮動小数点数のオーバーフロー");
        EXPECT_EQ(w->Settings().Lim, 7);
        EXPECT_EQ(w->Settings().PixW, row.pixW);
        EXPECT_FALSE(w->Visible());
        EXPECT_EQ(w->Caption(), "Form2");
    }
}

TEST_F(SettingsTest, EveryApplyClearsTheWholeCache)
{
    TForm2* w = OpenWithoutPass(-2.0L, -0.75L, 3.0L, 1.5L);
    // The cache already holds -1 after opening, so it is filled with another value to make the
    // clearing visible.
    for (auto& column : w->Cache)
        for (int32_t& entry : column)
            entry = 5;
    w->ApplySettings(w->Settings().Lim, w->Settings().Prec);  // the same settings again
    for (auto& column : w->Cache)
        for (int32_t entry : column)
            ASSERT_EQ(entry, -1);  // also beyond PixH
}

TEST_F(SettingsTest, CloseChainClosesFourWindowsAndIsIdempotent)
{
    TForm2* windows[4];
    for (auto& w : windows)
        w = OpenWithoutPass(-0.5L, -1.2L, 2.4L, 2.4L);
    // Never linked into the chain, so closing the chain must leave it open.
    TForm2* replaced = OpenWithoutPass(-0.5L, -1.2L, 2.4L, 2.4L);
    windows[0]->Child = windows[1];
    windows[1]->Child = windows[2];
    windows[2]->Child = windows[3];
    windows[0]->CloseChain();
    for (TForm2* w : windows) {
        EXPECT_FALSE(w->Visible());
        EXPECT_TRUE(w->Closing);
        EXPECT_EQ(w->Child, nullptr);
    }
    EXPECT_TRUE(replaced->Visible());
    // The links are gone after the first call, so this one meets a closed window without a child
    // and must change nothing.
    windows[0]->CloseChain();
    EXPECT_FALSE(windows[0]->Visible());
    EXPECT_TRUE(windows[0]->Closing);
}

}  // namespace
