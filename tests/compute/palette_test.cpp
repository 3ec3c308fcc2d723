/*
 * Pins EscapeColour, which turns an escape count into a packed colour, to a table of known values,
 * then checks its range over many counts and its errors for counts below 1.
 */
#include "compute/palette.h"

#include <gtest/gtest.h>

#include "platform/runtime/errors.h"
#include "platform/runtime/escape_count.h"

namespace {

struct PaletteCase {
    int32_t n;
    int red, green, blue;
    TColor colour;
};

// The packed value is red + 256 * green + 65536 * blue: for count 3, 255 + 20224 + 11534336 =
// 11554815.
const PaletteCase kPalette[] = {
    {1, 0, 255, 255, 16776960},           {2, 72, 255, 183, 12058440},
    {3, 255, 79, 176, 11554815},          {5, 79, 176, 255, 16756815},
    {7, 255, 161, 94, 6201855},           {10, 8, 247, 255, 16774920},
    {100, 15, 240, 255, 16773135},        {1000, 23, 232, 255, 16771095},
    {10000, 30, 225, 255, 16769310},      {1000000, 46, 209, 255, 16765230},
    {1000000000, 68, 187, 255, 16759620}, {NotEscaped, 0, 0, 0, 0},
};

TEST(EscapeColour, TableRows)
{
    for (const PaletteCase& c : kPalette) {
        SCOPED_TRACE(c.n);
        EXPECT_EQ(EscapeColour(c.n), c.colour);
        EXPECT_EQ(RGB(c.red, c.green, c.blue), c.colour);
    }
}

TEST(EscapeColour, ChannelsStayInRangeOverManyCounts)
{
    for (int32_t n = 1; n < 200000; n += 7) {
        TColor c = EscapeColour(n);
        ASSERT_GE(c, 0) << n;
        ASSERT_LE(c, 0xFFFFFF) << n;
    }
}

// NotEscaped has a colour in the table, so it must differ from both counts here.
TEST(EscapeColour, NonPositiveCountsAreErrors)
{
    EXPECT_THROW(EscapeColour(0), EZeroDivide);
    EXPECT_THROW(EscapeColour(-1), EInvalidOp);
}

}  // namespace
