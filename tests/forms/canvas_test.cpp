// Pixel rules of the canvas, checked pixel by pixel over the whole surface against a plain
// statement of each rule.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <climits>
#include <functional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "platform/forms/canvas.h"

namespace {

// The three colours differ from one another and from each other's inverse, so a pixel that got the
// background, the pen or the brush by mistake shows up as a mismatch.
constexpr TColor kBackground = RGB(10, 20, 30);
constexpr TColor kInk = RGB(200, 100, 50);
constexpr TColor kFill = RGB(1, 2, 3);

// The inverse of a colour as pmNot leaves it.
constexpr TColor Inverted(TColor color) { return color ^ 0xFFFFFF; }

// A background that differs from pixel to pixel, so that a pixel written twice, or the wrong
// pixel, cannot go unnoticed.
void PaintPattern(TCanvas& canvas)
{
    // Pen settings stay with the canvas, so the mode is set here rather than taken as found. On
    // return the mode is pmCopy, the pen colour is that of the last pixel and the pen stands below
    // the surface; tests set their own mode and colour afterwards.
    canvas.Pen.Mode = pmCopy;
    for (int y = 0; y < TCanvas::Height; ++y)
        for (int x = 0; x < TCanvas::Width; ++x) {
            // Pixel (40, 20) gets red 280 & 255 = 24, green 260 & 255 = 4 and blue 60. Along a row
            // a colour comes back only after 256 pixels, so a shift by one pixel in either
            // direction is seen.
            canvas.Pen.Color = RGB((x * 7) & 0xFF, (y * 13) & 0xFF, (x + y) & 0xFF);
            canvas.MoveTo(x, y);
            // A line leaves out its end point, so this step of one row writes (x, y) alone and
            // nothing of the row below.
            canvas.LineTo(x, y + 1);
        }
}

// Pixels are listed row by row, so pixel (x, y) stands at index y * Width + x;
// RectangleRule::Before depends on that order. Reading through Pixel gives colours in the
// program's layout, not the screen's.
std::vector<TColor> Snapshot(const TCanvas& canvas)
{
    std::vector<TColor> pixels;
    pixels.reserve(TCanvas::Width * TCanvas::Height);
    for (int y = 0; y < TCanvas::Height; ++y)
        for (int x = 0; x < TCanvas::Width; ++x)
            pixels.push_back(canvas.Pixel(x, y));
    return pixels;
}

// Expects every pixel to be what `expected(x, y)` says, reporting the first few that differ.
void ExpectPixels(const TCanvas& canvas, const std::function<TColor(int, int)>& expected)
{
    int mismatches = 0;
    // Both loops test the count, as leaving the inner one alone would only end the row.
    // ADD_FAILURE does not stop the test, so without this limit a wholly wrong picture would
    // report 160000 pixels.
    for (int y = 0; y < TCanvas::Height && mismatches < 5; ++y)
        for (int x = 0; x < TCanvas::Width && mismatches < 5; ++x)
            if (canvas.Pixel(x, y) != expected(x, y)) {
                ++mismatches;
                ADD_FAILURE() << "pixel (" << x << ", " << y << ") is " << canvas.Pixel(x, y)
                              << ", expected " << expected(x, y);
            }
}

// The outline of a rectangle as the pixel rules state it, corners already ordered.
bool OnOutline(int64_t x, int64_t y, int64_t l, int64_t t, int64_t r, int64_t b)
{
    // The box is half open: corners 10 and 50 cover x = 10 to 49, with the right edge drawn at 49.
    // Equal corners give an empty box and so no outline. The 64-bit type keeps r - 1 from
    // overflowing for any int corner.
    const bool inBox = l <= x && x < r && t <= y && y < b;
    return inBox && (x == l || x == r - 1 || y == t || y == b - 1);
}

// Strictly within the outline, so together with OnOutline it covers the box without overlap. A box
// less than three pixels wide or high has no inside: with corners 7 and 9, no whole x satisfies 7
// < x < 8.
bool Inside(int64_t x, int64_t y, int64_t l, int64_t t, int64_t r, int64_t b)
{
    return l < x && x < r - 1 && t < y && y < b - 1;
}

// Corners as they are handed to Rectangle; the fixture orders them for the rule. The name becomes
// part of the test's name, so it must be unique and made of letters, digits or underscores.
struct RectCase {
    std::string name;
    int x1, y1, x2, y2;
};

// With corners -1 and 401 the outline lies at -1 and 400, both off the surface, so only the inside
// shows. With -1 and 202 the right edge falls at 201 and is visible while the left one is not.
// Corners -500 and 1 leave just column 0, which is the right edge. The INT_MIN and INT_MAX rows
// have widths that do not fit an int.
const std::vector<RectCase> kRectCases = {
    {"Ordinary", 10, 20, 50, 60},
    {"SinglePixel", 5, 5, 6, 6},
    {"OnePixelWide", 30, 10, 31, 40},
    {"OnePixelHigh", 10, 30, 40, 31},
    {"TwoByTwo", 7, 7, 9, 9},
    {"ZeroWidth", 30, 10, 30, 40},
    {"ZeroHeight", 10, 30, 40, 30},
    {"CoincidentCorners", 100, 100, 100, 100},
    {"WholeSurface", 0, 0, 400, 400},
    {"FrameJustOutside", -1, -1, 401, 401},
    {"FrameOfSmallerPicture", -1, -1, 202, 102},
    {"ClippedLeftAndTop", -20, -30, 15, 25},
    {"ClippedRightAndBottom", 390, 380, 450, 420},
    {"OnlyRightColumnVisible", -500, 100, 1, 200},
    {"WhollyOutside", 400, 0, 500, 100},
    {"ExtremeCorners", INT_MIN, INT_MIN, INT_MAX, INT_MAX},
    {"ExtremeOneSided", INT_MIN, 50, 60, INT_MAX},
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// RectCase; without it a failing case would be printed as raw bytes.
void PrintTo(const RectCase& c, std::ostream* os)
{
    *os << c.name << " (" << c.x1 << ", " << c.y1 << ", " << c.x2 << ", " << c.y2 << ")";
}

// Each test and case gets a fresh fixture: a patterned canvas, the corners in order, and a copy of
// the pixels as they were before the test drew. Tests draw with the corners of GetParam() and
// judge the result by l, t, r and b.
class RectangleRule : public testing::TestWithParam<RectCase> {
protected:
    void SetUp() override
    {
        const RectCase& c = GetParam();
        l = std::min(c.x1, c.x2);
        r = std::max(c.x1, c.x2);
        t = std::min(c.y1, c.y2);
        b = std::max(c.y1, c.y2);
        PaintPattern(canvas);
        // The copy is taken after the pattern is painted and before a test draws, so it is the
        // picture that "untouched" and "restored" are measured against.
        before = Snapshot(canvas);
    }

    TColor Before(int x, int y) const
    {
        // The cast makes the multiplication and the index unsigned and wide. x and y must lie on
        // the surface, as nothing checks them here; ExpectPixels passes no others.
        return before[static_cast<size_t>(y) * TCanvas::Width + x];
    }

    TCanvas canvas{kBackground};
    int64_t l = 0, t = 0, r = 0, b = 0;
    std::vector<TColor> before;
};

TEST_P(RectangleRule, CopyDrawsOutlineInPenAndInsideInSolidBrush)
{
    const RectCase& c = GetParam();
    canvas.Pen.Mode = pmCopy;
    canvas.Pen.Color = kInk;
    // Setting a colour also makes the brush solid, which is why no style is set here.
    canvas.Brush.SetColor(kFill);
    canvas.Rectangle(c.x1, c.y1, c.x2, c.y2);
    ExpectPixels(canvas, [&](int x, int y) {
        if (OnOutline(x, y, l, t, r, b))
            return kInk;
        return Inside(x, y, l, t, r, b) ? kFill : Before(x, y);
    });
}

// Same outline as with a solid brush, but the inside must still show the pattern. For a case such
// as FrameJustOutside, whose outline is off the surface, the whole picture has to stay as it was.
TEST_P(RectangleRule, ClearBrushLeavesInsideUntouched)
{
    const RectCase& c = GetParam();
    canvas.Pen.Mode = pmCopy;
    canvas.Pen.Color = kInk;
    canvas.Brush.SetStyle(bsClear);
    canvas.Rectangle(c.x1, c.y1, c.x2, c.y2);
    ExpectPixels(canvas,
                 [&](int x, int y) { return OnOutline(x, y, l, t, r, b) ? kInk : Before(x, y); });
}

// Each outline pixel is inverted exactly once, whatever the order of the corners, and a
// second drawing of the same outline restores every pixel.
TEST_P(RectangleRule, NotInvertsOutlineOnceAndSecondDrawingRestores)
{
    const RectCase& c = GetParam();
    const std::vector<std::pair<std::string, std::array<int, 4>>> orders = {
        {"as given", {c.x1, c.y1, c.x2, c.y2}},
        {"swapped", {c.x2, c.y2, c.x1, c.y1}},
        {"x reversed", {c.x2, c.y1, c.x1, c.y2}},
        {"y reversed", {c.x1, c.y2, c.x2, c.y1}},
    };
    canvas.Pen.Mode = pmNot;
    canvas.Pen.Color = kInk;  // ignored by pmNot
    canvas.Brush.SetStyle(bsClear);
    // Each round begins with the original pattern, because the round before ended by drawing its
    // outline a second time. A corner inverted by two sides, or a one-pixel-wide box inverted on
    // both edges, would look untouched after the first drawing and fail there.
    for (const auto& [order, p] : orders) {
        SCOPED_TRACE(order);
        canvas.Rectangle(p[0], p[1], p[2], p[3]);
        ExpectPixels(canvas, [&](int x, int y) {
            return OnOutline(x, y, l, t, r, b) ? Inverted(Before(x, y)) : Before(x, y);
        });
        canvas.Rectangle(p[0], p[1], p[2], p[3]);
        EXPECT_EQ(Snapshot(canvas), before);
    }
}

// The rubber band erases with the corners it drew with, but the outline must not depend on
// their order: drawing in one order and erasing in another also restores.
TEST_P(RectangleRule, NotErasesWithCornersInAnotherOrder)
{
    const RectCase& c = GetParam();
    canvas.Pen.Mode = pmNot;
    canvas.Brush.SetStyle(bsClear);
    canvas.Rectangle(c.x1, c.y1, c.x2, c.y2);
    // Only the x corners are exchanged, so the second call names the same box from its other
    // diagonal.
    canvas.Rectangle(c.x2, c.y1, c.x1, c.y2);
    EXPECT_EQ(Snapshot(canvas), before);
}

// A render pass between two drags makes the brush solid again; the band must still vanish
// when drawn twice, so the inside is inverted too.
TEST_P(RectangleRule, NotWithASolidBrushInvertsTheInsideAndRestores)
{
    const RectCase& c = GetParam();
    canvas.Pen.Mode = pmNot;
    // The colour chosen does not matter under pmNot, only that the brush is now solid: the
    // expected pixels are inverses of the pattern, never kInk.
    canvas.Brush.SetColor(kInk);
    canvas.Rectangle(c.x1, c.y1, c.x2, c.y2);
    ExpectPixels(canvas, [&](int x, int y) {
        // Outline and inside together make the whole half-open box, and each of its pixels is
        // inverted once. An outline pixel covered by the fill as well would be inverted twice and
        // come out unchanged.
        bool inside = x >= l && x < r && y >= t && y < b;
        return inside ? Inverted(Before(x, y)) : Before(x, y);
    });
    canvas.Rectangle(c.x2, c.y2, c.x1, c.y1);
    EXPECT_EQ(Snapshot(canvas), before);
}

INSTANTIATE_TEST_SUITE_P(Cases, RectangleRule, testing::ValuesIn(kRectCases),
                         [](const testing::TestParamInfo<RectCase>& info) {
                             return info.param.name;
                         });

// Unlike the corners of Rectangle, these are not put in order: a right edge left of the left edge
// means an empty box.
struct FillCase {
    std::string name;
    int l, t, r, b;
};

// ClippedLeft shows only x = 0 to 2 in rows 10 and 11, six pixels in all. SinglePixel is the last
// pixel of the top row. Empty and Inverted must fill nothing, since no x is both at least 50 and
// below 40.
const std::vector<FillCase> kFillCases = {
    {"Ordinary", 10, 20, 50, 60},      {"SinglePixel", 399, 0, 400, 1},
    {"WholeSurface", 0, 0, 400, 400},  {"BeyondEverySide", -100, -100, 1000, 1000},
    {"ClippedLeft", -5, 10, 3, 12},    {"ClippedBottom", 10, 395, 20, 405},
    {"Empty", 10, 10, 10, 20},         {"Inverted", 50, 50, 40, 60},
    {"WhollyOutside", -20, 0, 0, 400}, {"Extreme", INT_MIN, INT_MIN, INT_MAX, INT_MAX},
};

void PrintTo(const FillCase& c, std::ostream* os)
{
    *os << c.name << " (" << c.l << ", " << c.t << ", " << c.r << ", " << c.b << ")";
}

class FillRectRule : public testing::TestWithParam<FillCase> {};

TEST_P(FillRectRule, FillsHalfOpenBoxClipped)
{
    const FillCase& c = GetParam();
    TCanvas canvas(kBackground);
    canvas.Brush.SetColor(kFill);
    canvas.FillRect(c.l, c.t, c.r, c.b);
    // The rule is the plain half-open comparison on the unclipped corners; as x and y run over the
    // surface only, clipping follows from it without being stated. No pen outline may appear.
    ExpectPixels(canvas, [&](int x, int y) {
        return c.l <= x && x < c.r && c.t <= y && y < c.b ? kFill : kBackground;
    });
}

INSTANTIATE_TEST_SUITE_P(Cases, FillRectRule, testing::ValuesIn(kFillCases),
                         [](const testing::TestParamInfo<FillCase>& info) {
                             return info.param.name;
                         });

TEST(CanvasBrush, ClearBrushFillsNothingAndSettingColourMakesItSolid)
{
    TCanvas canvas(kBackground);
    canvas.Brush.SetStyle(bsClear);
    canvas.FillRect(0, 0, 400, 400);
    EXPECT_EQ(canvas.Pixel(200, 200), kBackground);

    // No SetStyle call comes between, so the colour alone has to turn the clear brush solid again.
    canvas.Brush.SetColor(kFill);
    EXPECT_EQ(canvas.Brush.Style(), bsSolid);
    canvas.FillRect(0, 0, 400, 400);
    EXPECT_EQ(canvas.Pixel(200, 200), kFill);
}

// MoveTo(x, y); LineTo(x, y + 1) is how a render pass sets one pixel.
TEST(CanvasPlot, UnitStepDownSetsExactlyTheStartPixel)
{
    // The first five points are on the surface and must change one pixel; the others lie off it
    // and must change none. The last has y = INT_MAX - 1 so that py + 1 still fits an int.
    const std::vector<std::pair<int, int>> points = {
        {0, 0},   {399, 399}, {0, 399},  {399, 0},     {123, 45},        {-1, 10},
        {10, -1}, {400, 10},  {10, 400}, {INT_MIN, 0}, {0, INT_MAX - 1},
    };
    for (const auto& [px, py] : points) {
        SCOPED_TRACE("pixel (" + std::to_string(px) + ", " + std::to_string(py) + ")");
        TCanvas canvas(kBackground);
        canvas.Pen.Color = kInk;
        canvas.MoveTo(px, py);
        canvas.LineTo(px, py + 1);
        ExpectPixels(canvas, [&](int x, int y) { return x == px && y == py ? kInk : kBackground; });
    }
}

// The second step falls on the ink the first one left, so the result is the inverse of RGB(200,
// 100, 50), which is RGB(55, 155, 205). Were the black pen used instead of ignored, the pixel
// would be black.
TEST(CanvasPlot, CopyReplacesAndNotInvertsIgnoringPenColour)
{
    TCanvas canvas(kBackground);
    canvas.Pen.Color = kInk;
    canvas.MoveTo(5, 5);
    canvas.LineTo(5, 6);
    EXPECT_EQ(canvas.Pixel(5, 5), kInk);

    canvas.Pen.Mode = pmNot;
    canvas.Pen.Color = clBlack;
    canvas.MoveTo(5, 5);
    canvas.LineTo(5, 6);
    EXPECT_EQ(canvas.Pixel(5, 5), Inverted(kInk));
}

// The line runs from (x0, y0) towards (x1, y1), and the end itself is never among the expected
// pixels.
struct LineCase {
    std::string name;
    int x0, y0, x1, y1;
    std::vector<std::pair<int, int>> pixels;  // exactly these, in any order
};

std::vector<std::pair<int, int>> Row(int y, int from, int to)  // from..to inclusive
{
    std::vector<std::pair<int, int>> pixels;
    for (int x = from; x <= to; ++x)
        pixels.emplace_back(x, y);
    return pixels;
}

// On the shallow line from (0, 0) to (4, 1) the exact height at x = 2 is 0.5, which stays in row
// 0, and at x = 3 it is 0.75, which goes to row 1; the steep line is the same with x and y
// exchanged. The line from INT_MIN to INT_MAX spans more than an int can hold and must still cover
// the whole of row 5.
const std::vector<LineCase> kLineCases = {
    {"Rightwards", 10, 10, 14, 10, Row(10, 10, 13)},
    {"Leftwards", 14, 10, 10, 10, Row(10, 11, 14)},
    {"Upwards", 3, 8, 3, 5, {{3, 8}, {3, 7}, {3, 6}}},
    {"Diagonal", 0, 0, 3, 3, {{0, 0}, {1, 1}, {2, 2}}},
    {"AntiDiagonal", 5, 0, 2, 3, {{5, 0}, {4, 1}, {3, 2}}},
    {"ShallowHalvesTowardStart", 0, 0, 4, 1, {{0, 0}, {1, 0}, {2, 0}, {3, 1}}},
    {"SteepHalvesTowardStart", 0, 0, 1, 4, {{0, 0}, {0, 1}, {0, 2}, {1, 3}}},
    {"ZeroLength", 7, 7, 7, 7, {}},
    {"ClippedAtLeft", -3, 20, 2, 20, Row(20, 0, 1)},
    {"EnteringFromFarAway", INT_MIN, 5, INT_MAX, 5, Row(5, 0, 399)},
    {"WhollyOutside", -10, -1, 500, -1, {}},
};

void PrintTo(const LineCase& c, std::ostream* os)
{
    *os << c.name << " (" << c.x0 << ", " << c.y0 << ") to (" << c.x1 << ", " << c.y1 << ")";
}

class LineRule : public testing::TestWithParam<LineCase> {};

TEST_P(LineRule, DrawsFromStartExcludingEnd)
{
    const LineCase& c = GetParam();
    TCanvas canvas(kBackground);
    canvas.Pen.Color = kInk;
    canvas.MoveTo(c.x0, c.y0);
    canvas.LineTo(c.x1, c.y1);
    ExpectPixels(canvas, [&](int x, int y) {
        // A pixel not in the list must keep the background, so extra pixels fail as well as
        // missing ones. An empty list means that nothing may be drawn.
        for (const auto& p : c.pixels)
            if (p == std::make_pair(x, y))
                return kInk;
        return kBackground;
    });
}

TEST_P(LineRule, NotTwiceRestoresAndPenEndsAtEnd)
{
    const LineCase& c = GetParam();
    TCanvas canvas(kBackground);
    PaintPattern(canvas);
    const std::vector<TColor> before = Snapshot(canvas);
    canvas.Pen.Mode = pmNot;
    // LineTo moves the pen to the end, so the start has to be set again before the second drawing.
    // A pixel visited twice within one line would still be restored here;
    // DrawsFromStartExcludingEnd fixes which pixels belong to the line.
    for (int i = 0; i < 2; ++i) {
        canvas.MoveTo(c.x0, c.y0);
        canvas.LineTo(c.x1, c.y1);
    }
    EXPECT_EQ(Snapshot(canvas), before);

    // The pen stands at the end: a unit step down from there sets the end pixel.
    canvas.Pen.Mode = pmCopy;
    canvas.Pen.Color = kInk;
    canvas.MoveTo(c.x0, c.y0);
    canvas.LineTo(c.x1, c.y1);
    // Only an end on the surface can be read back; for the others Pixel has no colour to compare.
    // First the end pixel must not be ink, as the line leaves it out, then one step down from the
    // pen's position must set it.
    if (c.x1 >= 0 && c.x1 < 400 && c.y1 >= 0 && c.y1 < 400) {
        EXPECT_NE(canvas.Pixel(c.x1, c.y1), kInk);
        canvas.LineTo(c.x1, c.y1 + 1);
        EXPECT_EQ(canvas.Pixel(c.x1, c.y1), kInk);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, LineRule, testing::ValuesIn(kLineCases),
                         [](const testing::TestParamInfo<LineCase>& info) {
                             return info.param.name;
                         });

// The program writes red + 256 * green + 65536 * blue; Qt's RGB32 is 0xFFRRGGBB.
TEST(CanvasColour, ConvertsBetweenProgramAndScreenLayout)
{
    // 14745599 is 0xE0FFFF in the program's layout, that is blue E0, green FF and red FF, and
    // becomes 0xFFFFFFE0 on screen. Rows with unequal red and blue catch a missing exchange of the
    // two.
    struct Row {
        TColor color;
        uint32_t screen;
    };
    const std::vector<Row> rows = {
        {clBlack, 0xFF000000u},        {clWhite, 0xFFFFFFFFu},        {clRed, 0xFFFF0000u},
        {RGB(0, 255, 0), 0xFF00FF00u}, {RGB(0, 0, 255), 0xFF0000FFu}, {RGB(1, 2, 3), 0xFF010203u},
        {clBtnFace, 0xFFF0F0F0u},      {14745599, 0xFFFFFFE0u},       {16776960, 0xFF00FFFFu},
        {12058440, 0xFF48FFB7u},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE("colour " + std::to_string(row.color));
        TCanvas canvas(kBackground);
        canvas.Pen.Color = row.color;
        canvas.MoveTo(399, 399);
        canvas.LineTo(399, 400);
        // Index 399 * 400 + 399 = 159999 is the last pixel, so this also holds the rows to 400
        // entries each with no padding between them.
        EXPECT_EQ(canvas.Bits()[399 * 400 + 399], row.screen);
        EXPECT_EQ(canvas.Pixel(399, 399), row.color);
        EXPECT_EQ(TCanvas(row.color).Pixel(0, 0), row.color);
    }
}

// Colours run from 0 to 0xFFFFFF, so -1 cannot be mistaken for one.
TEST(CanvasColour, PixelOutsideSurfaceIsMinusOne)
{
    const TCanvas canvas(kBackground);
    for (const auto& [x, y] :
         std::vector<std::pair<int, int>>{{-1, 0}, {0, -1}, {400, 0}, {0, 400}, {INT_MIN, INT_MAX}})
        EXPECT_EQ(canvas.Pixel(x, y), -1) << x << ", " << y;
    EXPECT_EQ(canvas.Pixel(0, 0), kBackground);
}

// TakeChanged answers and clears the mark in one call, so every EXPECT_TRUE here leaves the canvas
// unmarked for the next step.
TEST(CanvasChanged, ReportsDrawingOnceAndIgnoresDrawingThatFallsOutside)
{
    TCanvas canvas(kBackground);
    EXPECT_TRUE(canvas.TakeChanged());  // a new surface has never been shown
    EXPECT_FALSE(canvas.TakeChanged());

    canvas.MoveTo(-5, 10);
    canvas.LineTo(-5, 11);
    canvas.FillRect(500, 0, 600, 10);
    canvas.Rectangle(-10, -10, -5, -5);
    EXPECT_FALSE(canvas.TakeChanged());

    canvas.MoveTo(5, 10);
    canvas.LineTo(5, 11);
    EXPECT_TRUE(canvas.TakeChanged());
    canvas.FillRect(0, 0, 1, 1);
    EXPECT_TRUE(canvas.TakeChanged());
    // Most of this box is off the surface, but its right and bottom edges at 4 are on it, and that
    // is enough to count as a change.
    canvas.Rectangle(-10, -10, 5, 5);
    EXPECT_TRUE(canvas.TakeChanged());
}

}  // namespace

namespace {

// A canvas whose pixels were given back (or could not be allocated again) is never drawn into:
// each operation leaves it without pixels and unchanged, and Restore gives it a whole surface.
struct ReleasedCase {
    const char* name;
    // Works on the test's canvas by reference and may change pen and brush settings first, as the
    // pmNot rectangle does.
    std::function<void(TCanvas&)> draw;
};

const ReleasedCase kReleasedCases[] = {
    {"FillRect", [](TCanvas& c) { c.FillRect(0, 0, 400, 400); }},
    {"SolidRectangle", [](TCanvas& c) { c.Rectangle(-5, -5, 405, 405); }},
    {"NotRectangle",
     [](TCanvas& c) {
         c.Pen.Mode = pmNot;
         c.Brush.SetStyle(bsClear);
         c.Rectangle(10, 10, 300, 200);
     }},
    {"PixelStep",
     [](TCanvas& c) {
         c.MoveTo(5, 5);
         c.LineTo(5, 6);
     }},
    {"Line",
     [](TCanvas& c) {
         c.MoveTo(-10, 3);
         c.LineTo(390, 397);
     }},
};

class ReleasedCanvas : public testing::TestWithParam<ReleasedCase> {};

// Release also drops the change mark that a new canvas carries, so TakeChanged is false here
// although nothing took it before. Pen and brush can still be set while there are no pixels.
TEST_P(ReleasedCanvas, DrawsNothingAndRestoreGivesAWholeSurfaceOfTheBackground)
{
    TCanvas canvas(kBackground);
    canvas.Release();
    canvas.Pen.Color = kInk;
    canvas.Brush.SetColor(kFill);
    GetParam().draw(canvas);
    EXPECT_TRUE(canvas.Released());
    EXPECT_FALSE(canvas.TakeChanged());
    EXPECT_EQ(canvas.Pixel(5, 5), -1);

    canvas.Restore(kBackground);
    // Stops the test when the surface did not come back, since every pixel read after that would
    // be -1.
    ASSERT_FALSE(canvas.Released());
    EXPECT_EQ(Snapshot(canvas), std::vector<TColor>(std::size_t{TCanvas::Width} * TCanvas::Height,
                                                    kBackground));
}

INSTANTIATE_TEST_SUITE_P(Operations, ReleasedCanvas, testing::ValuesIn(kReleasedCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
