// Backups onto a real FAT drive, which has no hard links, stamps a renamed
// file with the time of the rename and makes up new inode numbers each time
// it is mounted: the set there is all earlier or all new, with no hidden
// file left, whatever stops a backup and however often the drive comes and
// goes. The drive is a FAT image mounted through FUSE (fusefat) where only
// this test sees it; where that cannot be done, the tests say why and skip.
#include "maintenance_fixture.h"

#include "maintenance/backupset.h"
#include "support/child.h"

#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace maintenancetest;

namespace {

QString tool(const char* name)
{
    const QString found = QStandardPaths::findExecutable(name);
    return found.isEmpty() ? QStandardPaths::findExecutable(name, { "/usr/sbin", "/sbin" }) : found;
}

// Runs a tool; its own message when it fails.
::testing::AssertionResult run(const char* program, const QStringList& arguments)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(tool(program), arguments);
    if (p.waitForFinished(20000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << program << ": " << p.readAll().toStdString();
}

// The processes with a file, or their folder, under `path`.
std::string holders(const QString& path)
{
    std::string out;
    for (const QString& pid : QDir("/proc").entryList(QDir::Dirs)) {
        if (pid.toInt() <= 0) continue;
        QStringList held { QFile::symLinkTarget("/proc/" + pid + "/cwd") };
        for (const QString& fd : QDir("/proc/" + pid + "/fd").entryList(QDir::Files | QDir::System))
            held << QFile::symLinkTarget("/proc/" + pid + "/fd/" + fd);
        for (const QString& name : held)
            if (name == path || name.startsWith(path + '/')) {
                QFile cmd("/proc/" + pid + "/cmdline");
                cmd.open(QIODevice::ReadOnly);
                out += " " + pid.toStdString() + " (" + cmd.readAll().replace('\0', ' ').trimmed().toStdString()
                    + ") holds " + name.toStdString() + ";";
            }
    }
    return out.empty() ? " no process holds a file there" : out;
}

// The drive is mounted in a mount namespace of this test's own: a program
// that looks at every mounted volume (another test listing the drives, df, a
// desktop's indexer) holds it for a moment, and an unmount at that moment
// fails as busy. Taken before main, while the process has one thread, so
// that every thread and every tool it starts sees the drive. Why it could
// not be, or nothing.
const std::string ownMounts = []() -> std::string {
    if (::geteuid() != 0) return {};
    if (::unshare(CLONE_NEWNS) != 0) return std::string("unshare: ") + std::strerror(errno);
    // Nothing mounted here reaches the namespace the rest of the machine shares.
    if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
        return std::string("mount: ") + std::strerror(errno);
    return {};
}();

// Why a FAT drive cannot be mounted here, or nothing.
QString whyNoDrive()
{
    if (::geteuid() != 0) return "mounting a FAT image takes the administrator";
    if (!ownMounts.empty())
        return QString("no mount namespace of the test's own (%1)").arg(QString::fromStdString(ownMounts));
    if (::access("/dev/fuse", R_OK | W_OK) != 0) return "no /dev/fuse";
    for (const char* name : { "fusefat", "fusermount", "mkfs.vfat", "fsck.vfat" })
        if (tool(name).isEmpty()) return QString("no %1 (Debian packages fusefat and dosfstools)").arg(name);
    return {};
}

class FatDrive : public MaintenanceTest {
protected:
    void SetUp() override
    {
        if (const QString why = whyNoDrive(); !why.isEmpty()) GTEST_SKIP() << why.toStdString();
        MaintenanceTest::SetUp();
        image = QDir(root.path()).filePath("drive.img");
        drive = QDir(root.path()).filePath("drive");
        ASSERT_TRUE(QDir().mkdir(drive));
        QFile f(image);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly) && f.resize(32 << 20));
        f.close();
        ASSERT_TRUE(run("mkfs.vfat", { image }));
        // A container may offer /dev/fuse and still refuse the mount.
        if (const QString why = mountDrive(drive); !why.isEmpty()) GTEST_SKIP() << why.toStdString();
        ASSERT_TRUE(SaveBackupPath(drive).ok());
        // Names of the set whose scratch and record names take as many
        // directory slots as the names they are renamed to (fusefat 0.1a
        // writes a file renamed while open to fewer slots on a stale entry).
        makeSet("ANN_LEE");
        ASSERT_EQ(BackupSet("ANN_LEE.mdb", "ANN_LEE").outcome, SetCopy::Outcome::Done);
        addReadings("ANN_LEE.mdb", { { "2024-03-01", "10:00" } });
        AddEntry(InsulinNames, "ANN_LEE.qnm", "Lantus");
        AddEntry(InjectionSites, "ANN_LEE.qst", "Right leg");
        program = snapshot(folder.path());
        copies = snapshot(drive);
        age();
    }
    void TearDown() override
    {
        if (mounted) unmount();
        MaintenanceTest::TearDown();
    }

