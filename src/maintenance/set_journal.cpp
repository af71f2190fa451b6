#include "set_journal.h"

#include "file_support.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <optional>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tellora::files {

using namespace detail;

namespace {

const char* const journalSuffixes[] = { "-journal", "-wal", "-shm" };
constexpr const char* header = "tellora-set 1";

// What a file was: enough to know it again, and to know it changed.
struct Id {
    quint64 dev = 0, ino = 0;
    qint64 size = 0, mtime = 0; // mtime in nanoseconds
};

Id idOf(const struct stat& st)
{
    return Id { quint64(st.st_dev), quint64(st.st_ino), qint64(st.st_size),
        qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec };
}

std::optional<struct stat> statOf(const QByteArray& path)
{
    struct stat st { };
    if (::lstat(path.constData(), &st) != 0) return std::nullopt;
    return st;
}

// A folder, a link to it followed.
std::optional<struct stat> folderStat(const QString& folder)
{
    struct stat st { };
    if (::stat(QFile::encodeName(folder).constData(), &st) != 0) return std::nullopt;
    return st;
}

QByteArray idText(const Id& id)
{
    return QByteArray::number(id.dev) + ' ' + QByteArray::number(id.ino) + ' ' + QByteArray::number(id.size) + ' '
        + QByteArray::number(id.mtime);
}

std::optional<Id> parseId(const QList<QByteArray>& f, qsizetype at)
{
    if (f.size() < at + 4) return std::nullopt;
    bool ok[4];
    Id id { f[at].toULongLong(&ok[0]), f[at + 1].toULongLong(&ok[1]), f[at + 2].toLongLong(&ok[2]),
        f[at + 3].toLongLong(&ok[3]) };
    if (!(ok[0] && ok[1] && ok[2] && ok[3])) return std::nullopt;
    return id;
}

// One file of a set.
struct Entry {
    QString target; // relative to the record's folder
    QString scratch; // a bare name, beside the file the target stands for
    bool placed = false; // what the target was and the copy is, known
    bool replaces = false;
    bool movedAside = false; // the old file renamed to its kept name (no hard links)
    Id old, copy;
    std::vector<std::pair<QByteArray, Id>> asides; // journal suffix, what it was
};

// The paths of an entry, found from the record's folder as it is now.
struct Paths {
    QByteArray file; // the file the target stands for
    QByteArray scratch, keep;
    QByteArray aside(const QByteArray& suffix) const { return keep.isEmpty() ? keep : keep + suffix.mid(1); }
};

// The record's folder as it was written and as it is: how far a file beside
// it can be known by its device and inode.
struct Matcher {
    Id was;
    std::optional<struct stat> now;
    bool operator()(const Id& id, const std::optional<struct stat>& st) const
    {
        if (!st || !S_ISREG(st->st_mode)) return false;
        const Id is = idOf(*st);
        if (is.size != id.size || is.mtime != id.mtime) return false;
        if (!now) return false;
        if (quint64(now->st_dev) == was.dev && quint64(now->st_ino) == was.ino)
            return is.dev == id.dev && is.ino == id.ino;
        if (quint64(now->st_ino) == was.ino) {
            // The same disk under another device number.
            const quint64 dev = id.dev == was.dev ? quint64(now->st_dev) : id.dev;
            return is.dev == dev && is.ino == id.ino;
        }
        // A copy of the folder: its files are copies, known by size and time.
        return true;
    }
};

} // namespace

struct SetJournal::State {
    MoveHook hook;
    QString folder; // the record's folder, absolute
    QByteArray path; // the record's name; its done name once committed
    Fd fd;
    Id folderWas;
    std::vector<Entry> entries;
    bool committed = false;

    // Each move asks the seam first; a move refused fails as the disk would.
    bool refused(std::string_view move, const QByteArray& path) const
    {
        errno = 0;
        if (hook && hook(move, QFile::decodeName(path))) {
            errno = EIO;
            return true;
        }
        return false;
    }
    bool rename(const QByteArray& from, const QByteArray& to) const
    {
        return !refused("rename", to) && ::rename(from.constData(), to.constData()) == 0;
    }
    bool link(const QByteArray& from, const QByteArray& to) const
    {
        return !refused("link", to) && ::link(from.constData(), to.constData()) == 0;
    }
    // Done when the name is gone, whoever removed it.
    bool unlink(const QByteArray& path) const
    {
        if (!present(path)) return true;
        return !refused("unlink", path) && (::unlink(path.constData()) == 0 || errno == ENOENT);
    }

