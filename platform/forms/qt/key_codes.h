// Translation from Qt's key codes, modifiers and buttons to the virtual-key codes, shift state
// and mouse buttons the program reads.
#pragma once

#include <QtCore/qnamespace.h>

#include <array>
#include <cstdint>

#include "platform/forms/events.h"

// The virtual-key code of a Qt key, 0 for keys the program has no code for.
uint16_t VirtualKeyFromQtKey(int qtKey);

TShiftState ShiftStateFromQt(Qt::KeyboardModifiers modifiers, Qt::MouseButtons buttons = {});

// False for buttons the program has no name for (back, forward ...).
bool MouseButtonFromQt(Qt::MouseButton qtButton, TMouseButton& button);

// The correspondence itself, which input posted by tests reads backwards. Letters and digits
// share their codes with ASCII capitals and digits in both schemes; F1 .. F24 follow one
// another in both; the other keys are named one by one.
namespace qt_key_codes {

constexpr uint16_t kVkBack = 8, kVkTab = 9, kVkShift = 16, kVkControl = 17, kVkMenu = 18,
                   kVkSpace = 32, kVkPrior = 33, kVkNext = 34, kVkEnd = 35, kVkHome = 36,
                   kVkInsert = 45, kVkDelete = 46, kVkF1 = 112;
constexpr int kFunctionKeys = 24;

struct TKeyPair {
    int qt;
    uint16_t vk;
};

// Key_Enter (keypad) and Key_Return both give Enter, Key_Backtab and Key_Tab both Tab; the
// first entry for a code is the one synthetic input sends.
inline constexpr std::array kNamedKeys{
    TKeyPair{Qt::Key_Up, VK_UP},           TKeyPair{Qt::Key_Down, VK_DOWN},
    TKeyPair{Qt::Key_Left, VK_LEFT},       TKeyPair{Qt::Key_Right, VK_RIGHT},
    TKeyPair{Qt::Key_Return, VK_RETURN},   TKeyPair{Qt::Key_Enter, VK_RETURN},
    TKeyPair{Qt::Key_Escape, VK_ESCAPE},   TKeyPair{Qt::Key_Space, kVkSpace},
    TKeyPair{Qt::Key_Tab, kVkTab},         TKeyPair{Qt::Key_Backtab, kVkTab},
    TKeyPair{Qt::Key_Backspace, kVkBack},  TKeyPair{Qt::Key_Delete, kVkDelete},
    TKeyPair{Qt::Key_Home, kVkHome},       TKeyPair{Qt::Key_End, kVkEnd},
    TKeyPair{Qt::Key_PageUp, kVkPrior},    TKeyPair{Qt::Key_PageDown, kVkNext},
    TKeyPair{Qt::Key_Insert, kVkInsert},   TKeyPair{Qt::Key_Shift, kVkShift},
    TKeyPair{Qt::Key_Control, kVkControl}, TKeyPair{Qt::Key_Alt, kVkMenu},
};

// The modifiers and buttons of a shift state, each flag with its Qt counterpart.
struct TModifierPair {
    Qt::KeyboardModifier qt;
    TShiftFlag flag;
};
inline constexpr std::array kModifiers{TModifierPair{Qt::ShiftModifier, ssShift},
                                       TModifierPair{Qt::AltModifier, ssAlt},
                                       TModifierPair{Qt::ControlModifier, ssCtrl}};

struct TButtonPair {
    Qt::MouseButton qt;
    TMouseButton button;
    TShiftFlag flag;
};
inline constexpr std::array kButtons{TButtonPair{Qt::LeftButton, mbLeft, ssLeft},
                                     TButtonPair{Qt::RightButton, mbRight, ssRight},
                                     TButtonPair{Qt::MiddleButton, mbMiddle, ssMiddle}};

}  // namespace qt_key_codes
