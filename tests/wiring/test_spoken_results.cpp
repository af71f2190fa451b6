// Every command whose result nothing on screen says (or that closes the
// window it ran in) says it once to a screen reader, in the window the
// person is back in, after any message the command shows.
#include "shell/shell_fixture.h"

#include "charts/window/chart_window.h"
#include "maintenance/windows/cback.h"
#include "maintenance/windows/compactdbase.h"
#include "model/picklist.h"
#include "reports/current/printreports.h"
#include "wiring.h"

#include "platform/print/devices.h"
#include "platform/print/printer_choice.h"
#include "platform/print/recording_printer.h"
#include "support/heard.h"

#include <QTemporaryDir>

#include <cctype>
#include <functional>

// Checks, once per command, what that command speaks to a screen reader. Each SpokenResult row has
// four parts: a setup step, the clicks that run the command, the one expected utterance, and the
// window that must hold focus when it is spoken. The SpokenResults fixture provides an ANN_LEE
// database helper, a double-click helper for maintenance windows, and temporary folders for PDFs
// and backups. Printing goes to a catalog holding a single PDF printer. The QString PrintTo
// overload lets gtest show failing strings in quotes.
inline void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}

namespace {

using namespace shelltest;

// Declared ahead because SpokenResult's functions take SpokenResults&, and SpokenResults in turn
// derives from WithParamInterface<SpokenResult>.
class SpokenResults;

struct SpokenResult {
    // Printed by PrintTo in failure output and, stripped to letters and digits, used as the test
    // name suffix.
    const char* command;
    // Leaves the program as the person has it before the command.
    std::function<void(SpokenResults&)> before;
    // Runs the command as the person does.
    std::function<void(SpokenResults&)> run;
    // A function rather than a string, because some expected texts depend on fixture state such as
    // the temporary folder paths or the locale's short date.
    std::function<QString(SpokenResults&)> said;
    // The window whose control holds the focus as the result is said.
    std::function<QWidget*(SpokenResults&)> heardIn;
    // The message the command shows first, if any.
    QString message = {};
};

// Prints only the label, so gtest shows a readable parameter instead of the bytes of the
// std::function members.
void PrintTo(const SpokenResult& c, std::ostream* os)
{
    *os << c.command;
}

class SpokenResults : public ShellTest, public ::testing::WithParamInterface<SpokenResult> {
public:
    void SetUp() override
    {
        ShellTest::SetUp();
        RegisterAllWindows();
    }

    using ShellTest::main;
    using ShellTest::makeDatabase;
    using ShellTest::panel;
    using ShellTest::record;

    // A failed ASSERT here ends only this helper, not the calling test.
    void Open(const std::vector<Row>& rows = {})
    {
        makeDatabase("ANN_LEE.mdb", rows);
        open("ANN_LEE.mdb");
        ASSERT_NE(record(), nullptr);
        activate(record());
    }

    // A double-click on a file in a maintenance window.
    void Choose(const char* window, const QString& file)
    {
        // Mouse events on an item view go to its viewport, so the double-click lands at the centre
        // of the selected item's rectangle there.
        auto* w = dynamic_cast<MaintenanceForm*>(Forms::Find(window));
        ASSERT_NE(w, nullptr);
        activate(w);
        ASSERT_TRUE(w->File1.SelectFile(file));
        QTest::mouseDClick(
            w->File1.viewport(), Qt::LeftButton, {}, w->File1.visualItemRect(w->File1.currentItem()).center());
    }

    // Native separators, because the spoken path is compared character by character.
    QString PdfFolder() const { return QDir::toNativeSeparators(documents.path()); }