    Paths pathsOf(const Entry& e) const
    {
        Paths p;
        const QString file = LinkedFile(QDir(folder).filePath(e.target));
        p.file = native(file);
        // Our copy is a hidden file beside that file, named after it; a
        // record naming another is not trusted with it.
        if (!e.scratch.startsWith(QStringLiteral(".") + QFileInfo(file).fileName() + QLatin1Char('.'))) return p;
        p.scratch = native(QDir(folderOf(file)).filePath(e.scratch));
        p.keep = p.scratch + "-old";
        return p;
    }
    Matcher matcher() const { return Matcher { folderWas, folderStat(folder) }; }

    bool append(const QByteArray& text) const
    {
        errno = 0;
        return writeAll(fd.get(), text.constData(), std::size_t(text.size())) && ::fsync(fd.get()) == 0;
    }

    bool undo(const Matcher& same) const;
    bool undoEntry(const Entry& e, const Matcher& same) const;
    bool clear(const Matcher& same) const;
    void syncFolders() const;
};

namespace {

QByteArray percent(const QString& text)
{
    return native(text).toPercentEncoding();
}

// A record read back into `s`; false when the file is not one of ours.
bool parseRecord(int fd, SetJournal::State& s)
{
    QByteArray text;
    char buffer[4096];
    // A set has a few files; a record is never larger than this.
    while (text.size() < 64 * 1024) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        text.append(buffer, n);
    }
    QList<QByteArray> lines = text.split('\n');
    lines.removeLast(); // an unfinished line was never flushed whole
    if (lines.size() < 2 || lines[0] != header) return false;
    const QList<QByteArray> folder = lines[1].split(' ');
    if (folder.size() != 3 || folder[0] != "folder") return false;
    s.folderWas.dev = folder[1].toULongLong();
    s.folderWas.ino = folder[2].toULongLong();
    for (qsizetype i = 2; i < lines.size(); ++i) {
        const QList<QByteArray> f = lines[i].split(' ');
        if (f.size() < 2) return false;
        bool ok = false;
        const std::size_t index = f[1].toULongLong(&ok);
        if (!ok) return false;
        if (f[0] == "copy" && f.size() == 4 && index == s.entries.size()) {
            Entry e;
            e.target = QFile::decodeName(QByteArray::fromPercentEncoding(f[2]));
            e.scratch = QFile::decodeName(QByteArray::fromPercentEncoding(f[3]));
            // A hidden name, beside the file the target stands for.
            if (e.target.isEmpty()
                || !QRegularExpression(QStringLiteral("^\\.[^/]+\\.[A-Za-z0-9]{6}$")).match(e.scratch).hasMatch())
                return false;
            s.entries.push_back(e);
        } else if (f[0] == "place" && f.size() == 11 && index < s.entries.size()) {
            const auto old = parseId(f, 3), copy = parseId(f, 7);
            if (!old || !copy) return false;
            Entry& e = s.entries[index];
            e.placed = true;
            e.replaces = f[2] == "1";
            e.old = *old;
            e.copy = *copy;
        } else if (f[0] == "moved" && f.size() == 2 && index < s.entries.size()) {
            s.entries[index].movedAside = true;
        } else if (f[0] == "aside" && f.size() == 7 && index < s.entries.size()) {
            const auto id = parseId(f, 3);
            if (!id
                || std::find(std::begin(journalSuffixes), std::end(journalSuffixes), f[2]) == std::end(journalSuffixes))
                return false;
            s.entries[index].asides.emplace_back(f[2], *id);
        } else {
            return false;
        }
    }
    return true;
}

} // namespace

