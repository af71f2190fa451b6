// A backup or a restore stopped at any move of its set (the program killed,
// or the disk failing there), then the program started as people start it:
// the set is all earlier or all new, no record or scratch copy stays, and
// nothing the person did after the stop is undone. The record touches no file
// it cannot prove its own, never loses an earlier file before its commit, and
// a step that cannot be sure of its set (another copy at work, a lock or a
// flush refused, a record it cannot read) stops and says what stands in the way.
#include "killed_steps.h"
#include "maintenance_fixture.h"

#include "maintenance/backupset.h"
#include "support/child.h"
#include "support/write_protected.h"

#include <QCryptographicHash>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using namespace maintenancetest;

namespace {

enum class Step { Backup, Restore };

// The program's records and scratch copies.
QStringList hidden(const QString& path)
{
    return allFiles(path).filter(QRegularExpression("^\\."));
}

QByteArray padded(const QString& path)
{
    return QFile::encodeName(path) + QByteArray(75 - QFile::encodeName(path).size(), ' ');
}

// Another copy of the program, in a child, that runs `work` and waits at the
// first system call `at` picks until it is let go.
struct PausedCopy {
    PausedCopy(const QString& scratch, const std::function<bool()>& work, std::function<bool(Call, const QString&)> at)
        : waiting(QDir(scratch).filePath("waiting"))
        , go(QDir(scratch).filePath("go"))
    {
        QFile::remove(waiting);
        QFile::remove(go);
        child = ::fork();
        if (child != 0) return;
        files::sys::SetSeam([this, at](Call call, const QString& path) {
            if (at(call, path)) {
                QFile(waiting).open(QIODevice::WriteOnly);
                for (int i = 0; i < 20000 && !QFileInfo::exists(go); ++i)
                    ::usleep(1000);
            }
            return 0;
        });
        ::_exit(work() ? 0 : 1);
    }
    // True once it waits there.
    bool paused() const
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!QFileInfo::exists(waiting) && std::chrono::steady_clock::now() < deadline)
            ::usleep(1000);
        return QFileInfo::exists(waiting);
    }
    // Lets it go on; true when its work succeeded.
    bool succeeds() const
    {
        QFile(go).open(QIODevice::WriteOnly);
        return testsupport::exitedWith(child, 0);
    }
    QString waiting, go;
    pid_t child = -1;
};

// Fails the moves numbered in `failing` (from 0) with EIO while it lives;
// with `noHardLinks`, every link fails as on a FAT disk. Counts the moves.
struct FailingMoves {
    explicit FailingMoves(std::vector<int> failing, bool noHardLinks = false)
    {
        files::sys::SetSeam([this, failing, noHardLinks](Call call, const QString& path) {
            if (noHardLinks && withoutHardLinks(call, path)) return withoutHardLinks(call, path);
            if (!isMove(call)) return 0;
            return std::find(failing.begin(), failing.end(), seen++) != failing.end() ? EIO : 0;
        });
    }
    ~FailingMoves() { files::sys::SetSeam({}); }
    int seen = 0;
};

class Sets : public MaintenanceTest {
protected:
    void SetUp() override
    {
        MaintenanceTest::SetUp();
        // The folder a launcher or a terminal starts the program from: it
        // holds a BACKUP.CFG of its own naming another folder.
        QFile cfg(QDir(launch.path()).filePath("BACKUP.CFG"));
        ASSERT_TRUE(cfg.open(QIODevice::WriteOnly));
        cfg.write(padded(decoy.path()));
        cfg.close();
        QFile record(QDir(decoy.path()).filePath(".JANE_DOE.mdb-set"));
        ASSERT_TRUE(record.open(QIODevice::WriteOnly));
        record.write("another program's file");
        record.close();
        decoyBefore = snapshot(decoy.path());
    }
    void TearDown() override
    {
        QDir::setCurrent(folder.path());
        MaintenanceTest::TearDown();
    }

    // The program folder's set has moved on since its backup; with `fewer`
    // the earlier state of the side to be replaced has no stores.
    void arrange(Step step, bool fewer)
    {
        for (const QString& path : { folder.path(), backup.path() })
            for (const QString& name : allFiles(path))
                QFile::remove(QDir(path).filePath(name));
        QDir::setCurrent(folder.path());
        makeSetMovedOnSinceItsBackup();
        if (fewer)
            for (const char* store : { "JANE_DOE.qnm", "JANE_DOE.qst" })
                QFile::remove(step == Step::Backup ? backupFile(store) : folder.file(store));
        program = snapshot(folder.path());
        copies = snapshot(backup.path());
        // The whole step once, for the set it makes.
        ASSERT_EQ(run(step).outcome, SetCopy::Outcome::Done);
        newProgram = snapshot(folder.path());
        newCopies = snapshot(backup.path());
        ASSERT_TRUE(newProgram != program || newCopies != copies);
        again();
    }
    // Back to the earlier state of both folders.
    void again()
    {
        rewrite(folder.path(), program);
        rewrite(backup.path(), copies);
        QDir::setCurrent(folder.path());
    }
    static SetCopy run(Step step)
    {
        return step == Step::Backup ? BackupSet("JANE_DOE.mdb", "JANE_DOE") : RestoreSet("JANE_DOE.mdb");
    }

    // The program started again, from the launch folder, until the start
    // panel holds the keyboard and has shown what the start had to say.
    void startFromElsewhere() { startIn(launch.path()); }
    void startInProgramFolder() { startIn(folder.path()); }
    void startIn(const QString& current)
    {
        Forms::Reset();
        flushDeletes();
        QDir::setCurrent(current);
        ASSERT_TRUE(StartProgram());
        activate(panel());
    }

