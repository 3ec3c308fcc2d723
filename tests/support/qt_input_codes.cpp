/*
 * Converts the program's key codes, shift states and mouse buttons to Qt's by searching the shared
 * tables: single lookups stop at the first match, while the shift-state conversions combine every
 * match.
 */
#include "tests/support/qt_input_codes.h"

#include "platform/forms/qt/key_codes.h"

using namespace qt_key_codes;

int QtKeyFromVirtualKey(uint16_t vk)
{
    if ((vk >= 'A' && vk <= 'Z') || (vk >= '0' && vk <= '9'))
        return vk;
    // Relies on Qt numbering its function keys in sequence: kVkF1 + 4 gives Qt::Key_F1 + 4, which
    // is Qt::Key_F5.
    if (vk >= kVkF1 && vk < kVkF1 + kFunctionKeys)
        return Qt::Key_F1 + (vk - kVkF1);
    for (const TKeyPair& pair : kNamedKeys)
        if (pair.vk == vk)
            return pair.qt;
    return Qt::Key_unknown;
}

Qt::KeyboardModifiers QtModifiersFromShiftState(TShiftState shift)
{
    Qt::KeyboardModifiers modifiers;
    for (const TModifierPair& pair : kModifiers)
        if (shift.Contains(pair.flag))
            modifiers |= pair.qt;
    return modifiers;
}

Qt::MouseButtons QtButtonsFromShiftState(TShiftState shift)
{
    Qt::MouseButtons buttons;
    for (const TButtonPair& pair : kButtons)
        if (shift.Contains(pair.flag))
            buttons |= pair.qt;
    return buttons;
}

Qt::MouseButton QtButtonFromMouseButton(TMouseButton button)
{
    for (const TButtonPair& pair : kButtons)
        if (pair.button == button)
            return pair.qt;
    return Qt::NoButton;
}
