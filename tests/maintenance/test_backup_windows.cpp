// Backup, restore and the backup configuration, driven as the user does.
#include "maintenance_fixture.h"

#include "maintenance/windows/cback.h"
#include "maintenance/windows/restbackup.h"

#include "platform/forms/drivelist.h"

#include <QRegularExpression>

#include <functional>
#include <optional>

using namespace maintenancetest;

namespace {

// Every test compares the recorded message boxes with these texts exactly, so they have to match
// the program's wording character for character.
const QString NotConfigured = "You must run the Configure routine first.";
const QString BackupDone = "**** Backup Successful ****";
const QString BackupFailed = "???? Backup Failed ????";
const QString RestoreDone = "**** Restore Process Successful ****";
const QString RestoreFailed = "???? Restore Process Failed ????";

// Each test starts with two sets in the program folder: JANE_DOE with both stores and JOHN_ROE
// with its readings alone. Nothing here saves a backup path, so tests that expect copies call
// configure() first.
class BackupTest : public MaintenanceTest {
protected:
    void SetUp() override
    {
        MaintenanceTest::SetUp();
        makeSet("JANE_DOE");
        makeSet("JOHN_ROE", false);
    }
    // The ASSERT inside this helper, when it fails, ends only the helper and not the calling test.
    void backUp() { ASSERT_TRUE(main()->mnuUtilitiesBackup.Trigger()); }
    // Needs an open record window, as after open(); record() is null otherwise.
    void closeDatabase() { click(&record()->Command1); }
    Cback* cback() { return Forms::Find<Cback>(); }
    Brow* brow() { return Forms::Find<Brow>(); }
};

} // namespace

TEST_F(BackupTest, BackupCopiesTheOpenSetWholeAndReportsSuccess)
{
    configure();
    open("JANE_DOE.mdb");
    backUp();
    // Exactly one box: the backup asks nothing and reports once.
    ASSERT_EQ(desk.messages.size(), 1u);
    const auto& box = desk.messages.back();
    EXPECT_EQ(box.text, BackupDone);
    EXPECT_EQ(box.buttons, forms::Buttons::OK);
    EXPECT_EQ(box.icon, forms::Icon::None);
    EXPECT_EQ(box.title, "Tellora 3.95");
    // The pointers are recorded in order: hourglass while copying, then back to default.
    EXPECT_EQ(desk.pointers, std::vector<int>({ forms::vbHourglass, forms::vbDefault }));
    for (const char* name : { "JANE_DOE.mdb", "JANE_DOE.qnm", "JANE_DOE.qst" })
        EXPECT_EQ(backupBytes(name), folder.read(name)) << name;
    // The backup folder holds the three copies and nothing else, so no scratch file outlives the
    // backup.
    EXPECT_EQ(filesOf(backup.path()), QStringList({ "JANE_DOE.mdb", "JANE_DOE.qnm", "JANE_DOE.qst" }));

    // A second backup replaces the copies without a question.
    addReadings("JANE_DOE.mdb", { { "2024-02-01", "09:00" } });
    backUp();
    // The second run shows only another success box, with no question about replacing the earlier
    // copies.
    EXPECT_EQ(messageTexts(), QStringList({ BackupDone, BackupDone }));
    EXPECT_EQ(backupBytes("JANE_DOE.mdb"), folder.read("JANE_DOE.mdb"));
}

TEST_F(BackupTest, ASetWithoutStoresBacksUpItsReadingsAlone)
{
    configure();
    open("JOHN_ROE.mdb");
    backUp();
    EXPECT_EQ(messageTexts(), QStringList({ BackupDone }));
    // With no .qnm or .qst beside it, only the readings file is copied.
    EXPECT_EQ(filesOf(backup.path()), QStringList({ "JOHN_ROE.mdb" }));
}

