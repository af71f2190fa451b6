// The desktop's own activation moves at start and after a window comes or
// goes, as kwin makes them: the start panel keeps the keys, and a spoken
// result is said once its window holds the activation for good.
#include "shell_fixture.h"

#include "platform/accessible_text.h"
#include "platform/forms/activation.h"

#include <QAccessible>
#include <QElapsedTimer>
#include <QMenuBar>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using namespace shelltest;

// What happened to the program's windows, in order: "show NAME",
// "hide NAME", "active NAME", "said TEXT".
class Journal : public QObject {
public:
    Journal()
    {
        qApp->installEventFilter(this);
        platform::noticeWatcher() = [this](QAccessibleEvent& e) {
            QAccessibleInterface* iface = e.accessibleInterface();
            if (iface && e.type() == QAccessible::ObjectShow && iface->role() == QAccessible::Notification)
                entries.push_back("said " + iface->text(QAccessible::Name).toStdString());
        };
    }
    ~Journal() override
    {
        qApp->removeEventFilter(this);
        platform::noticeWatcher() = nullptr;
    }
    std::vector<std::string> entries;

    std::vector<std::string> said() const
    {
        std::vector<std::string> s;
        for (const auto& e : entries)
            if (e.rfind("said ", 0) == 0) s.push_back(e);
        return s;
    }
    // The position of the last entry that is `entry`; -1 for none.
    int last(const std::string& entry) const
    {
        for (int i = int(entries.size()) - 1; i >= 0; --i)
            if (entries[i] == entry) return i;
        return -1;
    }
    bool any(const std::string& entry) const { return last(entry) >= 0; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        auto* form = qobject_cast<forms::Form*>(watched);
        if (!form || !form->isWindow()) return false;
        const std::string name = form->objectName().toStdString();
        switch (event->type()) {
        case QEvent::Show:
            entries.push_back("show " + name);
            break;
        case QEvent::Hide:
            entries.push_back("hide " + name);
            break;
        case QEvent::WindowActivate:
            entries.push_back("active " + name);
            break;
        default:
            break;
        }
        return false;
    }
};

// The desktop activates a window on its own, as kwin does between two of
// the program's windows, and the window takes it, however briefly.
void desktopActivates(QWidget* w)
{
    bool activated = false;
    struct Watch : QObject {
        bool* seen;
        explicit Watch(bool* s)
            : seen(s)
        {
        }
        bool eventFilter(QObject*, QEvent* e) override
        {
            if (e->type() == QEvent::WindowActivate) *seen = true;
            return false;
        }
    } watch(&activated);
    w->installEventFilter(&watch);
    w->windowHandle()->requestActivate();
    EXPECT_TRUE(QTest::qWaitFor([&] { return activated; }, 1000)) << w->objectName().toStdString();
    w->removeEventFilter(&watch);
}

// Lets the program's answers to the desktop's moves run.
void settle(int ms = 50)
{
    QTest::qWait(ms);
}

// A desktop whose moves go on for a moment: a spoken result waits for them,
// up to the cap.
struct MovingDesktop {
    explicit MovingDesktop(int ms, int capMs = -1)
    {
        forms::activationSettleMs = ms;
        forms::activationSettleCapMs = capMs;
    }
    ~MovingDesktop()
    {
        forms::activationSettleMs = -1;
        forms::activationSettleCapMs = -1;
    }
};

class Activation : public ShellTest {
protected:
    // Starts the program anew, with the journal watching.
    void restart(Journal& journal)
    {
        Forms::Reset();
        flushDeletes();
        journal.entries.clear();
        ASSERT_TRUE(StartProgram());
    }
};

TEST_F(Activation, TheStartPanelShowsOverTheMainWindowWithTheKeysWhateverTheDesktopActivatesFirst)
{
    Journal journal;
    restart(journal);
    settle();
    ASSERT_NE(panel(), nullptr);
    // The panel is shown once, after the main window, so the desktop stacks
    // it above; it is never withdrawn to be stacked again.
    EXPECT_FALSE(journal.any("hide BloodMenu"));
    ASSERT_TRUE(journal.any("show BloodMenu"));
    EXPECT_LT(journal.last("show MDIStart"), journal.last("show BloodMenu"));
    EXPECT_EQ(QApplication::activeWindow(), panel());
    EXPECT_EQ(QApplication::focusWidget(), &panel()->Command1);
    // kwin, and openbox on a busy machine, activate the main window after the
    // panel: the panel takes the keys back, however late that comes.
    for (int late : { 0, 300 }) {
        SCOPED_TRACE(late);
        QTest::qWait(late);
        desktopActivates(main());
        settle();
        EXPECT_EQ(QApplication::activeWindow(), panel());
        EXPECT_EQ(QApplication::focusWidget(), &panel()->Command1);
    }
    EXPECT_TRUE(panel()->isVisible());
    EXPECT_FALSE(journal.any("hide BloodMenu"));
    // Space presses the focused button, as a person at the keyboard expects.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    EXPECT_NE(Forms::Find<MakeDatabase>(), nullptr);
}

