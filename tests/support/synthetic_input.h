// Input for tests: each function posts a real Qt event to the queue, as the window system
// would, and the next ProcessMessages delivers it through the same paths as the user's input.
#pragma once

#include <cstdint>
#include <functional>

#include "platform/forms/button.h"
#include "platform/forms/form.h"

// A key press on the form's focused control (the form itself when none has the focus).
void PostKeyDown(TForm* form, uint16_t vk, TShiftState shift = {});
// Mouse events at client coordinates; the buttons held come from the shift state (a press
// adds its own button, a release removes it).
void PostMouseDown(TForm* form, TMouseButton button, int x, int y, TShiftState shift = {});
void PostMouseMove(TForm* form, int x, int y, TShiftState shift);
void PostMouseUp(TForm* form, TMouseButton button, int x, int y, TShiftState shift = {});
// A click on the form's close box.
void PostCloseBox(TForm* form);
// A left click in the middle of the button.
void PostClick(TButton* button);
// Runs the function through RunHandler, with the application as sender, when its turn in the
// queue comes.
void PostCall(std::function<void()> call);