    // Members initialise in declaration order, so documents already has a path when catalog below
    // builds the PDF printer's file name from it.
    QTemporaryDir documents, backup;
    // For the fixture's lifetime, the only printer offered writes Tellora.pdf in documents.
    print::ScopedCatalog catalog { std::make_shared<print::FixedCatalog>(
        std::vector<std::shared_ptr<print::PrinterDevice>> {
            std::make_shared<print::PdfPrinter>(QDir(documents.path()).filePath("Tellora.pdf")) }) };
    // Print cases call ConfirmPreset on this before clicking Print, so an answer is ready when the
    // command asks for a printer.
    print::ScriptedPrinterChoices choices;
};

TEST_P(SpokenResults, AreSaidOnceInTheWindowThePersonIsBackIn)
{
    const SpokenResult& c = GetParam();
    c.before(*this);
    // Runs the events queued by the setup before the listener below is made.
    QCoreApplication::processEvents();
    testsupport::Heard heard;
    std::size_t saidWhileTheBoxWasUp = 0;
    desk.onMessage = [&](const forms::MessageBoxCall&) { saidWhileTheBoxWasUp = heard.said.size(); };

    c.run(*this);
    // Waits up to 2000 ms for the first utterance; the extra 50 ms lets a second one arrive, which
    // would then fail the one-element comparison.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !heard.said.empty(); }, 2000));
    QTest::qWait(50);
    ASSERT_EQ(heard.Texts(), std::vector<QString> { c.said(*this) });
    // The object the utterance was attached to; its window() is compared with heardIn.
    auto* at = qobject_cast<QWidget*>(heard.said[0].at);
    ASSERT_NE(at, nullptr);
    EXPECT_EQ(at->window(), c.heardIn(*this)) << at->objectName().toStdString();
    QStringList shown;
    for (const auto& m : desk.messages)
        shown << m.text;
    // An empty message means the command must show no message box at all.
    EXPECT_EQ(shown, c.message.isEmpty() ? QStringList() : QStringList { c.message });
    EXPECT_EQ(saidWhileTheBoxWasUp, 0u);
}

auto backAtThePanel = [](SpokenResults& t) -> QWidget* { return t.panel(); };
auto backAtTheReading = [](SpokenResults& t) -> QWidget* { return t.record(); };
auto nothingBefore = [](SpokenResults&) {};
// Wraps fixed text in the function shape that said expects.
auto saying = [](QString text) { return [text](SpokenResults&) { return text; }; };

INSTANTIATE_TEST_SUITE_P(Commands, SpokenResults,
    ::testing::Values(SpokenResult { "Create New Database", nothingBefore,
                          [](SpokenResults& t) {
                              click(&t.panel()->Command1);
                              auto* w = Forms::Find<MakeDatabase>();
                              ASSERT_NE(w, nullptr);
                              activate(w);
                              QTest::keyClicks(&w->FirstName, "ann");
                              QTest::keyClicks(&w->LastName, "lee");
                              click(&w->CreateDatabase);
                          },
                          saying("The database ANN_LEE.mdb was created."), backAtThePanel },
        SpokenResult { "Delete Reading",
            [](SpokenResults& t) {
                // The only reading, so deleting it also yields "There are no readings."
                t.Open({ { "2024-03-05", "08:30", "120" } });
            },
            [](SpokenResults& t) { click(&t.record()->Delete); },
            [](SpokenResults&) {
                // FormatShortDate keeps the expected date in the same locale format the program
                // speaks.
                return "The reading of " + FormatShortDate("2024-03-05")
                    + " at 08:30 AM was deleted. There are no readings.";
            },
            backAtTheReading, "Are You Sure?" },
        SpokenResult { "Compact a Database", [](SpokenResults& t) { t.makeDatabase("ANN_LEE.mdb"); },
            [](SpokenResults& t) {
                ASSERT_TRUE(t.main()->mnuUtilitiesCompact.Trigger());
                t.Choose(CompactDbase::FormName, "ANN_LEE.mdb");
            },
            saying("The database ANN_LEE.mdb was compacted."), backAtThePanel },
        SpokenResult { "Repair a Database", [](SpokenResults& t) { t.makeDatabase("ANN_LEE.mdb"); },
            [](SpokenResults& t) {
                ASSERT_TRUE(t.main()->mnuUtilitiesRepair.Trigger());
                t.Choose(RepairDbase::FormName, "ANN_LEE.mdb");
            },
            saying("The database ANN_LEE.mdb was repaired."), backAtThePanel,
            "YOU SHOULD RUN THE COMPACT UTILITY AFTER REPAIRING THE DATABASE" },
        SpokenResult { "Compact Insulin Names Database",
            [](SpokenResults& t) {
                // Creates the insulin names store so there is a file to compact; the injection
                // sites case below deliberately has none.
                CreateStore(InsulinNames, "ANN_LEE.qnm");
                t.Open();
            },
            [](SpokenResults& t) { ASSERT_TRUE(t.main()->mnuUtilitiesCompINDbase.Trigger()); },
            saying("The insulin names database was compacted."), backAtTheReading },
        SpokenResult { "Compact Injection Sites Database (none made yet)", [](SpokenResults& t) { t.Open(); },
            [](SpokenResults& t) { ASSERT_TRUE(t.main()->mnuUtilitiesCompISDbase.Trigger()); },
            saying("There is no injection sites database to compact."), backAtTheReading },
        SpokenResult { "Save in Configure Backup", nothingBefore,
            [](SpokenResults& t) {
                ASSERT_TRUE(t.main()->mnuFileConfigureBackup.Trigger());
                auto* w = Forms::Find<Cback>();
                ASSERT_NE(w, nullptr);
                click(&w->Browse);
                auto* b = Forms::Find<Brow>();
                ASSERT_NE(b, nullptr);
                // Points the browse window at the temporary backup folder; the expected text names
                // that same path.
                ASSERT_TRUE(b->Dir1.SetPath(t.backup.path()));
                click(&b->Save);
                click(&w->SaveCon);
            },
            [](SpokenResults& t) { return QStringLiteral("The backup folder %1 was saved.").arg(t.backup.path()); },
            backAtThePanel },
        SpokenResult { "Print Report to a PDF file",
            [](SpokenResults& t) {
                t.Open({ { "2024-03-05", "08:30", "120" } });
            },
            [](SpokenResults& t) {
                click(&t.record()->PrintReport);
                auto* w = Forms::Find<PrintReports>();
                ASSERT_NE(w, nullptr);
                // Must come before the click, since printing asks for a printer choice at once.
                t.choices.ConfirmPreset();
                click(&w->Print);
            },
            [](SpokenResults& t) {
                return "The report was printed to Tellora.pdf in the folder " + t.PdfFolder() + ".";
            },
            backAtTheReading },
        SpokenResult { "Print a chart to a PDF file",
            [](SpokenResults& t) {
                t.Open({ { "2024-03-05", "08:30", "120" } });
                // The chart window is opened in setup so that the command itself is only the print
                // click.
                ASSERT_TRUE(t.main()->Menu["mnuGraphicsBar1"].Trigger());
            },
            [](SpokenResults& t) {
                auto* w = dynamic_cast<ChartWindow*>(Forms::Find(MDIStart::ChartWindowOf("mnuGraphicsBar1")));
                ASSERT_NE(w, nullptr);
                t.choices.ConfirmPreset();
                click(&w->PrintChart);
            },
            [](SpokenResults& t) {
                return "The chart was printed to Tellora.pdf in the folder " + t.PdfFolder() + ".";
            },
            [](SpokenResults&) -> QWidget* { return Forms::Find(MDIStart::ChartWindowOf("mnuGraphicsBar1")); } }),
    [](const ::testing::TestParamInfo<SpokenResult>& info) {
        // Keeps only letters and digits, because gtest names allow nothing else; "Compact
        // Injection Sites Database (none made yet)" becomes
        // "CompactInjectionSitesDatabasenonemadeyet".
        std::string name;
        for (const char* c = info.param.command; *c; ++c)
            if (std::isalnum(static_cast<unsigned char>(*c))) name += *c;
        return name;
    });

} // namespace
