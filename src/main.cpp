// Starts Tellora: registers every window by name and loads the main window.
#include "shell/shell.h"
#include "wiring.h"

#include "platform/forms/platformchoice.h"

#include <QApplication>

int main(int argc, char** argv)
{
    // On Wayland the compositor would place every window: X keeps their places.
    forms::ChoosePlatform();
    QApplication app(argc, argv);
    QApplication::setApplicationName("Tellora");
    tellora::RegisterShellWindows();
    tellora::RegisterAllWindows();
    if (!tellora::StartProgram()) return 1;
    return app.exec();
}
