/*
 * Looks Qt's codes up in the header's tables, so a named key, modifier or button added there needs
 * no change here.
 */
#include "platform/forms/qt/key_codes.h"

using namespace qt_key_codes;

uint16_t VirtualKeyFromQtKey(int qtKey)
{
    if ((qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z) || (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9))
        return static_cast<uint16_t>(qtKey);
    // F5 lies 4 past F1 and gives 112 + 4 = 116; F24 gives 135, and F25 falls through to 0.
    if (qtKey >= Qt::Key_F1 && qtKey < Qt::Key_F1 + kFunctionKeys)
        return static_cast<uint16_t>(kVkF1 + (qtKey - Qt::Key_F1));
    for (const TKeyPair& pair : kNamedKeys)
        if (pair.qt == qtKey)
            return pair.vk;
    return 0;
}

TShiftState ShiftStateFromQt(Qt::KeyboardModifiers modifiers, Qt::MouseButtons buttons)
{
    unsigned bits = 0;
    for (const TModifierPair& pair : kModifiers)
        if (modifiers & pair.qt)
            bits |= pair.flag;
    for (const TButtonPair& pair : kButtons)
        if (buttons & pair.qt)
            bits |= pair.flag;
    return TShiftState(bits);
}

bool MouseButtonFromQt(Qt::MouseButton qtButton, TMouseButton& button)
{
    for (const TButtonPair& pair : kButtons) {
        if (pair.qt == qtButton) {
            button = pair.button;
            return true;
        }
    }
    // `button` keeps its old value here, so test the result before using it.
    return false;
}
