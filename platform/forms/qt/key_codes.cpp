#include "platform/forms/qt/key_codes.h"

#include <array>

namespace {

constexpr uint16_t kVkBack = 8, kVkTab = 9, kVkShift = 16, kVkControl = 17, kVkMenu = 18,
                   kVkSpace = 32, kVkPrior = 33, kVkNext = 34, kVkEnd = 35, kVkHome = 36,
                   kVkInsert = 45, kVkDelete = 46, kVkF1 = 112;
constexpr int kFunctionKeys = 24;

struct KeyPair {
    int qt;
    uint16_t vk;
};

// Keys whose codes follow no range. Key_Enter (keypad) and Key_Return both give Enter; the
// first entry for a code is the one synthetic input sends.
constexpr std::array kNamedKeys{
    KeyPair{Qt::Key_Up, VK_UP},           KeyPair{Qt::Key_Down, VK_DOWN},
    KeyPair{Qt::Key_Left, VK_LEFT},       KeyPair{Qt::Key_Right, VK_RIGHT},
    KeyPair{Qt::Key_Return, VK_RETURN},   KeyPair{Qt::Key_Enter, VK_RETURN},
    KeyPair{Qt::Key_Escape, VK_ESCAPE},   KeyPair{Qt::Key_Space, kVkSpace},
    KeyPair{Qt::Key_Tab, kVkTab},         KeyPair{Qt::Key_Backtab, kVkTab},
    KeyPair{Qt::Key_Backspace, kVkBack},  KeyPair{Qt::Key_Delete, kVkDelete},
    KeyPair{Qt::Key_Home, kVkHome},       KeyPair{Qt::Key_End, kVkEnd},
    KeyPair{Qt::Key_PageUp, kVkPrior},    KeyPair{Qt::Key_PageDown, kVkNext},
    KeyPair{Qt::Key_Insert, kVkInsert},   KeyPair{Qt::Key_Shift, kVkShift},
    KeyPair{Qt::Key_Control, kVkControl}, KeyPair{Qt::Key_Alt, kVkMenu},
};

}  // namespace

uint16_t VirtualKeyFromQtKey(int qtKey)
{
    // Letters and digits share their codes with ASCII capitals and digits in both schemes.
    if ((qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z) || (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9))
        return static_cast<uint16_t>(qtKey);
    if (qtKey >= Qt::Key_F1 && qtKey < Qt::Key_F1 + kFunctionKeys)
        return static_cast<uint16_t>(kVkF1 + (qtKey - Qt::Key_F1));
    for (const KeyPair& pair : kNamedKeys)
        if (pair.qt == qtKey)
            return pair.vk;
    return 0;
}

int QtKeyFromVirtualKey(uint16_t vk)
{
    if ((vk >= 'A' && vk <= 'Z') || (vk >= '0' && vk <= '9'))
        return vk;
    if (vk >= kVkF1 && vk < kVkF1 + kFunctionKeys)
        return Qt::Key_F1 + (vk - kVkF1);
    for (const KeyPair& pair : kNamedKeys)
        if (pair.vk == vk)
            return pair.qt;
    return Qt::Key_unknown;
}

TShiftState ShiftStateFromQt(Qt::KeyboardModifiers modifiers, Qt::MouseButtons buttons)
{
    unsigned bits = 0;
    if (modifiers & Qt::ShiftModifier)
        bits |= ssShift;
    if (modifiers & Qt::AltModifier)
        bits |= ssAlt;
    if (modifiers & Qt::ControlModifier)
        bits |= ssCtrl;
    if (buttons & Qt::LeftButton)
        bits |= ssLeft;
    if (buttons & Qt::RightButton)
        bits |= ssRight;
    if (buttons & Qt::MiddleButton)
        bits |= ssMiddle;
    return TShiftState(bits);
}

Qt::KeyboardModifiers QtModifiersFromShiftState(TShiftState shift)
{
    Qt::KeyboardModifiers modifiers;
    if (shift.Contains(ssShift))
        modifiers |= Qt::ShiftModifier;
    if (shift.Contains(ssAlt))
        modifiers |= Qt::AltModifier;
    if (shift.Contains(ssCtrl))
        modifiers |= Qt::ControlModifier;
    return modifiers;
}

Qt::MouseButtons QtButtonsFromShiftState(TShiftState shift)
{
    Qt::MouseButtons buttons;
    if (shift.Contains(ssLeft))
        buttons |= Qt::LeftButton;
    if (shift.Contains(ssRight))
        buttons |= Qt::RightButton;
    if (shift.Contains(ssMiddle))
        buttons |= Qt::MiddleButton;
    return buttons;
}

Qt::MouseButton QtButtonFromMouseButton(TMouseButton button)
{
    switch (button) {
    case mbLeft: return Qt::LeftButton;
    case mbRight: return Qt::RightButton;
    case mbMiddle: return Qt::MiddleButton;
    }
    return Qt::NoButton;
}

bool MouseButtonFromQt(Qt::MouseButton qtButton, TMouseButton& button)
{
    switch (qtButton) {
    case Qt::LeftButton: button = mbLeft; return true;
    case Qt::RightButton: button = mbRight; return true;
    case Qt::MiddleButton: button = mbMiddle; return true;
    default: return false;
    }
}
