// Cancel or the close box in a maintenance window opened while "Select
// Database" is showing: the chooser, not the start panel shown again behind
// it, has the keys, whatever the desktop activates on its own.
#include "maintenance_fixture.h"

#include "platform/forms/activation.h"

#include "maintenance/windows/cback.h"
#include "maintenance/windows/compactdbase.h"

#include <QPointer>
#include <QWindow>

#include <vector>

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

// Records, each time the window maps, whether it asked the desktop not to
// activate it.
struct MapWatch : QObject {
    explicit MapWatch(QWindow* w) { w->installEventFilter(this); }
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (e->type() == QEvent::Show) withoutActivating.push_back(o->property("_q_showWithoutActivating").toBool());
        return false;
    }
    std::vector<bool> withoutActivating;
};

TEST_F(BackToTheChooser, TheStartPanelShownAgainBehindTheChooserAsksTheDesktopNotToActivateIt)
{
    // A desktop activates a window it maps: the panel, shown again as a
    // maintenance window goes, would take the activation from the chooser for
    // a moment and a screen reader would name the chooser again when it came
    // back. Shown for the person to use (Close Database), it takes it.
    makeDatabase("JANE_DOE.mdb", { { "2024-01-02", "08:30", "120" } });
    panel()->winId();
    MapWatch watch(panel()->windowHandle());
    click(&panel()->Command2);
    ASSERT_NE(chooser(), nullptr);
    activate(chooser());
    ASSERT_TRUE(main()->Menu["mnuUtilitiesCompact"].Trigger());
    forms::Form* compact = Forms::Find("CompactDbase");
    ASSERT_NE(compact, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return compact->isActiveWindow(); }, 1000));
    QTest::mouseClick(compact->findChild<forms::CommandButton*>("Cancel"), Qt::LeftButton);
    QTest::qWait(50);
    ASSERT_EQ(watch.withoutActivating, std::vector<bool>({ true }));
    EXPECT_EQ(QApplication::activeWindow(), chooser());

    open("JANE_DOE.mdb");
    ASSERT_TRUE(QTest::qWaitFor([&] { return record() && record()->isVisible(); }, 1000));
    flushDeletes();
    click(&record()->Command1);
    QTest::qWait(50);
    ASSERT_TRUE(panelShown());
    EXPECT_EQ(watch.withoutActivating, std::vector<bool>({ true, false }));
    EXPECT_EQ(QApplication::activeWindow(), panel());
}

TEST_F(BackToTheChooser, AWindowThatGoesAwayLeavesTheScreenOnceTheChooserHoldsTheActivation)
{
    // Unmapped while it is active, a window leaves the next activation to
    // the desktop, which chose the main window or the start panel for a
    // moment: a screen reader named the chooser again when it came back.
    struct Restore {
        int was = forms::activationHandOverMs;
        ~Restore() { forms::activationHandOverMs = was; }
    } restore;
    forms::activationHandOverMs = 400; // as on a desktop
    makeDatabase("JANE_DOE.mdb");
    for (bool closeBox : { false, true }) {
        SCOPED_TRACE(closeBox ? "close box" : "Cancel");
        if (!chooser()) click(&panel()->Command2);
        ASSERT_NE(chooser(), nullptr);
        activate(chooser());
        ASSERT_TRUE(main()->Menu["mnuUtilitiesCompact"].Trigger());
        QPointer<forms::Form> compact = Forms::Find("CompactDbase");
        ASSERT_NE(compact, nullptr);
        ASSERT_TRUE(QTest::qWaitFor([&] { return compact->isActiveWindow(); }, 1000));
        struct HideWatch : QObject {
            bool eventFilter(QObject*, QEvent* e) override
            {
                if (e->type() == QEvent::Hide) activeAtHide.push_back(QApplication::activeWindow());
                return false;
            }
            std::vector<QWidget*> activeAtHide;
        } watch;
        compact->windowHandle()->installEventFilter(&watch);
        if (closeBox)
            compact->close();
        else
            QTest::mouseClick(compact->findChild<forms::CommandButton*>("Cancel"), Qt::LeftButton);
        EXPECT_EQ(Forms::Find("CompactDbase"), nullptr);
        EXPECT_FALSE(compact->isEnabled());
        // A message said meanwhile stands over a window that stays.
        EXPECT_NE(forms::workingWindow(), compact.data());
        ASSERT_TRUE(QTest::qWaitFor([&] { return !compact; }, 2000));
        EXPECT_EQ(watch.activeAtHide, std::vector<QWidget*>({ chooser() }));
        EXPECT_EQ(QApplication::activeWindow(), chooser());
        EXPECT_EQ(QApplication::focusWidget(), &chooser()->File1);
    }
}

} // namespace