// Puts the earlier file (and its journals) back in the place of `e` and
// removes the copy, as far as each is still what the step left there.
bool SetJournal::State::undoEntry(const Entry& e, const Matcher& same) const
{
    const Paths p = pathsOf(e);
    bool ok = true;
    if (e.placed) {
        const auto file = statOf(p.file);
        const bool copyThere = same(e.copy, file);
        const bool oldKept = e.replaces && same(e.old, statOf(p.keep));
        bool moved = true;
        if (copyThere && oldKept) {
            moved = rename(p.keep, p.file);
        } else if (copyThere && !e.replaces) {
            // There was no earlier file.
            moved = unlink(p.file);
        } else if (!file && oldKept && e.movedAside && present(p.scratch)) {
            // Moved aside where the disk has no hard links; the copy never took its place.
            moved = rename(p.keep, p.file);
        }
        ok = moved && ok;
        // Another name of the old file, or an earlier file whose place the
        // person has filled since: it goes, never over the target. One that
        // could not be put back stays for the next start.
        if (moved && e.replaces && same(e.old, statOf(p.keep))) ok = unlink(p.keep) && ok;
        const bool oldBack = e.replaces && same(e.old, statOf(p.file));
        for (const auto& [suffix, id] : e.asides) {
            const QByteArray aside = p.aside(suffix), original = p.file + suffix;
            if (!same(id, statOf(aside))) continue;
            if (oldBack && !present(original))
                ok = rename(aside, original) && ok;
            else
                ok = unlink(aside) && ok;
        }
    }
    // The copy, where it never took its place, and a journal SQLite left beside it.
    if (!p.scratch.isEmpty()) {
        ok = unlink(p.scratch + "-journal") && ok;
        ok = unlink(p.scratch) && ok;
    }
    return ok;
}

bool SetJournal::State::undo(const Matcher& same) const
{
    bool ok = true;
    for (auto it = entries.rbegin(); it != entries.rend(); ++it)
        ok = undoEntry(*it, same) && ok;
    syncFolders();
    return ok;
}

// After the commit: what the step kept of the earlier set goes.
bool SetJournal::State::clear(const Matcher& same) const
{
    bool ok = true;
    for (const Entry& e : entries) {
        const Paths p = pathsOf(e);
        if (e.replaces && same(e.old, statOf(p.keep))) ok = unlink(p.keep) && ok;
        for (const auto& [suffix, id] : e.asides)
            if (same(id, statOf(p.aside(suffix)))) ok = unlink(p.aside(suffix)) && ok;
    }
    return ok;
}

void SetJournal::State::syncFolders() const
{
    QStringList done;
    for (const Entry& e : entries) {
        const QString f = folderOf(QFile::decodeName(pathsOf(e).file));
        if (!done.contains(f)) {
            syncFolder(f);
            done << f;
        }
    }
    if (!done.contains(folder)) syncFolder(folder);
}

