#pragma once
// What the file steps of this library share: names as bytes, error texts,
// descriptors that close themselves, and the flushes that make a step durable.
#include "files.h"

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <unistd.h>

namespace tellora::files::detail {

QByteArray native(const QString& path);
Result failure(const QString& what, const QString& path, int error);

// An open descriptor, closed when it goes.
class Fd {
public:
    explicit Fd(int fd = -1)
        : fd_(fd)
    {
    }
    ~Fd();
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return fd_; }
    // Closes now; false (with errno set) when the close reports an error.
    bool close();
    // Gives the descriptor up, to be closed by whoever takes it.
    int release()
    {
        const int fd = fd_;
        fd_ = -1;
        return fd;
    }
    void reset(int fd)
    {
        if (fd_ >= 0) ::close(fd_);
        fd_ = fd;
    }

private:
    int fd_;
};

// The folder a path lies in ("." for a bare name).
QString folderOf(const QString& path);
// Makes a rename, link or removal in `folder` durable; false (errno set) when
// the disk cannot say it is.
bool syncFolder(const QString& folder);
bool writeAll(int fd, const char* data, std::size_t size, const QByteArray& path);
// Anything bears the name, a dangling link included.
bool present(const QByteArray& path);

// Copies every byte of `in` to `out` (the file `outPath`), in the kernel where it can.
bool copyBytes(int in, int out, const QByteArray& outPath);
// Refuses what is not a regular file before it is opened: opening a FIFO
// would wait for a writer, a device would give endless bytes. A missing
// file is fine when `mayBeMissing`.
Result checkRegular(const QString& path, bool mayBeMissing);
// The template of a hidden scratch name beside `target` for mkostemp.
QByteArray scratchTemplate(const QString& target);

// Unlinks a scratch file (and its journal) unless kept.
struct RemoveScratch {
    QByteArray path;
    bool keep = false;
    ~RemoveScratch();
};
// A scratch file's bytes made durable and the file closed.
Result flushScratch(Fd& out, const QString& scratchPath);
// The scratch file renamed over `target`, and kept from then on.
Result renameOver(RemoveScratch& scratch, const QString& target);

} // namespace tellora::files::detail
