/*
 * Chooses Qt's window-system plugin from the environment; ChoosePlatform stores a non-empty choice
 * in QT_QPA_PLATFORM.
 */
#include "platformchoice.h"

#include <QtGlobal>

namespace forms {

QByteArray PlatformToRun(const std::function<QByteArray(const char*)>& env)
{
    if (!env("QT_QPA_PLATFORM").trimmed().isEmpty()) return {};
    const bool wayland = !env("WAYLAND_DISPLAY").isEmpty() || env("XDG_SESSION_TYPE") == "wayland";
    const bool x = !env("DISPLAY").isEmpty();
    // Only both together pick xcb: a Wayland session alone, or X alone, leaves Qt's choice.
    return wayland && x ? QByteArray("xcb") : QByteArray();
}

void ChoosePlatform()
{
    const QByteArray platform = PlatformToRun([](const char* name) { return qgetenv(name); });
    if (!platform.isEmpty()) qputenv("QT_QPA_PLATFORM", platform);
}

} // namespace forms
