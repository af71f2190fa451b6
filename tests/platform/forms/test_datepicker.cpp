/*
 * Tests the DatePicker control. SetValue and SetStored take only whole dates from 2000-01-01 to
 * 2099-12-31 and keep the old value otherwise, and SetToday reads a test desktop's clock while one
 * exists. PickerWindow sets the picker beside a line edit in an active window, so focus can move
 * between them. Its counters are zeroed after setup, so each test counts only the LostFocus and
 * GotFocus calls it causes. The focus cases check when those fire, that the wheel needs the focus,
 * and that the caret goes to the year on entry.
 */
#include "platform/forms/datepicker.h"
#include "platform/forms/desktop.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <functional>
#include <gtest/gtest.h>
#include <ostream>

using forms::DatePicker;

namespace {

// A shown, active window holding the picker and one other control, so that
// focus can move between them as a user moves it.
struct PickerWindow {
    // The layout reparents the picker and the line edit to this window, so the window deletes them
    // with itself.
    QWidget window;
    DatePicker* picker = new DatePicker;
    QLineEdit* other = new QLineEdit;
    // Counts of LostFocus and GotFocus calls since the constructor finished.
    int lost = 0;
    int got = 0;

    PickerWindow()
    {
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(picker);
        layout->addWidget(other);
        // The callbacks capture this, so they count into this object for as long as the picker
        // keeps them.
        picker->LostFocus = [this] { ++lost; };
        picker->GotFocus = [this] { ++got; };
        window.show();
        // Focus given inside an inactive window is not delivered, so the window is activated and
        // awaited before the picker takes the focus.
        QApplication::setActiveWindow(&window);
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
        picker->setFocus(Qt::OtherFocusReason);
        // Delivers the picker's first focus-in before the counters are zeroed, so that first
        // GotFocus is not counted.
        QApplication::processEvents();
        lost = got = 0;
    }
};

// Sends a synthetic wheel event straight to the widget's centre, with no trip through the window
// system, so focus is not moved as a side effect.
void turnWheel(QWidget* widget, int steps)
{
    const QPointF at = widget->rect().center();
    // One notch is 120 in angleDelta, so steps 3 gives a vertical delta of 360.
    QWheelEvent event(at, widget->mapToGlobal(at), QPoint(), QPoint(0, 120 * steps), Qt::NoButton, Qt::NoModifier,
        Qt::NoScrollPhase, false);
    QApplication::sendEvent(widget, &event);
}

// A date offered to SetValue and whether the picker must take it.
struct SetCase {
    QDate date;
    bool taken;
};

// Names each case by its ISO date in the test output.
void PrintTo(const SetCase& c, std::ostream* os)
{
    *os << c.date.toString(Qt::ISODate).toStdString();
}

class DatePickerSetValue : public ::testing::TestWithParam<SetCase> { };

// Starting from a known value shows whether a refused date left the picker's value untouched.
TEST_P(DatePickerSetValue, TakesOnlyDatesInRange)
{
    DatePicker picker;
    ASSERT_TRUE(picker.SetValue(QDate(2024, 6, 15)));
    EXPECT_EQ(picker.SetValue(GetParam().date), GetParam().taken);
    EXPECT_EQ(picker.Value(), GetParam().taken ? GetParam().date : QDate(2024, 6, 15));
}

// Both ends of the range, the day just outside each end, a null QDate and a leap day.
INSTANTIATE_TEST_SUITE_P(Range, DatePickerSetValue,
    ::testing::Values(SetCase { QDate(2000, 1, 1), true }, SetCase { QDate(2099, 12, 31), true },
        SetCase { QDate(1999, 12, 31), false }, SetCase { QDate(2100, 1, 1), false }, SetCase { QDate(), false },
        SetCase { QDate(2024, 2, 29), true }));

struct StoredCase {
    const char* text;
    bool taken;
};

void PrintTo(const StoredCase& c, std::ostream* os)
{
    *os << '"' << c.text << '"';
}

class DatePickerStored : public ::testing::TestWithParam<StoredCase> { };

// A taken text reads back unchanged from Stored. A refused text leaves the stored text as
// "2024-06-15".
TEST_P(DatePickerStored, ReadsOnlyWholeStoredDates)
{
    DatePicker picker;
    ASSERT_TRUE(picker.SetValue(QDate(2024, 6, 15)));
    const QString text = QString::fromLatin1(GetParam().text);
    EXPECT_EQ(picker.SetStored(text), GetParam().taken);
    EXPECT_EQ(picker.Stored(), GetParam().taken ? text : QStringLiteral("2024-06-15"));
}

// "2023-02-29" is no real day, "2024-2-9" lacks leading zeros, and "2024-06-15x" has trailing
// text. All three are refused.
INSTANTIATE_TEST_SUITE_P(Texts, DatePickerStored,
    ::testing::Values(StoredCase { "2024-02-29", true }, StoredCase { "2000-01-01", true },
        StoredCase { "2099-12-31", true }, StoredCase { "2023-02-29", false }, StoredCase { "2024-2-9", false },
        StoredCase { "", false }, StoredCase { "1999-12-31", false }, StoredCase { "2100-01-01", false },
        StoredCase { "15/06/2024", false }, StoredCase { "2024-06-15x", false }));

// Stored pads month and day to two digits: 2007, 3, 4 gives "2007-03-04".
TEST(DatePicker, GivesYearMonthDayAndStoredDateWithLeadingZeros)
{
    DatePicker picker;
    ASSERT_TRUE(picker.SetValue(QDate(2007, 3, 4)));
    EXPECT_EQ(picker.Year(), 2007);
    EXPECT_EQ(picker.Month(), 3);
    EXPECT_EQ(picker.Day(), 4);
    EXPECT_EQ(picker.Stored(), "2007-03-04");
    EXPECT_EQ(picker.minimumDate(), QDate(2000, 1, 1));
    EXPECT_EQ(picker.maximumDate(), QDate(2099, 12, 31));
}

TEST(DatePicker, TodayComesFromTheClockAndStaysInRange)
{
    DatePicker picker;
    {
        // While desk exists, SetToday reads desk.clock rather than the system clock.
        forms::RecordingDesktop desk;
        // At 23:59, still the same day: the time of day does not move the date.
        desk.clock = QDateTime(QDate(2031, 7, 9), QTime(23, 59));
        picker.SetToday();
        EXPECT_EQ(picker.Stored(), "2031-07-09");
        // A clock past the range gives the last day the picker allows, 2099-12-31.
        desk.clock = QDateTime(QDate(2150, 1, 1), QTime(0, 0));
        picker.SetToday();
        EXPECT_EQ(picker.Value(), QDate(2099, 12, 31));
    }
    // Without a test's desktop, the system's clock, which may pass midnight
    // while the picker reads it.
    const QDate before = QDate::currentDate();
    picker.SetToday();
    const QDate after = QDate::currentDate();
    EXPECT_TRUE(picker.Value() == before || picker.Value() == after) << picker.Stored().toStdString();
}

// The Down key would go below the minimum date, so the value must stay put.
TEST(DatePicker, UserTypingIsBoundedByTheRange)
{
    PickerWindow w;
    ASSERT_TRUE(w.picker->SetValue(QDate(2000, 1, 1)));
    // Stepping down from the first day offers nothing earlier.
    QTest::keyClick(w.picker, Qt::Key_Down);
    EXPECT_EQ(w.picker->Value(), QDate(2000, 1, 1));
}

TEST(DatePicker, WheelChangesNothingWithoutTheFocus)
{
    PickerWindow w;
    ASSERT_TRUE(w.picker->SetValue(QDate(2024, 6, 15)));
    // Runs the events so the picker has truly lost the focus before the wheel turns.
    w.other->setFocus(Qt::TabFocusReason);
    QApplication::processEvents();
    ASSERT_FALSE(w.picker->hasFocus());

    turnWheel(w.picker, 3);
    EXPECT_EQ(w.picker->Value(), QDate(2024, 6, 15));
    EXPECT_FALSE(w.picker->hasFocus()); // the wheel does not take the focus either
    EXPECT_EQ(w.other->hasFocus(), true);

    w.picker->setFocus(Qt::TabFocusReason);
    QApplication::processEvents();
    turnWheel(w.picker, 1);
    // Only a change is checked, not its direction.
    EXPECT_NE(w.picker->Value(), QDate(2024, 6, 15));
}

TEST(DatePicker, LostFocusFiresWhenFocusMovesToAnotherControl)
{
    PickerWindow w;
    // In layout order the line edit follows the picker, so Tab moves the focus there.
    QTest::keyClick(w.picker, Qt::Key_Tab);
    EXPECT_TRUE(w.other->hasFocus());
    EXPECT_EQ(w.lost, 1);
    w.picker->setFocus(Qt::MouseFocusReason);
    QApplication::processEvents();
    EXPECT_EQ(w.got, 1);
    // No events are run before the check below, so LostFocus must have fired during this setFocus
    // call.
    w.other->setFocus(Qt::MouseFocusReason);
    EXPECT_EQ(w.lost, 2);
}

TEST(DatePicker, CalendarPopupDoesNotFireLostFocus)
{
    PickerWindow w;
    ASSERT_TRUE(w.picker->SetValue(QDate(2024, 6, 15)));
    // The drop-down arrow at the right end of the box.
    QTest::mouseClick(w.picker, Qt::LeftButton, {}, QPoint(w.picker->width() - 6, w.picker->height() / 2));
    QApplication::processEvents();
    // A non-null active popup shows that the click opened the calendar.
    QWidget* popup = QApplication::activePopupWidget();
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(w.lost, 0);

    // Picking a day in the calendar sets it and closes the popup, still without LostFocus.
    QCalendarWidget* calendar = w.picker->calendarWidget();
    // Selecting the day and emitting clicked stand in for a user picking it, with no need to find
    // the day's pixels.
    calendar->setSelectedDate(QDate(2024, 6, 20));
    emit calendar->clicked(QDate(2024, 6, 20));
    QApplication::processEvents();
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    EXPECT_EQ(w.picker->Value(), QDate(2024, 6, 20));
    EXPECT_TRUE(w.picker->hasFocus());
    EXPECT_EQ(w.lost, 0);
    // Coming back from the popup does not count as a GotFocus either.
    EXPECT_EQ(w.got, 0);

    // Only the popup is exempt: a real Tab afterwards still fires LostFocus once.
    QTest::keyClick(w.picker, Qt::Key_Tab);
    EXPECT_EQ(w.lost, 1);
}

TEST(DatePicker, KeyPressSeesTypedCharactersAndMayDropThem)
{
    PickerWindow w;
    std::vector<int> seen;
    // KeyPress gets the key by reference; setting it to 0 drops the keystroke.
    w.picker->KeyPress = [&](int& key) {
        seen.push_back(key);
        key = 0;
    };
    ASSERT_TRUE(w.picker->SetValue(QDate(2024, 6, 15)));
    // With the year selected, the typed digits would replace the year if they were let through.
    w.picker->setSelectedSection(QDateTimeEdit::YearSection);
    QTest::keyClicks(w.picker, "2031");
    EXPECT_EQ(seen, (std::vector<int> { '2', '0', '3', '1' }));
    // The unchanged date shows that all four digits were dropped.
    EXPECT_EQ(w.picker->Value(), QDate(2024, 6, 15));
}

// The ways the picker takes the focus; each leaves the caret elsewhere first.
struct FocusWay {
    const char* name;
    std::function<void(PickerWindow&)> focus;
};

void PrintTo(const FocusWay& w, std::ostream* os)
{
    *os << w.name;
}

class DatePickerFocus : public ::testing::TestWithParam<FocusWay> { };

// However the picker takes the focus, the whole year is selected. Typing "20261201" then fills
// year 2026, month 12 and day 01 in turn, giving 2026-12-01.
TEST_P(DatePickerFocus, AWholeDateTypedAfterTakingTheFocusIsThatDate)
{
    PickerWindow w;
    ASSERT_TRUE(w.picker->SetValue(QDate(2024, 3, 15)));
    // Left with the caret in the day, as after an earlier edit.
    w.picker->setSelectedSection(QDateTimeEdit::DaySection);
    w.other->setFocus(Qt::TabFocusReason);
    QApplication::processEvents();
    ASSERT_FALSE(w.picker->hasFocus());

    GetParam().focus(w);
    ASSERT_TRUE(w.picker->hasFocus());
    EXPECT_EQ(w.picker->currentSection(), QDateTimeEdit::YearSection);
    // The inner line edit's selection shows that the whole year is selected, not just a caret
    // placed in it.
    EXPECT_EQ(w.picker->findChild<QLineEdit*>()->selectedText(), "2024");
    QTest::keyClicks(w.picker, "20261201");
    EXPECT_EQ(w.picker->Value(), QDate(2026, 12, 1));
}

INSTANTIATE_TEST_SUITE_P(Ways, DatePickerFocus,
    ::testing::Values(FocusWay { "Tab", [](PickerWindow& w) { QTest::keyClick(w.other, Qt::Key_Tab); } },
        FocusWay { "ShiftTab", [](PickerWindow& w) { QTest::keyClick(w.other, Qt::Key_Tab, Qt::ShiftModifier); } },
        FocusWay { "ClickOnTheDay",
            [](PickerWindow& w) {
                auto* edit = w.picker->findChild<QLineEdit*>();
                // The x offset is the width of "2024-03-1", which lands in the day digits. Even
                // so, a click from outside must select the year.
                const QPoint day(edit->fontMetrics().horizontalAdvance("2024-03-1"), edit->height() / 2);
                QTest::mouseClick(edit, Qt::LeftButton, {}, day);
                QApplication::processEvents();
            } },
        FocusWay { "WindowOpening",
            [](PickerWindow& w) {
                // A plain setFocus, with no reason given, as a window gives its first control the
                // focus.
                w.picker->setFocus();
                QApplication::processEvents();
            } },
        FocusWay { "BackFromAnotherWindow",
            [](PickerWindow& w) {
                w.picker->setFocus();
                // The caret is left in the day section while the picker still has the focus, so
                // returning activation must move it back to the year.
                w.picker->setSelectedSection(QDateTimeEdit::DaySection);
                // A message box over the window takes the activation and gives it back.
                QWidget box;
                box.show();
                QApplication::setActiveWindow(&box);
                QApplication::processEvents();
                ASSERT_FALSE(w.picker->hasFocus());
                QApplication::setActiveWindow(&w.window);
                QApplication::processEvents();
            } }),
    [](const ::testing::TestParamInfo<FocusWay>& info) { return std::string(info.param.name); });

// A click on a picker that already has the focus keeps its place, unlike the click from outside
// above: the same x offset puts the caret in the day.
TEST(DatePicker, AClickInsideTheFocusedPickerPlacesTheCaret)
{
    PickerWindow w;
    ASSERT_TRUE(w.picker->SetValue(QDate(2024, 3, 15)));
    auto* edit = w.picker->findChild<QLineEdit*>();
    QTest::mouseClick(
        edit, Qt::LeftButton, {}, QPoint(edit->fontMetrics().horizontalAdvance("2024-03-1"), edit->height() / 2));
    QApplication::processEvents();
    EXPECT_EQ(w.picker->currentSection(), QDateTimeEdit::DaySection);
}

// The first call changes the value; the repeat with the same date and the out-of-range date change
// nothing. That leaves exactly one Change.
TEST(DatePicker, ChangeFiresWhenTheValueChanges)
{
    DatePicker picker;
    ASSERT_TRUE(picker.SetValue(QDate(2024, 6, 15)));
    int changes = 0;
    picker.Change = [&] { ++changes; };
    picker.SetValue(QDate(2024, 6, 16));
    picker.SetValue(QDate(2024, 6, 16));
    picker.SetValue(QDate(1990, 1, 1));
    EXPECT_EQ(changes, 1);
}

} // namespace