    bool earlier() const { return snapshot(folder.path()) == program && snapshot(backup.path()) == copies; }
    // The bytes of the earlier readings file the undo kept beside the person's.
    QString keptEarlierName() const
    {
        const QStringList kept
            = allFiles(folder.path()).filter(QRegularExpression("^JANE_DOE \\(earlier [A-Za-z0-9]{6}\\)\\.mdb$"));
        return kept.size() == 1 ? kept.front() : QString();
    }
    QByteArray keptEarlier() const
    {
        return keptEarlierName().isEmpty() ? QByteArray() : snapshot(folder.path())[keptEarlierName()];
    }
    // What the person is told of it: once, where it is.
    QStringList toldOfKeptEarlier() const
    {
        return { QString("A backup or restore of %1 stopped part way, and the file was written since. The earlier "
                         "JANE_DOE.mdb is kept beside it as \"%2\" in %3.")
                     .arg(folder.file("JANE_DOE.mdb"), keptEarlierName(), folder.path()) };
    }
    bool whollyNew() const { return snapshot(folder.path()) == newProgram && snapshot(backup.path()) == newCopies; }
    void expectClean() const
    {
        EXPECT_EQ(hidden(folder.path()), QStringList());
        EXPECT_EQ(hidden(backup.path()), QStringList());
        EXPECT_EQ(snapshot(decoy.path()), decoyBefore);
    }

    QTemporaryDir launch, decoy;
    Snapshot decoyBefore, program, copies, newProgram, newCopies;
};

struct Case {
    const char* what;
    Step step;
    bool fewer;
};
const Case cases[] = {
    { "backup of three files", Step::Backup, false },
    { "backup over a copy without stores", Step::Backup, true },
    { "restore of three files", Step::Restore, false },
    { "restore where the stores were missing", Step::Restore, true },
};

} // namespace

TEST_F(Sets, AKillOrADiskErrorAtAnyMoveIsMadeWholeByAStartFromAnotherFolder)
{
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        arrange(c.step, c.fewer);
        int moves = 0;
        for (int at = 0;; ++at) {
            SCOPED_TRACE("killed at move " + std::to_string(at));
            again();
            if (!killedAtMove([&c] { run(c.step); }, at)) {
                moves = at;
                break;
            }
            startFromElsewhere();
            EXPECT_TRUE(earlier() || whollyNew());
            expectClean();
        }
        // The record's own link, each keep, rename and removal, and the commit.
        EXPECT_GE(moves, c.fewer ? 7 : 11);
        for (int at = 0; at < moves; ++at) {
            SCOPED_TRACE("a disk error at move " + std::to_string(at));
            again();
            SetCopy copy;
            {
                const FailingMoves failing({ at });
                copy = run(c.step);
            }
            startFromElsewhere();
            // Success is reported for the new set only; a failure leaves the earlier one.
            if (copy.outcome == SetCopy::Outcome::Done)
                EXPECT_TRUE(whollyNew());
            else
                EXPECT_TRUE(earlier());
            expectClean();
        }
    }
}

TEST_F(Sets, AKillOrADiskErrorAtAnyMoveOfTheStartsOwnWorkIsFinishedByTheNextStart)
{
    struct Stop {
        const char* what;
        bool committed;
        std::function<bool(Call, const QString&)> at;
    } const stops[] = {
        { "before the last copy is in place", false,
            [](Call call, const QString& path) { return call == Call::Rename && path.endsWith(".qst"); } },
        { "after the commit", true,
            [](Call call, const QString& path) { return call == Call::Unlink && path.endsWith("-old"); } },
    };
    for (const Case& c : { cases[0], cases[2] })
        for (const Stop& stop : stops) {
            SCOPED_TRACE(std::string(c.what) + ", killed " + stop.what);
            arrange(c.step, false);
            for (int at = 0;; ++at) {
                SCOPED_TRACE("start stopped at move " + std::to_string(at));
                // Killed there.
                again();
                ASSERT_TRUE(killedWhere([&c] { run(c.step); }, stop.at));
                const bool reached = killedAtMove([this] { RecoverInterruptedSets(folder.path()); }, at);
                if (reached) {
                    startFromElsewhere();
                    EXPECT_TRUE(stop.committed ? whollyNew() : earlier());
                    expectClean();
                }
                // A disk error there: the record stays for the next start.
                again();
                ASSERT_TRUE(killedWhere([&c] { run(c.step); }, stop.at));
                int seen = 0;
                {
                    const FailingMoves failing({ at });
                    RecoverInterruptedSets(folder.path());
                    seen = failing.seen;
                }
                if (seen > at) {
                    EXPECT_EQ(
                        (hidden(folder.path()) + hidden(backup.path())).filter(QRegularExpression("-set")).size(), 1);
                    startFromElsewhere();
                    EXPECT_TRUE(stop.committed ? whollyNew() : earlier());
                    expectClean();
                }
                if (!reached) {
                    EXPECT_GE(at, 2);
                    break;
                }
            }
        }
}

TEST_F(Sets, AStartFromAnotherFolderMakesTheProgramFoldersSetsWhole)
{
    for (const Step step : { Step::Restore, Step::Backup }) {
        SCOPED_TRACE(step == Step::Restore ? "restore" : "backup");
        arrange(step, false);
        ASSERT_TRUE(killedAt([step] { run(step); }, Call::Rename, "JANE_DOE.qnm"));
        EXPECT_FALSE(earlier());
        startFromElsewhere();
        EXPECT_TRUE(earlier());
        expectClean();
    }
}

