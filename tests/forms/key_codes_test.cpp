// The translation between Qt's keys and the program's virtual-key codes, and the reverse that
// tests post input with.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/forms/qt/key_codes.h"
#include "tests/support/qt_input_codes.h"

namespace {

// The forward mapping is many-to-one: Return and keypad Enter both give 13, Tab and Backtab both
// give 9. Zero stands for a key without a code. The 'a' row passes 97, not Qt::Key_A (65), so it
// must give 0 rather than be folded to upper case.
TEST(KeyCodes, QtKeysGiveTheVirtualKeyCodesTheProgramReads)
{
    struct Row {
        const char* name;
        int qt;
        uint16_t vk;
    };
    const std::vector<Row> rows = {
        {"Up", Qt::Key_Up, 38},
        {"Down", Qt::Key_Down, 40},
        {"Left", Qt::Key_Left, 37},
        {"Right", Qt::Key_Right, 39},
        {"Return", Qt::Key_Return, 13},
        {"Keypad Enter", Qt::Key_Enter, 13},
        {"Escape", Qt::Key_Escape, 27},
        {"A", Qt::Key_A, 65},
        {"Z", Qt::Key_Z, 90},
        {"0", Qt::Key_0, 48},
        {"9", Qt::Key_9, 57},
        {"F1", Qt::Key_F1, 112},
        {"F24", Qt::Key_F24, 135},
        {"Space", Qt::Key_Space, 32},
        {"Tab", Qt::Key_Tab, 9},
        {"Backtab", Qt::Key_Backtab, 9},
        {"Backspace", Qt::Key_Backspace, 8},
        {"Delete", Qt::Key_Delete, 46},
        {"Home", Qt::Key_Home, 36},
        {"End", Qt::Key_End, 35},
        {"PageUp", Qt::Key_PageUp, 33},
        {"PageDown", Qt::Key_PageDown, 34},
        {"Insert", Qt::Key_Insert, 45},
        {"Shift", Qt::Key_Shift, 16},
        {"Control", Qt::Key_Control, 17},
        {"Alt", Qt::Key_Alt, 18},
        {"F25 has no code", Qt::Key_F25, 0},
        {"Meta has no code", Qt::Key_Meta, 0},
        {"Period has no code", Qt::Key_Period, 0},
        {"a lower-case code", 'a', 0},
        {"unknown", Qt::Key_unknown, 0},
    };
    for (const Row& row : rows)
        EXPECT_EQ(VirtualKeyFromQtKey(row.qt), row.vk) << row.name;
}

// Sweeps the codes 0 to 255 out to Qt and back. Only this direction can be lossless, because
// Key_Enter sent the other way would return as Key_Return.
TEST(KeyCodes, EveryVirtualKeySentAsQtKeyComesBackUnchanged)
{
    int mapped = 0;
    for (int vk = 0; vk <= 0xFF; ++vk) {
        const int qt = QtKeyFromVirtualKey(static_cast<uint16_t>(vk));
        if (qt == Qt::Key_unknown)
            continue;
        // Skipped codes assert nothing, so this count is what catches a key dropped from the
        // reverse mapping. The 18 named keys are the distinct codes in the table above outside
        // letters, digits and F keys; Enter and Backtab add none.
        ++mapped;
        EXPECT_EQ(VirtualKeyFromQtKey(qt), vk) << "virtual key " << vk;
    }
    EXPECT_EQ(mapped, 26 + 10 + 24 + 18) << "letters, digits, F1..F24 and the named keys";
    EXPECT_EQ(QtKeyFromVirtualKey(VK_RETURN), Qt::Key_Return);
    EXPECT_EQ(QtKeyFromVirtualKey(0), Qt::Key_unknown);
}

TEST(KeyCodes, ShiftStateFromModifiersAndButtons)
{
    EXPECT_EQ(ShiftStateFromQt(Qt::NoModifier).Bits(), 0u);
    EXPECT_EQ(ShiftStateFromQt(Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier).Bits(),
              unsigned{ssShift | ssCtrl | ssAlt});
    EXPECT_EQ(ShiftStateFromQt(Qt::NoModifier, Qt::LeftButton | Qt::MiddleButton).Bits(),
              unsigned{ssLeft | ssMiddle});
    // Meta and the Back button have no flag in the shift state and must vanish without disturbing
    // the right button's.
    EXPECT_EQ(ShiftStateFromQt(Qt::MetaModifier, Qt::RightButton | Qt::BackButton).Bits(),
              unsigned{ssRight});
    // Three modifiers and three buttons make 64 combinations; each must survive the split into Qt
    // modifiers and buttons and the merge back.
    for (unsigned bits = 0; bits < 64; ++bits) {
        const TShiftState shift(bits);
        EXPECT_EQ(ShiftStateFromQt(QtModifiersFromShiftState(shift), QtButtonsFromShiftState(shift))
                      .Bits(),
                  bits);
    }
}

}  // namespace