TEST_F(BackupTest, WithoutAConfigurationNothingIsCopied)
{
    open("JANE_DOE.mdb");
    int pointerDuringBox = -1;
    // Records the pointer at the moment the box is shown, to prove the hourglass is still up then
    // and reset only afterwards.
    desk.onMessage = [&](const forms::MessageBoxCall&) { pointerDuringBox = forms::MousePointer(); };
    backUp();
    EXPECT_EQ(messageTexts(), QStringList({ NotConfigured }));
    EXPECT_EQ(pointerDuringBox, forms::vbHourglass);
    EXPECT_EQ(forms::MousePointer(), forms::vbDefault);
    EXPECT_TRUE(filesOf(backup.path()).isEmpty());
}

// The cases run in order on shared folders; each one's arrange step rewrites BACKUP.CFG itself, so
// no case depends on the one before.
TEST_F(BackupTest, BackupFailuresAreReportedAndLeaveEarlierCopiesWhole)
{
    open("JANE_DOE.mdb");
    // A BACKUP.CFG of 75 blanks is the stored form of an empty path; the first case overwrites it.
    folder.write("BACKUP.CFG", QByteArray(75, ' '));
    struct Case {
        const char* what;
        std::function<void()> arrange;
        std::optional<Call> fault;
        QString faultPath;
    } cases[] = {
        { "the program folder", [&] { ASSERT_TRUE(SaveBackupPath(folder.path()).ok()); }, {}, {} },
        { "an empty path", [&] { folder.write("BACKUP.CFG", QByteArray(75, ' ')); }, {}, {} },
        { "a missing folder", [&] { ASSERT_TRUE(SaveBackupPath(backup.path() + "/gone").ok()); }, {}, {} },
        { "an unreadable BACKUP.CFG", [&] { configure(); }, Call::Read, "BACKUP.CFG" },
        { "a failing store copy", [&] { configure(); }, Call::Rename, "JANE_DOE.qst" },
    };
    // Older copies in the backup folder, to see that nothing is half-replaced.
    QFile old(backupFile("JANE_DOE.qst"));
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("older store copy");
    old.close();
    for (const Case& c : cases) {
        desk.messages.clear();
        desk.pointers.clear();
        c.arrange();
        // Read for each case, so the first case, which backs up into the program folder itself,
        // must not damage the file it copies.
        const QByteArray programCopy = folder.read("JANE_DOE.mdb");
        {
            // The fault lives only for this block, so the seam is cleared before the checks below
            // and before the next case.
            std::optional<InjectFault> fault;
            if (c.fault) fault.emplace(*c.fault, c.faultPath);
            backUp();
        }
        EXPECT_EQ(messageTexts(), QStringList({ BackupFailed })) << c.what;
        EXPECT_EQ(desk.pointers, std::vector<int>({ forms::vbHourglass, forms::vbDefault })) << c.what;
        EXPECT_EQ(folder.read("JANE_DOE.mdb"), programCopy) << c.what;
        EXPECT_EQ(backupBytes("JANE_DOE.qst"), "older store copy") << c.what;
        // Scratch copies carry a leading dot before the set name, as ".JANE_DOE.mdb." in the
        // restore test, so any ".JANE" in the listing is a leftover.
        EXPECT_FALSE(filesOf(backup.path()).join(' ').contains(".JANE")) << c.what; // no scratch file left
    }
    // The failing store came after the readings and the other store: the set
    // is replaced whole or not at all, so their copies went with it.
    EXPECT_FALSE(QFileInfo::exists(backupFile("JANE_DOE.mdb")));
    EXPECT_FALSE(QFileInfo::exists(backupFile("JANE_DOE.qnm")));
}

