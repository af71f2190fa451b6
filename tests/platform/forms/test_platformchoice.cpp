// The window-system plugin the program asks for before Qt starts: X where a
// Wayland session has an X display too and the person chose none.
#include "platform/forms/platformchoice.h"

#include <QByteArray>
#include <gtest/gtest.h>

#include <map>
#include <string>

namespace {

TEST(PlatformChoice, XWhereWaylandHasAnXDisplayAndNoPlatformWasChosen)
{
    using Env = std::map<std::string, QByteArray>;
    const struct {
        const char* what;
        Env env;
        const char* expected;
    } cases[] = {
        { "Wayland with XWayland", { { "WAYLAND_DISPLAY", "wayland-0" }, { "DISPLAY", ":0" } }, "xcb" },
        { "a Wayland session named only by its type", { { "XDG_SESSION_TYPE", "wayland" }, { "DISPLAY", ":0" } },
            "xcb" },
        { "Wayland without an X display", { { "WAYLAND_DISPLAY", "wayland-0" } }, "" },
        { "the person chose Wayland",
            { { "WAYLAND_DISPLAY", "wayland-0" }, { "DISPLAY", ":0" }, { "QT_QPA_PLATFORM", "wayland" } }, "" },
        { "the person chose the offscreen platform",
            { { "WAYLAND_DISPLAY", "wayland-0" }, { "DISPLAY", ":0" }, { "QT_QPA_PLATFORM", "offscreen" } }, "" },
        { "an empty choice is none",
            { { "WAYLAND_DISPLAY", "wayland-0" }, { "DISPLAY", ":0" }, { "QT_QPA_PLATFORM", "" } }, "xcb" },
        { "an X session", { { "XDG_SESSION_TYPE", "x11" }, { "DISPLAY", ":0" } }, "" },
        { "no display at all", {}, "" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // PlatformToRun reads variables through the given function, so each case supplies its own
        // map without touching the real environment. Unset names return a null QByteArray.
        const QByteArray chosen = forms::PlatformToRun([&](const char* name) {
            const auto it = c.env.find(name);
            return it == c.env.end() ? QByteArray() : it->second;
        });
        // An expected "" means no plugin is asked for. A QT_QPA_PLATFORM that is set but empty is
        // treated like an unset one.
        EXPECT_EQ(chosen, QByteArray(c.expected));
    }
}

} // namespace
