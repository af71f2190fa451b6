#include "datepicker.h"

#include "desktop.h"

#include <QEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QWheelEvent>
#include <algorithm>
#include <utility>

namespace forms {

DatePicker::DatePicker(QWidget* parent)
    : QDateEdit(parent)
{
    setDateRange(MinDate(), MaxDate());
    setCalendarPopup(true);
    setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    // A wheel turned over an unfocused picker must not change the date behind
    // the user's back, nor take the focus (which would fire LostFocus elsewhere).
    setFocusPolicy(Qt::StrongFocus);
    setDate(MinDate());
    lineEdit()->installEventFilter(this);
    connect(this, &QDateEdit::dateChanged, this, [this] {
        if (Change) Change();
    });
}

void DatePicker::SetLimits(const QDate& min, const QDate& max)
{
    setDateRange(min, max);
}

bool DatePicker::SetValue(const QDate& value)
{
    if (!value.isValid() || value < minimumDate() || value > maximumDate()) return false;
    setDate(value);
    return true;
}

void DatePicker::SetToday()
{
    const QDate now = Today();
    setDate(std::clamp(now, minimumDate(), maximumDate()));
}

bool DatePicker::SetStored(const QString& stored)
{
    // Exactly four, two and two digits: "2024-1-5" is not a stored date.
    if (stored.size() != 10) return false;
    return SetValue(QDate::fromString(stored, QStringLiteral("yyyy-MM-dd")));
}

QString DatePicker::Stored() const
{
    return date().toString(QStringLiteral("yyyy-MM-dd"));
}

void DatePicker::keyPressEvent(QKeyEvent* event)
{
    if (dispatchKeyPress(this, *this, event)) return;
    QDateEdit::keyPressEvent(event);
}

void DatePicker::focusInEvent(QFocusEvent* event)
{
    // Back from its own calendar the picker stays as the calendar left it.
    if (event->reason() == Qt::PopupFocusReason) {
        QDateEdit::focusInEvent(event);
        return;
    }
    // The date edit selects the year after a Tab only; after Shift+Tab the
    // day, after a click or a return to the window nothing, and a date typed
    // whole then lands in the wrong parts. Every way in is taken as a Tab:
    // the year is selected before a screen reader hears of the focus, which
    // then reads the box as it does after a Tab.
    QFocusEvent asTab(QEvent::FocusIn, Qt::TabFocusReason);
    QDateEdit::focusInEvent(&asTab);
    selectAfterClick_ = event->reason() == Qt::MouseFocusReason;
    if (GotFocus) GotFocus();
}

bool DatePicker::eventFilter(QObject* watched, QEvent* event)
{
    // The click that gave the focus places the caret as it ends: the first
    // part is selected after it.
    if (watched == lineEdit() && event->type() == QEvent::MouseButtonRelease
        && std::exchange(selectAfterClick_, false)) {
        lineEdit()->event(event);
        setSelectedSection(sectionAt(0));
        return true;
    }
    return QDateEdit::eventFilter(watched, event);
}

void DatePicker::focusOutEvent(QFocusEvent* event)
{
    selectAfterClick_ = false;
    QDateEdit::focusOutEvent(event);
    dispatchFocusOut(this, *this, event->reason());
}

void DatePicker::wheelEvent(QWheelEvent* event)
{
    if (!hasFocus()) {
        event->ignore();
        return;
    }
    QDateEdit::wheelEvent(event);
}

bool DatePicker::focusNextPrevChild(bool next)
{
    return QWidget::focusNextPrevChild(next);
}

} // namespace forms
