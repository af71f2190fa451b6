// Maintenance meeting the world outside the program: a journal left by a
// writer that was killed, another program's open transaction, case twins,
// user files named like the program's scratch files, and special files. Each
// command either does its work on a sound file or refuses, and never costs
// another program's reading. Files are checked through raw SQLite.
#include "maintenance_fixture.h"

#include "maintenance/backupset.h"
#include "maintenance/compaction.h"
#include "maintenance/conversion.h"
#include "maintenance/windows/convertdbase.h"
#include "maintenance/windows/restbackup.h"

#include "support/child.h"
#include "support/file_size_limit.h"
#include "support/held_file.h"
#include "support/write_protected.h"

#include <QRegularExpression>

#include <sqlite3.h>

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace maintenancetest;

namespace {

// The text the restore shows when it ends well; tests that restore through the window compare the
// collected messages with this alone, so any extra message also fails them.
const QString RestoreDone = "**** Restore Process Successful ****";
const QString RestoreFailed = "???? Restore Process Failed ????";

// A connection of another program, straight on SQLite.
class Raw {
public:
    // Opens with SQLITE_OPEN_READWRITE and no SQLITE_OPEN_CREATE, so it never makes a file that is
    // not there; the result is not checked, so a failed open shows up later as an error code from
    // exec or as message text from one.
    explicit Raw(const QString& file)
    {
        sqlite3_open_v2(QFile::encodeName(file).constData(), &db_, SQLITE_OPEN_READWRITE, nullptr);
    }
    ~Raw() { sqlite3_close(db_); }
    Raw(const Raw&) = delete;
    Raw& operator=(const Raw&) = delete;
    // Returns SQLite's result code, so SQLITE_OK (0) means every statement in the text ran; the
    // tests compare it with SQLITE_OK when the statement must succeed.
    int exec(const std::string& sql) { return sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, nullptr); }
    // The first column of the first row, or the error.
    std::string one(const std::string& sql)
    {
        sqlite3_stmt* s = nullptr;
        // A statement that does not compile yields the connection's message instead of a value, so
        // a comparison with an expected value such as "ok" or "42" fails and shows the message.
        if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &s, nullptr) != SQLITE_OK) return sqlite3_errmsg(db_);
        const int rc = sqlite3_step(s);
        // Three outcomes: a row whose first column has text gives that text, a row whose first
        // column is NULL gives an empty string, and no row or a failed step gives the connection's
        // message.
        std::string out = rc == SQLITE_ROW && sqlite3_column_text(s, 0)
            ? reinterpret_cast<const char*>(sqlite3_column_text(s, 0))
            : rc == SQLITE_ROW ? ""
                               : sqlite3_errmsg(db_);
        // The statement is finalized before returning, so no read lock outlives the call and a
        // later step in the test can still take the file.
        sqlite3_finalize(s);
        return out;
    }

private:
    sqlite3* db_ = nullptr;
};

std::string integrity(const QString& file)
{
    return Raw(file).one("PRAGMA integrity_check");
}

// Every reading, in index order, as one text.
std::string digest(const QString& file)
{
    // Yields the row count, a colon, then each reading as date, time, sugar and comment joined by
    // spaces, readings joined by '|'; an empty table gives "0:". Sorting by date, time and rowid
    // makes the text independent of where rows lie in the file, so two files compare equal when
    // they hold the same readings.
    return Raw(file).one("SELECT count(*) || ':' || ifnull(group_concat(Bdate || ' ' || Btime || ' ' || "
                         "ifnull(Bsugar, '') || ' ' || ifnull(Bcomm, ''), '|'), '') "
                         "FROM (SELECT * FROM BLOOD ORDER BY Bdate, Btime, rowid)");
}

// `count` readings with long comments in one statement.
std::string insertRows(int count, const char* year = "2030")
{
    // The recursive part counts x from 0 up to count - 1, so insertRows(3) adds three readings
    // whose dates are the year text followed by 00000, 00001 and 00002, each with a 200-digit
    // comment; 3000 such rows span many pages.
    return "WITH RECURSIVE n(x) AS (SELECT 0 UNION ALL SELECT x + 1 FROM n WHERE x + 1 < " + std::to_string(count)
        + ") INSERT INTO BLOOD (Bdate, Btime, Bsugar, Bcomm) SELECT printf('" + year
        + "-%05d', x), '00:00', '1', printf('%0200d', x) FROM n";
}

// Another program that runs `statements` on `file` and is killed there.
void killedWriter(const QString& file, std::initializer_list<std::string> statements)
{
    // The child is another process, so its SQLite connection and locks are separate from this
    // process's; the parent only waits for its death.
    const pid_t child = ::fork();
    // SIGKILL ends the child without closing the connection or rolling back, so whatever SQLite
    // left on disk at that moment stays there, as after a crash.
    if (child == 0) {
        Raw raw(file);
        for (const std::string& sql : statements)
            raw.exec(sql);
        ::raise(SIGKILL);
    }
    // Fails the test unless the child really died by a signal, so a child that returned from the
    // statements some other way is noticed.
    ASSERT_TRUE(testsupport::killedBySignal(child));
}

// Leaves `file` as a writer killed inside a transaction leaves it: pages of
// the transaction spilled into the file and its hot journal beside it.
void killWriterInsideATransaction(const QString& file)
{
    // With a cache of only five pages, inserting 3000 rows of long comments forces SQLite to write
    // changed pages into the database file before the commit, and the journal holding the old
    // pages is left beside it.
    killedWriter(file, { "PRAGMA cache_size=5", "BEGIN", insertRows(3000), "UPDATE BLOOD SET Bsugar = '999'" });
}

// Fixture for every test in this file that deals with other programs, damaged files or special
// files.
class Outside : public MaintenanceTest {
protected:
    // A backup of JANE_DOE.mdb made while another program held it: whole and
    // holding exactly the committed readings, or refused.
    void expectCommittedOrRefused(const SetCopy& copy, const std::string& committed)
    {
        // A done backup must read as sound and hold exactly the committed readings; any outcome
        // other than Done must be Failed, so a third outcome also fails the test.
        if (copy.outcome == SetCopy::Outcome::Done) {
            EXPECT_EQ(integrity(backupFile("JANE_DOE.mdb")), "ok");
            EXPECT_EQ(digest(backupFile("JANE_DOE.mdb")), committed);
        } else {
            EXPECT_EQ(copy.outcome, SetCopy::Outcome::Failed);
        }
    }
};

} // namespace

TEST_F(Outside, RestoreOverALeftoverJournalGivesTheBackupsReadingsWhole)
{
    // The set is made and configured before the copy, so the backup folder exists when
    // CopyDatabases writes into it.
    makeSet("JANE_DOE");
    configure();
    // The backup copy is taken before the extra reading, so a restore that works brings the
    // readings back to this digest.
    ASSERT_TRUE(files::CopyDatabases({ { "JANE_DOE.mdb", backupFile("JANE_DOE.mdb") } }).ok());
    const std::string saved = digest(backupFile("JANE_DOE.mdb"));
    addReadings("JANE_DOE.mdb", { { "2024-03-01", "10:00" } });
    killWriterInsideATransaction("JANE_DOE.mdb");
    // Proves the killed writer really left a hot journal; without it the test would only restore a
    // plain file.
    ASSERT_TRUE(folder.exists("JANE_DOE.mdb-journal"));

    restoreByWindow("JANE_DOE.mdb");
    EXPECT_EQ(messageTexts(), QStringList { RestoreDone });
    EXPECT_EQ(integrity("JANE_DOE.mdb"), "ok");
    // The restored file holds the backup's readings, not the reading added later nor the killed
    // writer's rows.
    EXPECT_EQ(digest("JANE_DOE.mdb"), saved);
    // A journal left beside the restored file would be played back into it by the next SQLite
    // open, mixing the old file's pages into the backup's.
    EXPECT_FALSE(folder.exists("JANE_DOE.mdb-journal"));

    // The next backup copies the sound file, not a damage.
    ASSERT_EQ(BackupSet("JANE_DOE.mdb", "JANE_DOE").outcome, SetCopy::Outcome::Done);
    // The backup taken after the restore is checked the same way, so no damage from the journal
    // reaches the backup folder.
    EXPECT_EQ(integrity(backupFile("JANE_DOE.mdb")), "ok");
    EXPECT_EQ(digest(backupFile("JANE_DOE.mdb")), saved);
}

