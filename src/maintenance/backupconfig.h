#pragma once
// BACKUP.CFG: one 75-byte record in the program folder holding the backup
// folder's path in code page 1252, filled with blanks; and the file of
// fixed-length records and the code page it is written with.
#include "files.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace tellora {

inline constexpr const char* BackupConfigName = "BACKUP.CFG";
inline constexpr int BackupRecordLength = 75;

// Why a path cannot be stored whole; the stored form has no room for more,
// and a cut path would send the copies to another folder.
enum class BackupPathProblem { None, TooLong, NotStorable, EndsInBlank };
BackupPathProblem CheckBackupPath(const QString& path);
// The message that refuses such a path.
QString BackupPathMessage(BackupPathProblem problem);

// Writes the path as record 1 (it must pass CheckBackupPath).
files::Result SaveBackupPath(const QString& path);

struct BackupConfig {
    enum class State { Missing, Read, Unreadable };
    State state = State::Missing;
    QString path; // the record less its trailing blanks, when read
    QString error; // why it could not be read
};
// The presence test on BACKUP.CFG in `folder` (empty: the current folder,
// the program folder), then record 1 less its trailing blanks.
BackupConfig ReadBackupConfig(const QString& folder = {});

// Record `number` (from 1) of a file of fixed-length records. Reading a file
// shorter than the record gives what it holds; a missing file is an error.
files::Result ReadRecord(const QString& path, int recordLength, int number, QByteArray& bytes);
// Writes record `number`, creating the file when it is missing and never
// shortening it: bytes beyond the record stay as they are. The new content is
// written beside the file and renamed over it, so a failure leaves the old
// file, or none. A link stays a link: the file it names is rewritten.
// `bytes` must be exactly `recordLength` long.
files::Result WriteRecord(const QString& path, int recordLength, int number, const QByteArray& bytes);

// Windows code page 1252, the code page of the program's stored texts.
// nullopt when a character has no byte in it.
std::optional<QByteArray> ToCp1252(const QString& text);
QString FromCp1252(const QByteArray& bytes);

} // namespace tellora