TEST_F(Sets, AReadingWrittenAfterAKillSurvivesTheStartABackupAndARestore)
{
    arrange(Step::Restore, false);
    ASSERT_TRUE(killedAt([] { run(Step::Restore); }, Call::Rename, "JANE_DOE.qnm"));
    // Another program, or the person, writes to the file the restore left in place.
    addReadings(folder.file("JANE_DOE.mdb"), { { "2024-05-05", "07:15" } });
    const auto written = [] {
        const auto times = storedTimes("JANE_DOE.mdb");
        return std::find(times.begin(), times.end(), "2024-05-05 07:15") != times.end();
    };
    desk.messages.clear();
    startInProgramFolder();
    EXPECT_TRUE(written());
    expectClean();
    // The earlier readings file, its only copy, stays beside it where the person finds it.
    EXPECT_EQ(keptEarlier(), program["JANE_DOE.mdb"]);
    EXPECT_EQ(messageTexts(), toldOfKeptEarlier());
    desk.messages.clear();
    ASSERT_EQ(BackupSet("JANE_DOE.mdb", "JANE_DOE").outcome, SetCopy::Outcome::Done);
    ASSERT_EQ(RestoreSet("JANE_DOE.mdb").outcome, SetCopy::Outcome::Done);
    EXPECT_TRUE(written());
    startInProgramFolder();
    EXPECT_TRUE(written());
    expectClean();

    // A database the person deleted, or renamed away, after the kill: the
    // earlier file the step kept is the only one left, and takes the free
    // name again, whether the copy had taken its place or not.
    for (const char* at : { "JANE_DOE.qnm", "JANE_DOE.mdb" }) {
        SCOPED_TRACE(at);
        again();
        ASSERT_TRUE(killedAt([] { run(Step::Restore); }, Call::Rename, at));
        ASSERT_TRUE(QFile::remove(folder.file("JANE_DOE.mdb")));
        startInProgramFolder();
        EXPECT_EQ(folder.read("JANE_DOE.mdb"), program["JANE_DOE.mdb"]);
        expectClean();
    }

    // A file copied in over it, as another program writes one, stays.
    again();
    ASSERT_TRUE(killedAt([] { run(Step::Restore); }, Call::Rename, "JANE_DOE.qnm"));
    makeDatabase("OTHER.mdb", { { "2025-06-06", "06:06" } });
    ASSERT_TRUE(QFile::remove(folder.file("JANE_DOE.mdb")));
    ASSERT_TRUE(QFile::rename(folder.file("OTHER.mdb"), folder.file("JANE_DOE.mdb")));
    const QByteArray theirs = folder.read("JANE_DOE.mdb");
    startInProgramFolder();
    EXPECT_EQ(folder.read("JANE_DOE.mdb"), theirs);
    EXPECT_EQ(keptEarlier(), program["JANE_DOE.mdb"]);
    expectClean();

    // The restore itself finds the record before any start: it says where
    // the earlier file is before its own result.
    again();
    ASSERT_TRUE(killedAt([] { run(Step::Restore); }, Call::Rename, "JANE_DOE.qnm"));
    addReadings(folder.file("JANE_DOE.mdb"), { { "2024-05-05", "07:15" } });
    restoreByWindow("JANE_DOE.mdb");
    EXPECT_EQ(keptEarlier(), program["JANE_DOE.mdb"]);
    EXPECT_EQ(messageTexts(), toldOfKeptEarlier() << "**** Restore Process Successful ****");
    expectClean();
}

TEST_F(Sets, ScratchCopiesOfAKilledStepGoAtTheNextStartAndAPersonsFileStays)
{
    arrange(Step::Backup, false);
    folder.write(".JANE_DOE.mdb.abcdef", "the person's own hidden file");
    program = snapshot(folder.path());
    for (const Step step : { Step::Backup, Step::Restore }) {
        SCOPED_TRACE(step == Step::Restore ? "restore" : "backup");
        // Killed once the first copy is whole, while the second is flushed.
        again();
        ASSERT_TRUE(killedWhere([step] { run(step); },
            [](Call call, const QString& path) { return call == Call::Fsync && path.contains(".JANE_DOE.qnm."); }));
        EXPECT_GE(hidden(step == Step::Backup ? backup.path() : folder.path()).size(), 2);
        startFromElsewhere();
        EXPECT_TRUE(earlier());
        EXPECT_EQ(hidden(folder.path()), QStringList { ".JANE_DOE.mdb.abcdef" });
        EXPECT_EQ(hidden(backup.path()), QStringList());
    }
}

TEST_F(Sets, ARecordActsOnlyInTheFolderItWasWrittenInWhereverThatFolderIsNow)
{
    const QString record = ".JANE_DOE.mdb-set";
    // The program started with its folder at `at`, from the launch folder.
    const auto startIn = [this](const QString& at) {
        desk.folder = at;
        Forms::Reset();
        flushDeletes();
        QDir::setCurrent(launch.path());
        ASSERT_TRUE(StartProgram());
        desk.folder = folder.path();
    };
    // A restore in `at` stops before it changes anything and names the record there.
    const auto refusedIn = [&](const QString& at) {
        const Snapshot before = snapshot(at);
        QDir::setCurrent(at);
        const SetCopy copy = run(Step::Restore);
        EXPECT_EQ(copy.outcome, SetCopy::Outcome::Failed);
        EXPECT_TRUE(copy.blocker.contains(QDir(at).filePath(record)) && copy.blocker.contains("another folder"))
            << copy.blocker.toStdString();
        EXPECT_EQ(snapshot(at), before);
    };
    const auto copyFolder = [](const QString& from, const QString& to) {
        ASSERT_EQ(std::system(("cp -a '" + from + "' '" + to + "'").toLocal8Bit().constData()), 0);
    };
    const auto killed = [this] {
        again();
        EXPECT_TRUE(killedAt([] { run(Step::Restore); }, Call::Rename, "JANE_DOE.qnm"));
        return snapshot(folder.path());
    };
    arrange(Step::Restore, false);
    QTemporaryDir aside;
    const QString other = QDir(aside.path()).filePath("Tellora");

    {
        SCOPED_TRACE("the program folder moved");
        killed();
        ASSERT_TRUE(QDir().rename(folder.path(), other));
        startIn(other);
        EXPECT_EQ(snapshot(other), program);
        ASSERT_TRUE(QDir().rename(other, folder.path()));
    }
    {
        SCOPED_TRACE("the program folder copied, hidden files and all");
        const Snapshot left = killed();
        copyFolder(folder.path(), other);
        startIn(other);
        EXPECT_EQ(snapshot(other), left);
        refusedIn(other);
        // The original is made whole by its own start.
        startFromElsewhere();
        EXPECT_TRUE(earlier());
        expectClean();
        QDir(other).removeRecursively();
    }
    {
        SCOPED_TRACE("a copy put where the program folder was");
        const Snapshot left = killed();
        copyFolder(folder.path(), other);
        const QString original = folder.path() + "-original";
        ASSERT_TRUE(QDir().rename(folder.path(), original));
        ASSERT_TRUE(QDir().rename(other, folder.path()));
        startFromElsewhere();
        EXPECT_EQ(snapshot(folder.path()), left);
        refusedIn(folder.path());
        ASSERT_TRUE(QDir(folder.path()).removeRecursively());
        ASSERT_TRUE(QDir().rename(original, folder.path()));
        startFromElsewhere();
        EXPECT_TRUE(earlier());
        expectClean();
    }
    {
        SCOPED_TRACE("the record alone moved into a copy of its folder");
        killed();
        copyFolder(folder.path(), other);
        ASSERT_TRUE(QFile::remove(QDir(other).filePath(record)));
        ASSERT_TRUE(QFile::rename(folder.file(record), QDir(other).filePath(record)));
        const Snapshot left = snapshot(other);
        startIn(other);
        EXPECT_EQ(snapshot(other), left);
        ASSERT_TRUE(QFile::rename(QDir(other).filePath(record), folder.file(record)));
        startFromElsewhere();
        EXPECT_TRUE(earlier());
        expectClean();
        QDir(other).removeRecursively();
    }
    {
        SCOPED_TRACE("the backup drive mounted under another name, and BACKUP.CFG saved with it");
        arrange(Step::Backup, false);
        ASSERT_TRUE(killedAt([] { run(Step::Backup); }, Call::Rename, "JANE_DOE.qnm"));
        const QString drive = QDir(aside.path()).filePath("drive");
        ASSERT_TRUE(QDir().rename(backup.path(), drive));
        QDir::setCurrent(folder.path());
        ASSERT_TRUE(SaveBackupPath(drive).ok());
        program = snapshot(folder.path());
        startFromElsewhere();
        EXPECT_EQ(snapshot(drive), copies);
        EXPECT_EQ(hidden(drive), QStringList());
        ASSERT_TRUE(QDir().rename(drive, backup.path()));
    }
}