TEST_F(Outside, ABackupOfAFileWithALeftoverJournalCopiesItsCommittedReadings)
{
    makeSet("JANE_DOE");
    configure();
    // Taken before the kill, so it holds only committed readings; the killed writer's rows must
    // not appear in the copy.
    const std::string committed = digest("JANE_DOE.mdb");
    killWriterInsideATransaction("JANE_DOE.mdb");
    ASSERT_TRUE(folder.exists("JANE_DOE.mdb-journal"));
    ASSERT_EQ(BackupSet("JANE_DOE.mdb", "JANE_DOE").outcome, SetCopy::Outcome::Done);
    EXPECT_EQ(integrity(backupFile("JANE_DOE.mdb")), "ok");
    EXPECT_EQ(digest(backupFile("JANE_DOE.mdb")), committed);
}

// Each replacing step while another program holds an uncommitted write
// transaction on the file it would replace (one case per test, since each
// waits out the other's lock).
struct Replacing {
    // Shown in SCOPED_TRACE and turned into the test name.
    const char* what;
    // The file another program holds while the step runs, relative to the program folder.
    QString file;
    std::function<bool()> run; // true: the command reported a failure
};

// The two restore cases run the same RestoreSet call; they differ only in which file of the set
// the other program holds.
const Replacing replacingSteps[] = {
    { "compaction", "JANE_DOE.mdb", [] { return CompactReadingsDatabase("JANE_DOE.mdb").has_value(); } },
    { "store compaction", "JANE_DOE.qnm", [] { return CompactStore(InsulinNames, "JANE_DOE").has_value(); } },
    { "conversion", "JANE_DOE.mdb",
        [] { return ConvertDatabase(ToCurrentLayout, "JANE_DOE.mdb").end != ConversionEnd::Converted; } },
    { "restore", "JANE_DOE.mdb", [] { return RestoreSet("JANE_DOE.mdb").outcome != SetCopy::Outcome::Done; } },
    { "restore of a store", "JANE_DOE.qnm",
        [] { return RestoreSet("JANE_DOE.mdb").outcome != SetCopy::Outcome::Done; } },
};

// The parameter is an index into replacingSteps.
class AnotherProgramsTransaction : public Outside, public ::testing::WithParamInterface<int> { };

TEST_P(AnotherProgramsTransaction, IsNeverCostByAReplacingStep)
{
    const Replacing& c = replacingSteps[GetParam()];
    SCOPED_TRACE(c.what);
    configure();
    makeSet("JANE_DOE");
    // Both backup copies exist, so a restore has work to do and its failure can come only from the
    // held file.
    ASSERT_TRUE(files::CopyDatabases({ { "JANE_DOE.mdb", backupFile("JANE_DOE.mdb") } }).ok());
    ASSERT_TRUE(files::CopyDatabases({ { "JANE_DOE.qnm", backupFile("JANE_DOE.qnm") } }).ok());
    const std::string readings = digest("JANE_DOE.mdb");
    bool failed = false;
    {
        Raw other(folder.file(c.file));
        // BEGIN IMMEDIATE takes the write lock at once, so the step cannot take the file while
        // this scope lasts.
        ASSERT_EQ(other.exec("BEGIN IMMEDIATE"), SQLITE_OK);
        ASSERT_EQ(other.exec("CREATE TABLE Outside (x); INSERT INTO Outside VALUES (42)"), SQLITE_OK);
        // The step runs while the other transaction is still open; its result is kept and checked
        // only after the commit.
        failed = c.run();
        // The commit succeeds only if the other connection's file is still usable; the test
        // expects SQLITE_OK here.
        EXPECT_EQ(other.exec("COMMIT"), SQLITE_OK);
    }
    // The command could not hold the file, so it refused; the other
    // program's row is in the file that bears the name.
    EXPECT_TRUE(failed);
    // A new connection opened by name finds the other program's row, so the file under that name
    // is the one the other program wrote to, not a replacement.
    EXPECT_EQ(Raw(folder.file(c.file)).one("SELECT x FROM Outside"), "42");
    EXPECT_EQ(integrity(c.file), "ok");
    // The readings file keeps its readings in every case, including the store cases.
    EXPECT_EQ(digest("JANE_DOE.mdb"), readings);
    EXPECT_FALSE(folder.exists(c.file + "-journal"));
}

INSTANTIATE_TEST_SUITE_P(Steps, AnotherProgramsTransaction, ::testing::Range(0, int(std::size(replacingSteps))),
    [](const ::testing::TestParamInfo<int>& info) {
        // Test names may not hold spaces, so "store compaction" becomes "store_compaction".
        std::string name = replacingSteps[info.param].what;
        for (char& ch : name)
            if (ch == ' ') ch = '_';
        return name;
    });

TEST_F(Outside, ABackupWhileAnotherProgramWritesNeverReportsATornCopy)
{
    makeSet("JANE_DOE");
    configure();
    // 3000 long readings make the table span many pages, enough for the other program's cache to
    // spill.
    ASSERT_EQ(Raw(folder.file("JANE_DOE.mdb")).exec(insertRows(3000)), SQLITE_OK);
    const std::string committed = digest("JANE_DOE.mdb");
    // The file's bytes before the other program writes, used to prove its uncommitted pages
    // reached the file.
    const QByteArray bytes = folder.read("JANE_DOE.mdb");
    {
        // It rewrites every reading and its cache spills, so uncommitted
        // pages lie in the file.
        Raw other(folder.file("JANE_DOE.mdb"));
        other.exec("PRAGMA cache_size=5");
        ASSERT_EQ(other.exec("BEGIN IMMEDIATE"), SQLITE_OK);
        ASSERT_EQ(other.exec("UPDATE BLOOD SET Bsugar = '999', Bcomm = printf('%0250d', rowid)"), SQLITE_OK);
        // If the file were unchanged, no uncommitted page would lie in it and the backup would not
        // face a torn file.
        ASSERT_NE(folder.read("JANE_DOE.mdb"), bytes);
        const SetCopy copy = BackupSet("JANE_DOE.mdb", "JANE_DOE");
        expectCommittedOrRefused(copy, committed);
        EXPECT_EQ(other.exec("COMMIT"), SQLITE_OK);
    }
    // Every reading took the update: the 3000 inserted plus the two already there give "3002".
    EXPECT_EQ(Raw(folder.file("JANE_DOE.mdb")).one("SELECT count(*) FROM BLOOD WHERE Bsugar = '999'"), "3002");
    ASSERT_EQ(BackupSet("JANE_DOE.mdb", "JANE_DOE").outcome, SetCopy::Outcome::Done);
    EXPECT_EQ(integrity(backupFile("JANE_DOE.mdb")), "ok");
    // Once the other program has committed, a new backup must match the live file exactly.
    EXPECT_EQ(digest(backupFile("JANE_DOE.mdb")), digest("JANE_DOE.mdb"));
}