namespace {

enum class Kind { Live, Done, Making };

// Finishes one record a dead step left; a record whose step lives is locked, and skipped.
void finishRecord(const QByteArray& path, Kind kind, const MoveHook& hook)
{
    Fd fd(::open(path.constData(), O_RDWR | O_NOFOLLOW | O_CLOEXEC));
    if (fd.get() < 0) return;
    if (::flock(fd.get(), LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK) return;
    // The name may have moved on to another record meanwhile.
    struct stat held { };
    const auto named = statOf(path);
    if (::fstat(fd.get(), &held) != 0 || !named || held.st_dev != named->st_dev || held.st_ino != named->st_ino
        || !S_ISREG(held.st_mode))
        return;
    auto s = std::make_unique<SetJournal::State>();
    const bool ours = parseRecord(fd.get(), *s);
    s->hook = hook;
    s->folder = folderOf(QFile::decodeName(path));
    if (!ours || kind == Kind::Making) {
        // Not a record this program can read (nothing it names is touched), or
        // one locked under its scratch name before any copy was named.
        if (s->unlink(path)) syncFolder(s->folder);
        return;
    }
    const Matcher same = s->matcher();
    const bool ok = kind == Kind::Live ? s->undo(same) : s->clear(same);
    if (kind == Kind::Done) s->syncFolders();
    // The record stays until every move has succeeded.
    if (ok && s->unlink(path)) syncFolder(s->folder);
}

const QRegularExpression& recordPattern()
{
    static const QRegularExpression pattern(QStringLiteral("^\\..+-set(-done|\\.[A-Za-z0-9]{6})?$"));
    return pattern;
}

void finishNamed(const QDir& dir, const QString& name, const MoveHook& hook)
{
    const QRegularExpressionMatch m = recordPattern().match(name);
    if (!m.hasMatch()) return;
    const Kind kind = m.captured(1).isEmpty() ? Kind::Live : m.captured(1) == "-done" ? Kind::Done : Kind::Making;
    finishRecord(native(dir.absoluteFilePath(name)), kind, hook);
}

QString recordName(const QString& firstTarget)
{
    return QStringLiteral(".") + QFileInfo(firstTarget).fileName() + QStringLiteral("-set");
}

} // namespace

void FinishInterruptedSets(const QString& folder, const MoveHook& hook)
{
    const QDir dir(folder.isEmpty() ? QDir::currentPath() : folder);
    for (const QString& name : dir.entryList({ QStringLiteral(".*-set*") }, QDir::Files | QDir::Hidden | QDir::System))
        finishNamed(dir, name, hook);
}

void FinishInterruptedSet(const QString& firstTarget, const MoveHook& hook)
{
    const QDir dir(QFileInfo(firstTarget).absolutePath());
    const QString name = recordName(firstTarget);
    for (const QString& found :
        dir.entryList({ name + QStringLiteral("*") }, QDir::Files | QDir::Hidden | QDir::System))
        if (found == name || found == name + QStringLiteral("-done") || found.size() == name.size() + 7)
            finishNamed(dir, found, hook);
}

namespace {

// A free hidden name for a copy beside `file`.
QString freeCopyName(const QString& file)
{
    const QDir dir(folderOf(file));
    static const char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    QString name;
    do {
        name = QStringLiteral(".") + QFileInfo(file).fileName() + QLatin1Char('.');
        for (int i = 0; i < 6; ++i)
            name += QLatin1Char(letters[QRandomGenerator::global()->bounded(int(sizeof letters) - 1)]);
    } while (present(native(dir.filePath(name))) || present(native(dir.filePath(name + "-old"))));
    return name;
}

} // namespace

SetJournal::SetJournal(const QStringList& targets, MoveHook hook)
    : state_(std::make_unique<State>())
{
    State& s = *state_;
    s.hook = std::move(hook);
    const QString& first = targets.front();
    s.folder = QFileInfo(first).absolutePath();
    FinishInterruptedSet(first, s.hook);
    const QByteArray path = native(QDir(s.folder).filePath(recordName(first)));
    const auto folder = folderStat(s.folder);
    if (!folder) {
        opened_ = failure(QStringLiteral("Cannot open"), s.folder, errno);
        return;
    }
    s.folderWas.dev = quint64(folder->st_dev);
    s.folderWas.ino = quint64(folder->st_ino);
    QByteArray text = QByteArray(header) + "\nfolder " + QByteArray::number(s.folderWas.dev) + ' '
        + QByteArray::number(s.folderWas.ino) + '\n';
    for (const QString& target : targets) {
        Entry e;
        e.target = QDir(s.folder).relativeFilePath(QFileInfo(target).absoluteFilePath());
        e.scratch = freeCopyName(LinkedFile(target));
        text += "copy " + QByteArray::number(quint64(s.entries.size())) + ' ' + percent(e.target) + ' '
            + percent(e.scratch) + '\n';
        s.entries.push_back(e);
    }
    // Written and locked under a scratch name, so the record never bears its
    // name unlocked or half written.
    QByteArray making = path + ".XXXXXX";
    Fd fd(::mkostemp(making.data(), O_CLOEXEC));
    if (fd.get() < 0) {
        opened_ = failure(QStringLiteral("Cannot create a file beside"), QFile::decodeName(path), errno);
        return;
    }
    ::flock(fd.get(), LOCK_EX | LOCK_NB);
    errno = 0;
    bool ok = writeAll(fd.get(), text.constData(), std::size_t(text.size())) && ::fsync(fd.get()) == 0;
    if (ok && !s.link(making, path)) {
        ok = false;
        if (errno == EPERM || errno == EOPNOTSUPP || errno == EXDEV || errno == EMLINK) {
            // A disk without hard links: a rename that never replaces.
            errno = 0;
            ok = !s.refused("rename", path)
                && ::renameat2(AT_FDCWD, making.constData(), AT_FDCWD, path.constData(), RENAME_NOREPLACE) == 0;
            if (!ok && errno == EINVAL && !present(path)) ok = s.rename(making, path);
            if (ok) making.clear();
        }
    }
    const int error = errno ? errno : EIO;
    if (!making.isEmpty()) s.unlink(making);
    if (!ok) {
        s.entries.clear();
        opened_ = error == EEXIST ? Result { QStringLiteral("Another copy of the program is replacing %1.").arg(first) }
                                  : failure(QStringLiteral("Cannot write"), QFile::decodeName(path), error);
        return;
    }
    // The record is known on the disk before the first copy exists.
    syncFolder(s.folder);
    s.path = path;
    s.fd.reset(fd.release());
}

SetJournal::~SetJournal()
{
    State& s = *state_;
    if (s.path.isEmpty()) return;
    const Matcher same = s.matcher();
    if (s.committed) {
        // What a power cut undoes of this, the next start clears again.
        if (s.clear(same)) s.unlink(s.path);
    } else if (s.undo(same) && s.unlink(s.path)) {
        syncFolder(s.folder);
    }
}

QString SetJournal::Copy(std::size_t i) const
{
    const State& s = *state_;
    return QFile::decodeName(s.pathsOf(s.entries.at(i)).scratch);
}

Result SetJournal::Place(const std::vector<bool>& journalsGo)
{
    State& s = *state_;
    // What each target is and each copy is, in the record before the first move.
    QByteArray text;
    for (std::size_t i = 0; i < s.entries.size(); ++i) {
        Entry& e = s.entries[i];
        const Paths p = s.pathsOf(e);
        const auto copy = statOf(p.scratch);
        if (!copy) return failure(QStringLiteral("Cannot read"), QFile::decodeName(p.scratch), errno);
        e.copy = idOf(*copy);
        if (const auto old = statOf(p.file)) {
            e.replaces = true;
            e.old = idOf(*old);
        }
        text += "place " + QByteArray::number(quint64(i)) + ' ' + (e.replaces ? "1 " : "0 ") + idText(e.old) + ' '
            + idText(e.copy) + '\n';
        if (i < journalsGo.size() && journalsGo[i])
            for (const char* suffix : journalSuffixes)
                if (const auto st = statOf(p.file + suffix)) {
                    e.asides.emplace_back(suffix, idOf(*st));
                    text += "aside " + QByteArray::number(quint64(i)) + ' ' + suffix + ' ' + idText(idOf(*st)) + '\n';
                }
        e.placed = true;
    }
    if (!s.append(text)) return failure(QStringLiteral("Cannot write"), QFile::decodeName(s.path), errno ? errno : EIO);
    // A journal SQLite would read into the file that is to take the name.
    for (const Entry& e : s.entries) {
        const Paths p = s.pathsOf(e);
        for (const auto& [suffix, id] : e.asides)
            if (!s.rename(p.file + suffix, p.aside(suffix)))
                return failure(QStringLiteral("Cannot move aside"), QFile::decodeName(p.file + suffix), errno);
    }
    for (std::size_t i = 0; i < s.entries.size(); ++i) {
        Entry& e = s.entries[i];
        const Paths p = s.pathsOf(e);
        const QString file = QFile::decodeName(p.file);
        if (e.replaces && !s.link(p.file, p.keep)) {
            // A disk without hard links: the old file moves to its kept name,
            // which the record says first.
            if (errno != EPERM && errno != EOPNOTSUPP && errno != EXDEV && errno != EMLINK)
                return failure(QStringLiteral("Cannot keep"), file, errno);
            e.movedAside = true;
            if (!s.append("moved " + QByteArray::number(quint64(i)) + '\n') || !s.rename(p.file, p.keep))
                return failure(QStringLiteral("Cannot keep"), file, errno ? errno : EIO);
        }
        errno = 0;
        if (injected("rename", file) || !s.rename(p.scratch, p.file))
            return failure(QStringLiteral("Cannot replace"), file, errno ? errno : EACCES);
    }
    s.syncFolders();
    // The commit point: the record is no longer one that undoes the set.
    const QByteArray done = s.path + "-done";
    if (!s.rename(s.path, done)) return failure(QStringLiteral("Cannot replace"), QFile::decodeName(s.path), errno);
    s.path = done;
    s.committed = true;
    syncFolder(s.folder);
    return {};
}

} // namespace tellora::files