TEST_F(BackupTest, RestoreAfterBackupGivesBackTheSetByteForByte)
{
    configure();
    open("JANE_DOE.mdb");
    backUp();
    closeDatabase();
    // The backup's bytes, taken before the program folder is changed, are what the restore must
    // give back.
    const QByteArray saved[]
        = { backupBytes("JANE_DOE.mdb"), backupBytes("JANE_DOE.qnm"), backupBytes("JANE_DOE.qst") };
    // Changed and lost since the backup.
    addReadings("JANE_DOE.mdb", { { "2024-03-01", "10:00" } });
    AddEntry(InsulinNames, "JANE_DOE.qnm", "Lantus");
    // A store lost since the backup has to come back from its copy.
    QFile::remove(folder.file("JANE_DOE.qst"));
    desk.messages.clear();
    desk.pointers.clear();

    RestBackup* w = restore();
    ASSERT_NE(w, nullptr);
    // Menus locked, the start panel left as it was.
    EXPECT_TRUE(locked());
    EXPECT_TRUE(panelShown());
    // Two entries, matching the program folder's two readings databases and not the backup
    // folder's three copies.
    EXPECT_EQ(w->File1.ListCount(), 2);
    doubleClick(w->File1, "JANE_DOE.mdb");

    EXPECT_EQ(messageTexts(), QStringList({ RestoreDone }));
    EXPECT_EQ(desk.pointers, std::vector<int>({ forms::vbHourglass, forms::vbDefault }));
    EXPECT_EQ(Forms::Find<RestBackup>(), nullptr);
    EXPECT_TRUE(unlocked());
    EXPECT_TRUE(panelShown());
    EXPECT_EQ(folder.read("JANE_DOE.mdb"), saved[0]);
    EXPECT_EQ(folder.read("JANE_DOE.qnm"), saved[1]);
    EXPECT_EQ(folder.read("JANE_DOE.qst"), saved[2]);
    // The reading added after the backup is gone again.
    EXPECT_EQ(storedTimes("JANE_DOE.mdb"), std::vector<std::string>({ "2024-01-02 08:30", "2024-01-03 17:45" }));
    // No dot-named scratch file is left in the program folder.
    EXPECT_EQ(filesOf(folder.path()).filter(QRegularExpression("^\\.")), QStringList());
}

TEST_F(BackupTest, RestoreOfASetWithoutStoreCopiesLeavesTheStoresHereAndFindsTheCopyWithoutRegardToCase)
{
    configure();
    // A copy whose name differs in case only, as another system may have written it.
    ASSERT_TRUE(files::CopyFile("JOHN_ROE.mdb", backupFile("john_roe.MDB")).ok());
    CreateStore(InsulinNames, "JOHN_ROE.qnm");
    const QByteArray store = folder.read("JOHN_ROE.qnm");
    addReadings("JOHN_ROE.mdb", { { "2024-03-01", "10:00" } });
    doubleClick(restore()->File1, "JOHN_ROE.mdb");
    EXPECT_EQ(messageTexts(), QStringList({ RestoreDone }));
    EXPECT_EQ(folder.read("JOHN_ROE.mdb"), backupBytes("john_roe.MDB"));
    // The backup holds no .qnm for this set, so the store made after it stays as it is.
    EXPECT_EQ(folder.read("JOHN_ROE.qnm"), store);
}

