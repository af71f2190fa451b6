#include "copies.h"

#include "file_support.h"
#include "system_calls.h"

#include "platform/dao/dao.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <fcntl.h>
#include <memory>
#include <optional>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace tellora::files {

using namespace detail;

namespace {

// True when this step may write `file` and beside it, so SQLite can play
// back a journal left there. A write-protected source is only read.
bool mayWriteBeside(const QString& file)
{
    return ::access(native(folderOf(file)).constData(), W_OK) == 0 && ::access(native(file).constData(), W_OK) == 0;
}

// A consistent copy of the database `source` into the new file `scratch`
// beside `target`, proven readable before it is kept. The set's record
// removes the scratch file whatever happens.
Result stageDatabase(const QString& source, const QString& target, const QString& scratch)
{
    if (Result r = checkRegular(source, false); !r) return r;
    if (Result r = checkRegular(target, true); !r) return r;
    if (!dao::IsSqliteFile(native(source).toStdString()))
        return Result { QStringLiteral("%1 is damaged or not a database, so it is not copied.").arg(source) };
    struct stat st { };
    if (::stat(native(source).constData(), &st) != 0) return failure(QStringLiteral("Cannot read"), source, errno);
    const bool readOnly = !mayWriteBeside(LinkedFile(source));
    const QByteArray name = native(scratch);
    // The descriptor is closed only once the hold is released, since closing
    // it drops the process's locks on the file (the program holds no other
    // connection to it meanwhile).
    Fd in(sys::Open(native(source), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    if (in.get() < 0) return failure(QStringLiteral("Cannot open"), source, errno);
    try {
        // No writer changes the source from the first byte read to the last.
        std::optional<dao::ReadHold> hold(std::in_place, native(source).toStdString(), readOnly);
        if (hold->WholeInFile()) {
            // The file held, should another have taken the name since it was opened.
            struct stat opened { };
            struct stat named { };
            if (::fstat(in.get(), &opened) != 0 || ::stat(native(source).constData(), &named) != 0
                || opened.st_dev != named.st_dev || opened.st_ino != named.st_ino)
                in.reset(sys::Open(native(source), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
            if (in.get() < 0) return failure(QStringLiteral("Cannot open"), source, errno);
            Fd out(sys::Open(name, O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, st.st_mode & 07777));
            if (out.get() < 0) return failure(QStringLiteral("Cannot create a file beside"), target, errno);
            ::fchmod(out.get(), st.st_mode & 07777);
            // The file's bytes under the read lock, copied in the kernel: the
            // quickest consistent copy.
            errno = 0;
            if (!copyBytes(in.get(), out.get(), name))
                return failure(QStringLiteral("Cannot write"), scratch, errno ? errno : ENOSPC);
            // The copy is checked from memory while its bytes go to the disk.
            std::optional<dao::Error> unreadable;
            std::thread check([&unreadable, path = name.toStdString()] {
                try {
                    dao::CheckCopy(path);
                } catch (const dao::Error& e) {
                    unreadable = e;
                }
            });
            Result flushed = flushScratch(out, scratch);
            check.join();
            if (!flushed) return flushed;
            if (unreadable) throw *unreadable;
        } else {
            // Committed pages may lie in the write-ahead log: SQLite's backup
            // gathers them into a copy whole in its file.
            dao::BackupDatabase(native(source).toStdString(), name.toStdString(), readOnly);
            ::chmod(name.constData(), st.st_mode & 07777);
            Fd out(sys::Open(name, O_RDONLY | O_CLOEXEC));
            if (out.get() < 0) return failure(QStringLiteral("Cannot open"), scratch, errno);
            if (Result r = flushScratch(out, scratch); !r) return r;
            dao::CheckCopy(name.toStdString());
        }
        hold.reset();
    } catch (const dao::Error& e) {
        return Result { QString::fromStdString(e.Description()) };
    }
    return {};
}

} // namespace

Result CopyFile(const QString& source, const QString& target)
{
    const QString file = LinkedFile(target);
    if (Result r = checkRegular(source, false); !r) return r;
    if (Result r = checkRegular(file, true); !r) return r;
    Fd in(sys::Open(native(source), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    if (in.get() < 0) return failure(QStringLiteral("Cannot open"), source, errno);
    struct stat st { };
    if (::fstat(in.get(), &st) != 0) return failure(QStringLiteral("Cannot read"), source, errno);
    if (!S_ISREG(st.st_mode)) return Result { QStringLiteral("Not a file: %1").arg(source) };

    // A record of one file: whatever goes wrong from here, the copy goes and
    // the target stays as it was; a kill is undone by the next start.
    SetJournal journal({ target });
    if (!journal.Opened()) return journal.Opened();
    const QString scratch = journal.Copy(0);
    Fd out(sys::Open(native(scratch), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, st.st_mode & 07777));
    if (out.get() < 0) return failure(QStringLiteral("Cannot create a file beside"), file, errno);
    ::fchmod(out.get(), st.st_mode & 07777);
    errno = 0;
    if (!copyBytes(in.get(), out.get(), native(scratch)))
        return failure(QStringLiteral("Cannot write"), scratch, errno ? errno : ENOSPC);
    if (Result r = flushScratch(out, scratch); !r) return r;
    return journal.Place({ false });
}

Result CopyDatabases(const std::vector<std::pair<QString, QString>>& copies)
{
    if (copies.empty()) return {};
    const QString& firstTarget = copies.front().second;
    QStringList readFrom;
    for (const auto& copy : copies)
        readFrom << QFileInfo(copy.first).absolutePath();
    // Both ends are held until the step ends, against steps of any copy of the program (invariant 9).
    const SetHold ends(QFileInfo(firstTarget).absolutePath(), readFrom);
    if (!ends.Taken()) return ends.Taken();
    // A set a dead step left half replaced, here or where it is copied from,
    // is whole again first; one that cannot be made whole is not touched (invariant 9).
    // What the person is told of them comes back with whatever the step comes to.
    QStringList notes;
    const auto told = [&notes](Result r) {
        r.notes = notes + r.notes;
        return r;
    };
    for (const auto& [set, use] :
        { std::pair { firstTarget, SetUse::Replaced }, std::pair { copies.front().first, SetUse::Read } }) {
        const Result r = FinishInterruptedSet(set, use);
        if (!r) return told(r);
        notes += r.notes;
    }
    for (const auto& [source, target] : copies)
        if (SameFile(source, target))
            return told(Result { QStringLiteral("%1 and its copy %2 are one file.").arg(source, target) });
    // Held until the record is committed or undone (the journal goes first).
    std::vector<std::unique_ptr<dao::FileHold>> holds;
    QStringList targets;
    for (const auto& copy : copies)
        targets << copy.second;
    SetJournal journal(targets);
    if (!journal.Opened()) return told(journal.Opened());
    for (std::size_t i = 0; i < copies.size(); ++i)
        if (Result r = stageDatabase(copies[i].first, LinkedFile(copies[i].second), journal.Copy(i)); !r)
            return told(r);
    // Every target is held exclusively, so that no other program's
    // transaction is lost under a copy and a journal it left is played back
    // into the old file, not the new one. A journal beside a file SQLite
    // cannot read, or beside none, was never played back: it is the old
    // file's, and goes with it.
    std::vector<bool> journalsGo;
    try {
        for (const auto& [source, target] : copies) {
            const QByteArray file = native(LinkedFile(target));
            bool go = true;
            if (present(file)) {
                holds.push_back(std::make_unique<dao::FileHold>(file.toStdString()));
                go = holds.back()->Unreadable();
            }
            journalsGo.push_back(go);
        }
    } catch (const dao::Error& e) {
        return told(Result { QString::fromStdString(e.Description()) });
    }
    return told(journal.Place(journalsGo));
}

} // namespace tellora::files