TEST_F(Activation, AClickOnTheMainWindowAtStartLeavesItActive)
{
    // The person at the menu bar: the activation is theirs.
    settle();
    QWidget* bar = main()->Menu.widget();
    QTest::mousePress(bar, Qt::LeftButton, {}, QPoint(5, 5));
    desktopActivates(main());
    QTest::mouseRelease(bar, Qt::LeftButton, {}, QPoint(5, 5));
    settle();
    EXPECT_EQ(QApplication::activeWindow(), main());
    if (QWidget* popup = QApplication::activePopupWidget()) popup->close();
}

// kwin activates "Current Reading", then the main window, then "Current
// Reading" again after a database opens (and after the delete confirmation
// closes): the reading is said once, after the last.
TEST_F(Activation, TheReadingIsSaidOnceItsWindowHoldsTheActivationForGood)
{
    makeDatabase("JANE_DOE.mdb", { { "2024-03-05", "08:30", "120" }, { "2024-03-06", "07:00", "110" } });
    const std::string opened = "said Date: " + FormatShortDate("2024-03-06").toStdString() + ", Time: 07:00 AM";
    const std::string afterDelete = "said The reading of " + FormatShortDate("2024-03-06").toStdString()
        + " at 07:00 AM was deleted. Date: " + FormatShortDate("2024-03-05").toStdString() + ", Time: 08:30 AM";
    MovingDesktop desktop(150);
    Journal journal;

    // Return on a file in "Select Database".
    click(&panel()->Command2);
    ASSERT_NE(chooser(), nullptr);
    activate(chooser());
    ASSERT_TRUE(chooser()->File1.SelectFile("JANE_DOE.mdb"));
    journal.entries.clear();
    QTest::keyClick(&chooser()->File1, Qt::Key_Return);
    ASSERT_NE(record(), nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return record()->isActiveWindow(); }, 1000));
    desktopActivates(main());
    ASSERT_TRUE(QTest::qWaitFor([&] { return record()->isActiveWindow(); }, 1000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !journal.said().empty(); }, 2000));
    settle(300);
    ASSERT_EQ(journal.said().size(), 1u);
    EXPECT_EQ(journal.said()[0].rfind(opened, 0), 0u) << journal.said()[0];
    const int saidAt = journal.last(journal.said()[0]);
    EXPECT_GT(saidAt, journal.last("active DisplayRecord"));
    EXPECT_GT(saidAt, journal.last("active MDIStart"));
    EXPECT_EQ(QApplication::focusWidget(), &record()->NextRecord);

    // Delete Reading: the confirmation closes, and the desktop moves again.
    journal.entries.clear();
    record()->Delete.setFocus(Qt::TabFocusReason);
    QTest::keyClick(&record()->Delete, Qt::Key_Space);
    desktopActivates(main());
    ASSERT_TRUE(QTest::qWaitFor([&] { return record()->isActiveWindow(); }, 1000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !journal.said().empty(); }, 2000));
    settle(300);
    ASSERT_EQ(journal.said().size(), 1u);
    EXPECT_EQ(journal.said()[0].rfind(afterDelete, 0), 0u) << journal.said()[0];
    EXPECT_GT(journal.last(journal.said()[0]), journal.last("active DisplayRecord"));

    // A move later than the desktop's moment still leaves the result heard:
    // the window gets the activation back and the result is said again.
    journal.entries.clear();
    desktopActivates(main());
    ASSERT_TRUE(QTest::qWaitFor([&] { return journal.said().size() == 1; }, 2000));
    EXPECT_EQ(journal.said()[0].rfind(afterDelete, 0), 0u) << journal.said()[0];
    EXPECT_GT(journal.last(journal.said()[0]), journal.last("active DisplayRecord"));
}

