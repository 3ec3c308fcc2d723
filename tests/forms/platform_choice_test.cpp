// The platform choice: on a Wayland session with an X server reachable and no platform chosen,
// the program asks Qt for X, where it can place its windows; otherwise it leaves Qt's choice.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <optional>
#include <ostream>
#include <string>

#include "platform/forms/qt/platform_choice.h"

namespace {

using Var = std::optional<std::string>;  // nullopt: unset

struct Environment {
    const char* what;
    // Unset and set-but-empty are distinct inputs: nullopt removes the variable, "" sets it to an
    // empty string.
    Var sessionType, waylandDisplay, display, qpaPlatform;
    Var expected;  // QT_QPA_PLATFORM afterwards
};

// GoogleTest prints a failing parameter through this, giving the case's description instead of raw
// bytes.
std::ostream& operator<<(std::ostream& out, const Environment& e) { return out << e.what; }

// The order is shared: SetUp lists the case's values in it and saved_ is indexed by it, so a
// change here must be made there too.
constexpr const char* kNames[] = {"XDG_SESSION_TYPE", "WAYLAND_DISPLAY", "DISPLAY",
                                  "QT_QPA_PLATFORM"};

Var Get(const char* name)
{
    // The text is copied at once, since a later setenv or unsetenv may invalidate the pointer
    // getenv returns.
    const char* value = std::getenv(name);
    return value != nullptr ? Var(value) : std::nullopt;
}

void Set(const char* name, const Var& value)
{
    if (value)
        setenv(name, value->c_str(), 1);
    else
        unsetenv(name);
}

// Sets the four variables for one case and puts the test program's own back afterwards.
class PlatformChoice : public testing::TestWithParam<Environment> {
protected:
    void SetUp() override
    {
        // All four are saved before the first is changed, so that TearDown can restore them,
        // including those that were unset.
        for (int i = 0; i < 4; ++i)
            saved_[i] = Get(kNames[i]);
        const Environment& e = GetParam();
        const Var values[] = {e.sessionType, e.waylandDisplay, e.display, e.qpaPlatform};
        for (int i = 0; i < 4; ++i)
            Set(kNames[i], values[i]);
    }
    void TearDown() override
    {
        for (int i = 0; i < 4; ++i)
            Set(kNames[i], saved_[i]);
    }

private:
    Var saved_[4];
};

TEST_P(PlatformChoice, SetsXcbOnlyOnWaylandWithXReachableAndNoPlatformChosen)
{
    const Environment& e = GetParam();
    const auto arg = [](const Var& v) { return v ? v->c_str() : nullptr; };
    // The decision is true only where the case ends in xcb without having started there; a
    // platform already set to xcb would stay so with nothing to decide. These arguments come
    // straight from the case, while ChooseQtPlatform below takes none and is checked through the
    // variable it leaves behind.
    EXPECT_EQ(
        ShouldRunOnX(arg(e.sessionType), arg(e.waylandDisplay), arg(e.display), arg(e.qpaPlatform)),
        e.expected == Var("xcb") && e.qpaPlatform != Var("xcb"));
    ChooseQtPlatform();
    EXPECT_EQ(Get("QT_QPA_PLATFORM"), e.expected);
}

const std::nullopt_t unset = std::nullopt;

INSTANTIATE_TEST_SUITE_P(
    Environments, PlatformChoice,
    testing::Values(
        Environment{"wayland session, X reachable", "wayland", unset, ":0", unset, "xcb"},
        Environment{"wayland socket only", unset, "wayland-0", ":1", unset, "xcb"},
        Environment{"both wayland signs", "wayland", "wayland-0", ":0", unset, "xcb"},
        Environment{"empty platform counts as none", "wayland", unset, ":0", "", "xcb"},
        Environment{"no X server", "wayland", "wayland-0", unset, unset, unset},
        Environment{"empty DISPLAY", "wayland", unset, "", unset, unset},
        Environment{"user chose wayland", "wayland", "wayland-0", ":0", "wayland", "wayland"},
        Environment{"user chose offscreen", "wayland", unset, ":0", "offscreen", "offscreen"},
        Environment{"X11 session", "x11", unset, ":0", unset, unset},
        Environment{"empty WAYLAND_DISPLAY on X11", "x11", "", ":0", unset, unset},
        Environment{"text console", "tty", unset, unset, unset, unset}),
    [](const testing::TestParamInfo<Environment>& info) {
        std::string name;
        // GoogleTest accepts only letters, digits and underscores in these names, so "no X server"
        // becomes no_X_server. Descriptions that differ only in punctuation would collide.
        for (const char c : std::string(info.param.what))
            name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
        return name;
    });

}  // namespace
