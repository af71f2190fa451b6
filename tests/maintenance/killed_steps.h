#pragma once
// A step run in a child that dies at a chosen system call, as a program
// killed there does, leaving on the disk what the next start finds.
#include "maintenance_fixture.h"
#include "support/child.h"

#include <QFileInfo>

#include <cerrno>
#include <functional>
#include <sys/wait.h>
#include <unistd.h>

namespace maintenancetest {

// What a FAT disk answers where another answers 0: no hard link, and no
// file made without a name.
inline int withoutHardLinks(Call call, const QString& path)
{
    if (call == Call::Link) return EPERM;
    return call == Call::Create && QFileInfo(path).isDir() ? EOPNOTSUPP : 0;
}

// A move of a set's files: where a kill or a disk error is tried.
inline bool isMove(Call call)
{
    return call == Call::Rename || call == Call::Link || call == Call::Unlink;
}

// Runs `work` in a child that ends at once, as a killed program does, at the
// first system call `stops` picks; with `noHardLinks`, every link fails as on
// a FAT disk. False when the child ran to its end first.
inline bool killedWhere(
    const std::function<void()>& work, const std::function<bool(Call, const QString&)>& stops, bool noHardLinks = false)
{
    const pid_t child = ::fork();
    if (child == 0) {
        files::sys::SetSeam([stops, noHardLinks](Call call, const QString& path) {
            if (stops(call, path)) ::_exit(0);
            return noHardLinks ? withoutHardLinks(call, path) : 0;
        });
        work();
        ::_exit(1);
    }
    return testsupport::exitedWith(child, 0);
}

// The same at the `at`-th move (from 0).
inline bool killedAtMove(const std::function<void()>& work, int at, bool noHardLinks = false)
{
    int seen = 0;
    return killedWhere(
        work, [&seen, at](Call call, const QString&) { return isMove(call) && seen++ == at; }, noHardLinks);
}

// The same at `call` on a path ending in `name`.
inline bool killedAt(const std::function<void()>& work, Call call, const QString& name)
{
    return killedWhere(work, [call, name](Call c, const QString& path) { return c == call && path.endsWith(name); });
}

} // namespace maintenancetest
