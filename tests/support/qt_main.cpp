// One main for every test binary: window tests need a QApplication, and the
// offscreen platform keeps them off the desktop.
#include <QApplication>
#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // No test hears the desktop of the person running it: a screen reader
    // switched on in their session would change the windows' Tab stops. A
    // test that needs a reader says so itself.
    qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/tellora-test-bus");
    testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
