// Another program holding the readings file or a pick-list store while a
// window saves: a brief hold is waited out and the step lands; a hold longer
// than the busy timeout is reported as the file in use, with the window and
// what was typed into it kept and nothing stored.
#include "entry_fixture.h"

#include "entry/addrds.h"
#include "entry/deletebydate.h"
#include "entry/editrds.h"
#include "entry/picklisteditor.h"
#include "model/picklist.h"

#include "shell/mdistart.h"

#include "support/held_file.h"

#include <functional>

using namespace entrytest;
using namespace tellora;
using namespace std::chrono_literals;
using testsupport::HeldFile;

namespace {

// Qnm and Qst name the two pick-list store files beside the readings database. They are built from
// the same Base that SetUp gives the record, so the file a case holds is the one its window saves
// to.
const QString Qnm = Base + ".qnm";
const QString Qst = Base + ".qst";
// InUse is the ending every in-use report shares, with %1 the held file's name. ExpectInUse
// matches only that ending, so a window may put its own words before it. The pick-list cases
// compare the whole text instead.
const QString InUse = QStringLiteral("The database '%1' is in use by another program.");

// This declaration has to come first because SaveCase's std::function members take a HeldEntry&
// before the class is defined.
class HeldEntry;

// One window's save: `prepare` opens the window and types; `save` is the
// button pressed while the file is held; `landed` and `refused` check the
// outcome of a brief hold and of one longer than the timeout.
struct SaveCase {
    const char* name;
    // file points at DbFile, Qnm or Qst, and Run hands it to HeldFile as the file to hold.
    const QString* file;
    std::function<void(HeldEntry&)> prepare;
    // save returns the button without pressing it, so Run can start the hold first and press it
    // inside the hold's scope.
    std::function<QWidget&(HeldEntry&)> save;
    std::function<void(HeldEntry&)> landed;
    std::function<void(HeldEntry&)> refused;
};

// The parameter is an index into cases. The using-declarations make these EntryTest members public
// so the lambdas in the case table can reach them through a HeldEntry&.
class HeldEntry : public EntryTest, public ::testing::WithParamInterface<int> {
public:
    using EntryTest::Click;
    using EntryTest::Count;
    using EntryTest::desk;
    using EntryTest::Focus;
    using EntryTest::OpenEditor;
    using EntryTest::Texts;

    DisplayRecord* record = nullptr;

    void SetUp() override
    {
        EntryTest::SetUp();
        AddReading("2024-03-10", "08:30", { { "Bpulse", "72" } });
        AddReading("2024-03-11", "09:00", { { "Bsugar", "140" } });
        // Open returns the record window, which shows the newer of the two readings. Restart
        // reopens it, so this pointer is set again on every pass.
        record = Open(); // shows the newest: 2024-03-11 09:00
        record->DatabaseName.SetText(Base);
    }

    // Window finds the open form of type T, makes it the active window and flushes events, so
    // later focus changes and clicks reach it. It returns nullptr when no such form is open, and
    // the prepare lambdas ASSERT on that.
    template<class T> T* Window()
    {
        T* w = forms::Forms::Find<T>();
        if (w) {
            QApplication::setActiveWindow(w);
            QApplication::processEvents();
        }
        return w;
    }

    // ClickCell clicks the centre of column 1 of the given grid row. Unlike EditorTest's version
    // it does not scroll first, so the row must already be visible; the one caller uses row 1.
    static void ClickCell(PickListEditor* w, int row)
    {
        const QRect r = w->NameGrid.visualRect(w->NameGrid.model()->index(row, 1));
        QTest::mouseClick(w->NameGrid.viewport(), Qt::LeftButton, {}, r.center());
        QApplication::processEvents();
    }

    // One message, naming the file as in use: the save's own report, or the
    // duplicate check's when that is what met the hold.
    void ExpectInUse(const QString& file)
    {
        // Exactly one message is allowed. If both the duplicate check and the save reported the
        // hold, the size check fails here.
        ASSERT_EQ(desk.messages.size(), 1u);
        EXPECT_TRUE(desk.messages[0].text.endsWith(InUse.arg(file))) << desk.messages[0].text.toStdString();
    }

    // The fixture anew: no window, the two readings, no store.
    void Restart()
    {
        // Reset queues the windows for deletion. sendPostedEvents then destroys them before their
        // files are removed and SetUp opens fresh ones with the two readings again.
        forms::Forms::Reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        for (const QString* file : { &DbFile, &Qnm, &Qst })
            dao::RemoveFile(file->toStdString());
        desk.messages.clear();
        SetUp();
    }

