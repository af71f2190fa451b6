// Cancel or the close box in a maintenance window opened while "Select
// Database" is showing: the chooser, not the start panel shown again behind
// it, has the keys, whatever the desktop activates on its own.
#include "maintenance_fixture.h"

#include "maintenance/windows/cback.h"
#include "maintenance/windows/compactdbase.h"

namespace {

using namespace maintenancetest;

class BackToTheChooser : public MaintenanceTest { };

TEST_F(BackToTheChooser, CancelOrTheCloseBoxOverSelectDatabaseGivesTheKeysBackToTheChooser)
{
    makeDatabase("JANE_DOE.mdb");
    struct Case {
        const char* entry;
        const char* window;
        const char* cancel;
    };
    for (const Case& c : { Case { "mnuFileConfigureBackup", "Cback", "CancelCon" },
             Case { "mnuUtilitiesCompact", "CompactDbase", "Cancel" },
             Case { "mnuUtilitiesRepair", "RepairDbase", "Cancel" } }) {
        for (bool closeBox : { false, true }) {
            SCOPED_TRACE(std::string(c.window) + (closeBox ? " close box" : " Cancel"));
            click(&panel()->Command2);
            ASSERT_NE(chooser(), nullptr);
            activate(chooser());
            // The person clicks the main window's menu bar.
            QTest::mousePress(main(), Qt::LeftButton, {}, QPoint(5, 5));
            activate(main());
            QTest::mouseRelease(main(), Qt::LeftButton, {}, QPoint(5, 5));
            ASSERT_TRUE(main()->Menu[c.entry].Trigger());
            forms::Form* w = Forms::Find(c.window);
            ASSERT_NE(w, nullptr);
            ASSERT_TRUE(QTest::qWaitFor([&] { return w->isActiveWindow(); }, 1000));
            EXPECT_FALSE(panelShown());
            if (closeBox) {
                w->close();
            } else {
                auto* cancel = w->findChild<forms::CommandButton*>(c.cancel);
                ASSERT_NE(cancel, nullptr);
                QTest::mouseClick(cancel, Qt::LeftButton);
            }
            ASSERT_EQ(Forms::Find(c.window), nullptr);
            QTest::qWait(50);
            EXPECT_TRUE(panelShown());
            EXPECT_EQ(QApplication::activeWindow(), chooser());
            EXPECT_EQ(QApplication::focusWidget(), &chooser()->File1);
            // The desktop gives the panel, newly shown, the activation of its
            // own: the chooser takes it back.
            panel()->windowHandle()->requestActivate();
            QTest::qWait(50);
            EXPECT_EQ(QApplication::activeWindow(), chooser());
            Forms::Unload(chooser());
            flushDeletes();
            activate(panel());
        }
    }
}

} // namespace