TEST_F(Outside, ABackupOfAFileInWriteAheadModeHoldsEveryCommittedReading)
{
    makeSet("JANE_DOE");
    configure();
    // Another program keeps it open in write-ahead mode, its rows committed
    // to the log and not yet into the file.
    Raw other(folder.file("JANE_DOE.mdb"));
    ASSERT_EQ(other.one("PRAGMA journal_mode=WAL"), "wal");
    // With automatic checkpoints off, the committed rows stay in the log and never reach the main
    // file while the connection stays open.
    ASSERT_EQ(other.exec("PRAGMA wal_autocheckpoint=0"), SQLITE_OK);
    ASSERT_EQ(other.exec(insertRows(10)), SQLITE_OK);
    // Read through a new connection, which also reads the log, so it includes the rows only in the
    // log.
    const std::string committed = digest("JANE_DOE.mdb");
    const SetCopy copy = BackupSet("JANE_DOE.mdb", "JANE_DOE");
    expectCommittedOrRefused(copy, committed);
    // The live file still shows every committed reading after the backup, so the backup did not
    // drop or rewrite the log.
    EXPECT_EQ(digest("JANE_DOE.mdb"), committed);
}

TEST_F(Outside, CaseTwinsAreTwoPeople)
{
    // Two databases whose names differ only in case, each with its own reading, so their digests
    // differ.
    makeDatabase("twin_one.mdb", { { "2024-01-01", "08:00", "100" } });
    makeDatabase("TWIN_ONE.mdb", { { "2024-02-02", "09:00", "200" } });
    CreateStore(InsulinNames, "TWIN_ONE.qnm");
    configure();
    // Only the upper-case twin has backup copies at this point.
    ASSERT_TRUE(files::CopyDatabases({ { "TWIN_ONE.mdb", backupFile("TWIN_ONE.mdb") } }).ok());
    ASSERT_TRUE(files::CopyDatabases({ { "TWIN_ONE.qnm", backupFile("TWIN_ONE.qnm") } }).ok());
    const std::string one = digest("twin_one.mdb"), other = digest("TWIN_ONE.mdb");

    // Only the twin's copy in the backup folder: nothing is restored.
    restoreByWindow("twin_one.mdb");
    // The lower-case twin has no copy of its own, so the restore fails instead of taking the
    // twin's.
    EXPECT_EQ(messageTexts(), QStringList { RestoreFailed });
    EXPECT_EQ(digest("twin_one.mdb"), one);
    // No store appears for the lower-case twin, since none exists for it anywhere.
    EXPECT_FALSE(folder.exists("twin_one.qnm"));

    // A backup of one twin takes neither the other's store.
    ASSERT_EQ(BackupSet("twin_one.mdb", "twin_one").outcome, SetCopy::Outcome::Done);
    // The backup copies no store for the lower-case twin, because its own store does not exist.
    EXPECT_FALSE(QFileInfo::exists(backupFile("twin_one.qnm")));
    // The twin's backup copy keeps its readings after the other twin's backup.
    EXPECT_EQ(digest(backupFile("TWIN_ONE.mdb")), other);

    // Its own copy beside the twin's is the one restored, the twin untouched.
    addReadings("twin_one.mdb", { { "2024-03-03", "10:00" } });
    // The backup made above now gives the lower-case twin a copy of its own, so the reading added
    // just before is taken away again.
    restoreByWindow("twin_one.mdb");
    EXPECT_EQ(messageTexts(), QStringList { RestoreDone });
    EXPECT_EQ(digest("twin_one.mdb"), one);
    EXPECT_EQ(digest("TWIN_ONE.mdb"), other);
    // The lower-case twin had no store when backed up, so the restore brings none.
    EXPECT_FALSE(folder.exists("twin_one.qnm"));

    // Deleting one twin's set leaves the other's store.
    const QByteArray store = folder.read("TWIN_ONE.qnm");
    // DeleteSet must remove only files whose names match exactly.
    EXPECT_TRUE(DeleteSet("twin_one.mdb").ok());
    EXPECT_FALSE(folder.exists("twin_one.mdb"));
    EXPECT_EQ(folder.read("TWIN_ONE.qnm"), store);
    EXPECT_EQ(digest("TWIN_ONE.mdb"), other);

    // Two copies that differ from the name in case only: no choice between them.
    makeDatabase("solo.mdb", { { "2024-04-04", "11:00", "300" } });
    const std::string solo = digest("solo.mdb");
    // Two copies that differ from the name only in case, so neither is an exact match.
    ASSERT_TRUE(files::CopyDatabases({ { "TWIN_ONE.mdb", backupFile("SOLO.mdb") } }).ok());
    ASSERT_TRUE(files::CopyDatabases({ { "TWIN_ONE.mdb", backupFile("Solo.mdb") } }).ok());
    restoreByWindow("solo.mdb");
    EXPECT_EQ(messageTexts(), QStringList { RestoreFailed });
    EXPECT_EQ(digest("solo.mdb"), solo);
}

TEST_F(Outside, AUsersFileNamedLikeAScratchFileInAnotherCaseStays)
{
    makeSet("JANE_DOE");
    // Files in the program folder whose names differ only in case from names the maintenance steps
    // use.
    const QStringList users { "wexlo.MDB", "WEXLO.mdb", "Partsnew.mdb" };
    for (const QString& name : users)
        makeDatabase(name, { { "2024-05-05", "12:00", "110" } });
    CreateStore(InsulinNames, "Newfile.qnm");
    AddEntry(InsulinNames, "Newfile.qnm", "Novorapid");
    QMap<QString, QByteArray> before;
    // The bytes of every such file, to prove below that no step touched them.
    for (const QString& name : users + QStringList { "Newfile.qnm" })
        before[name] = folder.read(name);

    // Opening the conversion window and unloading it runs whatever work the window does on
    // opening, before the direct calls below.
    ASSERT_TRUE(main()->mnuUtilitiesConvert.Trigger());
    Forms::Find(ConvertDbase::FormName)->Unload();
    flushDeletes();
    // The compaction functions return an empty optional when they succeed, so std::nullopt here
    // means the work was done.
    EXPECT_EQ(CompactReadingsDatabase("JANE_DOE.mdb"), std::nullopt);
    EXPECT_EQ(CompactStore(InsulinNames, "JANE_DOE"), std::nullopt);
    EXPECT_EQ(ConvertDatabase(ToCurrentLayout, "JANE_DOE.mdb").end, ConversionEnd::Converted);
    // Every such file must be byte for byte as before; the stream text names the file that
    // changed.
    for (auto it = before.cbegin(); it != before.cend(); ++it)
        EXPECT_EQ(folder.read(it.key()), it.value()) << it.key().toStdString();

    // Such a file is the user's to compact like any other.
    const std::string readings = digest("Partsnew.mdb");
    EXPECT_EQ(CompactReadingsDatabase("Partsnew.mdb"), std::nullopt);
    EXPECT_EQ(digest("Partsnew.mdb"), readings);
    // The compaction leaves no upper-case file of that name beside the user's file.
    EXPECT_FALSE(folder.exists("PARTSNEW.MDB"));
}

