// What the program's handlers receive: mouse buttons, shift state, virtual keys, close actions,
// and the handler signatures themselves. Plain values, no Qt.
#pragma once

#include <cstdint>
#include <functional>

#include "platform/forms/component.h"

enum TMouseButton { mbLeft, mbRight, mbMiddle };
enum TCloseAction { caNone, caHide, caFree, caMinimize };
enum TShiftFlag : unsigned {
    ssShift = 1,
    ssAlt = 2,
    ssCtrl = 4,
    ssLeft = 8,
    ssRight = 16,
    ssMiddle = 32
};

class TShiftState {
public:
    TShiftState(unsigned bits = 0) : bits_(bits) {}
    bool Contains(TShiftFlag flag) const { return (bits_ & flag) != 0; }
    unsigned Bits() const { return bits_; }

private:
    unsigned bits_;
};

// Virtual-key codes the program reads.
constexpr uint16_t VK_RETURN = 13, VK_ESCAPE = 27, VK_LEFT = 37, VK_UP = 38, VK_RIGHT = 39,
                   VK_DOWN = 40;

using TNotifyEvent = std::function<void(TObject* Sender)>;
using TCloseEvent = std::function<void(TObject* Sender, TCloseAction& Action)>;
using TKeyEvent = std::function<void(TObject* Sender, uint16_t& Key, TShiftState Shift)>;
using TMouseEvent =
    std::function<void(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y)>;
using TMouseMoveEvent = std::function<void(TObject* Sender, TShiftState Shift, int X, int Y)>;
