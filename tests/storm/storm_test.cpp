// Seeded event storms against drawing windows whose passes nest deep, and what must hold of
// every window once the storm has passed.
#include <gtest/gtest.h>

#include <QApplication>
#include <QWidget>

#include <algorithm>
#include <map>
#include <ostream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "compute/extended_iteration.h"
#include "tests/reference/extended_reference.h"
#include "compute/palette.h"
#include "compute/pixel_count.h"
#include "fixed/fix_iteration.h"
#include "tests/reference/fix_orbit_variants.h"
#include "platform/forms/application.h"
#include "platform/forms/qt/form_window.h"
#include "tests/support/gui_test.h"
#include "tests/support/set_params.h"
#include "storm_harness.h"

namespace {

using storm::WindowRecord;

// A strip of the plane just left of the cusp, c from -0.47 to -0.27 and imaginary parts
// from -0.004 to 0: 401 x 9 pixels, every point outside the set. Escape counts run from a
// few to a few dozen, so every limit from 1 up gives a different picture and none a slow one.
const std::vector<std::string> kStripView{"Zephrane", "-0.47", "-0.004", "0.2", "0.004"};

struct StormCase {
    uint32_t seed;
    int events;
};

const StormCase kCases[] = {
    {1, 2500},
    {20240611, 2500},
    {987654321, 2500},
};

void PrintTo(const StormCase& c, std::ostream* os)
{
    *os << "seed " << c.seed << ", " << c.events << " events";
}

std::string CaseName(const testing::TestParamInfo<StormCase>& info)
{
    return "Seed" + std::to_string(info.param.seed);
}

TColor FreshExtended(const TForm2& w, int x, int y)
{
    const Extended X =
        PixelCoordinate(x, w.Settings().Step, w.Settings().XPosHi, w.Settings().XPosLo);
    const Extended Y =
        PixelCoordinate(y, w.Settings().Step, w.Settings().YPosHi, w.Settings().YPosLo);
    return EscapeColour(ExtendedIteratePlain(X, Y, w.Settings().Lim));
}

TColor FreshFixed(const TForm2& w, int x, int y)
{
    TFix150 cx, cy;
    FixPoint(w.Settings().XPosHi, PixelLowPart(x, w.Settings().Step, w.Settings().XPosLo), cx);
    FixPoint(w.Settings().YPosHi, PixelLowPart(y, w.Settings().Step, w.Settings().YPosLo), cy);
    return EscapeColour(FixIterateFrom(cx, cy, w.Settings().Lim, TOrbitCheck::NoRepeatWatch));
}

std::string Describe(const WindowRecord& record)
{
    std::ostringstream text;
    text << "window " << record.number << " \"" << record.window->Caption() << "\"";
    return text.str();
}

// Every TForm2 alive, found through the windows the platform knows, not through the links
// the program keeps.
std::vector<TForm2*> LiveDrawingWindows()
{
    std::vector<TForm2*> windows;
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* window = dynamic_cast<FormWindow*>(widget))
            if (auto* form = dynamic_cast<TForm2*>(window->Form()))
                windows.push_back(form);
    return windows;
}

// Every cache entry was computed with the window's present limit and precision: each
// ApplySettings clears the cache before its pass fills it, and later passes only add what is
// missing. A window that was never closed has its whole picture, for every pass of it ran to
// its end (no error reached the application, and only Closing stops a pass early); a closed
// one may miss what its passes did not reach. One pixel may be left over from the 150-bit
// path by each pass that waited in its yield before that pixel while Left switched the window
// to 64 bits: the pass still computes it with 150 bits when it resumes.
void ExpectCacheHoldsTheFreshPicture(const WindowRecord& record)
{
    const TForm2& w = *record.window;
    ASSERT_GE(w.Settings().PixW, 0);
    ASSERT_LE(w.Settings().PixW, 400);
    ASSERT_GE(w.Settings().PixH, 0);
    ASSERT_LE(w.Settings().PixH, 400);
    int fixedInAnExtendedWindow = 0;
    for (int x = 0; x <= w.Settings().PixW; ++x) {
        for (int y = 0; y <= w.Settings().PixH; ++y) {
            const TColor entry = record.closed
                ? record.cacheAtClose[static_cast<size_t>(x) * TForm2::CacheSize + y]
                : w.Cache[x][y];
            if (entry == -1 && record.closed)
                continue;
            ASSERT_GE(entry, 0) << "pixel " << x << "," << y << " never computed";
            const TColor fresh =
                Uses150Bits(w.Settings().Prec) ? FreshFixed(w, x, y) : FreshExtended(w, x, y);
            if (entry == fresh)
                continue;
            if (w.Settings().Prec == 64 && entry == FreshFixed(w, x, y)) {
                ++fixedInAnExtendedWindow;
                continue;
            }
            FAIL() << "pixel " << x << "," << y << " holds " << entry << ", a fresh pass gives "
                   << fresh;
        }
    }
    EXPECT_LE(fixedInAnExtendedWindow, record.fixedPixelsAllowed);
}