TEST_F(Outside, SpecialFilesAreRefusedAtOnce)
{
    makeSet("JANE_DOE");
    configure();
    open("JANE_DOE.mdb");
    const std::string readings = digest("JANE_DOE.mdb");
    // A copy that opened a FIFO would wait for ever; the alarm ends such a test.
    ::alarm(30);
    struct Case {
        const char* what;
        std::function<void()> arrange;
        std::function<SetCopy()> run;
    } cases[] = {
        { "a FIFO as the backup copy to restore",
            [&] { ASSERT_EQ(::mkfifo(QFile::encodeName(backupFile("JANE_DOE.mdb")).constData(), 0600), 0); },
            [] { return RestoreSet("JANE_DOE.mdb"); } },
        { "a device as the store copy to restore",
            [&] {
                ASSERT_TRUE(files::CopyDatabases({ { "JANE_DOE.mdb", backupFile("JANE_DOE.mdb") } }).ok());
                // The store's backup copy is a link to /dev/zero, a character device, while the
                // readings copy beside it is a real database.
                ASSERT_EQ(::symlink("/dev/zero", QFile::encodeName(backupFile("JANE_DOE.qnm")).constData()), 0);
            },
            [] { return RestoreSet("JANE_DOE.mdb"); } },
        { "a FIFO as the backup's target",
            [&] { ASSERT_EQ(::mkfifo(QFile::encodeName(backupFile("JANE_DOE.mdb")).constData(), 0600), 0); },
            [] { return BackupSet("JANE_DOE.mdb", "JANE_DOE"); } },
        { "a folder as the backup's target", [&] { ASSERT_TRUE(QDir().mkdir(backupFile("JANE_DOE.mdb"))); },
            [] { return BackupSet("JANE_DOE.mdb", "JANE_DOE"); } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The folder left by the last case must go before a FIFO or file can take its name.
        QDir(backupFile("JANE_DOE.mdb")).removeRecursively();
        // QDir::System makes the listing include FIFOs, devices and links, which the plain listing
        // would skip, so each case starts from an empty backup folder.
        for (const QString& f : QDir(backup.path()).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot))
            QFile::remove(backupFile(f));
        c.arrange();
        // Each special file must make the step fail and leave the live readings as they were.
        EXPECT_EQ(c.run().outcome, SetCopy::Outcome::Failed);
        EXPECT_EQ(digest("JANE_DOE.mdb"), readings);
    }
    // Through the menu, the backup's failure message.
    desk.messages.clear();
    ASSERT_TRUE(main()->mnuUtilitiesBackup.Trigger());
    EXPECT_EQ(messageTexts(), QStringList { "???? Backup Failed ????" });
    ::alarm(0);
}

TEST_F(Outside, ACopyKilledAtAnyMomentLeavesTheOldOrTheNewDatabaseWhole)
{
    makeDatabase("NEW.mdb");
    makeDatabase("OLD.mdb", { { "2024-01-02", "08:30", "120" } });
    // 60000 readings make the copy long enough that a kill at any moment lands inside it.
    ASSERT_EQ(Raw(folder.file("NEW.mdb")).exec(insertRows(60000, "2040")), SQLITE_OK);
    const std::string fresh = digest("NEW.mdb"), old = digest("OLD.mdb");
    // Killed at each step of the copy, and once at whatever moment it has reached.
    for (const std::optional<Call> at : std::initializer_list<std::optional<Call>> {
             Call::Create, Call::Write, Call::Fsync, Call::Rename, std::nullopt }) {
        // The step's number, or -1 for the run killed at whatever moment.
        SCOPED_TRACE(at ? int(*at) : -1);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // The seam kills the child the moment the named call reaches the scratch file or the
            // rename onto OLD.mdb; an empty optional never equals a call, so that run never kills
            // itself.
            files::sys::SetSeam([at](Call c, const QString& path) {
                if (c == at && (path.contains(".OLD.mdb.") || (c == Call::Rename && path.endsWith("/OLD.mdb"))))
                    ::raise(SIGKILL);
                return 0;
            });
            // The child copies again and again until killed, so the parent's kill always meets a
            // copy in progress.
            for (;;)
                files::CopyDatabases({ { "NEW.mdb", "OLD.mdb" } });
        }
        ::usleep(at ? 1000 : 30000);
        ::kill(child, SIGKILL);
        EXPECT_TRUE(testsupport::killedBySignal(child));
        EXPECT_EQ(integrity("OLD.mdb"), "ok");
        const std::string now = digest("OLD.mdb");
        // After any kill, OLD.mdb is either the old database or the new one, never a mix.
        EXPECT_TRUE(now == old || now == fresh);
        // The old database is rebuilt before the next run, so every run starts from the same file.
        QFile::remove(folder.file("OLD.mdb"));
        makeDatabase("OLD.mdb", { { "2024-01-02", "08:30", "120" } });
    }
    // The next copy clears what the killed ones left.
    ASSERT_TRUE(files::CopyDatabases({ { "NEW.mdb", "OLD.mdb" } }).ok());
    EXPECT_EQ(digest("OLD.mdb"), fresh);
    // No scratch file of the killed copies is left beside OLD.mdb.
    EXPECT_EQ(filesOf(folder.path()).filter(QRegularExpression("^\\.OLD")), QStringList());
}

namespace {

// Writes bytes at an offset, for damage that keeps the file's size.
void writeAt(const QString& file, qint64 at, const QByteArray& bytes)
{
    QFile f(file);
    // QFile opened for reading and writing creates the file if it is missing, which the not_SQLite
    // case relies on after removing the file.
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    ASSERT_TRUE(f.seek(at));
    ASSERT_EQ(f.write(bytes), bytes.size());
}

void cutTo(const QString& file, qint64 size)
{
    // Shortens the file to the given size.
    ASSERT_EQ(::truncate(QFile::encodeName(file).constData(), size), 0);
}

// Leaves a hot journal beside `file`, as a writer killed inside a
// transaction on any database does.
void leaveHotJournal(const QString& file)
{
    // Unlike killWriterInsideATransaction, this needs no readings table, so it also works on a
    // store. The recursive part runs x from 0 to 3000, 3001 rows of 200 digits, enough to spill
    // past the five-page cache.
    killedWriter(file,
        { "PRAGMA cache_size=5", "BEGIN", "CREATE TABLE Spill (x)",
            "WITH RECURSIVE n(x) AS (SELECT 0 UNION ALL SELECT x + 1 FROM n WHERE x < 3000) "
            "INSERT INTO Spill SELECT printf('%0200d', x) FROM n" });
    // Proves the kill left the journal; otherwise the damage cases built on it would test nothing.
    ASSERT_TRUE(QFileInfo::exists(file + "-journal"));
}

// Leaves a write-ahead log and its index beside `file`, as a writer killed
// in that mode does.
void leaveLog(const QString& file)
{
    // Automatic checkpoints are off, so the committed row stays in the log, and the kill leaves
    // both the log and its index on disk.
    killedWriter(file,
        { "PRAGMA journal_mode=WAL", "PRAGMA wal_autocheckpoint=0",
            "CREATE TABLE Logged (x); INSERT INTO Logged VALUES (1)" });
    ASSERT_TRUE(QFileInfo::exists(file + "-wal"));
    ASSERT_TRUE(QFileInfo::exists(file + "-shm"));
}

// What a failing disk, a cut copy or another program leaves of a file.
struct Damage {
    const char* what;
    std::function<void(const QString& file)> apply;
};

// Offset 100 keeps SQLite's 100-byte file header and overwrites what follows; 4096 zero bytes wipe
// the first page; cutting to 100 bytes leaves only the header.
const Damage damages[] = {
    { "overwritten", [](const QString& f) { writeAt(f, 100, QByteArray(3000, 'Z')); } },
    { "first_page_zeroed", [](const QString& f) { writeAt(f, 0, QByteArray(4096, '\0')); } },
    { "cut_to_its_header", [](const QString& f) { cutTo(f, 100); } },
    { "cut_in_half", [](const QString& f) { cutTo(f, QFileInfo(f).size() / 2); } },
    { "empty", [](const QString& f) { cutTo(f, 0); } },
    { "not_SQLite",
        [](const QString& f) {
            QFile::remove(f);
            // The file was removed first, so writeAt creates a small text file in its place.
            writeAt(f, 0, "Dear diary, today my sugar was fine.\n");
        } },
    { "missing", [](const QString& f) { QFile::remove(f); } },
    { "overwritten_with_a_hot_journal",
        [](const QString& f) {
            leaveHotJournal(f);
            writeAt(f, 100, QByteArray(3000, 'Z'));
        } },
    { "zeroed_with_a_log",
        [](const QString& f) {
            leaveLog(f);
            writeAt(f, 0, QByteArray(4096, '\0'));
        } },
    { "missing_with_a_hot_journal",
        [](const QString& f) {
            leaveHotJournal(f);
            QFile::remove(f);
        } },
};

// The three files of a set; the tests index this array and loop over it.
const char* const setFiles[] = { "JANE_DOE.mdb", "JANE_DOE.qnm", "JANE_DOE.qst" };

// The parameter is an index into damages and the damaged file's name.
class DamagedTarget : public Outside, public ::testing::WithParamInterface<std::tuple<int, const char*>> { };

} // namespace

