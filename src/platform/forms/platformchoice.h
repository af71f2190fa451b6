#pragma once
// Which of Qt's window-system plugins the program runs on. Its windows keep
// the places the program gives them only on X: a Wayland compositor places
// every window itself.
#include <QByteArray>

#include <functional>

namespace forms {

// The plugin to ask for, from the environment (`env` reads a variable):
// "xcb" in a Wayland session that has an X display too (XWayland) when the
// person chose no platform (QT_QPA_PLATFORM); otherwise empty, Qt's choice.
QByteArray PlatformToRun(const std::function<QByteArray(const char*)>& env);

// Sets QT_QPA_PLATFORM to that choice; called before QApplication is made.
void ChoosePlatform();

} // namespace forms
