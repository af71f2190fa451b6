#pragma once
// Files and folders made immutable while it lives, as on a write-protected
// drive, which even the administrator cannot write: nothing in them can be
// changed, removed or created, so no journal there can be played back and no
// move there succeeds. ok() is false where the flag cannot be set (a test
// then skips itself).
#include <QFile>
#include <QString>
#include <QStringList>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace testsupport {

class WriteProtected {
public:
    explicit WriteProtected(const QStringList& paths)
    {
        for (const QString& path : paths) {
            if (!setImmutable(path, true)) {
                ok_ = false;
                return;
            }
            done_ << path;
        }
    }
    ~WriteProtected()
    {
        for (const QString& path : done_)
            setImmutable(path, false);
    }
    WriteProtected(const WriteProtected&) = delete;
    WriteProtected& operator=(const WriteProtected&) = delete;
    bool ok() const { return ok_; }

private:
    static bool setImmutable(const QString& path, bool on)
    {
        const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) return false;
        int flags = 0;
        bool ok = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
        if (ok) {
            flags = on ? flags | FS_IMMUTABLE_FL : flags & ~FS_IMMUTABLE_FL;
            ok = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
        }
        ::close(fd);
        return ok;
    }
    QStringList done_;
    bool ok_ = true;
};

} // namespace testsupport
