// A killed backup's or restore's record that reaches another folder, copied
// alone (as a sync tool copies hidden files) or with its whole folder (as
// people restore by hand or move to a new computer). There the files beside
// it may match its copies by content, yet a start changes nothing, and a
// backup or restore of the set stops and names the record; the record's own
// folder is made whole by it. The person's readings are never lost, nor
// replaced by older ones.
#include "killed_steps.h"
#include "maintenance_fixture.h"

#include "maintenance/backupset.h"

#include <cstdlib>

using namespace maintenancetest;

namespace {

enum class Step { Backup, Restore };

const QString Record = ".JANE_DOE.mdb-set";
const QString BackupFailed = "???? Backup Failed ????";
const QString RestoreFailed = "???? Restore Process Failed ????";

// True when the folder at `path` holds just `was`; else the files that differ.
::testing::AssertionResult holds(const QString& path, const Snapshot& was)
{
    const Snapshot now = snapshot(path);
    if (now == was) return ::testing::AssertionSuccess();
    QStringList changed;
    for (auto it = was.cbegin(); it != was.cend(); ++it)
        if (now.value(it.key()) != it.value()) changed << it.key() + (now.contains(it.key()) ? " changed" : " gone");
    for (const QString& name : now.keys())
        if (!was.contains(name)) changed << name + " added";
    return ::testing::AssertionFailure() << path.toStdString() << ": " << changed.join(", ").toStdString();
}

SetCopy run(Step step)
{
    return step == Step::Backup ? BackupSet("JANE_DOE.mdb", "JANE_DOE") : RestoreSet("JANE_DOE.mdb");
}

struct Case {
    const char* name;
    Step killed;
    bool earlierBackup; // the backup folder held the set before the step
    bool wholeFolder; // the record's whole folder copied, else the record alone
};
const Case cases[] = {
    { "AFirstBackupsRecordAloneInTheProgramFolder", Step::Backup, false, false },
    { "AFirstBackupsFolderCopiedIntoTheProgramFolder", Step::Backup, false, true },
    { "ABackupsFolderWithItsEarlierCopiesCopiedIntoTheProgramFolder", Step::Backup, true, true },
    { "ARestoresRecordAloneInTheBackupFolder", Step::Restore, true, false },
    { "ARestoresFolderCopiedIntoTheBackupFolder", Step::Restore, true, true },
};
void PrintTo(const Case& c, std::ostream* out)
{
    *out << c.name;
}

class CopiedRecord : public MaintenanceTest, public ::testing::WithParamInterface<Case> {
protected:
    // The program started again in its folder.
    void start()
    {
        Forms::Reset();
        flushDeletes();
        QDir::setCurrent(folder.path());
        ASSERT_TRUE(StartProgram());
        desk.messages.clear();
    }
    // The step as the person takes it: the open database backed up from the
    // menu, or a copy chosen in the restore window.
    void takeByWindow(Step step)
    {
        if (step == Step::Restore) {
            restoreByWindow("JANE_DOE.mdb");
            return;
        }
        open("JANE_DOE.mdb");
        ASSERT_NE(record(), nullptr);
        desk.messages.clear();
        ASSERT_TRUE(main()->mnuUtilitiesBackup.Trigger());
        click(&record()->Command1); // the database closed again
    }
};

} // namespace

TEST_P(CopiedRecord, ChangesNothingWhereItLiesAndItsOwnFolderIsMadeWhole)
{
    const Case& c = GetParam();
    if (c.earlierBackup) {
        makeSetMovedOnSinceItsBackup();
    } else {
        configure();
        makeSet("JANE_DOE");
    }
    const Snapshot person = snapshot(folder.path()), earlierCopies = snapshot(backup.path());
    // Killed once the readings file's copy has taken its place.
    ASSERT_TRUE(killedAt([&c] { run(c.killed); }, Call::Rename, "JANE_DOE.qnm"));
    const QString own = c.killed == Step::Backup ? backup.path() : folder.path();
    const QString into = c.killed == Step::Backup ? folder.path() : backup.path();
    ASSERT_TRUE(QFileInfo::exists(QDir(own).filePath(Record)));
    const QString from = c.wholeFolder ? QDir(own).filePath(".") : QDir(own).filePath(Record);
    ASSERT_EQ(std::system(("cp -a '" + from + "' '" + into + "/'").toLocal8Bit().constData()), 0);
    const Snapshot copied = snapshot(into);

    start();
    EXPECT_TRUE(holds(into, copied));
    EXPECT_TRUE(holds(own, c.killed == Step::Backup ? earlierCopies : person));
    // The person's readings: never lost, nor replaced by older ones.
    const QByteArray readings = folder.read("JANE_DOE.mdb");
    const char* instead = readings.isEmpty()        ? "gone"
        : readings == earlierCopies["JANE_DOE.mdb"] ? "the earlier backup's"
                                                    : "another set's";
    EXPECT_TRUE(readings == person["JANE_DOE.mdb"]) << "the person's readings are " << instead;

    // Each step that reaches the set there names the record before the
    // failure, and changes nothing. With no copy to restore, a restore
    // stops before it looks.
    const Snapshot program = snapshot(folder.path()), copies = snapshot(backup.path());
    for (const Step step : { Step::Backup, Step::Restore }) {
        if (step == Step::Restore && !QFileInfo::exists(backupFile("JANE_DOE.mdb"))) continue;
        SCOPED_TRACE(step == Step::Backup ? "backup" : "restore");
        takeByWindow(step);
        const QStringList said = messageTexts();
        ASSERT_GE(said.size(), 2);
        EXPECT_EQ(said.back(), step == Step::Backup ? BackupFailed : RestoreFailed);
        const QString named = said[said.size() - 2];
        EXPECT_TRUE(named.contains(QDir(into).filePath(Record)) && named.contains("another folder"))
            << named.toStdString();
        EXPECT_TRUE(holds(folder.path(), program));
        EXPECT_TRUE(holds(backup.path(), copies));
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, CopiedRecord, ::testing::ValuesIn(cases),
    [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });
