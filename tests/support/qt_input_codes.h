// The Qt side of what the program reads, for input that tests post as the window system would:
// platform/forms/qt/key_codes.h read backwards, from its own tables.
#pragma once

#include <QtCore/qnamespace.h>

#include <cstdint>

#include "platform/forms/events.h"

// The Qt key that produces a virtual-key code; Qt::Key_unknown when none does.
int QtKeyFromVirtualKey(uint16_t vk);

Qt::KeyboardModifiers QtModifiersFromShiftState(TShiftState shift);
Qt::MouseButtons QtButtonsFromShiftState(TShiftState shift);
Qt::MouseButton QtButtonFromMouseButton(TMouseButton button);
