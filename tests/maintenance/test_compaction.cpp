// Compaction and repair of a readings database from their windows, and the
// compaction of the open database's pick-list stores: results, messages,
// pointers, the maintenance lock, and the old file kept whole on every failure.
#include "layouts_fixture.h"

#include "support/file_size_limit.h"

#include <fstream>

using namespace maintest;

namespace {

// Three readings on two dates, covering blood sugar, pressure and injection fields, so a
// compaction has rows of each kind to carry over.
const std::vector<Reading> someRows {
    reading("2014-03-05", "08:00", { { F::Bsugar, "120" }, { F::Bcomm, "before breakfast" } }),
    reading("2014-03-04", "21:15", { { F::Bpressure, "130" }, { F::Dpressure, "85" } }),
    reading("2014-03-05", "07:45", { { F::Instype, "Humalog" }, { F::Insamt, "4" }, { F::Site, "arm" } }),
};

// Overwrites one page of a database file, as a disk fault would.
void wreckPage(const QString& file, int page)
{
    // Opened for reading and writing without truncation, so only the chosen page is changed.
    std::fstream f(file.toStdString(), std::ios::in | std::ios::out | std::ios::binary);
    // Pages are numbered from 1 and taken as 4096 bytes each, so page 2 starts at byte 4096.
    f.seekp(std::streamoff(page - 1) * 4096);
    const std::string junk(4096, '\x5A');
    f.write(junk.data(), std::streamsize(junk.size()));
}

class Compaction : public MaintenanceTest {
protected:
    // Returns null once the window has been closed and deleted.
    CompactDbase* window() { return Forms::Find<CompactDbase>(); }
    RepairDbase* repair() { return Forms::Find<RepairDbase>(); }