TEST_F(BackupTest, RestoreFailuresChangeNothingAndCloseTheWindow)
{
    const QByteArray before[] = { folder.read("JANE_DOE.mdb"), folder.read("JANE_DOE.qnm") };
    struct Case {
        const char* what;
        bool configured;
        const char* choose;
        std::optional<Call> fault;
        QString expected;
    } cases[] = {
        { "no configuration", false, "JANE_DOE.mdb", {}, NotConfigured },
        { "no copy in the backup folder", true, "JANE_DOE.mdb", {}, RestoreFailed },
        { "nothing chosen", true, "", {}, RestoreFailed },
        { "no room for the new file", true, "JANE_DOE.mdb", Call::Create, RestoreFailed },
        { "a failing write", true, "JANE_DOE.mdb", Call::Write, RestoreFailed },
        { "a failing flush", true, "JANE_DOE.mdb", Call::Fsync, RestoreFailed },
        { "a failing rename", true, "JANE_DOE.mdb", Call::Rename, RestoreFailed },
    };
    // Each case removes the configuration and empties the backup folder first, so no earlier
    // case's files or path leak into it.
    for (const Case& c : cases) {
        QFile::remove(folder.file("BACKUP.CFG"));
        for (const QString& f : filesOf(backup.path()))
            QFile::remove(backupFile(f));
        if (c.configured) configure();
        if (c.fault) {
            ASSERT_TRUE(files::CopyFile("JANE_DOE.mdb", backupFile("JANE_DOE.mdb")).ok());
            // JOHN_ROE's readings stored under the name of JANE_DOE's store, so a restore that
            // went ahead would change JANE_DOE.qnm and the check below would see it.
            ASSERT_TRUE(files::CopyFile("JOHN_ROE.mdb", backupFile("JANE_DOE.qnm")).ok());
        }
        desk.messages.clear();
        RestBackup* w = restore();
        ASSERT_NE(w, nullptr) << c.what;
        // On the copy of the readings file, beside the file it is to replace.
        std::optional<InjectFault> fault;
        // A rename is failed on the target's name; the other calls are failed on the dot-named
        // scratch copy made beside it, with ENOSPC as a full disk gives.
        if (c.fault) fault.emplace(*c.fault, *c.fault == Call::Rename ? "JANE_DOE.mdb" : ".JANE_DOE.mdb.", ENOSPC);
        // An empty name double-clicks below the entries, so nothing is chosen.
        doubleClick(w->File1, c.choose);
        EXPECT_EQ(messageTexts(), QStringList({ c.expected })) << c.what;
        EXPECT_EQ(Forms::Find<RestBackup>(), nullptr) << c.what;
        EXPECT_TRUE(unlocked()) << c.what;
        EXPECT_EQ(folder.read("JANE_DOE.mdb"), before[0]) << c.what;
        EXPECT_EQ(folder.read("JANE_DOE.qnm"), before[1]) << c.what;
        EXPECT_EQ(filesOf(folder.path()).filter(QRegularExpression("^\\.")), QStringList()) << c.what;
    }
}

TEST_F(BackupTest, CancelAndTheCloseBoxReleaseTheLock)
{
    // Cancel and the close box must both unload the window and unlock the menus.
    for (bool closeBox : { false, true }) {
        RestBackup* w = restore();
        ASSERT_NE(w, nullptr);
        EXPECT_TRUE(locked());
        if (closeBox)
            w->close();
        else
            click(&w->Cancel);
        EXPECT_EQ(Forms::Find<RestBackup>(), nullptr);
        EXPECT_TRUE(unlocked());
        EXPECT_TRUE(panelShown());
    }
}

TEST_F(BackupTest, NoDatabaseOpensFromTheChooserWhileAMaintenanceWindowIsOpen)
{
    click(&panel()->Command2); // the chooser, which a maintenance window leaves usable
    ASSERT_NE(chooser(), nullptr);
    for (const char* entry : { "mnuFileConfigureBackup", "mnuUtilitiesRestore", "mnuUtilitiesDeleteDbase" }) {
        // Each maintenance window is opened by its menu entry name while the chooser stays open.
        ASSERT_TRUE(main()->Menu[entry].Trigger()) << entry;
        ASSERT_NE(chooser(), nullptr);
        doubleClick(chooser()->File1, "JANE_DOE.mdb");
        EXPECT_EQ(record(), nullptr) << entry;
        // Only one of the three is open on each pass; all three names are unloaded so the next
        // pass starts with none.
        for (const char* name : { "Cback", "RestBackup", "DeleteDbase" })
            Forms::Unload(name);
        EXPECT_TRUE(unlocked());
    }
    // Once they are closed the chooser opens databases again.
    doubleClick(chooser()->File1, "JANE_DOE.mdb");
    EXPECT_NE(record(), nullptr);
}