namespace {

// The record's lines without their seals, for `edit` to change, then sealed
// and written back into the same file, as if the step had written them so.
void rewriteRecord(const QString& path, const std::function<void(QList<QList<QByteArray>>&)>& edit)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    QList<QList<QByteArray>> lines;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (!line.isEmpty()) lines << line.left(line.lastIndexOf(' ')).split(' ');
    edit(lines);
    QList<QByteArray> text;
    for (const QList<QByteArray>& fields : lines)
        text << fields.join(' ');
    ASSERT_TRUE(f.resize(0));
    f.write(files::SealRecord(text));
}

} // namespace

TEST_F(Sets, ARecordKnowsItsFolderByItsInodesAndItsDiskNotByItsPath)
{
    struct Written {
        const char* what;
        int line, field; // what the record says otherwise
        bool acts;
    } const cases[] = {
        { "the record's own inode", 1, 2, false },
        { "the folder's inode", 2, 1, false },
        { "the device, on the same file system: a drive plugged in again", 1, 1, true },
        { "the folder's path: a folder moved", 2, 3, true },
    };
    arrange(Step::Restore, false);
    const QString record = folder.file(".JANE_DOE.mdb-set");
    // A disk that gives no id to its file system is known by its device alone.
    struct statfs disk { };
    ASSERT_EQ(::statfs(QFile::encodeName(folder.path()).constData(), &disk), 0);
    const bool diskId = disk.f_fsid.__val[0] != 0 || disk.f_fsid.__val[1] != 0;
    for (const Written& w : cases) {
        SCOPED_TRACE(w.what);
        again();
        ASSERT_TRUE(killedAt([] { run(Step::Restore); }, Call::Rename, "JANE_DOE.qnm"));
        rewriteRecord(record, [&w](QList<QList<QByteArray>>& lines) {
            QByteArray& field = lines[w.line][w.field];
            field = w.field == 3 ? QByteArray("%2Felsewhere") : QByteArray::number(field.toULongLong() + 1);
        });
        const Snapshot left = snapshot(folder.path());
        startFromElsewhere();
        if (w.acts && (diskId || w.line != 1)) {
            EXPECT_TRUE(earlier());
            expectClean();
        } else {
            EXPECT_EQ(snapshot(folder.path()), left);
            ASSERT_TRUE(QFile::remove(record));
        }
    }
    // Another device and another file system: another disk with the same inode numbers.
    again();
    ASSERT_TRUE(killedAt([] { run(Step::Restore); }, Call::Rename, "JANE_DOE.qnm"));
    rewriteRecord(record, [](QList<QList<QByteArray>>& lines) {
        lines[1][1] = QByteArray::number(lines[1][1].toULongLong() + 1);
        lines[2][2] = QByteArray::number(lines[2][2].toULongLong() + 1);
    });
    const Snapshot left = snapshot(folder.path());
    startFromElsewhere();
    EXPECT_EQ(snapshot(folder.path()), left);
}

TEST_F(Sets, ASecondCopyStartedDuringAStepLeavesItsSetAlone)
{
    for (const Step step : { Step::Restore, Step::Backup }) {
        SCOPED_TRACE(step == Step::Restore ? "restore" : "backup");
        arrange(step, false);
        // Stops between two renames of its set until the other copy has started.
        const PausedCopy copy(
            launch.path(), [step] { return run(step).outcome == SetCopy::Outcome::Done; },
            [](Call call, const QString& path) { return call == Call::Rename && path.endsWith("JANE_DOE.qnm"); });
        ASSERT_TRUE(copy.paused());
        startInProgramFolder();
        EXPECT_TRUE(copy.succeeds());
        EXPECT_TRUE(whollyNew());
        expectClean();
    }
}

TEST_F(Sets, AKeptFileThatIsAnotherNameOfTheTargetGoesAtTheNextStart)
{
    arrange(Step::Restore, false);
    // Killed between keeping the old readings file and renaming its copy over it.
    ASSERT_TRUE(killedAt([] { run(Step::Restore); }, Call::Rename, "JANE_DOE.mdb"));
    // A start killed right after it removed the copy.
    const QStringList copiesLeft
        = hidden(folder.path()).filter(QRegularExpression("^\\.JANE_DOE\\.mdb\\.[A-Za-z0-9]{6}$"));
    ASSERT_EQ(copiesLeft.size(), 1);
    ASSERT_TRUE(QFile::remove(folder.file(copiesLeft.front())));
    startFromElsewhere();
    EXPECT_TRUE(earlier());
    expectClean();
}

