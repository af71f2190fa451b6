#pragma once
// The started program with the maintenance windows registered, a backup
// folder beside the program folder and database sets made through the engine.
#include "../shell/shell_fixture.h"

#include "maintenance/backupconfig.h"
#include "maintenance/backupset.h"
#include "maintenance/files.h"
#include "maintenance/register.h"
#include "maintenance/system_calls.h"
#include "maintenance/windows/restbackup.h"
#include "model/picklist.h"

#include <QDir>
#include <QTemporaryDir>

namespace maintenancetest {

using namespace shelltest;

using Call = files::sys::Call;

// Fails every system call `call` on a path that contains `where` with
// `error`, as a disk would, while it lives.
struct InjectFault {
    explicit InjectFault(Call call, QString where = {}, int error = EIO)
    {
        files::sys::SetSeam([call, where, error](
                                Call c, const QString& path) { return c == call && path.contains(where) ? error : 0; });
    }
    ~InjectFault() { files::sys::SetSeam({}); }
};

using Snapshot = QMap<QString, QByteArray>;

// Every file of a folder, hidden ones included.
inline QStringList allFiles(const QString& path)
{
    return QDir(path).entryList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

// Every file of a folder, hidden ones included, with its bytes.
inline Snapshot snapshot(const QString& path)
{
    Snapshot files;
    for (const QString& name : allFiles(path)) {
        QFile f(QDir(path).filePath(name));
        files[name] = f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    return files;
}

// The folder holds exactly the snapshot's files again.
inline void rewrite(const QString& path, const Snapshot& files)
{
    for (const QString& name : allFiles(path))
        QFile::remove(QDir(path).filePath(name));
    for (auto it = files.cbegin(); it != files.cend(); ++it) {
        QFile f(QDir(path).filePath(it.key()));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(it.value());
    }
}

class MaintenanceTest : public ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        RegisterMaintenanceWindows();
    }
    void TearDown() override
    {
        files::sys::SetSeam({});
        ShellTest::TearDown();
    }

    // A readings database with two readings and, when asked, its stores with an entry each.
    void makeSet(const QString& base, bool stores = true)
    {
        makeDatabase(base + ".mdb", { { "2024-01-02", "08:30", "120" }, { "2024-01-03", "17:45", "98" } });
        if (stores) {
            CreateStore(InsulinNames, base + ".qnm");
            AddEntry(InsulinNames, base + ".qnm", "Humalog");
            CreateStore(InjectionSites, base + ".qst");
            AddEntry(InjectionSites, base + ".qst", "Left arm");
        }
    }

    // A set backed up, then moved on: a reading and an entry in each store
    // that its backup lacks, so a step between the two folders changes both.
    void makeSetMovedOnSinceItsBackup()
    {
        configure();
        makeSet("JANE_DOE");
        ASSERT_EQ(BackupSet("JANE_DOE.mdb", "JANE_DOE").outcome, SetCopy::Outcome::Done);
        addReadings("JANE_DOE.mdb", { { "2024-03-01", "10:00" } });
        AddEntry(InsulinNames, "JANE_DOE.qnm", "Lantus");
        AddEntry(InjectionSites, "JANE_DOE.qst", "Right leg");
    }

    QString backupFile(const QString& name) const { return QDir(backup.path()).filePath(name); }
    QByteArray backupBytes(const QString& name) const
    {
        QFile f(backupFile(name));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    void configure() { ASSERT_TRUE(SaveBackupPath(backup.path()).ok()); }

    // Every file of a folder, hidden ones included.
    static QStringList filesOf(const QString& path)
    {
        return QDir(path).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
    }

    // Double-clicks a listed file as the user does (empty: below the entries).
    static void doubleClick(forms::FileListBox& list, const QString& file)
    {
        activate(list.window());
        if (file.isEmpty()) {
            QTest::mouseDClick(list.viewport(), Qt::LeftButton, {}, QPoint(5, list.viewport()->height() - 5));
            return;
        }
        ASSERT_TRUE(list.SelectFile(file)) << file.toStdString();
        QTest::mouseDClick(list.viewport(), Qt::LeftButton, {}, list.visualItemRect(list.currentItem()).center());
    }

    RestBackup* restore()
    {
        EXPECT_TRUE(main()->mnuUtilitiesRestore.Trigger());
        return Forms::Find<RestBackup>();
    }
    // Restores `file` as the user does, from the restore window.
    void restoreByWindow(const QString& file)
    {
        desk.messages.clear();
        RestBackup* w = restore();
        ASSERT_NE(w, nullptr);
        doubleClick(w->File1, file);
        flushDeletes();
    }

    bool locked() const
    {
        auto* m = const_cast<MaintenanceTest*>(this)->main();
        return !m->mnuFile.Enabled() && !m->mnuUtilities.Enabled() && !m->mnuHelp.Enabled();
    }
    bool unlocked() const
    {
        auto* m = const_cast<MaintenanceTest*>(this)->main();
        return m->mnuFile.Enabled() && m->mnuUtilities.Enabled() && m->mnuHelp.Enabled();
    }
    bool panelShown() { return panel()->isVisible(); }

    QStringList messageTexts() const
    {
        QStringList out;
        for (const auto& m : desk.messages)
            out << m.text;
        return out;
    }

    QTemporaryDir backup;
};

} // namespace maintenancetest