    // One thread: fusefat's threads race on the table of clusters. The
    // driver runs in the foreground, so that an unmount can wait for it to
    // finish writing the image: fusermount returns before it has, and a
    // check or a second mount meanwhile would meet a half-written drive.
    // Returns why the drive is not mounted at `where`, in fusefat's own
    // words, or nothing.
    QString mountDrive(const QString& where)
    {
        mountedAt = where;
        driver.start(tool("fusefat"), { "-f", "-s", "-o", "rw+", image, where });
        if (!driver.waitForStarted(20000)) return "fusefat did not start: " + driver.errorString();
        struct stat above = {};
        struct stat at = {};
        ::stat(QFile::encodeName(root.path()).constData(), &above);
        for (int waited = 0; waited < 20000; waited += 10) {
            if (::stat(QFile::encodeName(mountedAt).constData(), &at) == 0 && at.st_dev != above.st_dev) {
                mounted = true;
                return {};
            }
            // A moment's wait that ends as soon as a driver that gave up has.
            if (driver.waitForFinished(10))
                return QString("fusefat ended (exit code %1): %2")
                    .arg(driver.exitCode())
                    .arg(QString::fromLocal8Bit(driver.readAllStandardError()).trimmed());
        }
        driver.kill();
        driver.waitForFinished();
        return "fusefat mounted no drive within 20 s: "
            + QString::fromLocal8Bit(driver.readAllStandardError()).trimmed();
    }
    void mount(const QString& where)
    {
        const QString why = mountDrive(where);
        ASSERT_TRUE(why.isEmpty()) << why.toStdString();
    }
    void mount() { mount(drive); }
    void unmount()
    {
        ASSERT_TRUE(run("fusermount", { "-u", mountedAt })) << holders(mountedAt);
        mounted = false;
        ASSERT_TRUE(driver.waitForFinished(20000)) << "fusefat did not finish after the unmount";
        EXPECT_EQ(driver.exitCode(), 0) << driver.readAllStandardError().toStdString();
    }
    // The copies made long ago, so that a rename now stamps another time.
    void age()
    {
        const struct timespec times[2] = { { 1000000000, 0 }, { 1000000000, 0 } };
        for (const QString& name : QDir(drive).entryList(QDir::Files | QDir::Hidden))
            ::utimensat(AT_FDCWD, QFile::encodeName(QDir(drive).filePath(name)).constData(), times, 0);
    }

    // The drive holds the earlier copies or the program folder's set, whole.
    bool earlierOrNew() const
    {
        const Snapshot now = snapshot(drive);
        Snapshot fresh = program;
        fresh.remove("BACKUP.CFG");
        return now == copies || now == fresh;
    }
    // fsck.vfat finds nothing to mend; what it found otherwise is shown.
    ::testing::AssertionResult checked() const
    {
        QProcess p;
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start(tool("fsck.vfat"), { "-n", image });
        if (p.waitForFinished(20000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0)
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << p.readAll().toStdString();
    }

    QTemporaryDir root;
    QString image, drive, mountedAt;
    QProcess driver;
    bool mounted = false;
    Snapshot program, copies;
};

// A backup killed at the first system call `stops` picks; false when it ran to its end.
bool killedWhere(const std::function<bool(Call, const QString&)>& stops)
{
    const pid_t child = ::fork();
    if (child == 0) {
        files::sys::SetSeam([stops](Call call, const QString& path) {
            if (stops(call, path)) ::_exit(0);
            return 0;
        });
        BackupSet("ANN_LEE.mdb", "ANN_LEE");
        ::_exit(1);
    }
    return testsupport::exitedWith(child, 0);
}

bool killedAtMove(int at)
{
    int seen = 0;
    return killedWhere([&seen, at](Call call, const QString&) {
        return (call == Call::Rename || call == Call::Link || call == Call::Unlink) && seen++ == at;
    });
}

} // namespace

