/*
 * Prints the standard report and the injection log from the readings table, and also works out
 * report plans and summary texts without printing. A standard report walks the readings twice
 * through one Readings cursor. Plan counts pages and gathers the extremes and half-day sums. The
 * printing walk then places rows with a fresh DataPageLines, so its page breaks match the planned
 * total, and feeds each printed row to the overall sums. The injection log counts its rows first
 * for the same reason. Both print through print::current(), put the current folder back on every
 * exit, and turn a platform::Error from database or printer into a killed document and a failure
 * message.
 */
#include "report_engine.h"

#include "layout/page_layout.h"

#include "shell/format.h"
#include "shell/shell.h"

#include "platform/dao/dao.h"
#include "platform/dao/step_cursor.h"
#include "platform/forms/accessible.h"
#include "platform/print/devices.h"
#include "platform/print/printer.h"

#include <QDir>

#include <memory>

namespace tellora::reports {

using print::Printer;

DataPageLines::Placement DataPageLines::Place(bool hasComment)
{
    Placement at;
    if (++line_ == 61) {
        ++page_;
        line_ = 11;
        at.rowOpensPage = true;
    }
    at.rowLine = line_;
    if (hasComment) {
        if (line_ > 59) {
            ++page_;
            line_ = 11;
            at.commentOpensPage = true;
        } else {
            ++line_;
        }
        at.commentLine = line_;
    }
    return at;
}

namespace {

// The open database with a cursor on BLOOD in the order of Readings, closed
// when it goes out of scope whatever happened.
class Readings {
public:
    // In the two printing functions this is built inside the try block, so a database that will
    // not open reaches their failure path.
    Readings()
        : table_(OpenReadingsCursor())
    {
        // Names looked up once, not for every reading of a long walk.
        for (int f = 0; f < Reading::FieldCount; ++f)
            positions_[f] = table_.rs->FieldPosition(ReadingFields[f].name);
    }
    // The cursor ends before its database, which closes as it goes.
    ~Readings() { table_.rs.reset(); }
    // Copying is removed so that only one object owns and ends the cursor.
    Readings(const Readings&) = delete;
    Readings& operator=(const Readings&) = delete;
    // Calls `visit` with every reading of the walk, in index order.
    template<class F> void Walk(const ReportWalk& walk, F&& visit)
    {
        dao::StepCursor& c = *table_.rs;
        // Every walk seeks its own start, so the same Readings can be walked again, as
        // PrintStandardReport does after Plan.
        walk.seekFirst(c);
        // One Reading is reused, and every field is overwritten at each step, so visit must copy
        // anything it keeps.
        Reading r;
        for (; !c.EOF_(); c.MoveNext()) {
            for (int f = 0; f < Reading::FieldCount; ++f)
                r.values[f] = c.ValueAt(positions_[f]);
            // endsAt sees each reading before visit does; the first one it accepts is not visited
            // and ends the walk.
            if (walk.endsAt && walk.endsAt(r)) return;
            visit(r);
        }
    }

private:
    ReadingsCursor table_;
    std::array<int, Reading::FieldCount> positions_ {};
};

// Puts the folder that was current back however the report ends.
class FolderKeeper {
public:
    FolderKeeper()
        : saved_(QDir::currentPath())
    {
    }
    ~FolderKeeper() { QDir::setCurrent(saved_); }

private:
    QString saved_;
};

void Fail(const ReportFailure& failure)
{
    // The beep, when asked for, comes before the modal box; PrintStandardReport passes a
    // default-built failure.
    if (failure.beep) forms::Beep();
    forms::MsgBox(failure.text, forms::Buttons::OK, failure.icon, failure.title);
}

// A report delivered: where it went is heard, for a PDF file its name and
// folder, which nothing on screen shows.
void SayPrinted(const Printer& p)
{
    forms::AnnounceResult(QStringLiteral("The report was printed to %1.").arg(print::DeliveredTo(p)));
}

QString Trimmed(const Reading& r, Reading::Field f)
{
    // Only trailing blanks go, so "120  " prints as "120" while leading blanks stay.
    QString text = r.Text(f);
    while (text.endsWith(QLatin1Char(' ')))
        text.chop(1);
    return text;
}

// One data row at y = line, every value as stored.
void PrintRow(Printer& p, const Reading& r, int line)
{
    const float y = float(line);
    PrintAt(p, 10, y, FormatShortDate(r.Text(Reading::Bdate)));
    PrintAt(p, 19, y, FormatMediumTime(r.Text(Reading::Btime)));
    // Kept in MeasureFields order; the two pressures are trimmed so that "120 " and "80" print
    // together as "120/80" in one centred column.
    const std::array<QString, MeasureCount> texts
        = { r.Text(Reading::Bsugar), Trimmed(r, Reading::Bpressure), Trimmed(r, Reading::Dpressure),
              r.Text(Reading::Bpulse), r.Text(Reading::Bweight), r.Text(Reading::Temp), r.Text(Reading::SPO2) };
    PrintCentred(p, 31, y, texts[0]);
    PrintCentred(p, 39, y, texts[1] + QLatin1Char('/') + texts[2]);
    PrintCentred(p, 48, y, texts[3]);
    PrintCentred(p, 58, y, texts[4]);
    PrintCentred(p, 66, y, texts[5]);
    PrintCentred(p, 72.5f, y, texts[6]);
}

// ---- Summary pages ---------------------------------------------------------

enum class Stat { Lowest, Highest, LowestAm, HighestAm, LowestPm, HighestPm, AmAverage, PmAverage, Overall };

struct SummaryLine {
    int row;
    QString text;
};

QString StatText(const MeasureTexts& t, Stat s)
{
    // Each half-day extreme prints value, date and time three blanks apart; before any reading
    // counts, this is "No Readings" followed by the blanks, since date and time are still empty.
    auto halfDay = [](const HalfDayText& h) { return h.value + "   " + h.date + "   " + h.time; };
    switch (s) {
    case Stat::Lowest:
        return t.lowest;
    case Stat::Highest:
        return t.highest;
    case Stat::LowestAm:
        return halfDay(t.lowestAm);
    case Stat::HighestAm:
        return halfDay(t.highestAm);
    case Stat::LowestPm:
        return halfDay(t.lowestPm);
    case Stat::HighestPm:
        return halfDay(t.highestPm);
    case Stat::AmAverage:
        return t.amAverage;
    case Stat::PmAverage:
        return t.pmAverage;
    case Stat::Overall:
        return t.overallAverage;
    }
    // Reached only for a value outside Stat, and then nothing prints.
    return {};
}

// The nine lines of one measure's block, from `row` on: lowest, highest, the
// four half-day extremes, the morning, afternoon and overall averages.
void Block(std::vector<SummaryLine>& out, int row, const SummaryTexts& texts, Measure m, const QString& name,
    const QString& lowestName = {})
{
    const MeasureTexts& t = texts[int(m)];
    // lowestName replaces name in the first line only; the other eight use name.
    const QString low = lowestName.isEmpty() ? name : lowestName;
    const std::pair<QString, Stat> lines[] = {
        { "Lowest " + low, Stat::Lowest },
        { "Highest " + name, Stat::Highest },
        { "Lowest AM " + name, Stat::LowestAm },
        { "Highest AM " + name, Stat::HighestAm },
        { "Lowest PM " + name, Stat::LowestPm },
        { "Highest PM " + name, Stat::HighestPm },
        { "Average AM " + name, Stat::AmAverage },
        { "Average PM " + name, Stat::PmAverage },
        { "Average " + name, Stat::Overall },
    };
    // Rows run from row to row+8: Blood Sugar starting at 9 fills rows 9 to 17.
    for (const auto& [label, stat] : lines)
        out.push_back({ row++, label + " Reading: " + StatText(t, stat) });
}

void Pressures(std::vector<SummaryLine>& out, const SummaryTexts& texts)
{
    const MeasureTexts& sys = texts[int(Measure::Systolic)];
    const MeasureTexts& dia = texts[int(Measure::Diastolic)];
    // The pressures fill rows 19 to 35: systolic extremes 19 to 24, diastolic 25 to 30, the four
    // half-day averages 31 to 34, and the combined average on 35.
    int row = 19;
    for (const auto& [t, name] : { std::pair { &sys, "Systolic" }, std::pair { &dia, "Diastolic" } }) {
        const QString n = QString::fromLatin1(name);
        for (const auto& [prefix, stat] :
            { std::pair { "Lowest ", Stat::Lowest }, std::pair { "Highest ", Stat::Highest },
                std::pair { "Lowest AM ", Stat::LowestAm }, std::pair { "Highest AM ", Stat::HighestAm },
                std::pair { "Lowest PM ", Stat::LowestPm }, std::pair { "Highest PM ", Stat::HighestPm } })
            out.push_back({ row++, prefix + n + " Reading: " + StatText(*t, stat) });
    }
    out.push_back({ row++, "Average AM Systolic Reading: " + sys.amAverage });
    out.push_back({ row++, "Average PM Systolic Reading: " + sys.pmAverage });
    out.push_back({ row++, "Average AM Diastolic Reading: " + dia.amAverage });
    out.push_back({ row++, "Average PM Diastolic Reading: " + dia.pmAverage });
    // The overall line joins the systolic and diastolic averages with a slash, as each data row
    // shows its pressures.
    out.push_back({ row, "Average Blood Pressure Reading: " + sys.overallAverage + "/" + dia.overallAverage });
}

void Notices(std::vector<SummaryLine>& out, int row)
{
    // Two lines at row and row+1: 57 and 58 on the first summary page, 29 and 30 on the second.
    out.push_back(
        { row, "The author of this application assumes NO liability for the use or misuse of the above information." });
    out.push_back({ row + 1, "This application in NOT intended to replace professional medical care." });
}

void SummaryHeader(
    std::vector<SummaryLine>& out, const ReportDescription& report, const QString& pageText, const QString& totalText)
{
    // Rows 4 to 7 on both summary pages; the blocks begin at row 9.
    out.push_back({ 4, "NAME: " + report.name });
    out.push_back({ 5, report.pageDateLine() });
    out.push_back({ 6, "PAGE #: " + pageText + " OF " + totalText });
    out.push_back({ 7, "Summary Page" });
}

void PrintLines(Printer& p, const std::vector<SummaryLine>& lines)
{
    for (const SummaryLine& l : lines)
        PrintAt(p, 10, float(l.row), l.text);
}

// The two summary pages, the first on the page the caller has begun.
void PrintSummaryPages(Printer& p, const ReportDescription& report, const SummaryTexts& texts, int firstPage, int total)
{
    // The page is set up before any summary line prints, just as each data page is after its
    // header.
    SetUpReportPage(p);
    std::vector<SummaryLine> first;
    SummaryHeader(first, report, NumberText(firstPage), NumberText(total));
    Block(first, 9, texts, Measure::Sugar, "Blood Sugar");
    Pressures(first, texts);
    // Pulse fills 37 to 45 and Weight 47 to 55, each leaving one blank row after the block above,
    // which ends on 35 and 45.
    Block(first, 37, texts, Measure::Pulse, "Pulse");
    Block(first, 47, texts, Measure::Weight, "Weight");
    Notices(first, 57);
    PrintLines(p, first);

    // The second summary page begins here; ending the document is left to the caller.
    p.NewPage();
    std::vector<SummaryLine> second;
    SummaryHeader(second, report, NumberText(firstPage + 1), NumberText(total));
    Block(second, 9, texts, Measure::Temperature, "Temperature", "Temerature");
    Block(second, 19, texts, Measure::Spo2, "SPO2");
    Notices(second, 29);
    PrintLines(p, second);
}

// Pages and statistics in one pass: both see the same readings.
ReportPlan Plan(Readings& readings, const ReportDescription& report)
{
    // The statistics take the report's averaging rules; the line counter starts empty.
    ReportPlan plan { {}, SummaryStatistics(report.averages) };
    readings.Walk(report.walk, [&](const Reading& r) {
        // The same filter as the printing walk, so both passes place exactly the same rows.
        if (!r.IsStandard()) return;
        plan.lines.Place(r.Holds(Reading::Bcomm));
        // Only extremes and half-day sums come from this pass; the overall sums are added as rows
        // print.
        plan.stats.AddReading(r);
    });
    return plan;
}

} // namespace

ReportPlan PlanStandardReport(const ReportDescription& report)
{
    // Opens its own cursor, which ends when this returns.
    Readings readings;
    return Plan(readings, report);
}

ReportOutcome PrintStandardReport(const ReportDescription& report)
{
    // This returns before the hourglass is set, so there is no pointer to restore.
    if (!ReadingShown()) {
        forms::MsgBox(QString::fromLatin1(NothingToPrintMessage));
        return ReportOutcome::NoReadingShown;
    }
    forms::SetMousePointer(forms::vbHourglass);
    Printer& p = print::current();
    const FolderKeeper folder;
    try {
        Readings readings;
        ReportPlan plan = Plan(readings, report);
        const DataPageLines& counting = plan.lines;
        SummaryStatistics& stats = plan.stats;
        // No standard reading in the walk. The pointer is restored here because this return skips
        // the one at the end.
        if (counting.Empty()) {
            forms::SetMousePointer(forms::vbArrow);
            forms::MsgBox(QString::fromLatin1(NothingToPrintMessage));
            return ReportOutcome::NothingToPrint;
        }
        // Data pages plus two summary pages: with Pages() of 3, total is 5 and the summaries are
        // pages 4 and 5. Without data pages, total is 2.
        const int total = report.dataPages ? counting.Pages() + 2 : 2;

        // A document left open by anyone before is not ours to finish.
        p.KillDoc();
        p.SetOrientation(print::PageOrientation::Portrait);
        SetUpReportPage(p);
        int page = 1;
        if (report.dataPages) {
            PrintPageHeader(p, page, total, report.name, report.pageDateLine());
            // A fresh counter rather than plan.lines: placing the same rows again gives the same
            // breaks, so the header page numbers agree with total.
            DataPageLines lines;
            // Each later page is begun, numbered, given its header and then set up, in that order.
            auto openPage = [&] {
                p.NewPage();
                ++page;
                PrintPageHeader(p, page, total, report.name, report.pageDateLine());
                SetUpReportPage(p);
            };
            readings.Walk(report.walk, [&](const Reading& r) {
                if (!r.IsStandard()) return;
                const bool comment = r.Holds(Reading::Bcomm);
                const DataPageLines::Placement at = lines.Place(comment);
                if (at.rowOpensPage) openPage();
                PrintRow(p, r, at.rowLine);
                // The overall sums come only from rows printed here.
                stats.AddPrintedRow(r);
                if (comment) {
                    if (at.commentOpensPage) openPage();
                    PrintAt(p, 10, float(at.commentLine), "Comments: " + r.Text(Reading::Bcomm));
                }
            });
            // The summaries start on a fresh page numbered after the last data page.
            ++page;
            p.NewPage();
        } else {
            // Without data pages the overall sums still need every standard reading; page stays 1,
            // so the summaries open the document.
            readings.Walk(report.walk, [&](const Reading& r) {
                if (r.IsStandard()) stats.AddPrintedRow(r);
            });
        }
        PrintSummaryPages(p, report, stats.Texts(), page, total);
        p.EndDoc();
        SayPrinted(p);
    } catch (const platform::Error&) {
        // A database that will not open or read, or a failing printer.
        p.KillDoc();
        // The pointer is restored before the modal failure box, as on the other early return.
        forms::SetMousePointer(forms::vbArrow);
        Fail(ReportFailure {});
        return ReportOutcome::Failed;
    }
    forms::SetMousePointer(forms::vbArrow);
    return ReportOutcome::Printed;
}

ReportOutcome PrintInjectionLog(const ReportDescription& report)
{
    Printer& p = print::current();
    const FolderKeeper folder;
    auto failed = [&](void) {
        p.KillDoc();
        p.SetOrientation(print::PageOrientation::Portrait);
        Fail(report.logFailure);
        return ReportOutcome::Failed;
    };
    try {
        Readings readings;
        std::int64_t count = 0;
        // The first pass only counts injections, adding 1 or 0 each, so every header can show the
        // page total.
        readings.Walk(report.walk, [&](const Reading& r) { count += r.IsInjection(); });
        if (count == 0) {
            forms::MsgBox(report.logNothingToPrint);
            return ReportOutcome::NothingToPrint;
        }
        // Rounds up: one row more than a full page gives two pages.
        const std::int64_t pages = (count + LogRowsPerPage - 1) / LogRowsPerPage;

        p.KillDoc();
        // The log prints landscape; portrait is set back after EndDoc, and by failed() on an
        // error.
        p.SetOrientation(print::PageOrientation::Landscape);
        SetUpLogPage(p);
        std::int64_t page = 1, remaining = count;
        int rows = 0;
        float y = LogFirstRowY;
        // The header shows page of pages, then the grid is drawn beneath it.
        auto header = [&] {
            PrintLogPageHeader(p, int(page), int(pages), report.name, report.logDateLine());
            DrawLogGrid(p);
        };
        header();
        readings.Walk(report.walk, [&](const Reading& r) {
            if (!r.IsInjection()) return;
            const QString items[6] = { FormatShortDate(r.Text(Reading::Bdate)),
                FormatMediumTime(r.Text(Reading::Btime)), r.Text(Reading::Bsugar), r.Text(Reading::Instype),
                r.Text(Reading::Insamt), r.Text(Reading::Site) };
            for (int i = 0; i < 6; ++i)
                PrintCentred(p, LogColumnCentres[i], y, items[i]);
            y += LogRowPitch;
            // remaining counts rows not yet printed. With exactly two full pages of injections it
            // reaches 0 on the last row, so no empty third page is begun.
            --remaining;
            // A page is begun only when another row is sure to follow.
            if (++rows == LogRowsPerPage && remaining > 0) {
                p.NewPage();
                ++page;
                header();
                // On later pages setup follows the header, while the first page was set up before
                // its header.
                SetUpLogPage(p);
                y = LogFirstRowY;
                rows = 0;
            }
        });
        p.EndDoc();
        SayPrinted(p);
        p.SetOrientation(print::PageOrientation::Portrait);
    } catch (const platform::Error&) {
        return failed();
    }
    return ReportOutcome::Printed;
}

SummaryTexts SummaryOf(const ReportDescription& report)
{
    Readings readings;
    // Each standard reading counts both for the extremes and as a printed row, so the texts are
    // those of a report in which every row prints.
    SummaryStatistics stats(report.averages);
    readings.Walk(report.walk, [&](const Reading& r) {
        if (!r.IsStandard()) return;
        stats.AddReading(r);
        stats.AddPrintedRow(r);
    });
    return stats.Texts();
}

} // namespace tellora::reports