// A desktop that never stops moving the activation after the delete
// confirmation closes (the main window, then "Current Reading" again, every
// 100 ms): the reading is said by the cap, not when a key is pressed.
TEST_F(Activation, OnADesktopThatKeepsMovingTheResultIsSaidByTheCap)
{
    makeDatabase("JANE_DOE.mdb", { { "2024-03-05", "08:30", "120" }, { "2024-03-06", "07:00", "110" } });
    open("JANE_DOE.mdb");
    ASSERT_NE(record(), nullptr);
    activate(record());
    const int stillMs = 300, capMs = 1000;
    MovingDesktop desktop(stillMs, capMs);
    settle(2 * stillMs);
    Journal journal;
    record()->Delete.setFocus(Qt::TabFocusReason);
    QTest::keyClick(&record()->Delete, Qt::Key_Space);
    QElapsedTimer sinceClosed;
    sinceClosed.start();
    while (journal.said().empty() && sinceClosed.elapsed() < 3 * capMs) {
        desktopActivates(main());
        ASSERT_TRUE(QTest::qWaitFor([&] { return record()->isActiveWindow(); }, 1000));
        QTest::qWait(100);
    }
    const std::string afterDelete = "said The reading of " + FormatShortDate("2024-03-06").toStdString()
        + " at 07:00 AM was deleted. Date: " + FormatShortDate("2024-03-05").toStdString();
    // A move the desktop began as the cap ran out takes the activation away
    // and gives it back once more: the result is said again then, as after
    // any later move, and only then.
    std::vector<int> saidAt;
    for (int i = 0; i < int(journal.entries.size()); ++i)
        if (journal.entries[i].rfind("said ", 0) == 0) saidAt.push_back(i);
    ASSERT_GE(saidAt.size(), 1u);
    ASSERT_LE(saidAt.size(), 2u);
    for (int at : saidAt)
        EXPECT_EQ(journal.entries[at].rfind(afterDelete, 0), 0u) << journal.entries[at];
    if (saidAt.size() == 2) {
        const auto between = journal.entries.begin();
        EXPECT_NE(std::find(between + saidAt[0], between + saidAt[1], "active DisplayRecord"), between + saidAt[1]);
    }
    // Not at a still moment, which never came, but at the cap.
    EXPECT_GE(sinceClosed.elapsed(), capMs - 100);
    EXPECT_LT(sinceClosed.elapsed(), 2 * capMs);
}

TEST_F(Activation, ResultsOnAStillDesktopAreSaidAtOnce)
{
    // Stepping through readings moves no window: each press is heard at once.
    makeDatabase("JANE_DOE.mdb", { { "2024-03-05", "08:30", "120" }, { "2024-03-06", "07:00", "110" } });
    open("JANE_DOE.mdb");
    ASSERT_NE(record(), nullptr);
    activate(record());
    MovingDesktop desktop(150);
    settle(300);
    Journal journal;
    record()->PreviousRecord.setFocus(Qt::TabFocusReason);
    QTest::keyClick(&record()->PreviousRecord, Qt::Key_Space);
    QCoreApplication::processEvents();
    ASSERT_EQ(journal.said().size(), 1u);
    EXPECT_EQ(journal.said()[0].rfind("said Date: " + FormatShortDate("2024-03-05").toStdString(), 0), 0u);
}

TEST_F(Activation, TheResultOfAWindowThatClosesIsSaidInTheWindowThePersonIsBackInOnceItHoldsTheActivation)
{
    // "Create": the creation window goes, kwin activates the main window for
    // a moment, then the start panel has the keys again; a screen reader
    // reads the panel first, then hears the file was made, once.
    MovingDesktop desktop(150);
    click(&panel()->Command1);
    auto* make = Forms::Find<MakeDatabase>();
    ASSERT_NE(make, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return make->isActiveWindow(); }, 1000));
    QTest::keyClicks(&make->FirstName, "ann");
    QTest::keyClicks(&make->LastName, "lee");
    Journal journal;
    make->CreateDatabase.setFocus(Qt::TabFocusReason);
    QTest::keyClick(&make->CreateDatabase, Qt::Key_Space);
    ASSERT_EQ(Forms::Find<MakeDatabase>(), nullptr);
    desktopActivates(main());
    ASSERT_TRUE(QTest::qWaitFor([&] { return panel()->isActiveWindow(); }, 1000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !journal.said().empty(); }, 2000));
    settle(300);
    EXPECT_EQ(journal.said(), std::vector<std::string> { "said The database ANN_LEE.mdb was created." });
    const int saidAt = journal.last(journal.said()[0]);
    EXPECT_GT(saidAt, journal.last("active BloodMenu"));
    EXPECT_GT(saidAt, journal.last("active MDIStart"));
    EXPECT_EQ(QApplication::focusWidget(), &panel()->Command1);
}

} // namespace