// The whole client area: the cache inside the picture, the white frame line along column
// PixW + 1 and row PixH + 1, the background elsewhere.
void ExpectCanvasShowsThePicture(TForm2& w)
{
    for (int y = 0; y < TCanvas::Height; ++y) {
        for (int x = 0; x < TCanvas::Width; ++x) {
            TColor expected = clBtnFace;
            if (x <= w.Settings().PixW && y <= w.Settings().PixH)
                expected = w.Cache[x][y];
            else if ((x == w.Settings().PixW + 1 && y <= w.Settings().PixH + 1) ||
                     (y == w.Settings().PixH + 1 && x <= w.Settings().PixW + 1))
                expected = clWhite;
            ASSERT_EQ(w.Canvas()->Pixel(x, y), expected) << "pixel " << x << "," << y;
        }
    }
}

class StormTest : public testing::TestWithParam<StormCase> {
protected:
    void SetUp() override { SetParams(kStripView); }
    void TearDown() override { SetParams({"Zephrane"}); }
};

TEST_P(StormTest, EveryWindowEndsAsItsEventsRequire)
{
    ErrorLog errors;
    storm::Options options;
    options.seed = GetParam().seed;
    options.events = GetParam().events;
    storm::Storm storm(options);
    storm.Run();

    const storm::Tally& tally = storm.Counts();
    RecordProperty("MaxDepth", storm.MaxDepth());
    RecordProperty("Windows", static_cast<int>(storm.Windows().size()));
    RecordProperty("Dropped", tally.droppedInputs);
    RecordProperty("Errors", static_cast<int>(errors.messages.size()));
    RecordProperty("ZoomDrags", tally.zoomDrags);
    RecordProperty("LineZooms", tally.lineZooms);
    RecordProperty("FailingZooms", tally.failingZooms);
    RecordProperty("ChainClosed", tally.chainClosed);

    // The storm did what it was meant to: deep nesting, and each kind of event often enough.
    EXPECT_GE(storm.Posted(), options.events);
    EXPECT_GE(storm.MaxDepth(), 20);
    EXPECT_GE(tally.waves, 5);
    EXPECT_GE(tally.zoomDrags, 20);
    EXPECT_GE(tally.lineZooms, 2);
    EXPECT_GE(tally.failingZooms, 2);
    EXPECT_GE(tally.starts, 3);
    EXPECT_GE(tally.rights, 20);
    EXPECT_GE(tally.lefts, 20);
    EXPECT_GE(tally.enters, 20);
    EXPECT_GE(tally.exposes, 20);
    EXPECT_GE(tally.closes, 10);
    EXPECT_GE(tally.closedWhilePassing, 3);
    EXPECT_GE(tally.chainClosed, 5);
    EXPECT_TRUE(storm.MainClosed());
    EXPECT_EQ(tally.bandInterleavings, 0) << "events did not run in the order they were posted";

    // No error but those a zoom in a zero-width or zero-height window raises.
    std::vector<std::string> reported = errors.messages, expected = storm.ExpectedErrors();
    std::sort(reported.begin(), reported.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(reported, expected);

    for (const std::string& violation : storm.Violations())
        ADD_FAILURE() << violation;

    // One window per Start and per zoom release away from the press point, owned by the form
    // that opened it, and no other.
    std::vector<TForm2*> live = LiveDrawingWindows();
    std::set<TForm2*> recorded;
    std::map<TForm*, int> opened;
    for (const auto& record : storm.Windows()) {
        recorded.insert(record->window);
        ++opened[record->window->Owner() == record->opener ? record->opener : nullptr];
    }
    EXPECT_EQ(std::set<TForm2*>(live.begin(), live.end()), recorded);
    EXPECT_EQ(live.size(), recorded.size());
    EXPECT_EQ(opened[nullptr], 0) << "windows owned by another form than their opener";
    EXPECT_EQ(opened[storm.MainForm()], storm.StartsOpened());
    for (const auto& record : storm.Windows())
        EXPECT_EQ(opened[record->window], record->zoomsOpened) << Describe(*record);
    EXPECT_EQ(Form2, storm.MainClosed() ? nullptr : storm.LastStart());

    for (const auto& record : storm.Windows()) {
        SCOPED_TRACE(Describe(*record));
        TForm2& w = *record->window;
        EXPECT_EQ(w.Settings().Lim, record->lim);
        EXPECT_EQ(w.Settings().Prec, record->prec);
        EXPECT_EQ(w.Child, record->lastChild);
        if (record->closed) {
            // Hidden for good, and its memory given back once its passes ended (the storm
            // checked that nothing was drawn or cached in it until then).
            EXPECT_TRUE(w.Closing);
            EXPECT_FALSE(w.Visible());
            EXPECT_TRUE(w.Cache.Released());
            EXPECT_TRUE(w.Canvas()->Released());
            ExpectCacheHoldsTheFreshPicture(*record);
            continue;
        }
        EXPECT_FALSE(w.Closing);
        EXPECT_TRUE(w.Visible());
        const std::string settings = "Lim:" + std::to_string(w.Settings().Lim) +
            " Prec:" + std::to_string(w.Settings().Prec) + " P(";
        EXPECT_EQ(w.Caption().rfind(settings, 0), 0u);
        ExpectCacheHoldsTheFreshPicture(*record);
        ExpectCanvasShowsThePicture(w);
    }
}

INSTANTIATE_TEST_SUITE_P(Seeds, StormTest, testing::ValuesIn(kCases), CaseName);

}  // namespace
