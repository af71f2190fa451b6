/*
 * Reads and writes fixed-length records of a file, converts text to and from code page 1252, and
 * keeps the backup folder's path as record 1 of BACKUP.CFG. SaveBackupPath encodes the path, pads
 * it with blanks to 75 bytes and hands it to WriteRecord. WriteRecord copies the old file into a
 * scratch file beside it, writes the record into that copy and renames it over the original.
 * ReadBackupConfig finds the file by a presence test, reads record 1 with ReadRecord, drops the
 * trailing blanks and decodes the rest. CheckBackupPath names why a path cannot be stored, and
 * BackupPathMessage words that reason for the person.
 */
#include "backupconfig.h"

#include "file_support.h"
#include "system_calls.h"

#include <QDir>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tellora {

using namespace files::detail;
using files::LinkedFile;
using files::Result;

Result ReadRecord(const QString& path, int recordLength, int number, QByteArray& bytes)
{
    bytes.clear();
    Fd fd(files::sys::Open(native(path), O_RDONLY | O_CLOEXEC));
    if (fd.get() < 0) return failure(QStringLiteral("Cannot open"), path, errno);
    QByteArray buffer(recordLength, '\0');
    // Records count from 1, so with a length of 75, record 3 starts at byte 150.
    const off_t at = static_cast<off_t>(number - 1) * recordLength;
    std::size_t got = 0;
    while (got < static_cast<std::size_t>(buffer.size())) {
        const ssize_t n = files::sys::ReadAt(
            fd.get(), buffer.data() + got, buffer.size() - got, at + static_cast<off_t>(got), native(path));
        // A read of zero bytes is the end of the file: a short file gives what it holds, and a
        // record wholly past the end gives no bytes.
        if (n == 0) break;
        if (n < 0) {
            // An interrupted read is retried at the same offset.
            if (errno == EINTR) continue;
            return failure(QStringLiteral("Cannot read"), path, errno);
        }
        got += static_cast<std::size_t>(n);
    }
    buffer.truncate(static_cast<qsizetype>(got));
    bytes = buffer;
    return {};
}

Result WriteRecord(const QString& given, int recordLength, int number, const QByteArray& bytes)
{
    // A link stays one: the file it names is rewritten, beside itself.
    const QString path = LinkedFile(given);
    // The length is checked before any file is opened, so a wrong-sized record leaves the disk
    // untouched.
    if (bytes.size() != recordLength)
        return Result { QStringLiteral("A record of %1 bytes is not %2 long").arg(bytes.size()).arg(recordLength) };
    if (Result r = checkRegular(path, true); !r) return r;
    // The old file, whole, is the start of the new one: a longer file keeps its tail.
    struct stat st { };
    const bool existed = ::stat(native(path).constData(), &st) == 0;
    Fd in(existed ? files::sys::Open(native(path), O_RDONLY | O_NONBLOCK | O_CLOEXEC) : -1);
    if (existed && in.get() < 0) return failure(QStringLiteral("Cannot open"), path, errno);
    QByteArray name = scratchTemplate(path);
    Fd out(files::sys::MakeTemporary(name, O_CLOEXEC));
    if (out.get() < 0) return failure(QStringLiteral("Cannot create a file beside"), path, errno);
    RemoveScratch scratch { name };
    const QString scratchPath = QFile::decodeName(name);
    // A rewritten file keeps its permission bits; a new one gets 0666 less the umask, as a plain
    // create would.
    if (existed) {
        ::fchmod(out.get(), st.st_mode & 07777);
    } else {
        // The umask can only be read by setting it, so it is set to 0 and put back at once.
        const mode_t mask = ::umask(0);
        ::umask(mask);
        ::fchmod(out.get(), 0666 & ~mask);
    }
    // The whole old file is copied before the record is written, so bytes beyond the record
    // survive. A failure with errno unset is reported as ENOSPC.
    if (existed && !copyBytes(in.get(), out.get(), name))
        return failure(QStringLiteral("Cannot write"), scratchPath, errno ? errno : ENOSPC);
    // Writing past the end of a shorter or new file lengthens it, and the gap before the record
    // reads as zero bytes.
    const off_t at = static_cast<off_t>(number - 1) * recordLength;
    std::size_t put = 0;
    while (put < static_cast<std::size_t>(bytes.size())) {
        const ssize_t n = files::sys::WriteAt(
            out.get(), bytes.constData() + put, bytes.size() - put, at + static_cast<off_t>(put), name);
        if (n < 0) {
            if (errno == EINTR) continue;
            return failure(QStringLiteral("Cannot write"), scratchPath, errno);
        }
        put += static_cast<std::size_t>(n);
    }
    if (Result r = flushScratch(out, scratchPath); !r) return r;
    if (Result r = renameOver(scratch, path); !r) return r;
    syncFolder(folderOf(path));
    return {};
}

