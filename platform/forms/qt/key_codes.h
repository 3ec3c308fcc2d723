// Translation between Qt's key codes and the virtual-key codes the program reads.
#pragma once

#include <QtCore/qnamespace.h>

#include <cstdint>

#include "platform/forms/events.h"

// The virtual-key code of a Qt key, 0 for keys the program has no code for.
uint16_t VirtualKeyFromQtKey(int qtKey);
// The Qt key that produces a virtual-key code; Qt::Key_unknown when none does.
int QtKeyFromVirtualKey(uint16_t vk);

TShiftState ShiftStateFromQt(Qt::KeyboardModifiers modifiers, Qt::MouseButtons buttons = {});
Qt::KeyboardModifiers QtModifiersFromShiftState(TShiftState shift);
Qt::MouseButtons QtButtonsFromShiftState(TShiftState shift);

Qt::MouseButton QtButtonFromMouseButton(TMouseButton button);
// False for buttons the program has no name for (back, forward ...).
bool MouseButtonFromQt(Qt::MouseButton qtButton, TMouseButton& button);
