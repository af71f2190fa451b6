#pragma once
// Backup, restore and deletion of a database set: a readings database N
// (base name B) with the stores B.qnm and B.qst where they exist.
#include "copies.h"

#include <QString>
#include <QStringList>

namespace tellora {

struct SetCopy {
    enum class Outcome { Done, NotConfigured, Failed };
    Outcome outcome = Outcome::Done;
    QString error; // what failed, when it failed
    QString blocker; // what stands in the way, for the person: said before the failure
    QStringList notes; // where an earlier file was kept, a replacement the disk did not confirm: said first
};

// Copies N, then each store present in the program folder, into the backup
// folder named in BACKUP.CFG; the earlier copies are replaced only once every
// new copy is whole. A backup folder that is the program folder, or
// a BACKUP.CFG that cannot be read, is a failure.
SetCopy BackupSet(const QString& fileName, const QString& baseName);
// Copies N from the backup folder over N in the program folder, then each
// store present in the backup folder over its namesake. The set is replaced
// whole or not at all, whatever state its files were in.
SetCopy RestoreSet(const QString& fileName);

// Makes whole, before any window opens a file, every set that a backup or a
// restore killed part way left: in `programFolder` (the executable's, wherever
// the program was started from) and in the backup folder named by its
// BACKUP.CFG. Returns what the person is to be told: where an earlier file
// was kept because the person's own stood in its place.
QStringList RecoverInterruptedSets(const QString& programFolder);

struct SetDeletion {
    QStringList deleted;
    QStringList failed; // files that are still there
    QString error;
    bool ok() const { return error.isEmpty(); }
};
// Deletes the readings database N first and stops when it cannot; then the
// stores of its base name, where present.
SetDeletion DeleteSet(const QString& fileName);

} // namespace tellora
