#pragma once
// The system calls of the file library, each through one test seam. A test
// answers any call as a disk would (EPERM for a link on a disk without hard
// links, ENOLCK where locks are not kept, EIO, EROFS, EEXIST), or stops the
// program there, and so sees every path the library takes on such a disk.
#include <QByteArray>
#include <QString>

#include <cstddef>
#include <functional>
#include <sys/types.h>

namespace tellora::files::sys {

enum class Call {
    Open, // an existing file or folder
    Create, // a new file
    Read,
    Write,
    Fsync, // of a file or of a folder
    Rename,
    Link,
    Unlink,
    Flock,
};

// Asked before each call with the path it works on: the new name of a rename
// or a link, the file a descriptor was opened by. 0 makes the call; an errno
// makes it fail with that errno without being made.
using Seam = std::function<int(Call call, const QString& path)>;
void SetSeam(Seam seam);

int Open(const QByteArray& path, int flags, mode_t mode = 0);
// A file with no name yet in `folder` (O_TMPFILE), named by LinkOpened.
int OpenUnnamed(const QByteArray& folder, int flags, mode_t mode);
// mkostemp: the X's of `pattern` become the new file's name.
int MakeTemporary(QByteArray& pattern, int flags);
ssize_t Read(int fd, void* data, std::size_t size, const QByteArray& path);
ssize_t ReadAt(int fd, void* data, std::size_t size, off_t at, const QByteArray& path);
ssize_t Write(int fd, const void* data, std::size_t size, const QByteArray& path);
ssize_t WriteAt(int fd, const void* data, std::size_t size, off_t at, const QByteArray& path);
ssize_t CopyRange(int in, int out, std::size_t size, const QByteArray& path);
int Fsync(int fd, const QByteArray& path);
int Rename(const QByteArray& from, const QByteArray& to);
// Fails with EEXIST where `to` exists; EINVAL where the disk cannot say.
int RenameNoReplace(const QByteArray& from, const QByteArray& to);
int Link(const QByteArray& from, const QByteArray& to);
// Gives the open file `fd` the name `to`; fails with EEXIST where it is taken.
int LinkOpened(int fd, const QByteArray& to);
int Unlink(const QByteArray& path);
int Flock(int fd, int operation, const QByteArray& path);

} // namespace tellora::files::sys
