/*
 * Shows one stored reading at a time in locked boxes, with buttons to step through, delete, edit,
 * search and print readings. Each action opens the readings table anew through WithReadings, finds
 * the shown reading again with SeekShownReading, moves the cursor and shows the new row. An empty
 * Btime box marks that no reading is shown, and most actions do nothing then. ShowRecord fills the
 * boxes and remembers the row's bookmark in shownRow_. After each step the reading is announced,
 * because a screen reader stays on the focused button while the boxes change.
 */
#include "displayrecord.h"

#include "bloodmenu.h"
#include "format.h"
#include "mdistart.h"
#include "model/creation.h"
#include "selectdbase.h"
#include "shell.h"

#include "platform/dao/dao.h"
#include "platform/forms/accessible.h"
#include "platform/forms/desktop.h"
#include "platform/forms/registry.h"

#include "model/reading.h"

#include <algorithm>
#include <array>

namespace tellora {

using forms::Forms;

namespace {
const forms::FontSpec HelpFont { QStringLiteral("MS Sans Serif"), 12, true };
const forms::FontSpec HeadingFont { QStringLiteral("MS Sans Serif"), 9.75, true, true };
// DefaultFont takes FontSpec's own defaults and is given to the hidden Bdate box.
const forms::FontSpec DefaultFont {};

// Column and row positions, in twips.
constexpr int labelL = 240, labelW = 1815, boxL = 2160, boxW = 2415;
constexpr int rlabelL = 5880, rlabelW = 1935, rboxL = 7920, rboxW = 2535;
constexpr int boxH = 375, labelH = 255;
// Rows are 480 twips apart from 1200, so row(0) is 1200 and row(3) is 2640. Labels sit 45 lower to
// line up with the box text.
constexpr int row(int i)
{
    return 1200 + 480 * i;
}
constexpr int buttonH = 615;
} // namespace

DisplayRecord::DisplayRecord()
    : Form(FormName)
{
    SetCaption("Current Reading");
    SetClientSize(10710, 7155);
    HelpContextID = 30;
    SetFormFont(forms::SansBold975);
    // Five stepping buttons across, then two rows of three.
    constexpr int smallW = 1095, wideW = 2295, gap = 120;
    constexpr int row1 = 4680, row2 = 5460, row3 = 6240;
    // Centres the five stepping buttons: their width with four gaps is 9555, and (10710 - 9555) /
    // 2 puts x0 at 577.
    constexpr int x0 = (10710 - (2 * smallW + 3 * wideW + 4 * gap)) / 2;
    // Centres three wide buttons with two 240 gaps: (10710 - 9165) / 2 puts x1 at 772.
    constexpr int bigW = 2895, bigGap = 240, x1 = (10710 - (3 * bigW + 2 * bigGap)) / 2;
    // Bdate stays hidden and holds the stored date text, while Bdates shows it formatted; ValueBox
    // hands out Bdate for the date field.
    Layout({
        { .control = &Label9,
            .name = "Label9",
            .caption = "Press the F1 key if you need Help",
            .rect = { 2400, 120, 5910, 375 },
            .font = HelpFont },
        { &lblDatabase, "lblDatabase", "Database now open:", { 2160, 645, 2295, labelH } },
        { .control = &DatabaseName, .name = "DatabaseName", .rect = { 4560, 600, 3615, boxH }, .label = &lblDatabase },

        { &lblDate, "lblDate", "Date:", { labelL, row(0) + 45, labelW, labelH } },
        { .control = &Bdates, .name = "Bdates", .rect = { boxL, row(0), boxW, boxH }, .label = &lblDate },
        { .control = &Bdate,
            .name = "Bdate",
            .rect = { 4680, row(0), 1095, boxH },
            .font = DefaultFont,
            .visible = false },
        { &lblTime, "lblTime", "Time:", { labelL, row(1) + 45, labelW, labelH } },
        { .control = &Btime, .name = "Btime", .rect = { boxL, row(1), boxW, boxH }, .label = &lblTime },
        { &lblSugar, "lblSugar", "Blood Sugar:", { labelL, row(2) + 45, labelW, labelH } },
        { .control = &Bsugar, .name = "Bsugar", .rect = { boxL, row(2), boxW, boxH }, .label = &lblSugar },
        { &lblPressure, "lblPressure", "Blood Pressure:", { labelL, row(3) + 45, labelW, labelH } },
        { .control = &Bpressure, .name = "Bpressure", .rect = { boxL, row(3), 735, boxH }, .label = &lblPressure },
        { &lblSystolic, "lblSystolic", "systolic", { 2955, row(3) + 45, 855, labelH } },
        { .control = &Dpressure, .name = "Dpressure", .rect = { 3840, row(3), 735, boxH }, .label = &lblDiastolic },
        { &lblDiastolic, "lblDiastolic", "diastolic", { 4620, row(3) + 45, 1095, labelH } },
        { &lblPulse, "lblPulse", "Pulse:", { labelL, row(4) + 45, labelW, labelH } },
        { .control = &Bpulse, .name = "Bpulse", .rect = { boxL, row(4), boxW, boxH }, .label = &lblPulse },
        { &lblWeight, "lblWeight", "Weight:", { labelL, row(5) + 45, labelW, labelH } },
        { .control = &Bweight, .name = "Bweight", .rect = { boxL, row(5), boxW, boxH }, .label = &lblWeight },
        { &lblComments, "lblComments", "Comments:", { labelL, row(6) + 45, labelW, labelH } },
        { .control = &Bcomm, .name = "Bcomm", .rect = { boxL, row(6), 8295, boxH }, .label = &lblComments },

        { &lblTemp, "lblTemp", "Temperature:", { rlabelL, row(0) + 45, rlabelW, labelH } },
        { .control = &Temp, .name = "Temp", .rect = { rboxL, row(0), rboxW, boxH }, .tab = 12, .label = &lblTemp },
        { &lblSpo2, "lblSpo2", "SPO2:", { rlabelL, row(1) + 45, rlabelW, labelH } },
        { .control = &Spo2, .name = "Spo2", .rect = { rboxL, row(1), rboxW, boxH }, .tab = 13, .label = &lblSpo2 },
        { .control = &lblInsulin,
            .name = "lblInsulin",
            .caption = "Insulin Dosage Information",
            .rect = { rlabelL, row(2) + 45, 4575, labelH },
            .font = HeadingFont },
        { &lblInstype, "lblInstype", "Insulin Injected:", { rlabelL, row(3) + 45, rlabelW, labelH } },
        { .control = &Instype, .name = "Instype", .rect = { rboxL, row(3), rboxW, boxH }, .label = &lblInstype },
        { &lblInsamt, "lblInsamt", "Dosage:", { rlabelL, row(4) + 45, rlabelW, labelH } },
        { .control = &Insamt, .name = "Insamt", .rect = { rboxL, row(4), rboxW, boxH }, .label = &lblInsamt },
        { &lblSite, "lblSite", "Injection Site:", { rlabelL, row(5) + 45, rlabelW, labelH } },
        { .control = &Site, .name = "Site", .rect = { rboxL, row(5), rboxW, boxH }, .label = &lblSite },

        { &FirstRecord, "FirstRecord", "<<", { x0, row1, smallW, buttonH }, 11, 0, {},
            "Show the first reading in the database." },
        { &PreviousRecord, "PreviousRecord", "Previous Record", { x0 + smallW + gap, row1, wideW, buttonH }, 3, 0, {},
            "Display the previous record." },
        { &Search, "Search", "Search", { x0 + smallW + wideW + 2 * gap, row1, wideW, buttonH }, 2, 90, {},
            "Search by date." },
        { &NextRecord, "NextRecord", "Next Record", { x0 + smallW + 2 * wideW + 3 * gap, row1, wideW, buttonH }, 1, 0,
            {}, "Display the next reading." },
        { &LastRecord, "LastRecord", ">>", { x0 + smallW + 3 * wideW + 4 * gap, row1, smallW, buttonH }, 10, 0, {},
            "Show the last reading in the database." },
        { &Edit, "Edit", "Edit Reading", { x1, row2, bigW, buttonH }, 6, 60, {}, "Edit the displayed record." },
        { &Delete, "Delete", "Delete Reading", { x1 + bigW + bigGap, row2, bigW, buttonH }, 5, 80, {},
            "Delete the current record." },
        { &AddReadings, "AddReadings", "Add Readings", { x1 + 2 * (bigW + bigGap), row2, bigW, buttonH }, 4, 50, {},
            "Add new readings to the database." },
        { &PrintToScreen, "PrintToScreen", "Print To Screen", { x1, row3, bigW, buttonH }, 9, 100, {},
            "Print all records, from the one displayed, to the screen." },
        { &Command1, "Command1", "Close Database", { x1 + bigW + bigGap, row3, bigW, buttonH }, 8, 110, {},
            "Close the current database." },
        { &PrintReport, "PrintReport", "Print Report", { x1 + 2 * (bigW + bigGap), row3, bigW, buttonH }, 7, 200, {},
            "Prints the report from the record displayed." },
    });
    // The heading names both pressure boxes; the word behind each tells them apart.
    LabelBox(Bpressure, { &lblPressure, &lblSystolic });
    LabelBox(Dpressure, { &lblPressure, &lblDiastolic });
    Label9.SetForeColor(forms::RGB(0, 0, 192));
    Label9.SetCentred(true);
    lblInsulin.SetCentred(true);
    // Every box is locked against typing. All but the hidden Bdate are painted in the palette's
    // button colour.
    const QColor buttonFace = palette().color(QPalette::Button);
    for (forms::TextBox* box : { &DatabaseName, &Bdates, &Bdate, &Btime, &Bsugar, &Bpressure, &Dpressure, &Bpulse,
             &Bweight, &Bcomm, &Temp, &Spo2, &Instype, &Insamt, &Site }) {
        box->SetLocked(true);
        if (box != &Bdate) box->SetBackColor(buttonFace);
    }
    // Instype, Insamt and Site start at their design limits of 20, 6 and 20 characters;
    // ShowReading may raise these for a longer value.
    for (forms::TextBox* box : { &Instype, &Insamt, &Site })
        box->SetMaxLength(DesignLimit(*box));
    // A blind user reads the reading box by box; the keyboard alone keeps the
    // Tab order as drawn.
    forms::TabStopsWhileReading(Spo2,
        { &DatabaseName, &Bdates, &Btime, &Bsugar, &Bpressure, &Dpressure, &Bpulse, &Bweight, &Bcomm, &Instype, &Insamt,
            &Site });

    // Each button's Click runs the member handler of the same name, bound to this form.
    FirstRecord.Click = [this] { FirstRecord_Click(); };
    LastRecord.Click = [this] { LastRecord_Click(); };
    PreviousRecord.Click = [this] { PreviousRecord_Click(); };
    NextRecord.Click = [this] { NextRecord_Click(); };
    Delete.Click = [this] { Delete_Click(); };
    Command1.Click = [this] { Command1_Click(); };
    AddReadings.Click = [this] { AddReadings_Click(); };
    Edit.Click = [this] { Edit_Click(); };
    Search.Click = [this] { Search_Click(); };
    PrintToScreen.Click = [this] { PrintToScreen_Click(); };
    PrintReport.Click = [this] { PrintReport_Click(); };
}

void DisplayRecord::SetMenuState(bool databaseOpen)
{
    // Without the main window there is no menu to set.
    auto* main = Forms::Find<MDIStart>();
    if (!main) return;
    // An entry marked enabledWhenOpen is enabled while a database is open and disabled when none
    // is; other entries do the reverse.
    for (const auto& entry : MDIStart::StateEntries())
        main->Menu[entry.name].SetEnabled(databaseOpen ? entry.enabledWhenOpen : !entry.enabledWhenOpen);
}

void DisplayRecord::Form_Load()
{
    try {
        // The start panel hides and the menus switch to the open state before the database is
        // tried, and the catch below unloads the form.
        SetStartPanelVisible(false);
        SetMenuState(true);
        auto* select = Forms::Find<SelectDbase>();
        // With no selection form nothing was chosen; this error takes the general failure message
        // below.
        if (!select) throw dao::Error(dao::errInvalidArgument, "no database chosen");
        {
            ReadingsTable readings = OpenReadings();
            // A file of an older layout (or another program's) takes the
            // failure path, whose message points to the converter.
            if (!HasCurrentLayout(*readings.db))
                throw dao::Error(dao::errNotADatabase, "not a readings database of the current layout");
            // An empty table leaves every box empty, so Btime marks nothing shown and the stepping
            // buttons do nothing.
            if (!readings.rs->EOF_()) {
                // The cursor's last row is shown first.
                readings.rs->MoveLast();
                ShowRecord(*readings.rs);
            }
            // Closed before the form shows; each later action opens the table again.
            readings.Close();
        }
        CentreOnScreen();
        Show();
        NextRecord.setFocus();
        // The selection form is hidden only once this form shows, so after a failure it stays in
        // view.
        select->Hide();
        AnnounceReading(NextRecord);
    } catch (const dao::Error& e) {
        // Database and recordset were released as the block above unwound.
        // A file another program holds is whole: repairing or restoring it,
        // as the general message advises, would lose what that program has
        // yet to write into it.
        if (e.Number() == dao::errInUse)
            forms::MsgBox(QString::fromStdString(e.Description()));
        else
            forms::MsgBox(OpenFailureMessage);
        // The form unloads after either message.
        Unload();
    }
}

void DisplayRecord::Form_Unload()
{
    // The selection form goes with this one.
    Forms::Unload(SelectDbase::FormName);
    auto* main = Forms::Find<MDIStart>();
    if (main) {
        // Backup and restore are enabled whatever their entries say, and the loop below skips them
        // so that it does not undo this.
        main->mnuFileConfigureBackup.SetEnabled(true);
        main->mnuUtilitiesRestore.SetEnabled(true);
    }
    SetStartPanelVisible(true);
    // Every other entry goes to its closed-database state.
    if (main)
        for (const auto& entry : MDIStart::StateEntries())
            if (QLatin1String(entry.name) != "mnuFileConfigureBackup"
                && QLatin1String(entry.name) != "mnuUtilitiesRestore")
                main->Menu[entry.name].SetEnabled(!entry.enabledWhenOpen);
}

void DisplayRecord::ShowRecord(dao::Recordset& rs)
{
    const Reading reading = Reading::From(rs);
    // The bookmark is read before ShowReading and stored after it, because ShowReading clears
    // shownRow_; storing it first would lose it.
    const long long row = rs.Bookmark();
    ShowReading(reading);
    shownRow_ = row;
}

void DisplayRecord::ShowReading(const Reading& reading)
{
    // Every text is taken before the first box is written; a value without
    // one (written by another program) shows as nothing.
    const QString stored = reading.Text(Reading::Btime);
    const QString date = reading.Text(Reading::Bdate);
    std::array<QString, std::size(ValueFields)> values;
    for (std::size_t i = 0; i < values.size(); ++i)
        values[i] = reading.Text(ValueFields[i]);
    // A time kept under a format this system cannot read still shows, so the
    // reading can be stepped past, edited and deleted.
    const QString time = FormatMediumTime(stored);

    Bdates.SetText(FormatShortDate(date));
    Bdate.SetText(date);
    // If formatting yields nothing, the stored text shows as it is, which keeps Btime non-empty so
    // the reading still counts as shown.
    Btime.SetText(time.isEmpty() ? stored : time);
    for (std::size_t i = 0; i < values.size(); ++i) {
        forms::TextBox& box = ValueBox(ValueFields[i]);
        // A value longer than the box's limit (a file written elsewhere)
        // shows whole, so the edit window takes it whole.
        if (box.MaxLength() > 0) box.SetMaxLength(std::max<int>(DesignLimit(box), int(values[i].size())));
        box.SetText(values[i]);
    }
    // ShowReading alone leaves no row remembered; ShowRecord sets one after this returns.
    shownRow_.reset();
}

int DisplayRecord::DesignLimit(const forms::TextBox& box) const
{
    // Instype and Site allow 20 characters and Insamt 6; every other box gets 0.
    if (&box == &Instype || &box == &Site) return 20;
    if (&box == &Insamt) return 6;
    return 0;
}

forms::TextBox& DisplayRecord::ValueBox(Reading::Field field)
{
    switch (field) {
    case Reading::Bsugar:
        return Bsugar;
    case Reading::Bpressure:
        return Bpressure;
    case Reading::Dpressure:
        return Dpressure;
    case Reading::Bpulse:
        return Bpulse;
    case Reading::Bweight:
        return Bweight;
    case Reading::Bcomm:
        return Bcomm;
    case Reading::Instype:
        return Instype;
    case Reading::Insamt:
        return Insamt;
    case Reading::Site:
        return Site;
    case Reading::Temp:
        return Temp;
    case Reading::SPO2:
        return Spo2;
    default:
        // Any field not listed maps to Bdate when it is the date field, and to Btime otherwise.
        return field == Reading::Bdate ? Bdate : Btime;
    }
}

QString DisplayRecord::ReadingText() const
{
    // No reading shown gives an empty text, which SpokenReading replaces with its own message.
    if (Btime.Text().isEmpty()) return {};
    QStringList parts;
    // Parts follow the screen's layout, left column then right, each box's accessible name before
    // its text, joined by commas.
    for (const forms::TextBox* box : { &Bdates, &Btime, &Bsugar, &Bpressure, &Dpressure, &Bpulse, &Bweight, &Bcomm,
             &Temp, &Spo2, &Instype, &Insamt, &Site })
        parts << box->accessibleName() + QLatin1Char(' ') + box->Text();
    return parts.join(QStringLiteral(", "));
}

QString DisplayRecord::SpokenReading() const
{
    const QString reading = ReadingText();
    return reading.isEmpty() ? QStringLiteral("There are no readings.") : reading;
}

void DisplayRecord::AnnounceReading(QWidget& where)
{
    // The boxes change under the focused button, which a screen reader does
    // not follow: it is told the reading shown.
    forms::Announce(where, SpokenReading());
}

void DisplayRecord::AnnounceReading()
{
    AnnounceReading(*this);
}

void DisplayRecord::ClearRecord()
{
    for (forms::TextBox* box : { &Bdates, &Bdate, &Btime, &Bsugar, &Bpressure, &Dpressure, &Bpulse, &Bweight, &Bcomm,
             &Instype, &Insamt, &Site, &Temp, &Spo2 })
        box->SetText(QString());
    // With the boxes emptied no row is remembered either.
    shownRow_.reset();
}

void DisplayRecord::WithReadings(const std::function<void(dao::Recordset&)>& work)
{
    // With no reading shown the table is not opened at all.
    if (Btime.Text().isEmpty()) return;
    try {
        ReadingsTable readings = OpenReadings();
        work(*readings.rs);
        readings.Close();
    } catch (const dao::Error& e) {
        // The shown reading stays as it was; the engine's reason is shown.
        forms::Beep();
        // The message shows the engine's description of the error.
        forms::MsgBox(QString::fromStdString(e.Description()), forms::Buttons::OK, forms::Icon::Exclamation);
    }
}

bool DisplayRecord::FindCurrent(dao::Recordset& rs)
{
    if (!SeekShownReading(rs)) {
        // The shown reading is no longer stored: change nothing.
        forms::Beep();
        return false;
    }
    return true;
}

void DisplayRecord::FirstRecord_Click()
{
    WithReadings([this](dao::Recordset& rs) {
        // An empty table is both BOF and EOF, so nothing moves and nothing is shown.
        if (!rs.BOF()) rs.MoveFirst();
        if (!rs.BOF() && !rs.EOF_()) ShowRecord(rs);
    });
    AnnounceReading(FirstRecord);
}

void DisplayRecord::LastRecord_Click()
{
    WithReadings([this](dao::Recordset& rs) {
        // The same guards as the first-record step, from the other end.
        if (!rs.EOF_()) rs.MoveLast();
        if (!rs.BOF() && !rs.EOF_()) ShowRecord(rs);
    });
    AnnounceReading(LastRecord);
}

void DisplayRecord::NextRecord_Click()
{
    WithReadings([this](dao::Recordset& rs) {
        // The cursor must sit on the shown reading before it steps from it.
        if (!FindCurrent(rs)) return;
        rs.MoveNext();
        if (!rs.EOF_()) {
            ShowRecord(rs);
            return;
        }
        // The end of the data: a beep, and the newest reading shown again.
        forms::Beep();
        rs.MovePrevious();
        ShowRecord(rs);
    });
    AnnounceReading(NextRecord);
}

void DisplayRecord::PreviousRecord_Click()
{
    WithReadings([this](dao::Recordset& rs) {
        if (!FindCurrent(rs)) return;
        rs.MovePrevious();
        // Before the first row: a beep, and the first reading is shown again.
        if (!rs.BOF()) {
            ShowRecord(rs);
            return;
        }
        forms::Beep();
        rs.MoveFirst();
        ShowRecord(rs);
    });
    AnnounceReading(PreviousRecord);
}

void DisplayRecord::Delete_Click()
{
    bool deleted = false;
    // Named as shown before the boxes empty.
    const QString gone = QStringLiteral("The reading of %1 at %2 was deleted.").arg(Bdates.Text(), Btime.Text());
    WithReadings([this, &deleted](dao::Recordset& rs) {
        // The question is asked only after the table has opened, and never when no reading is
        // shown, since WithReadings returns first.
        if (forms::MsgBox("Are You Sure?", forms::Buttons::OKCancel, forms::Icon::Question, "Delete Reading", 1)
            != forms::vbOK)
            return;
        if (!FindCurrent(rs)) return;
        rs.Delete();
        deleted = true;
        // Cleared first, so if the table is now empty the boxes stay blank and Btime marks nothing
        // shown.
        ClearRecord();
        // The next reading is shown, or the previous one when the deleted reading was the last.
        rs.MoveNext();
        if (!rs.EOF_()) {
            ShowRecord(rs);
            return;
        }
        rs.MovePrevious();
        // BOF here means no reading remains, and the boxes stay cleared.
        if (!rs.BOF()) ShowRecord(rs);
    });
    // Said once the desktop has given the window back from the confirmation:
    // the deletion, then the reading shown now.
    if (deleted) forms::Announce(*this, gone + QLatin1Char(' ') + SpokenReading());
}

void DisplayRecord::Command1_Click()
{
    Unload();
}

void DisplayRecord::AddReadings_Click()
{
    forms::SetMousePointer(forms::vbHourglass);
    // The hourglass covers the loading of the add form.
    Forms::Load("AddRds");
    forms::SetMousePointer(forms::vbArrow);
}

void DisplayRecord::Edit_Click()
{
    // Edit, Search and Print To Screen need a shown reading; Print Report and Add Readings do not.
    if (!Btime.Text().isEmpty()) Forms::Load("EditRds");
}

void DisplayRecord::Search_Click()
{
    if (!Btime.Text().isEmpty()) Forms::Load("SearchRds");
}

void DisplayRecord::PrintToScreen_Click()
{
    if (!Btime.Text().isEmpty()) Forms::Load("DisplayScreen");
}

void DisplayRecord::PrintReport_Click()
{
    Forms::Load("PrintReports");
}

} // namespace tellora