namespace {

// Bytes 0x80 to 0x9F of code page 1252; 0 where the byte names no character.
constexpr char16_t cp1252High[32] = {
    0x20AC,
    0,
    0x201A,
    0x0192,
    0x201E,
    0x2026,
    0x2020,
    0x2021,
    0x02C6,
    0x2030,
    0x0160,
    0x2039,
    0x0152,
    0,
    0x017D,
    0,
    0,
    0x2018,
    0x2019,
    0x201C,
    0x201D,
    0x2022,
    0x2013,
    0x2014,
    0x02DC,
    0x2122,
    0x0161,
    0x203A,
    0x0153,
    0,
    0x017E,
    0x0178,
};

} // namespace

std::optional<QByteArray> ToCp1252(const QString& text)
{
    QByteArray out;
    out.reserve(text.size());
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        // ASCII and U+00A0 to U+00FF have the same number as their byte.
        if (u < 0x80 || (u >= 0xA0 && u <= 0xFF)) {
            out.append(static_cast<char>(u));
            continue;
        }
        int byte = -1;
        // The table is searched for the character. U+0080 to U+009F are not in the table, so they
        // have no byte and the whole text is refused.
        for (int i = 0; i < 32; ++i)
            if (cp1252High[i] != 0 && cp1252High[i] == u) byte = 0x80 + i;
        if (byte < 0) return std::nullopt;
        out.append(static_cast<char>(byte));
    }
    return out;
}

QString FromCp1252(const QByteArray& bytes)
{
    QString out;
    out.reserve(bytes.size());
    for (const char ch : bytes) {
        const auto b = static_cast<unsigned char>(ch);
        // A byte that names no character reads as the control code of that number.
        out.append(b >= 0x80 && b < 0xA0 && cp1252High[b - 0x80] != 0 ? QChar(cp1252High[b - 0x80]) : QChar(b));
    }
    return out;
}

BackupPathProblem CheckBackupPath(const QString& path)
{
    const std::optional<QByteArray> bytes = ToCp1252(path);
    if (!bytes) return BackupPathProblem::NotStorable;
    // Each character becomes one byte, so this counts characters too.
    if (bytes->size() > BackupRecordLength) return BackupPathProblem::TooLong;
    // The reader drops trailing blanks, so such a path would read back as another folder.
    if (path.endsWith(QLatin1Char(' '))) return BackupPathProblem::EndsInBlank;
    return BackupPathProblem::None;
}

QString BackupPathMessage(BackupPathProblem problem)
{
    switch (problem) {
    case BackupPathProblem::TooLong:
        return QStringLiteral("The path of this folder is longer than 75 characters, so it cannot be saved.  "
                              "Choose a folder with a shorter path.");
    case BackupPathProblem::NotStorable:
        return QStringLiteral("The path of this folder holds characters that cannot be saved.  "
                              "Choose another folder.");
    case BackupPathProblem::EndsInBlank:
        return QStringLiteral("The path of this folder ends in a blank, so it cannot be saved.  "
                              "Choose another folder.");
    case BackupPathProblem::None:
        break;
    }
    return {};
}

files::Result SaveBackupPath(const QString& path)
{
    const std::optional<QByteArray> bytes = ToCp1252(path);
    // Only the two tests that make the record impossible are made here; the trailing-blank test is
    // left to the caller's CheckBackupPath.
    if (!bytes || bytes->size() > BackupRecordLength) return files::Result { BackupPathMessage(CheckBackupPath(path)) };
    QByteArray record = *bytes;
    // A path of 40 bytes gets 35 blanks, filling the record to 75.
    record.append(BackupRecordLength - record.size(), ' ');
    // An existing file is rewritten under the name it has on disk.
    const QString name = files::FindPresent(QString::fromLatin1(BackupConfigName)).value_or(BackupConfigName);
    return WriteRecord(name, BackupRecordLength, 1, record);
}

BackupConfig ReadBackupConfig(const QString& folder)
{
    BackupConfig config;
    const std::optional<QString> name = files::FindPresent(folder, QString::fromLatin1(BackupConfigName));
    // A missing file gives the default Missing state with an empty path.
    if (!name) return config;
    QByteArray record;
    // An empty folder leaves the name relative to the current folder.
    const QString path = folder.isEmpty() ? *name : QDir(folder).filePath(*name);
    if (files::Result r = ReadRecord(path, BackupRecordLength, 1, record); !r) {
        config.state = BackupConfig::State::Unreadable;
        config.error = r.error;
        return config;
    }
    // Only the blanks at the right end go.
    qsizetype end = record.size();
    // Only spaces are dropped, and only at the right: leading blanks and other whitespace stay.
    while (end > 0 && record[end - 1] == ' ')
        --end;
    config.state = BackupConfig::State::Read;
    config.path = FromCp1252(record.left(end));
    return config;
}

} // namespace tellora