TEST_F(Sets, AnUndoMoveThatFailsKeepsTheRecordForTheNextStart)
{
    arrange(Step::Restore, false);
    // The readings file lives in a synced folder, linked into the program folder.
    QTemporaryDir synced;
    const QString real = QDir(synced.path()).filePath("JANE_DOE.mdb");
    const auto link = [&] {
        ASSERT_TRUE(QFile::rename(folder.file("JANE_DOE.mdb"), real));
        ASSERT_TRUE(QFile::link(real, folder.file("JANE_DOE.mdb")));
    };
    link();
    const QByteArray readings = QFileInfo(real).exists() ? snapshot(synced.path())["JANE_DOE.mdb"] : QByteArray();
    program = snapshot(folder.path());
    ASSERT_TRUE(killedAt([] { run(Step::Restore); }, Call::Rename, "JANE_DOE.qnm"));
    ASSERT_NE(snapshot(synced.path())["JANE_DOE.mdb"], readings);
    {
        // Nothing in the synced folder can be moved during this start.
        const testsupport::WriteProtected failing({ synced.path() });
        if (!failing.ok()) GTEST_SKIP() << "no folder can be made immutable here";
        startFromElsewhere();
    }
    startFromElsewhere();
    EXPECT_EQ(snapshot(synced.path()), (Snapshot { { "JANE_DOE.mdb", readings } }));
    EXPECT_EQ(snapshot(folder.path()), program);
    expectClean();
}

namespace {

const QString RestoreFailed = "???? Restore Process Failed ????";

// A fixed time, long past, for files whose time a tool set.
void touchLongAgo(const QString& path)
{
    const struct timespec times[2] = { { 1000000000, 0 }, { 1000000000, 0 } };
    ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, AT_SYMLINK_NOFOLLOW), 0);
}

// Runs a start (in this process, as another copy of the program would) at
// one system call of a step; the start's own calls pass.
struct StartAt {
    StartAt(const QString& programFolder, std::function<bool(Call, const QString&)> at)
    {
        files::sys::SetSeam([this, programFolder, at](Call call, const QString& path) {
            if (!inside && at(call, path)) {
                inside = true;
                RecoverInterruptedSets(programFolder);
                inside = false;
            }
            return 0;
        });
    }
    ~StartAt() { files::sys::SetSeam({}); }
    bool inside = false;
};

// One case to a test, so that they run side by side.
class WithoutHardLinks : public Sets, public ::testing::WithParamInterface<int> { };

} // namespace

TEST_P(WithoutHardLinks, NoEarlierFileIsLostWhateverStopsTheStepAndWhateverThePersonDoes)
{
    const Case& c = cases[GetParam()];
    arrange(c.step, c.fewer);
    const QString replaced = c.step == Step::Backup ? backup.path() : folder.path();
    // Each of the files `want` is still in the replaced folder, under a name the person sees.
    const auto kept = [&](const Snapshot& want) {
        const Snapshot now = snapshot(replaced);
        for (auto it = want.cbegin(); it != want.cend(); ++it)
            if (std::none_of(now.keyBegin(), now.keyEnd(),
                    [&](const QString& name) { return !name.startsWith('.') && now[name] == it.value(); }))
                return false;
        return true;
    };
    const auto startWithoutLinks = [this] {
        const FailingMoves noLinks({}, true);
        startFromElsewhere();
    };
    int moves = 0;
    for (int at = 0;; ++at) {
        SCOPED_TRACE("move " + std::to_string(at));
        again();
        if (!killedAtMove([&c] { run(c.step); }, at, true)) {
            moves = at;
            break;
        }
        startWithoutLinks();
        EXPECT_TRUE(earlier() || whollyNew());
        expectClean();

        // Killed there, then the person renames the readings file away:
        // before the commit, no earlier file is lost.
        again();
        ASSERT_TRUE(killedAtMove([&c] { run(c.step); }, at, true));
        const bool committed = QFileInfo::exists(QDir(replaced).filePath(".JANE_DOE.mdb-set-done"));
        const QString readings = QDir(replaced).filePath("JANE_DOE.mdb");
        if (QFileInfo::exists(readings)) {
            ASSERT_TRUE(QFile::rename(readings, readings + ".moved"));
        }
        startWithoutLinks();
        if (c.step == Step::Backup)
            EXPECT_TRUE(kept(committed ? newCopies : copies));
        else
            EXPECT_TRUE(kept(committed ? newProgram : program));
        expectClean();

        // That move fails, and so does the next (the step's own undo, or its next move).
        again();
        SetCopy copy;
        {
            const FailingMoves failing({ at, at + 1 }, true);
            copy = run(c.step);
        }
        startWithoutLinks();
        EXPECT_TRUE(copy.outcome == SetCopy::Outcome::Done ? whollyNew() : earlier());
        expectClean();

        // Killed there, then a start whose first move fails, then another start.
        again();
        ASSERT_TRUE(killedAtMove([&c] { run(c.step); }, at, true));
        {
            const FailingMoves failing({ 0 }, true);
            RecoverInterruptedSets(folder.path());
        }
        startWithoutLinks();
        EXPECT_TRUE(earlier() || whollyNew());
        expectClean();
    }
    EXPECT_GE(moves, c.fewer ? 7 : 11);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WithoutHardLinks, ::testing::Range(0, int(std::size(cases))), [](const ::testing::TestParamInfo<int>& info) {
        return QString(cases[info.param].what).replace(' ', '_').toStdString();
    });

TEST_F(Sets, APersonsHiddenFilesNamedLikeRecordsAreNeverTouched)
{
    arrange(Step::Backup, false);
    const QStringList names { ".holiday-set", ".notes.txt-set", ".x-set-done", ".JOHN_ROE.mdb-set",
        ".JANE_DOE.mdb-set.abcdef", ".JANE_DOE.mdb.abcdef-old" };
    for (const QString& path : { folder.path(), backup.path() })
        for (const QString& name : names) {
            QFile f(QDir(path).filePath(name));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write("the person's own file, " + name.toUtf8());
        }
    startFromElsewhere();
    EXPECT_EQ(run(Step::Backup).outcome, SetCopy::Outcome::Done);
    EXPECT_EQ(run(Step::Restore).outcome, SetCopy::Outcome::Done);
    startInProgramFolder();
    for (const QString& path : { folder.path(), backup.path() }) {
        const Snapshot now = snapshot(path);
        for (const QString& name : names)
            EXPECT_EQ(now[name], "the person's own file, " + name.toUtf8()) << name.toStdString();
        EXPECT_EQ(hidden(path).size(), names.size());
    }
}