TEST_P(DamagedTarget, IsRestoredToItsBackupCopy)
{
    const Damage& damage = damages[std::get<0>(GetParam())];
    const QString target = std::get<1>(GetParam());
    configure();
    makeSet("JANE_DOE");
    // The backup is made first, so the later changes make the live set differ from its copies.
    ASSERT_EQ(BackupSet("JANE_DOE.mdb", "JANE_DOE").outcome, SetCopy::Outcome::Done);
    // The set moved on since its backup, then the file was damaged.
    addReadings("JANE_DOE.mdb", { { "2024-03-01", "10:00" } });
    // Both files move on after the backup, so a byte match below proves each file was really
    // replaced.
    AddEntry(InsulinNames, "JANE_DOE.qnm", "Lantus");
    damage.apply(folder.file(target));

    const SetCopy restored = RestoreSet("JANE_DOE.mdb");
    EXPECT_EQ(restored.outcome, SetCopy::Outcome::Done) << restored.error.toStdString();
    for (const char* name : setFiles) {
        SCOPED_TRACE(name);
        // Each file of the set must equal its backup copy byte for byte.
        EXPECT_EQ(folder.read(name), backupBytes(name));
        // SQLite opening it would play back a journal left beside it.
        EXPECT_EQ(integrity(name), "ok");
        // Read again after integrity opened the file, so a journal played back during the open
        // would show here.
        EXPECT_EQ(folder.read(name), backupBytes(name));
        for (const char* beside : { "-journal", "-wal", "-shm" })
            EXPECT_FALSE(folder.exists(QString(name) + beside)) << beside;
    }
    // No hidden scratch file is left in the program folder.
    EXPECT_EQ(filesOf(folder.path()).filter(QRegularExpression("^\\.")), QStringList());
}

INSTANTIATE_TEST_SUITE_P(Kinds, DamagedTarget,
    ::testing::Combine(::testing::Range(0, int(std::size(damages))), ::testing::Values("JANE_DOE.mdb", "JANE_DOE.qnm")),
    [](const ::testing::TestParamInfo<std::tuple<int, const char*>>& info) {
        // For example the empty damage on the store gives "empty_store".
        return std::string(damages[std::get<0>(info.param)].what)
            + (QString(std::get<1>(info.param)).endsWith(".mdb") ? "_readings" : "_store");
    });

TEST_F(Outside, TheRestoreWindowBringsBackADamagedFile)
{
    configure();
    makeSet("JANE_DOE");
    ASSERT_EQ(BackupSet("JANE_DOE.mdb", "JANE_DOE").outcome, SetCopy::Outcome::Done);
    // Overwrites from offset 100, keeping the header, so the file still looks like SQLite from its
    // first bytes.
    writeAt(folder.file("JANE_DOE.mdb"), 100, QByteArray(3000, 'Z'));
    restoreByWindow("JANE_DOE.mdb");
    EXPECT_EQ(messageTexts(), QStringList { RestoreDone });
    EXPECT_EQ(folder.read("JANE_DOE.mdb"), backupBytes("JANE_DOE.mdb"));
}

TEST_F(Outside, ADamagedFileAnotherProgramHoldsIsLeftAsItIs)
{
    configure();
    makeSet("JANE_DOE");
    ASSERT_EQ(BackupSet("JANE_DOE.mdb", "JANE_DOE").outcome, SetCopy::Outcome::Done);
    // The short busy wait makes the restore give up on the held file within 200 milliseconds.
    const testsupport::BusyTimeout quick(std::chrono::milliseconds(200));
    for (const char* name : { "JANE_DOE.mdb", "JANE_DOE.qnm" }) {
        SCOPED_TRACE(name);
        // The set's bytes before the damage, to check that the file not held is left alone too.
        const QByteArray set[] = { folder.read("JANE_DOE.mdb"), folder.read("JANE_DOE.qnm") };
        Raw other(folder.file(name));
        // The other program holds the write lock on the damaged file while the restore runs.
        ASSERT_EQ(other.exec("BEGIN IMMEDIATE"), SQLITE_OK);
        cutTo(folder.file(name), QFileInfo(folder.file(name)).size() / 2);
        const QByteArray damaged = folder.read(name);
        // The restore refuses, since it cannot take the held file.
        EXPECT_EQ(RestoreSet("JANE_DOE.mdb").outcome, SetCopy::Outcome::Failed);
        EXPECT_EQ(folder.read(name), damaged);
        // The other file of the set keeps its bytes, so the restore changed nothing in the set.
        EXPECT_EQ(folder.read(name == QString("JANE_DOE.mdb") ? "JANE_DOE.qnm" : "JANE_DOE.mdb"),
            set[name == QString("JANE_DOE.mdb") ? 1 : 0]);
        // Releasing the lock lets the restore succeed, which also leaves a sound set for the next
        // name in the loop.
        other.exec("ROLLBACK");
        ASSERT_EQ(RestoreSet("JANE_DOE.mdb").outcome, SetCopy::Outcome::Done);
    }
}

TEST_F(Outside, ABackupOfADamagedStoreFailsAndKeepsTheGoodCopy)
{
    configure();
    makeSet("JANE_DOE");
    ASSERT_EQ(BackupSet("JANE_DOE.mdb", "JANE_DOE").outcome, SetCopy::Outcome::Done);
    // The backup folder as it was after the good backup.
    const QMap<QString, QByteArray> good = snapshot(backup.path());
    open("JANE_DOE.mdb");
    for (const Damage& damage : damages) {
        SCOPED_TRACE(damage.what);
        // Nothing to copy, or a journal that plays the store back whole.
        if (QString(damage.what).startsWith("missing") || QString(damage.what).contains("_with_a_")) continue;
        QFile::remove(folder.file("JANE_DOE.qnm"));
        // A new store each time, so each damage applies to a sound file.
        CreateStore(InsulinNames, "JANE_DOE.qnm");
        damage.apply(folder.file("JANE_DOE.qnm"));
        desk.messages.clear();
        ASSERT_TRUE(main()->mnuUtilitiesBackup.Trigger());
        EXPECT_EQ(messageTexts(), QStringList { "???? Backup Failed ????" });
        // The failed backup leaves every earlier copy in place.
        EXPECT_EQ(snapshot(backup.path()), good);
    }
}