TEST_F(BackupTest, ConfigureShowsTheStoredPathAndSavesTheBrowsedFolder)
{
    // The stored path need not exist; the window only shows it.
    ASSERT_TRUE(SaveBackupPath("/stored/path").ok());
    ASSERT_TRUE(main()->mnuFileConfigureBackup.Trigger());
    Cback* w = cback();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->Bpath.Text(), "/stored/path");
    // The path box cannot be typed into; only the browser fills it.
    EXPECT_TRUE(w->Bpath.Locked());
    EXPECT_TRUE(locked());
    // Configure hides the start panel, while the restore window leaves it shown.
    EXPECT_FALSE(panelShown());

    click(&w->Browse);
    Brow* b = brow();
    ASSERT_NE(b, nullptr);
    EXPECT_TRUE(b->Text1.Text().isEmpty());
    EXPECT_EQ(b->Dir1.Path(), QDir::currentPath());
    click(&w->Browse); // a second "Browse" leaves the open browser as it is
    EXPECT_EQ(brow(), b);

    // Open the backup folder in the folder list: the drive, then the folder.
    QDir(backup.path()).mkdir("sets");
    ASSERT_TRUE(b->Dir1.SetPath(backup.path()));
    // Finds the row of the new "sets" folder in the folder list, or -1 when it is not listed.
    const int sets = [&] {
        for (int i = 0; i < b->Dir1.ListCount(); ++i)
            if (b->Dir1.List(i).endsWith("/sets")) return i;
        return -1;
    }();
    ASSERT_GE(sets, 0);
    activate(b);
    // Double-clicking the folder row puts its path into the browser's text.
    QTest::mouseDClick(b->Dir1.viewport(), Qt::LeftButton, {}, b->Dir1.visualItemRect(b->Dir1.item(sets)).center());
    EXPECT_EQ(b->Text1.Text(), backup.path() + "/sets");
    click(&b->Save);
    EXPECT_EQ(brow(), nullptr);
    EXPECT_EQ(w->Bpath.Text(), backup.path() + "/sets");
    EXPECT_EQ(ReadBackupConfig().path, "/stored/path"); // nothing saved yet

    click(&w->SaveCon);
    EXPECT_EQ(cback(), nullptr);
    EXPECT_EQ(ReadBackupConfig().path, backup.path() + "/sets");
    // BACKUP.CFG keeps its 75-byte size whatever the length of the saved path.
    EXPECT_EQ(folder.read("BACKUP.CFG").size(), 75);
    EXPECT_TRUE(unlocked());
    EXPECT_TRUE(panelShown());
    EXPECT_TRUE(desk.messages.empty());
}

TEST_F(BackupTest, SaveDoesNothingWithAnEmptyPathAndCancelWritesNothing)
{
    ASSERT_TRUE(main()->mnuFileConfigureBackup.Trigger());
    Cback* w = cback();
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->Bpath.Text().isEmpty());
    click(&w->SaveCon);
    // An empty path leaves the window open and writes no BACKUP.CFG.
    EXPECT_EQ(cback(), w);
    EXPECT_FALSE(folder.exists("BACKUP.CFG"));

    // "Browse", "OK" at once: an empty text; "Cancel" then writes nothing.
    click(&w->Browse);
    click(&brow()->Save);
    EXPECT_TRUE(w->Bpath.Text().isEmpty());
    click(&w->CancelCon);
    EXPECT_EQ(cback(), nullptr);
    EXPECT_FALSE(folder.exists("BACKUP.CFG"));
    EXPECT_TRUE(unlocked());
    EXPECT_TRUE(desk.messages.empty());
}

TEST_F(BackupTest, ClosingConfigureByItsCloseBoxClosesTheBrowserAndReleasesTheLock)
{
    ASSERT_TRUE(main()->mnuFileConfigureBackup.Trigger());
    click(&cback()->Browse);
    ASSERT_NE(brow(), nullptr);
    // Closing by the close box also unloads the open browser.
    cback()->close();
    EXPECT_EQ(cback(), nullptr);
    EXPECT_EQ(brow(), nullptr);
    EXPECT_TRUE(unlocked());
    EXPECT_TRUE(panelShown());
}