    // Opens the Compact window from its menu and double-clicks `file`. flushDeletes lets the
    // closed window be deleted, so window() then returns null.
    void compact(const QString& file)
    {
        ASSERT_TRUE(main()->mnuUtilitiesCompact.Trigger());
        ASSERT_NE(window(), nullptr);
        doubleClick(window()->File1, file);
        flushDeletes();
    }
};

TEST_F(Compaction, CompactsTheChosenFileInPlaceUnderTheLock)
{
    makeLayout("ANN_LEE.mdb", Layout::Current, someRows);
    makeLayout("BOB_RAY.mdb", Layout::Current, someRows);
    const QByteArray other = folder.read("BOB_RAY.mdb");
    const auto before = rowsOf("ANN_LEE.mdb");
    // A scratch file left by an earlier crash. It is listed in the window, and the compaction
    // removes it.
    folder.write("PARTSNEW.MDB", "left from a crash");

    ASSERT_TRUE(main()->mnuUtilitiesCompact.Trigger());
    ASSERT_NE(window(), nullptr);
    // While the window is open the panel is locked ("no panel"). Closing the window brings it
    // back.
    EXPECT_EQ(lockState(), "no panel");
    EXPECT_EQ(window()->Caption(), "Compact a Database");
    EXPECT_EQ(window()->Label1.Caption(), "Doubleclick the Database you want compacted.");
    EXPECT_EQ(window()->HelpContextID, 140);
    // The list shows every file in the folder, including the leftover scratch file.
    EXPECT_EQ(listed(window()->File1), (QStringList { "ANN_LEE.mdb", "BOB_RAY.mdb", "PARTSNEW.MDB" }));

    doubleClick(window()->File1, "ANN_LEE.mdb");
    flushDeletes();
    EXPECT_EQ(window(), nullptr);
    EXPECT_EQ(lockState(), "panel file utilities about");
    // The rows read back the same after compaction.
    EXPECT_EQ(rowsOf("ANN_LEE.mdb"), before);
    // The other database is untouched byte for byte.
    EXPECT_EQ(folder.read("BOB_RAY.mdb"), other);
    EXPECT_FALSE(folder.exists("PARTSNEW.MDB"));
    // The hourglass is set once for the work, then the arrow once after it.
    EXPECT_EQ(desk.pointers, (std::vector<int> { forms::vbHourglass, forms::vbArrow }));
    EXPECT_TRUE(desk.messages.empty());
    auto db = dao::DefaultWorkspace().OpenDatabase("ANN_LEE.mdb");
    // The compacted database keeps its locale and its two tables.
    EXPECT_EQ(db->Locale(), DatabaseLocale);
    EXPECT_EQ(db->TableDefs().size(), 2u);
}

TEST_F(Compaction, CancelAndTheCloseBoxReleaseTheLockAndChangeNothing)
{
    makeLayout("ANN_LEE.mdb", Layout::Current, someRows);
    const QByteArray bytes = folder.read("ANN_LEE.mdb");
    // Runs once with the Cancel button and once with the window's close box. Each must release the
    // lock and leave the file as it was.
    for (bool closeBox : { false, true }) {
        ASSERT_TRUE(main()->mnuUtilitiesCompact.Trigger());
        if (closeBox)
            window()->close();
        else
            window()->Cancel.Press();
        flushDeletes();
        EXPECT_EQ(window(), nullptr);
        EXPECT_EQ(lockState(), "panel file utilities about");
    }
    EXPECT_EQ(folder.read("ANN_LEE.mdb"), bytes);
}

// Every way a compaction can fail leaves the chosen file byte for byte as
// it was, no scratch file behind, a message after the pointer is back, and
// the window closed with the lock released.
TEST_F(Compaction, AFailureLeavesTheFileWholeAndSaysSo)
{
    // `arrange` builds the folder for the case. `failStep` names an injected failure, and a
    // "file:" prefix marks a file operation. `chosen` is the entry double-clicked.
    struct Case {
        const char* name;
        std::function<void()> arrange;
        const char* failStep; // injected, or "" for a real fault
        const char* chosen = "ANN_LEE.mdb";
    };
    const std::vector<Case> cases {
        { "not a database", [this] { folder.write("ANN_LEE.mdb", QByteArray(8192, 'x')); }, "" },
        { "damaged",
            [] {
                // A real database whose second page is overwritten, so the engine meets real
                // damage with no injected fault.
                makeLayout("ANN_LEE.mdb", Layout::Current, someRows);
                wreckPage("ANN_LEE.mdb", 2);
            },
            "" },
        { "leftover cannot go", [] { makeLayout("ANN_LEE.mdb", Layout::Current, someRows); }, "remove-leftover" },
        { "leftover cannot be deleted",
            [this] {
                makeLayout("ANN_LEE.mdb", Layout::Current, someRows);
                folder.write("PARTSNEW.MDB", "left from a crash");
            },
            "file:delete" },
        { "engine fails", [] { makeLayout("ANN_LEE.mdb", Layout::Current, someRows); }, "compact" },
        { "before the rename", [] { makeLayout("ANN_LEE.mdb", Layout::Current, someRows); }, "replace" },
        { "flush fails", [] { makeLayout("ANN_LEE.mdb", Layout::Current, someRows); }, "file:sync" },
        { "rename fails", [] { makeLayout("ANN_LEE.mdb", Layout::Current, someRows); }, "file:rename" },
        { "scratch chosen", [this] { makeLayout("PARTSNEW.MDB", Layout::Current, someRows); }, "", "PARTSNEW.MDB" },
    };
    // Each case starts from an empty folder holding only what `arrange` makes.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const QString& f : QDir(folder.path()).entryList(QDir::Files))
            QFile::remove(folder.file(f));
        desk.messages.clear();
        desk.pointers.clear();
        c.arrange();
        const QByteArray bytes = folder.read(c.chosen);
        // Remembers a leftover scratch file that is not itself the chosen file. In the
        // failed-delete case it is meant to stay.
        const bool leftover = folder.exists("PARTSNEW.MDB") && std::string(c.chosen) != "PARTSNEW.MDB";
        {
            const std::string step = c.failStep;
            std::optional<FailAt> fail;
            std::optional<FailFileStep> failFile;
            // A "file:" step fails that file operation on a named file: the leftover for delete,
            // the chosen file for rename, and no name for sync. Any other non-empty step fails
            // that stage of the compaction through FailAt.
            if (step.rfind("file:", 0) == 0)
                // The flush is of the scratch file, whatever its name.
                failFile.emplace(step.substr(5),
                    step == "file:delete"     ? "PARTSNEW.MDB"
                        : step == "file:sync" ? ""
                                              : c.chosen);
            else if (!step.empty())
                fail.emplace(step);
            // Runs inside the block, so both injectors are gone before the checks.
            compact(c.chosen);
        }
        // Whatever failed, the chosen file is byte for byte as it was.
        EXPECT_EQ(folder.read(c.chosen), bytes);
        // A leftover that cannot be deleted is still there; nothing else is.
        QStringList left = QDir(folder.path()).entryList(QDir::Files);
        if (leftover) left.removeAll("PARTSNEW.MDB");
        EXPECT_EQ(left, QStringList { c.chosen });
        // Exactly one message, and it begins with the file's name.
        ASSERT_EQ(desk.messages.size(), 1u);
        EXPECT_TRUE(desk.messages[0].text.startsWith(QString(c.chosen) + " ")) << desk.messages[0].text.toStdString();
        // When the scratch file itself was chosen, the test checks the message only for its
        // leading name, not for "unchanged" or the pointers.
        if (std::string(c.chosen) != "PARTSNEW.MDB") {
            EXPECT_TRUE(desk.messages[0].text.contains("It is unchanged.")) << desk.messages[0].text.toStdString();
            EXPECT_EQ(desk.pointers, (std::vector<int> { forms::vbHourglass, forms::vbArrow }));
        }
        EXPECT_EQ(window(), nullptr);
        EXPECT_EQ(lockState(), "panel file utilities about");
    }
}