TEST_F(Outside, AReplacingStepKeepsALinkedFileLinked)
{
    configure();
    makeSet("JANE_DOE");
    ASSERT_EQ(BackupSet("JANE_DOE.mdb", "JANE_DOE").outcome, SetCopy::Outcome::Done);
    // The readings file and a store live in a synced folder, linked into the program folder.
    QTemporaryDir synced;
    // The path of the file in the other folder that a link in the program folder points to.
    const auto real = [&](const char* name) { return QDir(synced.path()).filePath(name); };
    for (const char* name : { "JANE_DOE.mdb", "JANE_DOE.qnm" }) {
        ASSERT_TRUE(QFile::copy(folder.file(name), real(name)));
        ASSERT_TRUE(QFile::remove(folder.file(name)));
        ASSERT_EQ(
            ::symlink(QFile::encodeName(real(name)).constData(), QFile::encodeName(folder.file(name)).constData()), 0);
    }
    // The program folder's listing with the links, compared after each step.
    const QStringList programFiles = filesOf(folder.path());
    const struct Step {
        const char* what;
        std::function<bool()> run; // true: it worked
    } steps[] = {
        { "restore", [] { return RestoreSet("JANE_DOE.mdb").outcome == SetCopy::Outcome::Done; } },
        { "compaction", [] { return !CompactReadingsDatabase("JANE_DOE.mdb"); } },
        { "store compaction", [] { return !CompactStore(InsulinNames, "JANE_DOE"); } },
        { "conversion",
            [] { return ConvertDatabase(ToCurrentLayout, "JANE_DOE.mdb").end == ConversionEnd::Converted; } },
    };
    int added = 0;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        // Each step adds a reading with its own time, "10:01" for the first step, "10:02" for the
        // next, so each step has a new reading to keep.
        addReadings("JANE_DOE.mdb", { { "2025-01-01", "10:0" + std::to_string(++added) } });
        const std::string readings = digest(real("JANE_DOE.mdb"));
        ASSERT_TRUE(step.run());
        for (const char* name : { "JANE_DOE.mdb", "JANE_DOE.qnm" }) {
            // The link still points to the file in the other folder, so the step wrote through the
            // link instead of putting a plain file in its place.
            EXPECT_EQ(QFileInfo(folder.file(name)).symLinkTarget(), real(name)) << name;
            EXPECT_EQ(integrity(real(name)), "ok") << name;
        }
        // A restore gives back the backup's bytes; every other step must keep the readings as they
        // were.
        if (std::string_view(step.what) == "restore") {
            EXPECT_EQ(folder.read("JANE_DOE.mdb"), backupBytes("JANE_DOE.mdb"));
            EXPECT_EQ(folder.read("JANE_DOE.qnm"), backupBytes("JANE_DOE.qnm"));
        } else {
            EXPECT_EQ(digest(real("JANE_DOE.mdb")), readings);
        }
        EXPECT_EQ(filesOf(folder.path()), programFiles);
        // Nothing is added to the other folder, not even a scratch file.
        EXPECT_EQ(filesOf(synced.path()), QStringList({ "JANE_DOE.mdb", "JANE_DOE.qnm" }));
    }
    // A reading added later reaches the linked file.
    addReadings("JANE_DOE.mdb", { { "2025-02-02", "11:00" } });
    // A reading added after all steps reaches the file behind the link.
    EXPECT_NE(digest(real("JANE_DOE.mdb")).find("2025-02-02 11:00"), std::string::npos);
}

TEST_F(Outside, ASetWhoseSecondCopyDoesNotFitLeavesTheEarlierSetAsItWas)
{
    configure();
    makeSet("JANE_DOE");
    ASSERT_EQ(BackupSet("JANE_DOE.mdb", "JANE_DOE").outcome, SetCopy::Outcome::Done);
    // The store grows past the room left on the disk; the readings copy still fits.
    ASSERT_EQ(Raw(folder.file("JANE_DOE.qnm")).exec("CREATE TABLE Pad (x); INSERT INTO Pad VALUES (zeroblob(400000))"),
        SQLITE_OK);
    addReadings("JANE_DOE.mdb", { { "2024-03-01", "10:00" } });
    // The readings copy must fit, so the failure comes only from the store, the set's second file.
    ASSERT_LT(QFileInfo(folder.file("JANE_DOE.mdb")).size(), 200 * 1024);
    const auto withoutRoom = [](const std::function<SetCopy()>& run) {
        // The limit of 200 KiB lies between the sizes of the two files; the check fails the test
        // if the limit could not be set.
        const testsupport::FileSizeLimit full(200 * 1024);
        EXPECT_TRUE(full.ok());
        return run().outcome;
    };

    const auto backupBefore = snapshot(backup.path());
    EXPECT_EQ(withoutRoom([] { return BackupSet("JANE_DOE.mdb", "JANE_DOE"); }), SetCopy::Outcome::Failed);
    // The readings copy that would have fit is not left in place either; the backup folder is
    // unchanged.
    EXPECT_EQ(snapshot(backup.path()), backupBefore);

    // Now the backup holds the large store, and the program folder gets a small new store, so the
    // restore must write the large one.
    ASSERT_EQ(BackupSet("JANE_DOE.mdb", "JANE_DOE").outcome, SetCopy::Outcome::Done);
    addReadings("JANE_DOE.mdb", { { "2024-04-01", "10:00" } });
    ASSERT_TRUE(QFile::remove(folder.file("JANE_DOE.qnm")));
    CreateStore(InsulinNames, "JANE_DOE.qnm");
    const auto programBefore = snapshot(folder.path());
    EXPECT_EQ(withoutRoom([] { return RestoreSet("JANE_DOE.mdb"); }), SetCopy::Outcome::Failed);
    // The restore that fails on the store leaves the program folder as it was, readings included.
    EXPECT_EQ(snapshot(folder.path()), programBefore);
}

namespace {

// The damages a copy must not bring over a sound file: damaged, or not a
// database at all.
const char* const badCopyKinds[] = { "first_page_zeroed", "cut_to_its_header", "empty", "not_SQLite" };

// Looks up a damage by its name; a name not in damages gives the first damage.
const Damage& damageNamed(const char* what)
{
    for (const Damage& d : damages)
        if (std::string_view(d.what) == what) return d;
    return damages[0];
}

class BadCopy : public Outside, public ::testing::WithParamInterface<std::tuple<const char*, const char*, bool>> { };

} // namespace

TEST_P(BadCopy, NeverReplacesASoundFile)
{
    const auto [kind, file, restoring] = GetParam();
    configure();
    makeSet("JANE_DOE");
    ASSERT_EQ(BackupSet("JANE_DOE.mdb", "JANE_DOE").outcome, SetCopy::Outcome::Done);
    addReadings("JANE_DOE.mdb", { { "2024-03-01", "10:00" } });
    AddEntry(InsulinNames, "JANE_DOE.qnm", "Lantus");
    // Restoring damages the backup copy; backing up damages the live file.
    damageNamed(kind).apply(restoring ? backupFile(file) : folder.file(file));
    const auto program = snapshot(folder.path()), copies = snapshot(backup.path());
    if (restoring) {
        restoreByWindow("JANE_DOE.mdb");
        EXPECT_EQ(messageTexts(), QStringList { RestoreFailed });
    } else {
        EXPECT_EQ(BackupSet("JANE_DOE.mdb", "JANE_DOE").outcome, SetCopy::Outcome::Failed);
    }
    // Neither folder changes, whichever direction was tried.
    EXPECT_EQ(snapshot(folder.path()), program);
    EXPECT_EQ(snapshot(backup.path()), copies);
}

INSTANTIATE_TEST_SUITE_P(Kinds, BadCopy,
    ::testing::Combine(
        ::testing::ValuesIn(badCopyKinds), ::testing::Values("JANE_DOE.mdb", "JANE_DOE.qnm"), ::testing::Bool()),
    [](const ::testing::TestParamInfo<std::tuple<const char*, const char*, bool>>& info) {
        // For example first_page_zeroed on the readings when restoring gives
        // "first_page_zeroed_readings_restored"; the four kinds, two files and two directions give
        // 16 cases.
        return std::string(std::get<0>(info.param))
            + (QString(std::get<1>(info.param)).endsWith(".mdb") ? "_readings" : "_store")
            + (std::get<2>(info.param) ? "_restored" : "_backed_up");
    });

