// Which of Qt's platforms the program runs on. The places of its windows are part of the
// program, and a Wayland compositor does not let a program place its windows: on a Wayland
// session with an X server reachable, the program runs on X unless the user chose otherwise.
#pragma once

// True when the program should ask Qt for X (xcb): the session is Wayland (XDG_SESSION_TYPE is
// "wayland" or WAYLAND_DISPLAY is set), DISPLAY names an X server, and no platform was chosen
// (QT_QPA_PLATFORM unset or empty, as Qt reads it). Null stands for an unset variable.
bool ShouldRunOnX(const char* sessionType, const char* waylandDisplay, const char* display,
                  const char* qpaPlatform);

// Sets QT_QPA_PLATFORM to "xcb" when ShouldRunOnX holds for this process's environment.
// Takes effect only before the QApplication is created.
void ChooseQtPlatform();
