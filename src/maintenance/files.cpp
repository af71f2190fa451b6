/*
 * Low-level file helpers shared by the file steps: paths encoded for system calls, error texts
 * built from errno, a descriptor owner, durable flushes and renames, byte copies, lookup of a name
 * in a folder regardless of letter case, file identity, and replacing a file. Scratch files follow
 * one path: they are written, made durable by flushScratch, then renamed over their target by
 * renameOver. That rename marks them kept, so RemoveScratch's destructor unlinks only a scratch
 * file that never reached its target. ReplaceFile renames in place when it can and copies through
 * CopyFile when the file a link names lies in another folder.
 */
#include "files.h"

#include "copies.h"
#include "file_support.h"
#include "system_calls.h"

#include "platform/dao/dao.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <array>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tellora::files {

namespace detail {

QByteArray native(const QString& path)
{
    // The local 8-bit form that the system calls take.
    return QFile::encodeName(path);
}

Result failure(const QString& what, const QString& path, int error)
{
    // For example "Cannot open a.mdb: " followed by the system's text for `error`.
    return Result { QStringLiteral("%1 %2: %3").arg(what, path, QString::fromLocal8Bit(std::strerror(error))) };
}

Fd::~Fd()
{
    if (fd_ >= 0) ::close(fd_);
}

bool Fd::close()
{
    // Cleared before the close, so the destructor never closes this number again, even when the
    // close fails.
    const int fd = fd_;
    fd_ = -1;
    return ::close(fd) == 0;
}

QString folderOf(const QString& path)
{
    return QFile::decodeName(QByteArray::fromStdString(dao::FolderOf(native(path).toStdString())));
}

bool syncFolder(const QString& folder)
{
    const QByteArray path = native(folder);
    Fd fd(sys::Open(path, O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    // False when either the open or the fsync fails, with errno left by that call.
    return fd.get() >= 0 && sys::Fsync(fd.get(), path) == 0;
}

bool writeAll(int fd, const char* data, std::size_t size, const QByteArray& path)
{
    while (size > 0) {
        const ssize_t n = sys::Write(fd, data, size, path);
        if (n < 0) {
            // An interrupted write is retried; a short one goes on with the bytes that remain.
            if (errno == EINTR) continue;
            return false;
        }
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

bool present(const QByteArray& path)
{
    struct stat st { };
    // lstat, so a dangling link counts as present.
    return ::lstat(path.constData(), &st) == 0;
}

// The disk writes of each piece start while the next is copied, so the
// flush at the end waits for little more than the last piece.
bool copyBytes(int in, int out, const QByteArray& outPath)
{
    // 16 << 20 is 16,777,216 bytes per call.
    constexpr std::size_t piece = std::size_t(16) << 20;
    off_t written = 0;
    for (;;) {
        const ssize_t n = sys::CopyRange(in, out, piece, outPath);
        // A return of 0 means the input is used up.
        if (n == 0) return true;
        if (n > 0) {
            ::sync_file_range(out, written, n, SYNC_FILE_RANGE_WRITE);
            written += n;
            continue;
        }
        if (errno == EINTR) continue;
        // These errors mean the in-kernel copy cannot be used here; any other error fails the
        // copy.
        if (errno == EXDEV || errno == ENOSYS || errno == EINVAL || errno == EOPNOTSUPP)
            break; // not offered here: copy through a buffer
        return false;
    }
    std::array<char, 1 << 20> buffer;
    for (;;) {
        const ssize_t n = ::read(in, buffer.data(), buffer.size());
        if (n == 0) return true;
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        // writeAll retries short and interrupted writes until the whole piece is written.
        if (!writeAll(out, buffer.data(), static_cast<std::size_t>(n), outPath)) return false;
    }
}

Result checkRegular(const QString& path, bool mayBeMissing)
{
    struct stat st { };
    // stat follows links, so a link to a regular file passes.
    if (::stat(native(path).constData(), &st) != 0) {
        // Only a missing file is allowed; any other stat error is reported.
        if (mayBeMissing && errno == ENOENT) return {};
        return failure(QStringLiteral("Cannot open"), path, errno);
    }
    if (!S_ISREG(st.st_mode)) return Result { QStringLiteral("Not a file: %1").arg(path) };
    return {};
}

QByteArray scratchTemplate(const QString& target)
{
    const QFileInfo info(target);
    // For example, the target "/data/a.mdb" gives "/data/.a.mdb.XXXXXX", whose six X's mkostemp
    // replaces.
    return native(QDir(folderOf(target)).filePath(QStringLiteral(".") + info.fileName() + QStringLiteral(".XXXXXX")));
}

RemoveScratch::~RemoveScratch()
{
    // Nothing is unlinked once renameOver has kept the file, or when no path was ever set.
    if (keep || path.isEmpty()) return;
    sys::Unlink(path);
    if (present(path + "-journal")) sys::Unlink(path + "-journal");
}

Result flushScratch(Fd& out, const QString& scratchPath)
{
    // The bytes are made durable before the close, and an error from the close is reported as
    // well.
    if (sys::Fsync(out.get(), native(scratchPath)) != 0)
        return failure(QStringLiteral("Cannot write"), scratchPath, errno);
    if (!out.close()) return failure(QStringLiteral("Cannot write"), scratchPath, errno);
    return {};
}

Result renameOver(RemoveScratch& scratch, const QString& target)
{
    if (sys::Rename(scratch.path, native(target)) != 0) return failure(QStringLiteral("Cannot replace"), target, errno);
    // Set only after a successful rename, so a failed rename still leaves the scratch file to be
    // removed.
    scratch.keep = true;
    return {};
}

} // namespace detail

using namespace detail;

namespace {

QStringList caseMatches(const QString& folder, const QString& name)
{
    // An empty folder means the current directory.
    const QDir dir(folder.isEmpty() ? QDir::currentPath() : folder);
    // Hidden files are left out (QDir::Hidden not given).
    QStringList out;
    for (const QString& n : dir.entryList(QDir::Files | QDir::NoDotAndDotDot))
        if (n.compare(name, Qt::CaseInsensitive) == 0) out << n;
    return out;
}

} // namespace

std::optional<QString> FindPresent(const QString& folder, const QString& name, bool exactOnly, bool* ambiguous)
{
    if (ambiguous) *ambiguous = false;
    if (name.isEmpty()) return std::nullopt;
    const QStringList names = caseMatches(folder, name);
    // An exact match wins even when other spellings of the name are also present.
    if (names.contains(name)) return name;
    if (exactOnly || names.isEmpty()) return std::nullopt;
    // A single match in another case is taken; with two or more, such as "A.mdb" and "a.MDB" for
    // "a.Mdb", none is chosen and `ambiguous` is set.
    if (names.size() == 1) return names.front();
    if (ambiguous) *ambiguous = true;
    return std::nullopt;
}

int CountCaseMatches(const QString& folder, const QString& name)
{
    // An empty name matches nothing.
    return name.isEmpty() ? 0 : int(caseMatches(folder, name).size());
}

QString Join(const QString& folder, const QString& name)
{
    // The parts are joined as given, without normalising them.
    return folder + QLatin1Char('/') + name;
}

bool SameFile(const QString& a, const QString& b)
{
    struct stat sa {
    }, sb {};
    // A path that cannot be stat'ed never matches, so two missing paths are not one file.
    if (::stat(native(a).constData(), &sa) != 0 || ::stat(native(b).constData(), &sb) != 0) return false;
    // Device and inode decide, so a link and the file it names compare equal.
    return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

QString LinkedFile(const QString& path)
{
    return QFile::decodeName(QByteArray::fromStdString(dao::LinkedFile(native(path).toStdString())));
}

Result DeleteFile(const QString& path)
{
    if (sys::Unlink(native(path)) != 0) return failure(QStringLiteral("Cannot delete"), path, errno);
    // The folder sync's result is ignored; the unlink has already succeeded.
    syncFolder(folderOf(path));
    return {};
}

Result ReplaceFile(const QString& scratch, const QString& target)
{
    const QString file = LinkedFile(target);
    // The folders are compared by identity, so two spellings of one folder still take the rename
    // path.
    if (file != target && !SameFile(folderOf(scratch), folderOf(file))) {
        // The scratch file lies beside the link, maybe on another disk: its
        // bytes are copied beside the file the link names, which they replace.
        if (Result r = CopyFile(scratch, target); !r) return r;
        // The scratch file goes only after its bytes have replaced the target; the unlink's result
        // is ignored.
        sys::Unlink(native(scratch));
        syncFolder(folderOf(scratch));
        return {};
    }
    {
        Fd fd(sys::Open(native(scratch), O_RDONLY | O_CLOEXEC));
        if (fd.get() < 0) return failure(QStringLiteral("Cannot open"), scratch, errno);
        // The scratch bytes are on disk before the name moves to them.
        if (sys::Fsync(fd.get(), native(scratch)) != 0) return failure(QStringLiteral("Cannot write"), scratch, errno);
    }
    // The rename lands on the file that the link names, so a link stays a link.
    if (sys::Rename(native(scratch), native(file)) != 0)
        return failure(QStringLiteral("Cannot replace"), target, errno);
    syncFolder(folderOf(file));
    return {};
}

} // namespace tellora::files