TEST_F(Outside, ASourceWhoseJournalCannotBePlayedBackIsNeverCopied)
{
    configure();
    makeSet("JANE_DOE");
    ASSERT_EQ(BackupSet("JANE_DOE.mdb", "JANE_DOE").outcome, SetCopy::Outcome::Done);
    addReadings("JANE_DOE.mdb", { { "2024-03-01", "10:00" } });
    {
        // The backup copy on a write-protected drive, torn by a killed writer.
        leaveHotJournal(backupFile("JANE_DOE.mdb"));
        const auto program = snapshot(folder.path()), copies = snapshot(backup.path());
        const testsupport::WriteProtected drive(
            { backupFile("JANE_DOE.mdb"), backupFile("JANE_DOE.mdb-journal"), backup.path() });
        // Where no file can be made write-protected, the case cannot be set up and the test is
        // skipped.
        if (!drive.ok()) GTEST_SKIP() << "no file can be made immutable here";
        restoreByWindow("JANE_DOE.mdb");
        // The restore refuses, since the copy's journal cannot be played back on a write-protected
        // drive.
        EXPECT_EQ(messageTexts(), QStringList { RestoreFailed });
        EXPECT_EQ(snapshot(folder.path()), program);
        EXPECT_EQ(snapshot(backup.path()), copies);
    }
    // The journal is removed so the second part starts with a sound readings copy.
    QFile::remove(backupFile("JANE_DOE.mdb-journal"));
    // A store linked into a write-protected folder, torn the same way.
    QTemporaryDir synced;
    const QString real = QDir(synced.path()).filePath("JANE_DOE.qnm");
    ASSERT_TRUE(QFile::rename(folder.file("JANE_DOE.qnm"), real));
    ASSERT_EQ(
        ::symlink(QFile::encodeName(real).constData(), QFile::encodeName(folder.file("JANE_DOE.qnm")).constData()), 0);
    // The hot journal sits beside the store's real file, in the folder made write-protected next.
    leaveHotJournal(real);
    const auto copies = snapshot(backup.path());
    const testsupport::WriteProtected drive({ real, real + "-journal", synced.path() });
    ASSERT_TRUE(drive.ok());
    // The backup fails without copying the store, whose journal cannot be played back.
    EXPECT_EQ(BackupSet("JANE_DOE.mdb", "JANE_DOE").outcome, SetCopy::Outcome::Failed);
    EXPECT_EQ(snapshot(backup.path()), copies);
}

namespace {

// Another program's row, written in a transaction of its own.
std::string outsideRow(const QString& file)
{
    // A reading like the first, every field holding a value.
    return file.endsWith(".mdb") ? "CREATE TEMP TABLE Row AS SELECT * FROM BLOOD LIMIT 1; "
                                   "UPDATE Row SET Bdate = '2031-01-01', Bsugar = '42'; "
                                   "INSERT INTO BLOOD SELECT * FROM Row"
                                 : "CREATE TABLE Outside (x); INSERT INTO Outside VALUES (42)";
}
// Reads the value written by outsideRow: the sugar of the added reading in a readings file, the
// value of Outside in a store.
std::string readOutsideRow(const QString& file)
{
    return Raw(file).one(
        file.endsWith(".mdb") ? "SELECT Bsugar FROM BLOOD WHERE Bdate = '2031-01-01'" : "SELECT x FROM Outside");
}

// The parameter is an index into replacingSteps and the other program's busy timeout in
// milliseconds.
class WriterCommitting : public Outside, public ::testing::WithParamInterface<std::tuple<int, int>> { };

} // namespace

// Another program begins a transaction, then commits a second later, while
// the step waits for the file: its commit goes through, whether it waits
// for a lock itself or not, and the step then goes on.
TEST_P(WriterCommitting, CommitsWhileAStepWaits)
{
    // otherTimeout is 0 or 2000, so the other program either fails at once on a busy lock or waits
    // for it.
    const auto [step, otherTimeout] = GetParam();
    const Replacing& c = replacingSteps[step];
    configure();
    makeSet("JANE_DOE");
    ASSERT_EQ(BackupSet("JANE_DOE.mdb", "JANE_DOE").outcome, SetCopy::Outcome::Done);
    // The child creates this file after its write, so the step starts only once the transaction
    // holds the file.
    const QString ready = folder.file("writing.flag");
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        Raw other(folder.file(c.file));
        // A busy timeout of 0 means the other program does not wait when the lock is busy.
        other.exec("PRAGMA busy_timeout=" + std::to_string(otherTimeout));
        // Exit status 2 marks a transaction that could not begin or write.
        if (other.exec("BEGIN") != SQLITE_OK || other.exec(outsideRow(c.file)) != SQLITE_OK) ::_exit(2);
        // The flag is made after the write, so the transaction is open when the step starts.
        QFile(ready).open(QIODevice::WriteOnly);
        ::sleep(1);
        ::_exit(other.exec("COMMIT") == SQLITE_OK ? 0 : 1);
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // Waits at most 20 seconds for the flag, polling each millisecond.
    while (!QFileInfo::exists(ready) && std::chrono::steady_clock::now() < deadline)
        ::usleep(1000);
    const bool failed = c.run();
    // The other program's commit must succeed whichever busy timeout it uses.
    EXPECT_TRUE(testsupport::exitedWith(child, 0)) << "the other program's commit failed";
    // Here the step succeeds, unlike the held-transaction test, because the other program commits
    // within the step's wait.
    EXPECT_FALSE(failed);
    EXPECT_EQ(integrity(c.file), "ok");
    // A restore replaces the file with its backup copy, so the other program's row is gone; the
    // other steps keep it.
    if (std::string_view(c.what).starts_with("restore"))
        EXPECT_EQ(folder.read(c.file), backupBytes(c.file));
    else
        EXPECT_EQ(readOutsideRow(folder.file(c.file)), "42");
}

INSTANTIATE_TEST_SUITE_P(Steps, WriterCommitting,
    ::testing::Combine(::testing::Range(0, int(std::size(replacingSteps))), ::testing::Values(0, 2000)),
    [](const ::testing::TestParamInfo<std::tuple<int, int>>& info) {
        std::string name = replacingSteps[std::get<0>(info.param)].what;
        for (char& ch : name)
            if (ch == ' ') ch = '_';
        // For example the conversion with the 2000 ms wait gives "conversion_waiting_2000_ms";
        // five steps and two timeouts give ten cases.
        return name + "_waiting_" + std::to_string(std::get<1>(info.param)) + "_ms";
    });

namespace {

// A step on a whole set, interrupted at one position of its renames.
class SetPosition : public Outside, public ::testing::WithParamInterface<std::tuple<int, bool>> {
protected:
    // The program folder and the backup folder each hold a set the other lacks.
    void arrange() { makeSetMovedOnSinceItsBackup(); }
    // The set file whose rename is stopped, chosen by the first parameter.
    const char* file() const { return setFiles[std::get<0>(GetParam())]; }
    SetCopy run() const
    {
        // The second parameter picks the direction: true restores the set, false backs it up.
        return std::get<1>(GetParam()) ? RestoreSet("JANE_DOE.mdb") : BackupSet("JANE_DOE.mdb", "JANE_DOE");
    }
    // The folder whose files the step replaces: the program folder for a restore, the backup
    // folder for a backup.
    QString replaced() const { return std::get<1>(GetParam()) ? folder.path() : backup.path(); }
};

// For example the restore stopped at the store's rename gives "restore_at_" followed by the
// store's name with its dot made an underscore.
std::string setPositionName(const ::testing::TestParamInfo<std::tuple<int, bool>>& info)
{
    return std::string(std::get<1>(info.param) ? "restore_" : "backup_") + "at_"
        + QString(setFiles[std::get<0>(info.param)]).replace('.', '_').toStdString();
}

} // namespace

