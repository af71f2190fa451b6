/*
 * Holds the shared part of the forms that enter or edit one reading: key filters, field limits,
 * layout, and moving values between the controls, the database and the display window. The
 * constructor binds a filter to each box's KeyPress and caps each box's length. PlaceControls then
 * lays the controls out from a Placement supplied by the caller. ValueBox and ValueList map each
 * value field to its control, and EnteredReading reads them all, together with the hidden Bdate,
 * into a Reading. LookUpKey checks a date and time against stored readings, WriteFields puts the
 * entered reading into a recordset, and CopyToDisplay shows it in the display window.
 */
#include "entryform.h"

#include "model/picklist.h"

#include "shell/displayrecord.h"
#include "shell/format.h"
#include "shell/shell.h"

#include "platform/dao/dao.h"
#include "platform/forms/desktop.h"
#include "platform/forms/registry.h"

namespace tellora {

using forms::Forms;

namespace {
bool isDigit(int code)
{
    return code >= '0' && code <= '9';
}
bool isErase(int code)
{
    // 8 is backspace and 127 is delete; these always pass, so a full box can still be shortened.
    return code == 8 || code == 127;
}
} // namespace

QStringList QuarterHourTimes()
{
    QStringList times;
    // 96 quarter hours from midnight on a 12-hour clock: k = 0 gives "12:00 AM", k = 48 gives
    // "12:00 PM", and k = 53 (hour 13, minute 15) gives "1:15 PM".
    for (int k = 0; k < 96; ++k) {
        const int hour = k / 4, minute = 15 * (k % 4);
        const int h12 = hour % 12 == 0 ? 12 : hour % 12;
        times << QStringLiteral("%1:%2 %3").arg(h12).arg(minute, 2, 10, QLatin1Char('0')).arg(hour < 12 ? "AM" : "PM");
    }
    return times;
}

void DigitFilter(int& keyAscii)
{
    // Setting keyAscii to 0 drops the key; anything other than a digit or an erase key is dropped
    // with a beep.
    if (!isDigit(keyAscii) && !isErase(keyAscii)) {
        keyAscii = 0;
        forms::Beep();
    }
}

void DecimalFilter(int& keyAscii)
{
    // Works like DigitFilter, except that the decimal point also passes.
    if (!isDigit(keyAscii) && !isErase(keyAscii) && keyAscii != '.') {
        keyAscii = 0;
        forms::Beep();
    }
}

void DosageFilter(const QString& text, int& keyAscii)
{
    // The length step drops the key first; the digit step then beeps for it.
    if (text.length() == 6 && !isErase(keyAscii)) keyAscii = 0;
    DigitFilter(keyAscii);
}

void FreeTextFilter(const QString& text, int& keyAscii)
{
    // Unlike DosageFilter, a full box drops the key without a beep.
    if (text.length() == PickEntrySize && !isErase(keyAscii)) keyAscii = 0;
}

ReadingEntryForm::ReadingEntryForm(const QString& name)
    : Form(name, forms::BorderStyle::FixedDialog)
{
    SetFormFont(forms::SansBold975);
    for (forms::TextBox* box : { &Bpressure, &Dpressure, &Bpulse })
        box->KeyPress = [](int& k) { DigitFilter(k); };
    for (forms::TextBox* box : { &Bsugar, &Bweight, &Temp, &Spo2 })
        box->KeyPress = [](int& k) { DecimalFilter(k); };
    Insamt.KeyPress = [this](int& k) { DosageFilter(Insamt.Text(), k); };
    Instype.KeyPress = [this](int& k) { FreeTextFilter(Instype.Text(), k); };
    Site.KeyPress = [this](int& k) { FreeTextFilter(Site.Text(), k); };
    // Every typed key is dropped, so a time can only be picked from the list that FillTimes fills.
    Btime.KeyPress = [](int& k) { k = 0; };
    // Leaving the date box copies its stored value into the hidden Bdate, which is what
    // EnteredReading reads.
    Bdates.LostFocus = [this] { Bdates_LostFocus(); };

    // Pressures and pulse take three digits; the decimal fields and Insamt take six characters.
    Bpressure.SetMaxLength(3);
    Dpressure.SetMaxLength(3);
    Bpulse.SetMaxLength(3);
    for (forms::TextBox* box : { &Bsugar, &Bweight, &Temp, &Spo2 })
        box->SetMaxLength(6);
    Bcomm.SetMaxLength(45);
    // The filters bound typing only; these keep pasted text within the fields.
    Instype.SetMaxLength(PickEntrySize);
    Site.SetMaxLength(PickEntrySize);
    Insamt.SetMaxLength(6);
}

void ReadingEntryForm::PlaceControls(const Placement& at, forms::CommandButton& save, const char* saveName,
    const QString& saveCaption, forms::CommandButton& cancel, const char* cancelName)
{
    // Labels stand left of their control, right-aligned against it.
    auto left = [](const forms::Twips& c, int width = 1695) {
        // A label sits 60 twips left of its control and 45 down: a control at left 3000, top 600
        // gets a label at 1245, 645, 1695 wide.
        return forms::Twips { c.left - width - 60, c.top + 45, width, 255 };
    };
    // The word after a control starts 60 twips past the control's right edge.
    auto after = [](const forms::Twips& c) { return forms::Twips { c.left + c.width + 60, c.top + 45, 855, 255 }; };
    const forms::FontSpec heading { QStringLiteral("MS Sans Serif"), 9.75, true, true };
    // Tab indexes run from 0 to 14 in screen order; the hidden Bdate takes none.
    Layout({
        { &lblDate, "lblDate", "Date of reading:", left(at.Bdates) },
        { .control = &Bdates, .name = "Bdates", .rect = at.Bdates, .tab = 0, .label = &lblDate },
        { &lblTime, "lblTime", "Time of reading:", left(at.Btime) },
        { .control = &Btime, .name = "Btime", .rect = at.Btime, .tab = 1, .label = &lblTime },
        { &lblSugar, "lblSugar", "Blood sugar:", left(at.Bsugar) },
        { .control = &Bsugar, .name = "Bsugar", .rect = at.Bsugar, .tab = 2, .label = &lblSugar },
        { &lblPressure, "lblPressure", "Blood Pressure:", left(at.Bpressure) },
        { .control = &Bpressure, .name = "Bpressure", .rect = at.Bpressure, .tab = 3, .label = &lblPressure },
        { &lblSystolic, "lblSystolic", "systolic", after(at.Bpressure) },
        { .control = &Dpressure, .name = "Dpressure", .rect = at.Dpressure, .tab = 4, .label = &lblDiastolic },
        { &lblDiastolic, "lblDiastolic", "diastolic", after(at.Dpressure) },
        { .control = &lblPulse,
            .name = "lblPulse",
            .caption = "Pulse:",
            .rect = left(at.Bpulse),
            .font = at.pulseLabelFont },
        { .control = &Bpulse, .name = "Bpulse", .rect = at.Bpulse, .tab = 5, .label = &lblPulse },
        { &lblWeight, "lblWeight", "Weight:", left(at.Bweight) },
        { .control = &Bweight, .name = "Bweight", .rect = at.Bweight, .tab = 6, .label = &lblWeight },
        { &lblTemp, "lblTemp", "Temperature:", left(at.Temp, 1455) },
        { .control = &Temp, .name = "Temp", .rect = at.Temp, .tab = 7, .label = &lblTemp },
        { &lblSpo2, "lblSpo2", "SPO2:", left(at.Spo2, 1455) },
        { .control = &Spo2, .name = "Spo2", .rect = at.Spo2, .tab = 8, .label = &lblSpo2 },
        { .control = &lblHeading,
            .name = "lblHeading",
            .caption = "Insulin Dosage Information",
            .rect = { at.headingLeft, at.headingTop, 3135, 255 },
            .font = heading },
        { &lblInstype, "lblInstype", "Insulin Injected:", left(at.Instype, 1455) },
        { .control = &Instype, .name = "Instype", .rect = at.Instype, .tab = 9, .label = &lblInstype },
        { &lblInsamt, "lblInsamt", "Dosage:", left(at.Insamt, 1455) },
        { .control = &Insamt, .name = "Insamt", .rect = at.Insamt, .tab = 10, .label = &lblInsamt },
        { &lblSite, "lblSite", "Injection Site:", left(at.Site, 1455) },
        { .control = &Site, .name = "Site", .rect = at.Site, .tab = 11, .label = &lblSite },
        { &lblComm, "lblComm", "Comments:", left(at.Bcomm) },
        { .control = &Bcomm, .name = "Bcomm", .rect = at.Bcomm, .tab = 12, .label = &lblComm },
        { &save, saveName, saveCaption, at.save, 13 },
        { &cancel, cancelName, "Cancel", at.cancel, 14 },
        { .control = &Bdate,
            .name = "Bdate",
            .rect = { 120, 120, 1215, 285 },
            .font = forms::FontSpec {},
            .visible = false },
    });
    // The heading names both pressure boxes; the word behind each tells them apart.
    LabelBox(Bpressure, { &lblPressure, &lblSystolic });
    LabelBox(Dpressure, { &lblPressure, &lblDiastolic });
    // Right alignment keeps each label's text against its control, whatever the label's width.
    for (forms::Label* l : { &lblDate, &lblTime, &lblSugar, &lblPressure, &lblPulse, &lblWeight, &lblTemp, &lblSpo2,
             &lblInstype, &lblInsamt, &lblSite, &lblComm })
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // Bdate is filled only from Bdates and is never typed into.
    Bdate.SetLocked(true);
}

forms::TextBox* ReadingEntryForm::ValueBox(Reading::Field field)
{
    // These are the free-typed value fields; date, time and the insulin fields have no text box
    // here.
    switch (field) {
    case Reading::Bsugar:
        return &Bsugar;
    case Reading::Bpressure:
        return &Bpressure;
    case Reading::Dpressure:
        return &Dpressure;
    case Reading::Bpulse:
        return &Bpulse;
    case Reading::Bweight:
        return &Bweight;
    case Reading::Bcomm:
        return &Bcomm;
    case Reading::Temp:
        return &Temp;
    case Reading::SPO2:
        return &Spo2;
    default:
        return nullptr;
    }
}

forms::ComboBox* ReadingEntryForm::ValueList(Reading::Field field)
{
    // The three insulin fields are combo boxes.
    switch (field) {
    case Reading::Instype:
        return &Instype;
    case Reading::Insamt:
        return &Insamt;
    case Reading::Site:
        return &Site;
    default:
        return nullptr;
    }
}

QString ReadingEntryForm::ValueText(Reading::Field field) const
{
    // The lookups are non-const only because they return writable pointers; a field with neither
    // control reads as empty.
    auto* self = const_cast<ReadingEntryForm*>(this);
    if (forms::TextBox* box = self->ValueBox(field)) return box->Text();
    forms::ComboBox* list = self->ValueList(field);
    return list ? list->Text() : QString();
}

void ReadingEntryForm::SetValueText(Reading::Field field, const QString& text)
{
    // A stored value may be longer than the box takes typed (a comment may
    // use the field's 50 of 45, a file written elsewhere anything): it is
    // kept whole rather than cut on the next save.
    if (forms::TextBox* box = ValueBox(field)) {
        // A max length of 0 is left unchanged; otherwise the box grows to fit, so a 50-character
        // comment lifts Bcomm's limit from 45 to 50. Date and time have no control here and are
        // ignored.
        if (box->MaxLength() > 0 && text.size() > box->MaxLength()) box->SetMaxLength(int(text.size()));
        box->SetText(text);
    } else if (forms::ComboBox* list = ValueList(field)) {
        if (list->MaxLength() > 0 && text.size() > list->MaxLength()) list->SetMaxLength(int(text.size()));
        list->SetText(text);
    }
}

Reading ReadingEntryForm::EnteredReading() const
{
    Reading r;
    // The date is whatever Bdates held when it last lost focus.
    r.SetText(Reading::Bdate, Bdate.Text());
    // The time is reformatted from the list's 12-hour text.
    r.SetText(Reading::Btime, FormatShortTime(Btime.Text()));
    // Only an exactly empty text is a value not taken; blanks are kept.
    for (Reading::Field f : ValueFields) {
        const QString text = ValueText(f);
        r.SetText(f, text.isEmpty() ? QString::fromLatin1(MissingMark) : text);
    }
    return r;
}

void ReadingEntryForm::FillDosages()
{
    // Dosages 1 to 200, offered in numeric order.
    for (int dose = 1; dose <= 200; ++dose)
        Insamt.AddItem(QString::number(dose));
}

void ReadingEntryForm::FillTimes()
{
    for (const QString& time : QuarterHourTimes())
        Btime.AddItem(time);
}

void ReadingEntryForm::FillPickLists()
{
    const QString base = OpenBaseName();
    auto fill = [&](const PickList& list, forms::ComboBox& combo) {
        try {
            // ReadEntries finishes before any item is added, so a store that fails to read leaves
            // its combo empty.
            for (const QString& entry : ReadEntries(list, StoreFileName(list, base)))
                combo.AddItem(entry);
        } catch (const dao::Error&) {
            // An unreadable store offers nothing; the user can still type.
        }
    };
    fill(InsulinNames, Instype);
    fill(InjectionSites, Site);
}

ReadingEntryForm::Lookup ReadingEntryForm::LookUpKey(const QString& date, const QString& time)
{
    bool found = false;
    try {
        ReadingsTable readings = OpenReadings();
        // A reading stored under either time separator has this time.
        if (SeekReading(*readings.rs, date, time)) {
            // A match is shown in the display window before this form unloads, so the user sees
            // the reading that already holds the key.
            found = true;
            if (auto* record = Forms::Find<DisplayRecord>()) {
                record->ShowRecord(*readings.rs);
                record->AnnounceReading();
            }
        }
        readings.Close();
    } catch (const dao::Error& e) {
        forms::MsgBox(QString::fromLatin1(CheckFailedMessage) + QString::fromStdString(e.what()));
        // Failed leaves this form loaded.
        return Lookup::Failed;
    }
    // Free means no reading holds this date and time.
    if (!found) return Lookup::Free;
    forms::Beep();
    forms::MsgBox(DuplicateMessage);
    // A duplicate ends the entry: after the beep and the message, the form unloads.
    Unload();
    return Lookup::Found;
}

void ReadingEntryForm::WriteFields(dao::Recordset& rs, const Reading* replaced, bool timeKept) const
{
    Reading entered = EnteredReading();
    // With timeKept, the replaced reading's time is written back exactly as it was stored, instead
    // of the reformatted text from the list.
    if (replaced && timeKept) entered[Reading::Btime] = (*replaced)[Reading::Btime];
    // Every field is written, date and time included.
    for (int f = 0; f < Reading::FieldCount; ++f) {
        const auto field = Reading::Field(f);
        // What the edit left as it was goes back whole, however long.
        if (replaced && entered[field] == (*replaced)[field])
            rs.SetStoredValue(FieldName(field), entered[field]);
        else
            rs.SetValue(FieldName(field), entered[field]);
    }
}

void ReadingEntryForm::CopyToDisplay(DisplayRecord& record, long long row) const
{
    const Reading entered = EnteredReading();
    // The visible date is reformatted from what Bdates holds, while the hidden Bdate gets the
    // reading's own text.
    record.Bdates.SetText(FormatShortDate(Bdates.Stored()));
    record.Bdate.SetText(entered.Text(Reading::Bdate));
    // The time as the list shows it, not reformatted.
    record.Btime.SetText(Btime.Text());
    for (Reading::Field f : ValueFields) {
        forms::TextBox& box = record.ValueBox(f);
        const QString text = entered.Text(f);
        // Uses the same growth rule as SetValueText, so a long value is shown whole.
        if (box.MaxLength() > 0 && text.size() > box.MaxLength()) box.SetMaxLength(int(text.size()));
        box.SetText(text);
    }
    // Records which stored row the display window now shows.
    record.SetShownRow(row);
}

void ReadingEntryForm::ReportSaveFailure(const dao::Error& e)
{
    forms::MsgBox(QString::fromLatin1(SaveFailedMessage) + QString::fromStdString(e.what()));
}

void ReadingEntryForm::Bdates_LostFocus()
{
    // EnteredReading takes the date from the picker's stored value, not from its shown text.
    Bdate.SetText(Bdates.Stored());
}

} // namespace tellora