TEST_F(Sets, ASealedRecordNamingFilesOutsideItsSetTouchesNone)
{
    makeSet("JANE_DOE");
    // The backup folder inside the program folder, so that "../JANE_DOE.mdb"
    // from it is the person's readings.
    const QString inner = folder.file("copies");
    ASSERT_TRUE(QDir().mkdir(inner));
    ASSERT_TRUE(SaveBackupPath(inner).ok());
    ASSERT_EQ(BackupSet("JANE_DOE.mdb", "JANE_DOE").outcome, SetCopy::Outcome::Done);
    QTemporaryDir elsewhere;
    const QString outside = QDir(elsewhere.path()).filePath("JANE_DOE.qnm");
    ASSERT_TRUE(QFile::copy(folder.file("JANE_DOE.qnm"), outside));
    // What the record says of a file, read from it as the step would write it.
    const auto place = [](int i, const QString& path) {
        struct stat st { };
        EXPECT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        const QByteArray bytes = f.readAll();
        const QByteArray print
            = QCryptographicHash::hash(bytes.left(65536) + bytes.right(65536), QCryptographicHash::Sha1)
                  .toHex()
                  .left(16);
        return "place " + QByteArray::number(i) + " none " + QByteArray::number(quint64(st.st_dev)) + ' '
            + QByteArray::number(quint64(st.st_ino)) + ' ' + QByteArray::number(qint64(st.st_size)) + ' '
            + QByteArray::number(qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec) + ' ' + print;
    };
    struct Craft {
        const char* what;
        QString folder; // where the record lies
        QString outsideName; // as the record names it
        QString outsideFile; // the file that name reaches
    } const crafts[] = {
        { "a name up a folder, from the backup folder", inner, "../JANE_DOE.mdb", folder.file("JANE_DOE.mdb") },
        { "a store up a folder", inner, "../JANE_DOE.qnm", folder.file("JANE_DOE.qnm") },
        { "a whole path", folder.path(), outside, outside },
    };
    for (const Craft& c : crafts) {
        SCOPED_TRACE(c.what);
        const QString record = QDir(c.folder).filePath(".JANE_DOE.mdb-set");
        QFile f(record);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // Written in that folder, as a step writes its record there.
        struct stat self { };
        struct stat dir { };
        struct statfs disk { };
        ASSERT_EQ(::fstat(f.handle(), &self), 0);
        ASSERT_EQ(::stat(QFile::encodeName(c.folder).constData(), &dir), 0);
        ASSERT_EQ(::statfs(QFile::encodeName(c.folder).constData(), &disk), 0);
        quint64 fs = 0;
        std::memcpy(&fs, &disk.f_fsid, sizeof fs);
        QList<QByteArray> lines { "tellora-set 3",
            "self " + QByteArray::number(quint64(self.st_dev)) + ' ' + QByteArray::number(quint64(self.st_ino)),
            "folder " + QByteArray::number(quint64(dir.st_ino)) + ' ' + QByteArray::number(fs) + ' '
                + QFile::encodeName(QFileInfo(c.folder).canonicalFilePath()).toPercentEncoding() };
        const bool first = c.outsideName.endsWith(".mdb");
        QStringList targets { first ? c.outsideName : "JANE_DOE.mdb" };
        if (!first) targets << c.outsideName;
        for (int i = 0; i < targets.size(); ++i)
            lines << "copy " + QByteArray::number(i) + ' ' + QFile::encodeName(targets[i]).toPercentEncoding() + ' '
                    + "." + QFile::encodeName(QFileInfo(targets[i]).fileName()) + ".abcdef";
        // As if each had taken the place of no file: the undo would remove it.
        for (int i = 0; i < targets.size(); ++i)
            lines << place(i, i == targets.size() - 1 ? c.outsideFile : QDir(c.folder).filePath("JANE_DOE.mdb"));
        f.write(files::SealRecord(lines));
        f.close();
        const Snapshot program = snapshot(folder.path()), copies = snapshot(inner), theirs = snapshot(elsewhere.path());
        startFromElsewhere();
        EXPECT_EQ(snapshot(folder.path()), program);
        EXPECT_EQ(snapshot(inner), copies);
        EXPECT_EQ(snapshot(elsewhere.path()), theirs);
        // The step on that set says which file stands in the way, and changes nothing.
        const SetCopy copy = BackupSet("JANE_DOE.mdb", "JANE_DOE");
        EXPECT_EQ(copy.outcome, SetCopy::Outcome::Failed);
        EXPECT_TRUE(copy.blocker.contains(record)) << copy.blocker.toStdString();
        EXPECT_EQ(snapshot(folder.path()), program);
        EXPECT_EQ(snapshot(inner), copies);
        ASSERT_TRUE(QFile::remove(record));
    }
}

TEST_F(Sets, ARecordCutDamagedLinkedOrAFolderIsLeftAsItIsAndNamedByTheNextStep)
{
    arrange(Step::Restore, false);
    const QString record = folder.file(".JANE_DOE.mdb-set");
    const QString saved = QDir(launch.path()).filePath("record");
    struct Damage {
        const char* what;
        std::function<void()> make;
    } const damages[] = {
        { "a byte changed",
            [&] {
                QFile f(record);
                ASSERT_TRUE(f.open(QIODevice::ReadWrite));
                QByteArray bytes = f.readAll();
                bytes[bytes.size() / 2] = bytes[bytes.size() / 2] == '0' ? '1' : '0';
                f.seek(0);
                f.write(bytes);
            } },
        { "cut short", [&] { ASSERT_TRUE(QFile::resize(record, QFileInfo(record).size() / 2)); } },
        { "a link",
            [&] {
                QFile::remove(saved);
                ASSERT_TRUE(QFile::rename(record, saved));
                ASSERT_TRUE(QFile::link(saved, record));
            } },
        { "a folder",
            [&] {
                ASSERT_TRUE(QFile::remove(record));
                ASSERT_TRUE(QDir().mkdir(record));
            } },
    };
    for (const Damage& d : damages) {
        SCOPED_TRACE(d.what);
        again();
        ASSERT_TRUE(killedAt([] { run(Step::Restore); }, Call::Rename, "JANE_DOE.qnm"));
        d.make();
        const Snapshot killed = snapshot(folder.path());
        const QFileInfo was(record);
        startFromElsewhere();
        EXPECT_EQ(snapshot(folder.path()), killed);
        EXPECT_EQ(QFileInfo(record).isSymLink(), was.isSymLink());
        EXPECT_EQ(QFileInfo(record).isDir(), was.isDir());
        // Each step on the set names the file, before the failure text, and changes nothing.
        restoreByWindow("JANE_DOE.mdb");
        ASSERT_EQ(messageTexts().size(), 2);
        EXPECT_TRUE(messageTexts()[0].contains(record)) << messageTexts()[0].toStdString();
        EXPECT_EQ(messageTexts()[1], RestoreFailed);
        const SetCopy backupOfIt = run(Step::Backup);
        EXPECT_EQ(backupOfIt.outcome, SetCopy::Outcome::Failed);
        EXPECT_TRUE(backupOfIt.blocker.contains(record));
        EXPECT_EQ(snapshot(folder.path()), killed);
        EXPECT_EQ(snapshot(backup.path()), copies);
        QDir().rmdir(record);
    }
}