TEST_F(Compaction, ADoubleClickBesideTheEntriesDoesNothing)
{
    ASSERT_TRUE(main()->mnuUtilitiesCompact.Trigger());
    auto& list = window()->File1;
    activate(window());
    // Double-clicks in the list's empty area near its bottom, where no entry sits. Nothing starts:
    // the window stays open, and there is no pointer change and no message.
    QTest::mouseDClick(list.viewport(), Qt::LeftButton, {}, QPoint(5, list.viewport()->height() - 5));
    EXPECT_NE(window(), nullptr);
    EXPECT_TRUE(desk.pointers.empty());
    EXPECT_TRUE(desk.messages.empty());
}

TEST_F(Compaction, RepairWarnsFirstThenMendsADamagedIndex)
{
    makeLayout("ANN_LEE.mdb", Layout::Current, someRows);
    const auto before = rowsOf("ANN_LEE.mdb");
    int page = 0;
    {
        auto db = dao::DefaultWorkspace().OpenDatabase("ANN_LEE.mdb");
        // Looks up the root page of the schema object named Readings, so wreckPage damages that
        // structure alone.
        SQLite::Statement s(db->connection(), "SELECT rootpage FROM sqlite_master WHERE name='Readings'");
        ASSERT_TRUE(s.executeStep());
        page = s.getColumn(0).getInt();
    }
    wreckPage("ANN_LEE.mdb", page);
    std::vector<int> pointersAtNotice;
    int beepsAtNotice = -1;
    // Records the pointer history and the beep count at the moment the notice appears.
    desk.onMessage = [&](const forms::MessageBoxCall&) {
        pointersAtNotice = desk.pointers;
        beepsAtNotice = desk.beeps;
    };

    ASSERT_TRUE(main()->mnuUtilitiesRepair.Trigger());
    ASSERT_NE(repair(), nullptr);
    EXPECT_EQ(lockState(), "no panel");
    EXPECT_EQ(repair()->Label1.Caption(), "Doubleclick the file you need to repair.");
    doubleClick(repair()->File1, "ANN_LEE.mdb");
    flushDeletes();

    ASSERT_EQ(desk.messages.size(), 1u);
    // The repair first shows this notice, in capitals, before doing anything.
    EXPECT_EQ(desk.messages[0].text, "YOU SHOULD RUN THE COMPACT UTILITY AFTER REPAIRING THE DATABASE");
    EXPECT_EQ(desk.messages[0].icon, forms::Icon::Information);
    EXPECT_EQ(desk.messages[0].title, "Tellora");
    EXPECT_EQ(desk.messages[0].buttons, forms::Buttons::OK);
    // One beep comes with the notice.
    EXPECT_EQ(beepsAtNotice, 1);
    EXPECT_TRUE(pointersAtNotice.empty()); // the hourglass only once the notice is closed
    EXPECT_EQ(desk.pointers, (std::vector<int> { forms::vbHourglass, forms::vbArrow }));
    // All rows come back after the damaged structure is mended.
    EXPECT_EQ(rowsOf("ANN_LEE.mdb"), before);
    EXPECT_EQ(repair(), nullptr);
    EXPECT_EQ(lockState(), "panel file utilities about");
}

