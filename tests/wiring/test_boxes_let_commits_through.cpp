// Every message box that follows a read of the person's file, in every
// window that reads: while the box is up, another program's commit to that
// file goes through, and the program holds no read or transaction on it.
#include "shell/shell_fixture.h"

#include "entry/addrds.h"
#include "entry/deletebydate.h"
#include "entry/editrds.h"
#include "entry/picklisteditor.h"
#include "entry/searchrds.h"
#include "listings/displayscreen.h"
#include "reports/current/printreports.h"
#include "reports/range/date_range.h"
#include "reports/range/prtinslogbydate.h"
#include "reports/range/range_fixture.h"
#include "reports/range/stdrptbydate.h"
#include "support/held_file.h"
#include "wiring.h"

#include "platform/print/printer_choice.h"
#include "platform/print/recording_printer.h"

#include <SQLiteCpp/SQLiteCpp.h>

#include <QFile>

#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace {

using namespace shelltest;

const QString File = QStringLiteral("JANE_DOE.mdb");
const QString Store = QStringLiteral("JANE_DOE.qnm");

// Another program's commit to `file`: a connection of its own that waits for
// no lock (busy timeout 0) and changes the file's header field that no
// program reads, which still needs every other read of the file ended.
// Empty when it went through, else SQLite's reason.
std::string CommitFromAnotherProgram(const QString& file)
{
    try {
        SQLite::Database other(file.toStdString(), SQLite::OPEN_READWRITE);
        other.exec("PRAGMA busy_timeout=0");
        const int version = other.execAndGet("PRAGMA user_version").getInt();
        other.exec("BEGIN IMMEDIATE");
        other.exec("PRAGMA user_version=" + std::to_string(version + 1));
        other.exec("COMMIT");
        return {};
    } catch (const SQLite::Exception& e) {
        return e.what();
    }
}

class BoxAfterARead;

struct BoxCase {
    const char* name;
    // What the person does, from the current-reading window, up to the box.
    std::function<void(BoxAfterARead&)> act;
    // The box's text, or how it begins.
    QString text;
    // The file another program commits to.
    QString file = File;
    std::optional<int> answer = {};
};

void PrintTo(const BoxCase& c, std::ostream* os)
{
    *os << c.name;
}

// The readings: two standard and injection readings, and a comment alone,
// the newest, which the current-reading window shows.
class BoxAfterARead : public ShellTest, public ::testing::WithParamInterface<BoxCase> {
public:
    using ShellTest::folder;
    using ShellTest::main;
    using ShellTest::record;

    void SetUp() override
    {
        ShellTest::SetUp();
        RegisterAllWindows();
        desk.clock = QDateTime(QDate(2024, 3, 15), QTime(9, 0));
        makeDatabase(File);
        Reading first = Reading::NothingTaken("2024-03-01", "08:00"), second = first;
        second[Reading::Bdate] = "2024-03-06";
        Reading comment = Reading::NothingTaken("2024-03-10", "20:00");
        comment[Reading::Bcomm] = "Felt fine";
        for (Reading* r : { &first, &second }) {
            (*r)[Reading::Bsugar] = "100";
            (*r)[Reading::Instype] = "Humalog";
            (*r)[Reading::Insamt] = "4";
            (*r)[Reading::Site] = "Arm";
        }
        writeReadings(File, { first, second, comment });
        open(File);
        ASSERT_NE(record(), nullptr);
        ASSERT_EQ(record()->Bdate.Text(), "2024-03-10");
    }
    void TearDown() override
    {
        dao::DefaultWorkspace().SetReadSettings({});
        ShellTest::TearDown();
    }

    // Another program holds the file for writing until the box is up: the
    // read that comes first fails.
    void HoldTheFile()
    {
        writer_ = std::make_unique<SQLite::Database>(File.toStdString(), SQLite::OPEN_READWRITE);
        writer_->exec("BEGIN EXCLUSIVE");
    }
    void LetGoOfTheFile() { writer_.reset(); }

    // Another program renames a copy over the file as the next read begins.
    void ReplaceTheFileAsItIsRead()
    {
        const QString copy = folder.file(QStringLiteral("copy.mdb"));
        ASSERT_TRUE(QFile::copy(folder.file(File), copy));
        dao::DefaultWorkspace().SetReadSettings({ .beforeRead = [copy, file = folder.file(File)] {
            std::rename(copy.toLocal8Bit().constData(), file.toLocal8Bit().constData());
        } });
    }