    // The case's save, with its file held in each way for `hold`; `check`
    // judges each outcome.
    void Run(const SaveCase& c, std::chrono::milliseconds hold, const std::function<void(HeldEntry&)>& check)
    {
        // Each case runs twice, against a hold in rollback-journal mode and then in WAL mode. The
        // WAL pass starts with Restart because the first pass either stored the change or left its
        // window open, so its state would differ.
        for (const HeldFile::Mode mode : { HeldFile::Mode::Rollback, HeldFile::Mode::Wal }) {
            SCOPED_TRACE(mode == HeldFile::Mode::Wal ? "held in WAL mode" : "held in a read");
            if (mode == HeldFile::Mode::Wal) Restart();
            c.prepare(*this);
            // An ASSERT inside a prepare lambda returns only from the lambda, so the fatal failure
            // has to be checked here to stop the run.
            if (HasFatalFailure()) return;
            // Messages from preparing the window are cleared, so check sees only what the held
            // save reported.
            desk.messages.clear();
            {
                // The held file exists only while the click is made. The block ends it before
                // check judges the outcome.
                HeldFile held(c.file->toStdString(), mode, hold);
                Click(c.save(*this));
            }
            check(*this);
        }
    }

    // Value returns nullopt when no reading is stored at that date and time. An EXPECT_EQ against
    // a string therefore tells a missing row apart from a wrong value.
    std::optional<std::string> Value(const std::string& date, const std::string& time, const std::string& field)
    {
        auto row = Stored(date, time);
        if (!row) return std::nullopt;
        return (*row)[field];
    }
};

// The suites index this table by their integer parameter. Each entry gives, in order, the name,
// the file held, prepare, save, landed and refused.
const SaveCase cases[] = {
    { "AddRds", &DbFile,
        [](HeldEntry& t) {
            t.Click(t.record->AddReadings);
            auto* w = t.Window<AddRds>();
            ASSERT_NE(w, nullptr);
            t.Focus(w->Bdates);
            t.Focus(w->Btime);
            w->Btime.SetListIndex(w->Btime.findText("8:15 AM"));
            t.Focus(w->Bsugar); // the time list's check runs here, before the hold
            QTest::keyClicks(&w->Bsugar, "104");
        },
        [](HeldEntry& t) -> QWidget& { return t.Window<AddRds>()->SaveRd; },
        [](HeldEntry& t) {
            EXPECT_EQ(forms::Forms::Find<AddRds>(), nullptr);
            EXPECT_EQ(t.Value("2024-03-15", "08:15", "Bsugar"), "104");
            // Once the reading is stored, the record window shows the new reading's time.
            EXPECT_EQ(t.record->Btime.Text(), "8:15 AM");
        },
        [](HeldEntry& t) {
            t.ExpectInUse(DbFile);
            auto* w = forms::Forms::Find<AddRds>();
            ASSERT_NE(w, nullptr);
            EXPECT_EQ(w->Btime.Text(), "8:15 AM");
            EXPECT_EQ(w->Bsugar.Text(), "104");
            EXPECT_EQ(t.Count(), 2);
        } },
    { "EditRds", &DbFile,
        [](HeldEntry& t) {
            t.Click(t.record->Edit);
            auto* w = t.Window<EditRds>();
            ASSERT_NE(w, nullptr);
            w->Bweight.SetText("180");
        },
        [](HeldEntry& t) -> QWidget& { return t.Window<EditRds>()->Save; },
        [](HeldEntry& t) {
            EXPECT_EQ(forms::Forms::Find<EditRds>(), nullptr);
            EXPECT_EQ(t.Value("2024-03-11", "09:00", "Bweight"), "180");
            EXPECT_EQ(t.Count(), 2);
        },
        [](HeldEntry& t) {
            t.ExpectInUse(DbFile);
            auto* w = forms::Forms::Find<EditRds>();
            ASSERT_NE(w, nullptr);
            EXPECT_EQ(w->Bweight.Text(), "180");
            EXPECT_EQ(w->Bsugar.Text(), "140");
            // A refused edit leaves the stored weight at "-", while the window still holds the
            // typed 180.
            EXPECT_EQ(t.Value("2024-03-11", "09:00", "Bweight"), "-");
            EXPECT_EQ(t.Count(), 2);
        } },
    { "DeleteByDate", &DbFile,
        [](HeldEntry& t) {
            // DeleteByDate is opened from the main window's Utilities menu rather than from a
            // button on the record.
            forms::Forms::Find<MDIStart>()->mnuUtilitiesDeleteByDate.Trigger();
            auto* w = t.Window<DeleteByDate>();
            ASSERT_NE(w, nullptr);
            t.Focus(w->Bdates);
            w->Bdates.SetValue(QDate(2024, 3, 11));
        },
        [](HeldEntry& t) -> QWidget& { return t.Window<DeleteByDate>()->Delete; },
        [](HeldEntry& t) {
            EXPECT_EQ(t.Count(), 1);
            EXPECT_EQ(t.record->Bdate.Text(), "2024-03-11");
        },
        [](HeldEntry& t) {
            t.ExpectInUse(DbFile);
            EXPECT_EQ(t.Count(), 2);
            EXPECT_EQ(t.record->Bdate.Text(), "2024-03-11");
        } },
    { "AddNamesAddSave", &Qnm,
        [](HeldEntry& t) {
            // OpenEditor makes the empty insulin names store when the editor opens, so Qnm exists
            // before the hold begins.
            auto* w = t.OpenEditor<AddNames>("mnuFileConfigInsNames");
            ASSERT_NE(w, nullptr);
            t.Click(w->AddNewName);
            QTest::keyClicks(&w->InsName, "Lantus");
        },
        [](HeldEntry&) -> QWidget& { return forms::Forms::Find<AddNames>()->AddSave; },
        [](HeldEntry& t) {
            EXPECT_EQ(ReadEntries(InsulinNames, Qnm), QStringList { "Lantus" });
            EXPECT_EQ(forms::Forms::Find<AddNames>()->NameGrid.TextMatrix(1, 1), "Lantus");
        },
        [](HeldEntry& t) {
            EXPECT_EQ(t.Texts(),
                std::vector<QString> { "The insulin names database could not be changed.  " + InUse.arg(Qnm) });
            auto* w = forms::Forms::Find<AddNames>();
            ASSERT_NE(w, nullptr);
            EXPECT_EQ(w->InsName.Text(), "Lantus");
            EXPECT_TRUE(ReadEntries(InsulinNames, Qnm).isEmpty());
        } },
    { "AddSitesEditSave", &Qst,
        [](HeldEntry& t) {
            // The site store is created with "arm" before the editor opens, so there is an entry
            // for row 1 to select and rename.
            CreateStore(InjectionSites, Qst);
            AddEntry(InjectionSites, Qst, "arm");
            auto* w = t.OpenEditor<AddSites>("mnuFileConfigInjSites");
            ASSERT_NE(w, nullptr);
            t.Click(w->EditName);
            t.ClickCell(w, 1);
            w->InsName.SetText("hip");
        },
        [](HeldEntry&) -> QWidget& { return forms::Forms::Find<AddSites>()->EditSave; },
        [](HeldEntry& t) { EXPECT_EQ(ReadEntries(InjectionSites, Qst), QStringList { "hip" }); },
        [](HeldEntry& t) {
            EXPECT_EQ(t.Texts(),
                std::vector<QString> { "The injection sites database could not be changed.  " + InUse.arg(Qst) });
            auto* w = forms::Forms::Find<AddSites>();
            ASSERT_NE(w, nullptr);
            EXPECT_EQ(w->InsName.Text(), "hip");
            // After the refusal, the chosen entry stays selected, so the same edit can be saved
            // again without clicking the grid.
            EXPECT_EQ(w->SelectedText.Text(), "arm");
            EXPECT_EQ(ReadEntries(InjectionSites, Qst), QStringList { "arm" });
        } },
};

// CaseName names each instance after its case, for example AddRds, instead of after its index.
std::string CaseName(const ::testing::TestParamInfo<int>& info)
{
    return cases[info.param].name;
}

// HeldBriefly and HeldTooLong add nothing; they exist so the one case table can be instantiated in
// two suites with different hold lengths.
class HeldBriefly : public HeldEntry { };
class HeldTooLong : public HeldEntry { };

} // namespace

TEST_P(HeldBriefly, TheSaveLandsOnceTheOtherProgramLetsGo)
{
    const SaveCase& c = cases[GetParam()];
    // A 150ms hold is meant to be waited out within the busy timeout, so the save lands with no
    // message shown.
    Run(c, 150ms, [&](HeldEntry& t) {
        // gtest evaluates the streamed text only when the expectation fails, and messages is then
        // non-empty, so indexing [0] is sound.
        EXPECT_TRUE(t.desk.messages.empty()) << t.desk.messages[0].text.toStdString();
        c.landed(t);
    });
}

TEST_P(HeldTooLong, TheWindowSaysTheFileIsInUseAndKeepsWhatWasTyped)
{
    // For this test's scope the busy timeout is cut to 100ms. The 10s hold then outlasts it at
    // once, and the test does not wait the full hold out.
    testsupport::BusyTimeout shortWait(100ms);
    Run(cases[GetParam()], 10s, cases[GetParam()].refused);
}

INSTANTIATE_TEST_SUITE_P(Windows, HeldBriefly, ::testing::Range(0, int(std::size(cases))), CaseName);
INSTANTIATE_TEST_SUITE_P(Windows, HeldTooLong, ::testing::Range(0, int(std::size(cases))), CaseName);