TEST_F(FatDrive, ABackupLeavesTheNewSetAndNoHiddenFile)
{
    EXPECT_EQ(BackupSet("ANN_LEE.mdb", "ANN_LEE").outcome, SetCopy::Outcome::Done);
    EXPECT_TRUE(earlierOrNew());
    EXPECT_NE(snapshot(drive), copies);
    EXPECT_EQ(filesOf(drive).filter(QRegularExpression("^\\.")), QStringList());
    restoreByWindow("ANN_LEE.mdb");
    EXPECT_EQ(messageTexts(), QStringList { "**** Restore Process Successful ****" });
    EXPECT_EQ(snapshot(folder.path()), program);
    unmount();
    EXPECT_TRUE(checked());
}

TEST_F(FatDrive, ABackupKilledAtAnyMoveThenTheDriveMountedAgainIsMadeWholeByTheNextStart)
{
    int moves = 0;
    for (int at = 0;; ++at) {
        SCOPED_TRACE("killed at move " + std::to_string(at));
        rewrite(drive, copies);
        age();
        if (!killedAtMove(at)) {
            moves = at;
            break;
        }
        unmount();
        mount();
        Forms::Reset();
        flushDeletes();
        ASSERT_TRUE(StartProgram());
        EXPECT_TRUE(earlierOrNew());
        EXPECT_EQ(filesOf(drive).filter(QRegularExpression("^\\.")), QStringList());
        // What the drive holds restores whole.
        restoreByWindow("ANN_LEE.mdb");
        EXPECT_EQ(messageTexts(), QStringList { "**** Restore Process Successful ****" });
        Snapshot restored = snapshot(folder.path());
        restored.remove("BACKUP.CFG");
        EXPECT_EQ(restored, snapshot(drive));
        for (auto it = program.cbegin(); it != program.cend(); ++it)
            folder.write(it.key(), it.value());
    }
    // The record's and each keep, rename and removal, and the commit.
    EXPECT_GE(moves, 11);
    unmount();
    EXPECT_TRUE(checked());
}

TEST_F(FatDrive, ARecordOnTheDriveMountedElsewhereIsLeftUntilTheDriveIsBackWhereItWasWritten)
{
    // Killed between the set's renames: the drive holds half of each set.
    ASSERT_TRUE(killedWhere(
        [](Call call, const QString& path) { return call == Call::Rename && path.endsWith("/ANN_LEE.qnm"); }));
    const Snapshot left = snapshot(drive);
    ASSERT_FALSE(earlierOrNew());
    // The drive comes back at another place, and BACKUP.CFG is saved with it:
    // on a disk that makes its inode numbers up, the path is all that tells
    // this folder from a copy of it.
    unmount();
    const QString elsewhere = QDir(root.path()).filePath("elsewhere");
    ASSERT_TRUE(QDir().mkdir(elsewhere));
    mount(elsewhere);
    ASSERT_TRUE(SaveBackupPath(elsewhere).ok());
    Forms::Reset();
    flushDeletes();
    ASSERT_TRUE(StartProgram());
    EXPECT_EQ(snapshot(elsewhere), left);
    const SetCopy copy = BackupSet("ANN_LEE.mdb", "ANN_LEE");
    EXPECT_EQ(copy.outcome, SetCopy::Outcome::Failed);
    EXPECT_TRUE(
        copy.blocker.contains(QDir(elsewhere).filePath(".ANN_LEE.mdb-set")) && copy.blocker.contains("another folder"))
        << copy.blocker.toStdString();
    EXPECT_EQ(snapshot(elsewhere), left);
    // Back where it was written, the next start makes the set whole.
    unmount();
    mount();
    ASSERT_TRUE(SaveBackupPath(drive).ok());
    Forms::Reset();
    flushDeletes();
    ASSERT_TRUE(StartProgram());
    EXPECT_TRUE(earlierOrNew());
    EXPECT_EQ(filesOf(drive).filter(QRegularExpression("^\\.")), QStringList());
    unmount();
    EXPECT_TRUE(checked());
}