    // A click on an option.
    static void Choose(forms::OptionButton& option)
    {
        activate(option.window());
        QTest::mouseClick(&option, Qt::LeftButton, {}, QPoint(5, option.height() / 2));
        ASSERT_TRUE(option.Value());
    }
    // Picks the range as the person does and prints it.
    void PrintRange(DateRangeWindow* w, forms::CommandButton& print, const QDate& first, const QDate& last)
    {
        rangetest::Pick(w, first, last);
        choices.ConfirmPreset();
        click(&print);
    }
    void PrintStandardRange(bool summaryOnly, const QDate& first, const QDate& last)
    {
        main()->mnuFilePrtStdRptbyDate.Trigger();
        auto* w = Forms::Find<StdRptByDate>();
        ASSERT_NE(w, nullptr);
        Choose(summaryOnly ? w->Option2 : w->Option1);
        PrintRange(w, w->PrintRpt, first, last);
    }
    void PrintLogRange(const QDate& first, const QDate& last)
    {
        main()->mnuFilePrtInjLogByDate.Trigger();
        auto* w = Forms::Find<PrtInsLogByDate>();
        ASSERT_NE(w, nullptr);
        PrintRange(w, w->PrtLog, first, last);
    }
    // "Print Report", the report chosen, "Print".
    void PrintFromTheCurrentReading(bool log)
    {
        click(&record()->PrintReport);
        auto* w = Forms::Find<PrintReports>();
        ASSERT_NE(w, nullptr);
        Choose(log ? w->Option2 : w->Option1);
        choices.ConfirmPreset();
        click(&w->Print);
    }
    // An entry window's date and time, as picked.
    template<class Window> static void SetKey(Window* w, const QString& date, const QString& time)
    {
        ASSERT_TRUE(w->Bdates.SetStored(date));
        w->Bdate.SetText(date);
        w->Btime.SetText(time);
    }
    // The insulin names editor with one name stored.
    AddNames* NamesWithHumalog()
    {
        main()->mnuFileConfigInsNames.Trigger();
        auto* names = Forms::Find<AddNames>();
        if (names && !AddEntry(InsulinNames, Store, QStringLiteral("Humalog"))) return nullptr;
        return names;
    }

    print::ScopedCatalog catalog;
    print::ScriptedPrinterChoices choices;
    // Reads that fail on a held file fail at once.
    testsupport::BusyTimeout quick { std::chrono::milliseconds(50) };

private:
    std::unique_ptr<SQLite::Database> writer_;
};

TEST_P(BoxAfterARead, LetsAnotherProgramCommitWhileItIsUp)
{
    const BoxCase& c = GetParam();
    std::vector<std::string> commits;
    desk.onMessage = [&](const forms::MessageBoxCall&) {
        LetGoOfTheFile();
        commits.push_back(CommitFromAnotherProgram(folder.file(c.file)));
    };
    if (c.answer) desk.answerNext(*c.answer);
    c.act(*this);
    flushDeletes();
    ASSERT_EQ(desk.messages.size(), 1u);
    EXPECT_TRUE(desk.messages[0].text.startsWith(c.text)) << desk.messages[0].text.toStdString();
    EXPECT_EQ(commits.at(0), "");
    // The fixture's own end asks too: the box came up over no held file.
}

QDate March(int day)
{
    return QDate(2024, 3, day);
}

