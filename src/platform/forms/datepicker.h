#pragma once
// Date entry: a date edit with a calendar popup, limited by default to the
// years the program stores (2000-01-01 to 2099-12-31). However it takes the
// focus, its first part (the year) is selected, so a whole date typed from
// there fills year, month and day in turn.
#include "events.h"

#include <QDate>
#include <QDateEdit>
#include <QString>
#include <functional>
#include <optional>

namespace forms {

class DatePicker : public QDateEdit, public ControlEvents {
    Q_OBJECT
public:
    static QDate MinDate() { return QDate(2000, 1, 1); }
    static QDate MaxDate() { return QDate(2099, 12, 31); }

    explicit DatePicker(QWidget* parent = nullptr);

    // The picked day; a picker always holds one.
    QDate Value() const { return date(); }
    int Year() const { return date().year(); }
    int Month() const { return date().month(); }
    int Day() const { return date().day(); }

    // Other limits for this picker; a day outside them moves inside.
    void SetLimits(const QDate& min, const QDate& max);
    QDate MinLimit() const { return minimumDate(); }
    QDate MaxLimit() const { return maximumDate(); }

    // Sets the day; a date outside the limits (or invalid) is refused and the
    // value stays as it was.
    bool SetValue(const QDate& value);
    // Sets today's date as the desktop's clock tells it, kept within the limits.
    void SetToday();
    // Sets the day from a stored date "yyyy-MM-dd"; false when the text is no
    // such date or lies outside the limits.
    bool SetStored(const QString& stored);
    // The picked day as a stored date, "yyyy-MM-dd".
    QString Stored() const;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    // Tab leaves the picker for the next control, as in every other control;
    // the arrow keys move between year, month and day.
    bool focusNextPrevChild(bool next) override;

private:
    // The click that gave the focus has yet to end: its release would leave
    // the caret where it landed.
    bool selectAfterClick_ = false;
};

} // namespace forms
