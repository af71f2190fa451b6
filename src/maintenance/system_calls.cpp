/*
 * Routes each system call of the file library through one test seam: when a seam is set it is
 * asked first with the kind of call and its path, and a nonzero answer becomes errno while the
 * wrapper returns -1 without making the call, as a failed call would. With no seam, every wrapper
 * passes straight to the system. SetSeam replaces the single seam that all wrappers share.
 */
#include "system_calls.h"

#include <QFile>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/file.h>
#include <unistd.h>

namespace tellora::files::sys {

namespace {

Seam& seam()
{
    // A function-local static is built on first use, so the seam exists before any wrapper reads
    // it, whatever the order of static initialisation.
    static Seam s;
    return s;
}

// The seam's answer: true when the call is to be made.
bool allowed(Call call, const QByteArray& path)
{
    const Seam& s = seam();
    // An empty std::function tests false, so with no seam set every call is made.
    if (!s) return true;
    if (const int error = s(call, QFile::decodeName(path))) {
        errno = error;
        return false;
    }
    return true;
}

} // namespace

void SetSeam(Seam s)
{
    seam() = std::move(s);
}

int Open(const QByteArray& path, int flags, mode_t mode)
{
    // O_CREAT decides the kind, so a test can fail creating a file apart from opening one.
    if (!allowed(flags & O_CREAT ? Call::Create : Call::Open, path)) return -1;
    return ::open(path.constData(), flags, mode);
}

int OpenUnnamed(const QByteArray& folder, int flags, mode_t mode)
{
    // The unnamed file has no path yet, so the seam is asked with its folder.
    if (!allowed(Call::Create, folder)) return -1;
    return ::open(folder.constData(), flags | O_TMPFILE, mode);
}

int MakeTemporary(QByteArray& pattern, int flags)
{
    // The seam sees the pattern with its X's, before mkostemp fills them in.
    if (!allowed(Call::Create, pattern)) return -1;
    return ::mkostemp(pattern.data(), flags);
}

ssize_t Read(int fd, void* data, std::size_t size, const QByteArray& path)
{
    if (!allowed(Call::Read, path)) return -1;
    return ::read(fd, data, size);
}

ssize_t ReadAt(int fd, void* data, std::size_t size, off_t at, const QByteArray& path)
{
    if (!allowed(Call::Read, path)) return -1;
    return ::pread(fd, data, size, at);
}

ssize_t Write(int fd, const void* data, std::size_t size, const QByteArray& path)
{
    if (!allowed(Call::Write, path)) return -1;
    return ::write(fd, data, size);
}

ssize_t WriteAt(int fd, const void* data, std::size_t size, off_t at, const QByteArray& path)
{
    if (!allowed(Call::Write, path)) return -1;
    return ::pwrite(fd, data, size, at);
}

ssize_t CopyRange(int in, int out, std::size_t size, const QByteArray& path)
{
    if (!allowed(Call::Write, path)) return -1;
    return ::copy_file_range(in, nullptr, out, nullptr, size, 0);
}

int Fsync(int fd, const QByteArray& path)
{
    if (!allowed(Call::Fsync, path)) return -1;
    return ::fsync(fd);
}

int Rename(const QByteArray& from, const QByteArray& to)
{
    // A rename is reported by its new name, as the header's Seam states.
    if (!allowed(Call::Rename, to)) return -1;
    return ::rename(from.constData(), to.constData());
}

int RenameNoReplace(const QByteArray& from, const QByteArray& to)
{
    if (!allowed(Call::Rename, to)) return -1;
    return ::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE);
}

int Link(const QByteArray& from, const QByteArray& to)
{
    if (!allowed(Call::Link, to)) return -1;
    return ::link(from.constData(), to.constData());
}

int LinkOpened(int fd, const QByteArray& to)
{
    if (!allowed(Call::Link, to)) return -1;
    // With AT_SYMLINK_FOLLOW, linking the /proc/self/fd entry gives the open file itself the name
    // `to`.
    const QByteArray self = "/proc/self/fd/" + QByteArray::number(fd);
    return ::linkat(AT_FDCWD, self.constData(), AT_FDCWD, to.constData(), AT_SYMLINK_FOLLOW);
}

int Unlink(const QByteArray& path)
{
    if (!allowed(Call::Unlink, path)) return -1;
    return ::unlink(path.constData());
}

int Flock(int fd, int operation, const QByteArray& path)
{
    if (!allowed(Call::Flock, path)) return -1;
    return ::flock(fd, operation);
}

} // namespace tellora::files::sys