TEST_P(SetPosition, AFailedRenameLeavesTheEarlierSet)
{
    arrange();
    const auto program = snapshot(folder.path()), copies = snapshot(backup.path());
    {
        // The fault applies only to the rename of this file and ends with the scope.
        const InjectFault fault(Call::Rename, file());
        EXPECT_EQ(run().outcome, SetCopy::Outcome::Failed);
    }
    // A failed rename at any position leaves both folders as they were.
    EXPECT_EQ(snapshot(folder.path()), program);
    EXPECT_EQ(snapshot(backup.path()), copies);
}

TEST_P(SetPosition, AKillBetweenRenamesIsUndoneAtTheNextStart)
{
    arrange();
    const auto program = snapshot(folder.path()), copies = snapshot(backup.path());
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The child exits at the rename of the chosen file without cleaning up, as a process
        // killed between renames would.
        files::sys::SetSeam([name = QString(file())](Call call, const QString& path) {
            if (call == Call::Rename && path.endsWith(name)) ::_exit(0);
            return 0;
        });
        run();
        ::_exit(1);
    }
    ASSERT_TRUE(testsupport::exitedWith(child, 0)) << "the step was not stopped";
    // The stopped step left the replaced folder changed, so there is something to undo.
    EXPECT_NE(snapshot(replaced()), std::get<1>(GetParam()) ? program : copies);

    // The forms are reset and the program started again, as after a crash.
    Forms::Reset();
    flushDeletes();
    ASSERT_TRUE(StartProgram());
    // The start brings both folders back to their state before the step.
    EXPECT_EQ(snapshot(folder.path()), program);
    EXPECT_EQ(snapshot(backup.path()), copies);
    // The next step on the set runs as ever.
    EXPECT_EQ(run().outcome, SetCopy::Outcome::Done);
    // No hidden scratch or record file is left once the next step has run.
    EXPECT_EQ(filesOf(replaced()).filter(QRegularExpression("^\\.")), QStringList());
}

INSTANTIATE_TEST_SUITE_P(
    Positions, SetPosition, ::testing::Combine(::testing::Range(0, 3), ::testing::Bool()), setPositionName);

TEST_F(Outside, ARecordNamingFilesThatAreNotItsCopiesTouchesNothingAtTheNextStart)
{
    makeSet("JANE_DOE");
    // Two files of the person's own, named in the record below.
    for (const QString name : { "notes.txt", "notes.txt-old" }) {
        QFile f(folder.file(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("the person's own file");
    }
    // Left by another program, or cut short: it names a file of the person's
    // as the copy and another as the kept old file.
    QFile record(QDir(folder.path()).filePath(".JANE_DOE.mdb-set"));
    ASSERT_TRUE(record.open(QIODevice::WriteOnly));
    // Each path is percent-encoded so a space in a path cannot split the line's space-separated
    // fields.
    record.write(QFile::encodeName(folder.file("JANE_DOE.mdb")).toPercentEncoding() + ' '
        + QFile::encodeName(folder.file("notes.txt")).toPercentEncoding() + " 1 0 0\n");
    record.close();
    const auto before = snapshot(folder.path());

    files::FinishInterruptedSets(folder.path());
    // The start-time pass leaves every file as it was, since the record names files that are not
    // the program's copies.
    EXPECT_EQ(snapshot(folder.path()), before);
}

TEST_F(Outside, ACopyOrAStoreInWriteAheadModeIsCopiedWhole)
{
    configure();
    makeSet("JANE_DOE");
    // Waits of at most 500 milliseconds for a busy file.
    const testsupport::BusyTimeout quick(std::chrono::milliseconds(500));
    // Another tool left the store in write-ahead mode, closed cleanly.
    ASSERT_EQ(Raw(folder.file("JANE_DOE.qnm")).one("PRAGMA journal_mode=WAL"), "wal");
    // The store's other connection closed cleanly, so no log file remains and the mode is recorded
    // only in the file's header.
    ASSERT_FALSE(folder.exists("JANE_DOE.qnm-wal"));
    // The store's schema text, to compare with the copy.
    const std::string names = Raw(folder.file("JANE_DOE.qnm")).one("SELECT group_concat(sql) FROM sqlite_master");
    const SetCopy copy = BackupSet("JANE_DOE.mdb", "JANE_DOE");
    ASSERT_EQ(copy.outcome, SetCopy::Outcome::Done) << copy.error.toStdString();
    EXPECT_EQ(integrity(backupFile("JANE_DOE.qnm")), "ok");
    // The copy holds the same tables as the store.
    EXPECT_EQ(Raw(backupFile("JANE_DOE.qnm")).one("SELECT group_concat(sql) FROM sqlite_master"), names);

    // And the backup copy of the readings, put in that mode afterwards.
    ASSERT_EQ(Raw(backupFile("JANE_DOE.mdb")).one("PRAGMA journal_mode=WAL"), "wal");
    const std::string saved = digest(backupFile("JANE_DOE.mdb"));
    addReadings("JANE_DOE.mdb", { { "2024-03-01", "10:00" } });
    restoreByWindow("JANE_DOE.mdb");
    EXPECT_EQ(messageTexts(), QStringList { RestoreDone });
    EXPECT_EQ(integrity("JANE_DOE.mdb"), "ok");
    // The restored file holds exactly the backup's readings.
    EXPECT_EQ(digest("JANE_DOE.mdb"), saved);
    for (const QString& path : { folder.path(), backup.path() })
        EXPECT_EQ(filesOf(path).filter(QRegularExpression("-(wal|shm)$|^\\.")), QStringList()) << path.toStdString();
}

TEST_F(Outside, ABackupWhoseCopyWouldBeTheLiveFileItselfFails)
{
    configure();
    makeSet("JANE_DOE");
    open("JANE_DOE.mdb");
    const QByteArray readings = folder.read("JANE_DOE.mdb"), store = folder.read("JANE_DOE.qnm");
    // The copy's name a link back to the live file.
    ASSERT_EQ(::symlink(QFile::encodeName(folder.file("JANE_DOE.mdb")).constData(),
                  QFile::encodeName(backupFile("JANE_DOE.mdb")).constData()),
        0);
    desk.messages.clear();
    ASSERT_TRUE(main()->mnuUtilitiesBackup.Trigger());
    EXPECT_EQ(messageTexts(), QStringList { "???? Backup Failed ????" });
    // The live readings are unchanged by the refused backup.
    EXPECT_EQ(folder.read("JANE_DOE.mdb"), readings);
    ASSERT_TRUE(QFile::remove(backupFile("JANE_DOE.mdb")));

    // The live store a link into the backup folder.
    ASSERT_TRUE(QFile::rename(folder.file("JANE_DOE.qnm"), backupFile("JANE_DOE.qnm")));
    // The live store's name is a link to a file in the backup folder.
    ASSERT_EQ(::symlink(QFile::encodeName(backupFile("JANE_DOE.qnm")).constData(),
                  QFile::encodeName(folder.file("JANE_DOE.qnm")).constData()),
        0);
    desk.messages.clear();
    ASSERT_TRUE(main()->mnuUtilitiesBackup.Trigger());
    EXPECT_EQ(messageTexts(), QStringList { "???? Backup Failed ????" });
    // The store's file in the backup folder still holds the live store's bytes.
    EXPECT_EQ(backupBytes("JANE_DOE.qnm"), store);
}