TEST_F(Sets, ARecordOfAnotherVersionIsLeftAndTheStepNamesTheHiddenFileThatMayHoldTheEarlierSet)
{
    arrange(Step::Restore, false);
    // Another version stopped part way on a disk without hard links: the
    // readings file itself is kept aside under a hidden name.
    const QString record = folder.file(".JANE_DOE.mdb-set");
    folder.write(".JANE_DOE.mdb-set", "tellora-set 1\nJANE_DOE.mdb .JANE_DOE.mdb.AbCdEf\n");
    const QString hiddenFile = folder.file(".JANE_DOE.mdb.AbCdEf-old");
    ASSERT_TRUE(QFile::rename(folder.file("JANE_DOE.mdb"), hiddenFile));
    const Snapshot left = snapshot(folder.path());
    // The readings file is in no list: the start says where it may be.
    desk.messages.clear();
    startFromElsewhere();
    EXPECT_EQ(snapshot(folder.path()), left);
    ASSERT_EQ(messageTexts().size(), 1);
    EXPECT_TRUE(messageTexts()[0].startsWith(folder.file("JANE_DOE.mdb") + " is missing.")
        && messageTexts()[0].contains(record) && messageTexts()[0].contains("another version")
        && messageTexts()[0].contains(hiddenFile))
        << messageTexts()[0].toStdString();
    // With the readings file there, the step on the set says it.
    ASSERT_TRUE(QFile::copy(hiddenFile, folder.file("JANE_DOE.mdb")));
    const Snapshot there = snapshot(folder.path());
    desk.messages.clear();
    startFromElsewhere();
    EXPECT_EQ(messageTexts(), QStringList());
    restoreByWindow("JANE_DOE.mdb");
    ASSERT_EQ(messageTexts().size(), 2);
    EXPECT_TRUE(messageTexts()[0].contains(record) && messageTexts()[0].contains("another version")
        && messageTexts()[0].contains(hiddenFile))
        << messageTexts()[0].toStdString();
    EXPECT_EQ(messageTexts()[1], RestoreFailed);
    EXPECT_EQ(snapshot(folder.path()), there);
}

TEST_F(Sets, AnEmptyRecordOfAStepKilledBeforeItsFirstByteGoesAtTheNextStart)
{
    // Where files cannot be made without a name (FAT), a step makes its
    // record under a scratch name and then locks it: killed in between.
    const auto atTheScratchRecordsLock
        = [](Call call, const QString& path) { return call == Call::Flock && path.contains(".JANE_DOE.mdb-set."); };
    for (const Step step : { Step::Backup, Step::Restore }) {
        SCOPED_TRACE(step == Step::Restore ? "restore" : "backup");
        arrange(step, false);
        const QString replaced = step == Step::Backup ? backup.path() : folder.path();
        // Each step clears what the one before left, so they never pile up.
        for (int kill = 0; kill < 3; ++kill)
            ASSERT_TRUE(killedWhere([step] { run(step); }, atTheScratchRecordsLock, true));
        const QStringList left = hidden(replaced);
        ASSERT_EQ(left.size(), 1);
        EXPECT_EQ(QFileInfo(QDir(replaced).filePath(left.front())).size(), 0);
        startFromElsewhere();
        EXPECT_TRUE(earlier());
        expectClean();
    }
    // A start at that moment of a step alive: the step takes another name and goes on.
    arrange(Step::Restore, false);
    bool started = false;
    files::sys::SetSeam([&](Call call, const QString& path) {
        if (const int error = withoutHardLinks(call, path)) return error;
        if (!started && atTheScratchRecordsLock(call, path)) {
            started = true;
            RecoverInterruptedSets(folder.path());
        }
        return 0;
    });
    const SetCopy copy = run(Step::Restore);
    files::sys::SetSeam({});
    EXPECT_TRUE(started);
    EXPECT_EQ(copy.outcome, SetCopy::Outcome::Done) << copy.error.toStdString();
    EXPECT_TRUE(whollyNew());
    expectClean();
}

TEST_F(Sets, AKeptEarlierFileWhoseTimeAToolTouchedIsStillPutBack)
{
    for (const Step step : { Step::Restore, Step::Backup }) {
        SCOPED_TRACE(step == Step::Restore ? "restore" : "backup");
        arrange(step, false);
        ASSERT_TRUE(killedAt([step] { run(step); }, Call::Rename, "JANE_DOE.qnm"));
        const QString replaced = step == Step::Backup ? backup.path() : folder.path();
        const QStringList kept = hidden(replaced).filter(QRegularExpression("-old$"));
        ASSERT_FALSE(kept.isEmpty());
        for (const QString& name : kept)
            touchLongAgo(QDir(replaced).filePath(name));
        startFromElsewhere();
        EXPECT_TRUE(earlier());
        expectClean();
    }
}

TEST_F(Sets, TwoCopiesInterleavedBetweenTheFileCopiesNeverMixASet)
{
    for (const Step step : { Step::Backup, Step::Restore }) {
        const Step other = step == Step::Backup ? Step::Restore : Step::Backup;
        SCOPED_TRACE(
            step == Step::Restore ? "a restore stopped, a backup meanwhile" : "a backup stopped, a restore meanwhile");
        arrange(step, false);
        // Stops once the readings file is copied, before the store is opened.
        const QString store = QDir(step == Step::Backup ? folder.path() : backup.path()).filePath("JANE_DOE.qnm");
        const PausedCopy first(
            launch.path(), [step] { return run(step).outcome == SetCopy::Outcome::Done; },
            [store](Call call, const QString& path) {
                return call == Call::Open && QFileInfo(path).absoluteFilePath() == store;
            });
        ASSERT_TRUE(first.paused());
        // The second copy's step on the same set, meanwhile.
        const SetCopy second = run(other);
        EXPECT_TRUE(first.succeeds());
        EXPECT_EQ(second.outcome, SetCopy::Outcome::Failed);
        EXPECT_TRUE(second.blocker.startsWith("Another copy of the program")) << second.blocker.toStdString();
        EXPECT_TRUE(whollyNew());
        expectClean();
    }
}