TEST_F(Compaction, RepairOfAFileItCannotMendReportsAndKeepsIt)
{
    // 4096 filler bytes that are not a database, which repair cannot mend.
    folder.write("JUNK.mdb", QByteArray(4096, 'j'));
    // Runs once as a real failure and once with the repair step injected on top.
    for (const char* step : { "", "repair" }) {
        SCOPED_TRACE(step);
        desk.messages.clear();
        desk.pointers.clear();
        std::optional<FailAt> fail;
        if (*step) fail.emplace(step);
        ASSERT_TRUE(main()->mnuUtilitiesRepair.Trigger());
        doubleClick(repair()->File1, "JUNK.mdb");
        flushDeletes();
        // Two messages: the warning notice first, then the failure report.
        ASSERT_EQ(desk.messages.size(), 2u);
        EXPECT_TRUE(desk.messages[1].text.startsWith("JUNK.mdb could not be repaired."))
            << desk.messages[1].text.toStdString();
        EXPECT_EQ(desk.pointers, (std::vector<int> { forms::vbHourglass, forms::vbArrow }));
        // The file repair could not mend is kept byte for byte.
        EXPECT_EQ(folder.read("JUNK.mdb"), QByteArray(4096, 'j'));
        EXPECT_EQ(repair(), nullptr);
        EXPECT_EQ(lockState(), "panel file utilities about");
    }
}

// The store compaction of the open database: its store compacted in place,
// nothing else touched, nothing shown; a missing store is no failure.
class StoreCompaction : public MaintenanceTest {
protected:
    // The store commands act on the open database, so SetUp opens ANN_LEE through the select
    // window as a user would. The display window appearing shows that it opened.
    void SetUp() override
    {
        MaintenanceTest::SetUp();
        makeLayout("ANN_LEE.mdb", Layout::Current, someRows);
        // Opened as the user does, so DatabaseName holds the base name.
        auto* select = Forms::Load<SelectDbase>();
        ASSERT_NE(select, nullptr);
        ASSERT_TRUE(select->File1.SelectFile("ANN_LEE.mdb"));
        select->File1.DblClick();
        ASSERT_NE(Forms::Find<DisplayRecord>(), nullptr);
    }
    forms::MenuItem& command(const PickList& list)
    {
        // InsulinNames maps to its menu item, and any other list maps to the injection-sites item.
        return &list == &InsulinNames ? main()->mnuUtilitiesCompINDbase : main()->mnuUtilitiesCompISDbase;
    }
    // Creates the list's store for base name ANN_LEE and adds the entries in the order given.
    void makeStore(const PickList& list, const QStringList& entries)
    {
        const QString file = StoreFileName(list, "ANN_LEE");
        CreateStore(list, file);
        for (const QString& e : entries)
            AddEntry(list, file, e);
    }
};

TEST_F(StoreCompaction, CompactsOnlyItsOwnStoreAndRunsTwiceInARow)
{
    // Runs the same checks for each pick list, with the other list as a bystander that must not
    // change.
    for (const PickList* list : { &InsulinNames, &InjectionSites }) {
        SCOPED_TRACE(list->extension);
        const PickList& other = list == &InsulinNames ? InjectionSites : InsulinNames;
        for (const QString& f : { StoreFileName(*list, "ANN_LEE"), StoreFileName(other, "ANN_LEE") })
            QFile::remove(folder.file(f));
        makeStore(*list, { "Lantus", "Humalog", "NPH" });
        makeStore(other, { "arm" });
        // Places a leftover scratch store, which the first run must remove.
        folder.write(StoreScratch(*list), "left from a crash");
        const QByteArray readings = folder.read("ANN_LEE.mdb");
        const QByteArray otherStore = folder.read(StoreFileName(other, "ANN_LEE"));
        // The second run finds no leftover and must still succeed.
        for (int run = 0; run < 2; ++run) {
            ASSERT_TRUE(command(*list).Trigger());
            EXPECT_EQ(
                ReadEntries(*list, StoreFileName(*list, "ANN_LEE")), (QStringList { "Humalog", "Lantus", "NPH" }));
            EXPECT_FALSE(folder.exists(StoreScratch(*list)));
        }
        EXPECT_EQ(folder.read("ANN_LEE.mdb"), readings);
        EXPECT_EQ(folder.read(StoreFileName(other, "ANN_LEE")), otherStore);
        EXPECT_TRUE(desk.messages.empty());
        // The store compaction shows nothing and never changes the pointer.
        EXPECT_TRUE(desk.pointers.empty());
    }
}