TEST_F(BackupTest, APathThatCannotBeStoredWholeIsRefusedAtSave)
{
    ASSERT_TRUE(SaveBackupPath("/kept").ok());
    const QByteArray kept = folder.read("BACKUP.CFG");
    ASSERT_TRUE(main()->mnuFileConfigureBackup.Trigger());
    Cback* w = cback();
    // A slash and 75 characters, one more than the 75 bytes of BACKUP.CFG, and a non-ASCII path;
    // the test's name calls both paths that cannot be stored whole.
    for (const QString& path : { "/" + QString(75, 'p'), QString::fromUtf8("/backup/日本") }) {
        desk.messages.clear();
        w->Bpath.SetText(path);
        EXPECT_EQ(w->Bpath.Text(), path); // shown whole, never cut
        click(&w->SaveCon);
        ASSERT_EQ(desk.messages.size(), 1u);
        // The expected text comes from CheckBackupPath, so the test follows the program's wording
        // for each reason.
        EXPECT_EQ(desk.messages[0].text, BackupPathMessage(CheckBackupPath(path)));
        EXPECT_EQ(cback(), w);
        // A refused path leaves the stored file untouched.
        EXPECT_EQ(folder.read("BACKUP.CFG"), kept);
    }
}

TEST_F(BackupTest, AnInvalidDriveIsReportedAndTheBrowserStartsAgain)
{
    // A listed volume that does not exist, so choosing it can fail.
    forms::mountedVolumes = [] { return QStringList { "/", "/no/such/volume" }; };
    ASSERT_TRUE(main()->mnuFileConfigureBackup.Trigger());
    click(&cback()->Browse);
    Brow* first = brow();
    ASSERT_NE(first, nullptr);
    ASSERT_TRUE(first->Drive1.SetDrive("/no/such/volume"));
    // Only "/" is offered from here on, so the browser that starts again opens on it.
    forms::mountedVolumes = [] { return QStringList { "/" }; };
    ASSERT_EQ(desk.messages.size(), 1u);
    EXPECT_EQ(desk.messages[0].text, "The drive you have selected is invalid.");
    EXPECT_EQ(desk.messages[0].title, "Tellora 3.95");
    EXPECT_EQ(desk.messages[0].icon, forms::Icon::None);
    // The first browser is deleted by a deferred delete; flushing it lets brow() find the new one.
    flushDeletes();
    Brow* again = brow();
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->Drive1.Drive(), "/");
    EXPECT_EQ(again->Dir1.Path(), QDir::currentPath());
    EXPECT_TRUE(again->Text1.Text().isEmpty());
}

TEST_F(BackupTest, WindowsStandAtTheirSizesWithTheirCaptionsAndHelp)
{
    struct Case {
        const char* entry;
        const char* window;
        const char* caption;
        int width, height, help;
    } cases[] = {
        { "mnuFileConfigureBackup", "Cback", "Configure Backup", 6015, 2895, 210 },
        { "mnuUtilitiesRestore", "RestBackup", "Restore From Backup", 5130, 5115, 230 },
        { "mnuUtilitiesDeleteDbase", "DeleteDbase", "Delete Database", 5565, 4650, 310 },
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(main()->Menu[c.entry].Trigger()) << c.entry;
        forms::Form* w = Forms::Find(c.window);
        ASSERT_NE(w, nullptr) << c.window;
        EXPECT_EQ(w->Caption(), c.caption);
        EXPECT_EQ(w->Width(), c.width);
        EXPECT_EQ(w->Height(), c.height);
        EXPECT_EQ(w->HelpContextID, c.help);
        // Every direct child of each window must carry an accessible name.
        for (QWidget* child : w->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            EXPECT_FALSE(child->accessibleName().isEmpty()) << c.window << child->objectName().toStdString();
        // Unloaded before the next entry, since an open maintenance window locks the menus.
        Forms::Unload(w);
    }
    // The browser opens only from Configure's Browse button, so it is checked apart.
    ASSERT_TRUE(main()->mnuFileConfigureBackup.Trigger());
    click(&cback()->Browse);
    EXPECT_EQ(brow()->Caption(), "Browse For Backup Folder");
    EXPECT_EQ(brow()->Width(), 6180);
    EXPECT_EQ(brow()->Height(), 5475);
}