TEST_F(Sets, ASetLeftUnfinishedOnADriveThatTurnedReadOnlyIsNeverCopiedFrom)
{
    for (const Step step : { Step::Backup, Step::Restore }) {
        SCOPED_TRACE(step == Step::Restore ? "a restore stopped" : "a backup stopped");
        arrange(step, false);
        ASSERT_TRUE(killedAt([step] { run(step); }, Call::Rename, "JANE_DOE.qnm"));
        const QString replaced = step == Step::Backup ? backup.path() : folder.path();
        const Snapshot killedProgram = snapshot(folder.path()), killedCopies = snapshot(backup.path());
        {
            // Nothing on that drive can be changed, as a read-only disk answers.
            files::sys::SetSeam([replaced](Call call, const QString& path) {
                const bool changes = call != Call::Open && call != Call::Read && call != Call::Flock;
                return changes && path.startsWith(replaced) ? EROFS : 0;
            });
            startFromElsewhere();
            EXPECT_EQ(snapshot(folder.path()), killedProgram);
            EXPECT_EQ(snapshot(backup.path()), killedCopies);
            // The step that would copy from it says so and changes nothing.
            const SetCopy copy = run(step == Step::Backup ? Step::Restore : Step::Backup);
            files::sys::SetSeam({});
            EXPECT_EQ(copy.outcome, SetCopy::Outcome::Failed);
            EXPECT_TRUE(copy.blocker.contains("JANE_DOE.mdb")) << copy.blocker.toStdString();
            EXPECT_EQ(snapshot(folder.path()), killedProgram);
            EXPECT_EQ(snapshot(backup.path()), killedCopies);
        }
        // Writable again: the next start makes it whole.
        startFromElsewhere();
        EXPECT_TRUE(earlier());
        expectClean();
    }
}

TEST_F(Sets, ALockThatCannotBeTakenIsNeverTakenForADeadStep)
{
    // A step on a disk that keeps no locks, on its folders or on its record
    // alone, stops before its first move and says why.
    for (const Case& c : { cases[0], cases[2] })
        for (const char* where : { "", "-set" }) {
            SCOPED_TRACE(std::string(c.what) + (*where ? ", the record's lock" : ", every lock"));
            arrange(c.step, false);
            SetCopy copy;
            {
                const InjectFault noLocks(Call::Flock, where, ENOLCK);
                copy = run(c.step);
            }
            EXPECT_EQ(copy.outcome, SetCopy::Outcome::Failed);
            EXPECT_TRUE(copy.blocker.contains("cannot be locked")) << copy.blocker.toStdString();
            EXPECT_TRUE(earlier());
            expectClean();
        }

    // A start that cannot lock a record a dead step left leaves it as it is.
    arrange(Step::Restore, false);
    ASSERT_TRUE(killedAt([] { run(Step::Restore); }, Call::Rename, "JANE_DOE.qnm"));
    const Snapshot killed = snapshot(folder.path());
    {
        const InjectFault noLocks(Call::Flock, "", ENOLCK);
        startFromElsewhere();
    }
    EXPECT_EQ(snapshot(folder.path()), killed);
    startFromElsewhere();
    EXPECT_TRUE(earlier());
    expectClean();

    // A start at each moment of a step, from before its record is made to
    // its first copy, leaves the step to finish.
    for (const Case& c : { cases[0], cases[2] }) {
        SCOPED_TRACE(c.what);
        arrange(c.step, false);
        bool copying = false;
        for (int at = 0; !copying; ++at) {
            SCOPED_TRACE("a start at call " + std::to_string(at));
            again();
            int seen = 0;
            SetCopy copy;
            {
                const StartAt start(folder.path(), [&](Call call, const QString& path) {
                    if (call == Call::Create && path.contains(".JANE_DOE.mdb.") && seen <= at) copying = true;
                    return seen++ == at;
                });
                copy = run(c.step);
            }
            EXPECT_EQ(copy.outcome, SetCopy::Outcome::Done);
            EXPECT_TRUE(whollyNew());
            expectClean();
        }
    }
}

TEST_F(Sets, AFolderFlushThatFailsUpToTheCommitIsAFailureThatLeavesTheEarlierSet)
{
    struct Flush {
        const char* what;
        const char* after; // the flush of the replaced folder that follows a rename to this
        bool noWayBack; // the record cannot be renamed back from its commit either
    } const flushes[] = {
        { "the record's", nullptr, false },
        { "the moves'", "JANE_DOE.qst", false },
        { "the commit's: the record goes back before its commit", "-set-done", false },
        { "the commit's, with no way back: the new set stands and the step says so", "-set-done", true },
    };
    for (const Case& c : { cases[0], cases[2] })
        for (const Flush& f : flushes) {
            SCOPED_TRACE(std::string(c.what) + ", " + f.what);
            arrange(c.step, false);
            const QString replaced = c.step == Step::Backup ? backup.path() : folder.path();
            bool armed = f.after == nullptr, failed = false;
            SetCopy copy;
            files::sys::SetSeam([&](Call call, const QString& path) {
                if (call == Call::Rename && failed && f.noWayBack && path.endsWith("-set")) return EIO;
                if (call == Call::Rename && f.after && path.endsWith(f.after)) armed = true;
                if (call != Call::Fsync || path != replaced || !armed || failed) return 0;
                failed = true;
                return EIO;
            });
            copy = run(c.step);
            files::sys::SetSeam({});
            EXPECT_TRUE(failed);
            if (f.noWayBack) {
                EXPECT_EQ(copy.outcome, SetCopy::Outcome::Done);
                ASSERT_EQ(copy.notes.size(), 1);
                EXPECT_TRUE(copy.notes[0].contains("were replaced, but the disk did not confirm"))
                    << copy.notes[0].toStdString();
            } else {
                EXPECT_EQ(copy.outcome, SetCopy::Outcome::Failed);
                EXPECT_TRUE(earlier());
            }
            startFromElsewhere();
            EXPECT_TRUE(f.noWayBack ? whollyNew() : earlier());
            expectClean();
        }
}
