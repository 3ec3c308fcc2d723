/*
 * Decides from four environment variables whether Qt should run on X, and leaves that choice in
 * the environment for Qt to read.
 */
#include "platform/forms/qt/platform_choice.h"

#include <cstdlib>
#include <cstring>

namespace {

bool IsSet(const char* value) { return value != nullptr && value[0] != '\0'; }

}  // namespace

bool ShouldRunOnX(const char* sessionType, const char* waylandDisplay, const char* display,
                  const char* qpaPlatform)
{
    const bool wayland = (sessionType != nullptr && std::strcmp(sessionType, "wayland") == 0) ||
        IsSet(waylandDisplay);
    return wayland && IsSet(display) && !IsSet(qpaPlatform);
}

void ChooseQtPlatform()
{
    // The final 1 lets setenv replace a QT_QPA_PLATFORM that is present but empty, which counts as
    // not chosen.
    if (ShouldRunOnX(std::getenv("XDG_SESSION_TYPE"), std::getenv("WAYLAND_DISPLAY"),
                     std::getenv("DISPLAY"), std::getenv("QT_QPA_PLATFORM")))
        setenv("QT_QPA_PLATFORM", "xcb", 1);
}