INSTANTIATE_TEST_SUITE_P(EveryWindowThatReads, BoxAfterARead,
    ::testing::Values(
        // Reports from the current reading (the comment alone: nothing to print).
        BoxCase { "StandardReportWithNothingToPrint", [](BoxAfterARead& t) { t.PrintFromTheCurrentReading(false); },
            reports::NothingToPrintMessage },
        BoxCase { "InjectionLogWithNothingToPrint", [](BoxAfterARead& t) { t.PrintFromTheCurrentReading(true); },
            NorReadingsMessage },
        // Reports over a range with readings after it: the walk ends at the
        // range's end, not the table's.
        BoxCase { "RangeReportWithNothingToPrint",
            [](BoxAfterARead& t) { t.PrintStandardRange(false, March(2), March(4)); }, reports::NothingToPrintMessage },
        BoxCase { "RangeSummaryWithNothingToPrint",
            [](BoxAfterARead& t) { t.PrintStandardRange(true, March(2), March(4)); }, reports::NothingToPrintMessage },
        BoxCase { "RangeLogWithNothingToPrint", [](BoxAfterARead& t) { t.PrintLogRange(March(2), March(4)); },
            reports::NothingToPrintMessage },
        BoxCase { "RangeReportWhosePrinterFails",
            [](BoxAfterARead& t) {
                t.catalog.recorder()->FailAt(print::OpKind::Text, 12);
                t.PrintStandardRange(false, March(1), March(6));
            },
            CheckPrinterMessage },
        BoxCase { "RangeLogWhosePrinterFails",
            [](BoxAfterARead& t) {
                t.catalog.recorder()->FailAt(print::OpKind::Text, 12);
                t.PrintLogRange(March(1), March(6));
            },
            RangeLogFailureMessage },
        // Listings and charts.
        BoxCase { "ListingThatCannotRead",
            [](BoxAfterARead& t) {
                click(&t.record()->PrintToScreen);
                t.HoldTheFile();
                click(&Forms::Find<DisplayScreen>()->DisplayRpt);
            },
            "" },
        BoxCase { "ChartOverAReplacedFile",
            [](BoxAfterARead& t) {
                t.ReplaceTheFileAsItIsRead();
                t.main()->Menu["barchart6"].Trigger();
            },
            FileReplacedText() },
        // The current-reading window.
        BoxCase { "DeleteConfirmation", [](BoxAfterARead& t) { click(&t.record()->Delete); }, "Are You Sure?", File,
            forms::vbCancel },
        BoxCase { "StepThatCannotRead",
            [](BoxAfterARead& t) {
                t.HoldTheFile();
                click(&t.record()->PreviousRecord);
            },
            "" },
        // Entry windows.
        BoxCase { "AddedReadingThatExists",
            [](BoxAfterARead& t) {
                click(&t.record()->AddReadings);
                auto* add = Forms::Find<AddRds>();
                BoxAfterARead::SetKey(add, "2024-03-06", "8:00 AM");
                click(&add->SaveRd);
            },
            DuplicateMessage },
        BoxCase { "EditedReadingThatExists",
            [](BoxAfterARead& t) {
                click(&t.record()->Edit);
                auto* edit = Forms::Find<EditRds>();
                BoxAfterARead::SetKey(edit, "2024-03-06", "8:00 AM");
                click(&edit->Save);
            },
            DuplicateMessage },
        BoxCase { "EditedReadingGone",
            [](BoxAfterARead& t) {
                click(&t.record()->Edit);
                SQLite::Database other(t.folder.file(File).toStdString(), SQLite::OPEN_READWRITE);
                other.exec("DELETE FROM BLOOD WHERE Bdate = '2024-03-10'");
                auto* edit = Forms::Find<EditRds>();
                edit->Bsugar.SetText("140");
                click(&edit->Save);
            },
            EditedReadingGoneMessage },
        BoxCase { "SearchThatFindsNothing",
            [](BoxAfterARead& t) {
                click(&t.record()->Search);
                auto* search = Forms::Find<SearchRds>();
                ASSERT_TRUE(search->Bdates.SetStored("2024-03-20"));
                search->Bdate.SetText("2024-03-20");
                click(&search->Search);
            },
            NothingFoundMessage },
        BoxCase { "SearchThatCannotRead",
            [](BoxAfterARead& t) {
                click(&t.record()->Search);
                t.HoldTheFile();
                click(&Forms::Find<SearchRds>()->Search);
            },
            SearchFailedMessage },
        BoxCase { "DeletionBeforeTheFirstReading",
            [](BoxAfterARead& t) {
                t.main()->mnuUtilitiesDeleteByDate.Trigger();
                auto* del = Forms::Find<DeleteByDate>();
                ASSERT_TRUE(del->Bdates.SetStored("2024-02-01"));
                del->Bdate.SetText("2024-02-01");
                click(&del->Delete);
            },
            NothingToDeleteMessage },
        BoxCase { "NameAlreadyStored",
            [](BoxAfterARead& t) {
                auto* names = t.NamesWithHumalog();
                ASSERT_NE(names, nullptr);
                click(&names->AddNewName);
                names->InsName.SetText("Humalog");
                click(&names->AddSave);
            },
            InsulinNamesEditor.alreadyStored, Store },
        BoxCase { "NameToDeleteNotStored",
            [](BoxAfterARead& t) {
                auto* names = t.NamesWithHumalog();
                ASSERT_NE(names, nullptr);
                click(&names->DeleteName);
                names->InsName.SetText("Novolog");
                click(&names->Delete);
            },
            InsulinNamesEditor.noMatch, Store }),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