TEST_F(StoreCompaction, AMissingStoreIsLeftAloneSilently)
{
    ASSERT_TRUE(main()->mnuUtilitiesCompINDbase.Trigger());
    ASSERT_TRUE(main()->mnuUtilitiesCompISDbase.Trigger());
    // Compacting a missing store neither creates it nor leaves a scratch store.
    EXPECT_FALSE(folder.exists("ANN_LEE.qnm"));
    EXPECT_FALSE(folder.exists("NEWFILE.qnm"));
    EXPECT_TRUE(desk.messages.empty());
}

TEST_F(StoreCompaction, AFailureAtAnyStepKeepsTheStoreWhole)
{
    makeStore(InsulinNames, { "Lantus" });
    const QByteArray bytes = folder.read("ANN_LEE.qnm");
    // Each stage is failed in turn, with a leftover scratch store placed before every run.
    for (const char* step : { "remove-leftover", "compact", "replace" }) {
        SCOPED_TRACE(step);
        desk.messages.clear();
        folder.write("NEWFILE.qnm", "left from a crash");
        {
            FailAt fail(step);
            ASSERT_TRUE(main()->mnuUtilitiesCompINDbase.Trigger());
        }
        EXPECT_EQ(folder.read("ANN_LEE.qnm"), bytes);
        EXPECT_FALSE(folder.exists("NEWFILE.qnm"));
        ASSERT_EQ(messages().size(), 1u);
        // The message begins by naming the insulin names store and saying it is unchanged.
        EXPECT_TRUE(messages()[0].startsWith("The insulin names database could not be compacted.  It is unchanged."));
    }
    // A damaged store: the same outcome, without an injected fault.
    QFile::remove(folder.file("NEWFILE.qnm"));
    // A damaged store gives the same outcome without any injected fault.
    folder.write("ANN_LEE.qnm", QByteArray(4096, 'q'));
    desk.messages.clear();
    ASSERT_TRUE(main()->mnuUtilitiesCompINDbase.Trigger());
    EXPECT_EQ(folder.read("ANN_LEE.qnm"), QByteArray(4096, 'q'));
    EXPECT_FALSE(folder.exists("NEWFILE.qnm"));
    EXPECT_EQ(messages().size(), 1u);
}

} // namespace

TEST_F(Compaction, RepairOnAFullDiskSaysTheDiskIsFullAndKeepsTheFile)
{
    // More rows than the engine's page cache holds, so the rebuilt copy is
    // written while rows are still being copied.
    makeLayout("ANN_LEE.mdb", Layout::Current, someRows);
    int page = 0;
    {
        auto db = dao::DefaultWorkspace().OpenDatabase("ANN_LEE.mdb");
        // Inserts 20001 rows (x from 0 to 20000), each with a 50-digit comment, so the rebuilt
        // copy grows far past the limit set below.
        db->connection().exec("WITH RECURSIVE n(x) AS (SELECT 0 UNION ALL SELECT x + 1 FROM n WHERE x < 20000) "
                              "INSERT INTO BLOOD (Bdate, Btime, Bcomm) SELECT printf('2015-%05d', x), '08:00', "
                              "printf('%050d', x) FROM n");
        SQLite::Statement s(db->connection(), "SELECT rootpage FROM sqlite_master WHERE name='Readings'");
        ASSERT_TRUE(s.executeStep());
        page = s.getColumn(0).getInt();
    }
    // Damages the Readings structure so that a repair is needed.
    wreckPage("ANN_LEE.mdb", page);
    const QByteArray bytes = folder.read("ANN_LEE.mdb");

    Failure failure;
    {
        // A file size limit below the rebuilt copy's size fails its writes, as a full disk does.
        const testsupport::FileSizeLimit small(256 * 1024);
        ASSERT_TRUE(small.ok());
        // Calls the repair directly, with no window, and gets back the failure text if any.
        failure = RepairReadingsDatabase("ANN_LEE.mdb");
    }

    // A value means the repair failed.
    ASSERT_TRUE(failure.has_value());
    EXPECT_TRUE(failure->contains("The disk is full")) << failure->toStdString();
    // The report names the full disk, not an error from a half-built copy.
    EXPECT_FALSE(failure->contains("no such table")) << failure->toStdString();
    EXPECT_EQ(folder.read("ANN_LEE.mdb"), bytes);
    // No scratch copy is left beside the kept file.
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files), QStringList { "ANN_LEE.mdb" });
}
