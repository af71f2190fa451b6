#include "set_journal.h"

#include "file_support.h"
#include "system_calls.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

namespace tellora::files {

using namespace detail;

namespace {

constexpr const char* header = "tellora-set 3";
const char* const journalSuffixes[] = { "-journal", "-wal", "-shm" };
// A set has a few files; a record is never larger than this.
constexpr qsizetype recordLimit = 64 * 1024;
// How much of each end of a copy its print covers.
constexpr qint64 printSpan = 64 * 1024;

QByteArray sealOf(const QByteArray& previous, const QByteArray& text)
{
    return QCryptographicHash::hash(previous + text, QCryptographicHash::Sha1).toHex().left(16);
}

// `lines` as the record holds them, each sealed after `seal`, which follows on.
QByteArray sealed(QByteArray& seal, const QList<QByteArray>& lines)
{
    QByteArray text;
    for (const QByteArray& line : lines) {
        seal = sealOf(seal, line);
        text += line + ' ' + seal + '\n';
    }
    return text;
}

QString decoded(const QByteArray& path)
{
    return QFile::decodeName(path);
}

// What a file was: enough to know it again (invariant 8).
struct Id {
    quint64 dev = 0, ino = 0;
    qint64 size = 0, mtime = 0; // mtime in nanoseconds
    QByteArray print; // of a copy only
};

qint64 mtimeOf(const struct stat& st)
{
    return qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
}

Id idOf(const struct stat& st)
{
    return Id { quint64(st.st_dev), quint64(st.st_ino), qint64(st.st_size), mtimeOf(st), {} };
}

std::optional<struct stat> statOf(const QByteArray& path)
{
    struct stat st { };
    if (::lstat(path.constData(), &st) != 0) return std::nullopt;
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
        f[at + 3].toLongLong(&ok[3]), {} };
    if (!(ok[0] && ok[1] && ok[2] && ok[3])) return std::nullopt;
    return id;
}

// Reads up to `size` bytes at `at`; fewer only at the end of the file.
ssize_t readFully(int fd, char* data, std::size_t size, off_t at, const QByteArray& path)
{
    std::size_t got = 0;
    while (got < size) {
        const ssize_t n = sys::ReadAt(fd, data + got, size - got, at + off_t(got), path);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return -1;
        if (n == 0) break;
        got += std::size_t(n);
    }
    return ssize_t(got);
}

// A digest of the first and last bytes of a file: a database's first page
// changes with every commit made to it.
std::optional<QByteArray> printOf(const QByteArray& path, qint64 size)
{
    Fd fd(sys::Open(path, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (fd.get() < 0) return std::nullopt;
    QCryptographicHash hash(QCryptographicHash::Sha1);
    QByteArray buffer(printSpan, '\0');
    for (const qint64 at : { qint64(0), std::max<qint64>(0, size - printSpan) }) {
        const ssize_t n = readFully(fd.get(), buffer.data(), std::size_t(printSpan), off_t(at), path);
        if (n < 0) return std::nullopt;
        hash.addData(QByteArrayView(buffer.constData(), n));
    }
    return hash.result().toHex().left(16);
}

// Disks that make inode numbers up as files are looked up, so that a file's
// number may differ from one mount, or one moment, to the next.
bool keepsInodes(const QString& folder)
{
    struct statfs fs { };
    if (::statfs(native(folder).constData(), &fs) != 0) return false;
    switch (static_cast<unsigned long>(fs.f_type)) {
    case 0x4d44: // FAT
    case 0x2011bab0: // exFAT
    case 0x65735546: // FUSE
    case 0x517b: // SMB
    case 0xff534d42: // CIFS
    case 0xfe534d42: // SMB2
        return false;
    default:
        return true;
    }
}

// The id of the file system `folder` lies on, or 0 where it gives none.
quint64 fileSystemOf(const QString& folder)
{
    struct statfs fs { };
    if (::statfs(native(folder).constData(), &fs) != 0) return 0;
    quint64 id = 0;
    static_assert(sizeof fs.f_fsid == sizeof id);
    std::memcpy(&id, &fs.f_fsid, sizeof id);
    return id;
}

// How far the files beside a record can be known by their inodes (invariant 8).
struct Knowing {
    bool inodes = false;
    bool sameDevice = false;

    bool sameInode(const Id& was, const struct stat& st) const
    {
        return quint64(st.st_ino) == was.ino && (!sameDevice || quint64(st.st_dev) == was.dev);
    }
    // A file the step made or kept, found at its own name.
    bool ours(const Id& was, const std::optional<struct stat>& st) const
    {
        return st && S_ISREG(st->st_mode) && (!inodes || sameInode(was, *st));
    }
    // The file a target was, still there.
    bool same(const Id& was, const std::optional<struct stat>& st) const
    {
        if (!st || !S_ISREG(st->st_mode) || qint64(st->st_size) != was.size) return false;
        return inodes ? sameInode(was, *st) : mtimeOf(*st) == was.mtime;
    }
};

// One file of a set.
struct Entry {
    QString target; // a bare name beside the record
    QString scratch; // the copy's bare name, beside the file the target stands for
    std::optional<Id> old; // what the target was; none where there was no file
    Id copy;
    std::vector<std::pair<QByteArray, Id>> asides; // journal suffix, what it was
};

// The paths of an entry, found from the record's folder as it is now.
struct Paths {
    QByteArray file; // the file the target stands for
    QByteArray copy, keep; // empty when the copy is not named after that file
    QByteArray earlier; // where a kept file that cannot go back stays, visible
    QByteArray aside(const QByteArray& suffix) const { return keep + suffix.mid(1); }
};

// The record's state: which of its moves may have been made.
enum class Stage {
    Writing, // under its scratch name, naming copies none of which exists (invariant 4)
    Named, // at its name: copies may exist, no target moved
    Placing, // what each target was and each copy is, recorded: moves may have begun
    Committed, // at its done name: the set is the new one
    Unflushed, // renamed to its done name, but the disk did not say that rename is durable
};

// The first reason a set could not be settled.
struct Why {
    QString text;
    // True when `error` is empty (that move worked).
    bool ok(const QString& error)
    {
        if (!error.isEmpty() && text.isEmpty()) text = error;
        return error.isEmpty();
    }
};

QString inTheWay(const QByteArray& path)
{
    return QStringLiteral("%1 is not a file the program left there").arg(decoded(path));
}

// Done when the name is gone, whoever removed it.
QString removed(const QByteArray& path)
{
    if (!present(path) || sys::Unlink(path) == 0 || errno == ENOENT) return {};
    return failure(QStringLiteral("Cannot remove"), decoded(path), errno).error;
}

// A rename that never replaces a file; where the disk cannot refuse one
// (FAT through FUSE), the name is looked at first.
bool renameFree(const QByteArray& from, const QByteArray& to)
{
    if (sys::RenameNoReplace(from, to) == 0) return true;
    if (errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP) return false;
    if (present(to)) {
        errno = EEXIST;
        return false;
    }
    return sys::Rename(from, to) == 0;
}

QString moved(const QByteArray& from, const QByteArray& to, bool replacing)
{
    if (replacing ? sys::Rename(from, to) == 0 : renameFree(from, to)) return {};
    if (errno == EEXIST) return inTheWay(to);
    return failure(QStringLiteral("Cannot move"), decoded(from), errno).error;
}

bool noHardLinks(int error)
{
    return error == EPERM || error == EOPNOTSUPP || error == ENOSYS || error == EXDEV || error == EMLINK;
}

bool bareName(const QString& name)
{
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..")
        && !name.contains(QLatin1Char('/')) && !name.contains(QChar(0));
}

QString baseName(const QString& name)
{
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot > 0 ? name.left(dot) : name;
}

// Bare, distinct names of one set: its first file's and those of its base name (invariant 1).
bool oneSet(const QStringList& names)
{
    for (qsizetype i = 0; i < names.size(); ++i) {
        if (!bareName(names[i]) || names.indexOf(names[i]) != i) return false;
        if (baseName(names[i]).compare(baseName(names.front()), Qt::CaseInsensitive) != 0) return false;
    }
    return !names.isEmpty();
}

QString recordName(const QString& first)
{
    return QStringLiteral(".") + first + QStringLiteral("-set");
}

const QRegularExpression& scratchPattern()
{
    static const QRegularExpression pattern(QStringLiteral("^\\.[^/]+\\.[A-Za-z0-9]{6}$"));
    return pattern;
}

} // namespace

struct SetJournal::State {
    QString folder; // the record's folder, absolute
    QString first; // the first target's name
    QByteArray path; // the record's name now
    Fd fd;
    Stage stage = Stage::Writing;
    quint64 selfDev = 0, selfIno = 0;
    // The folder it was written in (invariant 10).
    quint64 folderIno = 0, folderFs = 0;
    QByteArray folderPath; // canonical
    QByteArray seal; // of the last line
    std::vector<Entry> entries;
    // What the person is told of the undo: where an earlier file was kept.
    mutable QStringList notes;

    Paths pathsOf(const Entry& e) const
    {
        Paths p;
        const QString file = LinkedFile(QDir(folder).filePath(e.target));
        p.file = native(file);
        // The copy is named after the file the target stands for (invariant 1);
        // a record naming another is not trusted with it.
        const QString name = QFileInfo(file).fileName();
        if (!e.scratch.startsWith(QStringLiteral(".") + name + QLatin1Char('.')) || e.scratch.size() != name.size() + 8)
            return p;
        const QDir beside(folderOf(file));
        p.copy = native(beside.filePath(e.scratch));
        p.keep = p.copy + "-old";
        const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
        p.earlier = native(beside.filePath(baseName(name) + QStringLiteral(" (earlier ") + e.scratch.right(6)
            + QLatin1Char(')') + (dot > 0 ? name.mid(dot) : QString())));
        return p;
    }

    // The record finds itself in the folder it was written in (invariant 10).
    bool writtenHere() const
    {
        struct stat self { };
        struct stat dir { };
        if (::fstat(fd.get(), &self) != 0 || ::stat(native(folder).constData(), &dir) != 0) return false;
        if (!keepsInodes(folder)) return native(QFileInfo(folder).canonicalFilePath()) == folderPath;
        if (quint64(self.st_ino) != selfIno || quint64(dir.st_ino) != folderIno) return false;
        // A disk plugged in again may come back under another device number.
        return quint64(self.st_dev) == selfDev || (folderFs != 0 && fileSystemOf(folder) == folderFs);
    }

    Knowing knowing() const
    {
        Knowing k;
        struct stat st { };
        if (::fstat(fd.get(), &st) != 0) return k;
        k.sameDevice = quint64(st.st_dev) == selfDev;
        k.inodes = quint64(st.st_ino) == selfIno && keepsInodes(folder);
        return k;
    }

    // The step's own copy stands at `file`: no journal of another's beside it (invariant 8).
    bool holdsCopy(const Entry& e, const QByteArray& file, const struct stat& st, const Knowing& k) const
    {
        if (!S_ISREG(st.st_mode) || qint64(st.st_size) != e.copy.size) return false;
        if (k.inodes && (!k.sameInode(e.copy, st) || mtimeOf(st) != e.copy.mtime)) return false;
        for (const char* suffix : journalSuffixes)
            if (present(file + suffix)) return false;
        return printOf(file, st.st_size) == e.copy.print;
    }

    // Seals and appends `lines`, flushed; `name` is the record's, for the seam.
    bool append(const QList<QByteArray>& lines, const QByteArray& name)
    {
        const QByteArray text = sealed(seal, lines);
        return writeAll(fd.get(), text.constData(), std::size_t(text.size()), name) && sys::Fsync(fd.get(), name) == 0;
    }

    bool syncFolders() const
    {
        QStringList done;
        for (const Entry& e : entries) {
            const QString f = folderOf(decoded(pathsOf(e).file));
            if (done.contains(f)) continue;
            if (!syncFolder(f)) return false;
            done << f;
        }
        return done.contains(folder) || syncFolder(folder);
    }

    QString undoEntry(const Entry& e, const Knowing& k) const;
    QString clearEntry(const Entry& e, const Knowing& k) const;
    // Undoes or clears the set as its stage asks: why it could not, or nothing.
    QString settle() const;
    bool parse(const QByteArray& text);
    Result open(const QStringList& targets);
};

// Puts the earlier file (and its journals) back in the place of `e` and
// removes the copy, as far as each is still what the step left there.
QString SetJournal::State::undoEntry(const Entry& e, const Knowing& k) const
{
    const Paths p = pathsOf(e);
    if (p.copy.isEmpty())
        return QStringLiteral("%1 no longer stands for the file its copy was made beside").arg(e.target);
    Why why;
    if (stage == Stage::Placing) {
        const auto file = statOf(p.file), keep = statOf(p.keep);
        QByteArray oldAt; // where the earlier file is now
        if (keep) {
            // The fingerprint below opens the target only when it is not the
            // earlier file, which the step may hold through SQLite: closing a
            // descriptor of it would let go of that hold.
            if (!e.old || !k.ours(*e.old, keep)) {
                why.ok(inTheWay(p.keep));
            } else if (file && file->st_dev == keep->st_dev && file->st_ino == keep->st_ino) {
                // A second name of the file at the target (invariant 6).
                if (why.ok(removed(p.keep))) oldAt = p.file;
            } else if (!file || holdsCopy(e, p.file, *file, k)) {
                if (why.ok(moved(p.keep, p.file, file.has_value()))) oldAt = p.file;
            } else {
                // The person's file stands there now: the earlier one stays beside it (invariant 7).
                if (why.ok(moved(p.keep, p.earlier, false))) {
                    oldAt = p.earlier;
                    const QFileInfo file(decoded(p.file)), earlier(decoded(p.earlier));
                    notes << QStringLiteral("A backup or restore of %1 stopped part way, and the file was written "
                                            "since. The earlier %2 is kept beside it as \"%3\" in %4.")
                                 .arg(file.absoluteFilePath(), file.fileName(), earlier.fileName(),
                                     earlier.absolutePath());
                }
            }
        } else if (file && !e.old && holdsCopy(e, p.file, *file, k)) {
            // There was no earlier file.
            why.ok(removed(p.file));
        } else if (e.old && k.same(*e.old, file)) {
            oldAt = p.file;
        }
        for (const auto& [suffix, id] : e.asides) {
            const QByteArray aside = p.aside(suffix);
            const auto st = statOf(aside);
            if (!st) continue;
            if (!k.ours(id, st))
                why.ok(inTheWay(aside));
            else
                why.ok(moved(aside, (oldAt.isEmpty() ? p.earlier : oldAt) + suffix, false));
        }
    }
    // The copy, where it never took its place, and a journal SQLite left beside it.
    why.ok(removed(p.copy + "-journal"));
    why.ok(removed(p.copy));
    return why.text;
}

// After the commit: what the step kept of the earlier set goes.
QString SetJournal::State::clearEntry(const Entry& e, const Knowing& k) const
{
    const Paths p = pathsOf(e);
    Why why;
    if (p.copy.isEmpty()) return why.text;
    if (e.old && k.ours(*e.old, statOf(p.keep))) why.ok(removed(p.keep));
    for (const auto& [suffix, id] : e.asides)
        if (k.ours(id, statOf(p.aside(suffix)))) why.ok(removed(p.aside(suffix)));
    return why.text;
}

QString SetJournal::State::settle() const
{
    if (stage == Stage::Writing) return {};
    const Knowing k = knowing();
    Why why;
    for (auto it = entries.rbegin(); it != entries.rend(); ++it)
        why.ok(stage == Stage::Committed ? clearEntry(*it, k) : undoEntry(*it, k));
    syncFolders();
    return why.text;
}

// Reads a record's text into this state; false when it is not one of ours (invariant 2).
bool SetJournal::State::parse(const QByteArray& text)
{
    if (text.size() >= recordLimit || !text.endsWith('\n')) return false;
    QList<QByteArray> lines = text.split('\n');
    lines.removeLast();
    std::vector<QList<QByteArray>> fields;
    for (const QByteArray& line : lines) {
        const qsizetype space = line.lastIndexOf(' ');
        if (space < 0 || sealOf(seal, line.left(space)) != line.mid(space + 1)) return false;
        seal = line.mid(space + 1);
        fields.push_back(line.left(space).split(' '));
    }
    if (fields.size() < 4 || QByteArray(header).split(' ') != fields[0]) return false;
    const QList<QByteArray>& self = fields[1];
    bool ok[2] = { false, false };
    if (self.size() != 3 || self[0] != "self") return false;
    selfDev = self[1].toULongLong(&ok[0]);
    selfIno = self[2].toULongLong(&ok[1]);
    if (!ok[0] || !ok[1]) return false;
    const QList<QByteArray>& dir = fields[2];
    if (dir.size() != 4 || dir[0] != "folder") return false;
    folderIno = dir[1].toULongLong(&ok[0]);
    folderFs = dir[2].toULongLong(&ok[1]);
    folderPath = QByteArray::fromPercentEncoding(dir[3]);
    if (!ok[0] || !ok[1] || !folderPath.startsWith('/')) return false;
    std::size_t placed = 0;
    for (std::size_t at = 3; at < fields.size(); ++at) {
        const QList<QByteArray>& f = fields[at];
        if (f.size() < 2) return false;
        const std::size_t i = f[1].toULongLong(&ok[0]);
        if (!ok[0]) return false;
        if (f[0] == "copy" && f.size() == 4 && placed == 0 && i == entries.size()) {
            Entry e;
            e.target = QFile::decodeName(QByteArray::fromPercentEncoding(f[2]));
            e.scratch = QFile::decodeName(QByteArray::fromPercentEncoding(f[3]));
            if (!scratchPattern().match(e.scratch).hasMatch()) return false;
            entries.push_back(e);
        } else if (f[0] == "place" && (f.size() == 8 || f.size() == 11) && i == placed && i < entries.size()) {
            Entry& e = entries[i];
            const bool none = f.size() == 8;
            if (none ? f[2] != "none" : !parseId(f, 2)) return false;
            const auto copy = parseId(f, none ? 3 : 6);
            if (!copy) return false;
            if (!none) e.old = parseId(f, 2);
            e.copy = *copy;
            e.copy.print = f.back();
            ++placed;
        } else if (f[0] == "aside" && f.size() == 7 && i < placed) {
            const auto id = parseId(f, 3);
            if (!id
                || std::find(std::begin(journalSuffixes), std::end(journalSuffixes), f[2]) == std::end(journalSuffixes))
                return false;
            entries[i].asides.emplace_back(f[2], *id);
        } else {
            return false;
        }
    }
    QStringList names;
    for (const Entry& e : entries)
        names << e.target;
    // Bare names of its own set, the first the one its name says.
    if (!oneSet(names) || names.front() != first) return false;
    if (placed != 0 && placed != entries.size()) return false;
    stage = placed == 0 ? Stage::Named : Stage::Placing;
    return true;
}

namespace {

// What finishing a record came to.
struct Finish {
    enum class Kind { Finished, NotOurs, OtherVersion, Elsewhere, Held, LockRefused, Unsettled } kind = Kind::Finished;
    QString why;
    QStringList notes; // what its undo kept where, for the person
};

enum class RecordName { Scratch, Live, Done };

// Finishes one record a dead step left: a record a step holds, or that
// cannot be locked, is left alone (invariant 3), and so is a file that is
// not ours (invariant 2) or not written in its folder (invariant 10).
Finish finishRecord(const QByteArray& path, const QString& first, RecordName name)
{
    using Kind = Finish::Kind;
    Fd fd(sys::Open(path, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (fd.get() < 0) return { errno == ENOENT ? Kind::Finished : Kind::NotOurs, {} };
    struct stat held { };
    if (::fstat(fd.get(), &held) != 0 || !S_ISREG(held.st_mode)) return { Kind::NotOurs, {} };
    if (sys::Flock(fd.get(), LOCK_EX | LOCK_NB, path) != 0) {
        if (errno == EWOULDBLOCK) return { Kind::Held, {} };
        return { Kind::LockRefused, QString::fromLocal8Bit(std::strerror(errno)) };
    }
    // Another start may have finished it, and another record taken the name.
    const auto named = statOf(path);
    if (!named || named->st_dev != held.st_dev || named->st_ino != held.st_ino) return {};
    if (name == RecordName::Scratch && ::fstat(fd.get(), &held) == 0 && held.st_size == 0) {
        // A step killed before it wrote its record: nothing in it to lose.
        if (const QString why = removed(path); !why.isEmpty()) return { Kind::Unsettled, why };
        return {};
    }
    QByteArray text(recordLimit, '\0');
    const ssize_t n = readFully(fd.get(), text.data(), std::size_t(text.size()), 0, path);
    if (n < 0) return { Kind::NotOurs, {} };
    text.truncate(n);
    if (text.startsWith("tellora-set ") && !text.startsWith(QByteArray(header) + ' '))
        return { Kind::OtherVersion, {} };
    auto s = std::make_unique<SetJournal::State>();
    s->folder = folderOf(decoded(path));
    s->first = first;
    s->path = path;
    s->fd.reset(fd.release());
    if (!s->parse(text)) return { Kind::NotOurs, {} };
    if (!s->writtenHere()) return { Kind::Elsewhere, decoded(s->folderPath) };
    switch (name) {
    case RecordName::Scratch:
        // Never linked, or a second name of the linked record: no copy exists (invariant 4).
        if (s->stage != Stage::Named) return { Kind::NotOurs, {} };
        s->stage = Stage::Writing;
        break;
    case RecordName::Live:
        break;
    case RecordName::Done:
        if (s->stage != Stage::Placing) return { Kind::NotOurs, {} };
        s->stage = Stage::Committed;
        break;
    }
    // The record stays until every move has succeeded (invariant 7).
    QString why = s->settle();
    if (why.isEmpty()) why = removed(path);
    if (!why.isEmpty()) return { Kind::Unsettled, why, s->notes };
    syncFolder(s->folder);
    return { Kind::Finished, {}, s->notes };
}

// Where the earlier files of the set whose first file is `first` may be,
// beside a record the program cannot use: kept files, known by their names
// alone and left as they are.
QString hiddenEarlier(const QDir& dir, const QString& first)
{
    const QRegularExpression pattern(
        QStringLiteral("^\\.%1\\..+\\.[A-Za-z0-9]{6}-old$").arg(QRegularExpression::escape(baseName(first))),
        QRegularExpression::CaseInsensitiveOption);
    QStringList found;
    for (const QString& name : dir.entryList(QDir::Files | QDir::Hidden | QDir::System))
        if (pattern.match(name).hasMatch()) found << dir.filePath(name);
    if (found.isEmpty()) return {};
    return QStringLiteral(" The earlier files of the set may be the hidden %1 beside it, left as they are too.")
        .arg(found.join(QStringLiteral(", ")));
}

Result anotherCopy(const QString& set)
{
    return { QStringLiteral("Another copy of the program is replacing %1.").arg(set), true };
}

Result stopped(const Finish& f, const QString& path, const QString& set)
{
    using Kind = Finish::Kind;
    const QString earlier = hiddenEarlier(QFileInfo(path).dir(), QFileInfo(set).fileName());
    switch (f.kind) {
    case Kind::NotOurs:
        return { QStringLiteral("%1 stands where the program keeps its record of %2, and it is not one the "
                                "program wrote. It is left as it is; move it away to go on.%3")
                     .arg(path, set, earlier),
            true };
    case Kind::OtherVersion:
        return { QStringLiteral("%1 was left by another version of the program, stopped part way through a backup "
                                "or restore of %2, and this version cannot finish it. It is left as it is; move it "
                                "away to go on.%3")
                     .arg(path, set, earlier),
            true };
    case Kind::Elsewhere:
        return { QStringLiteral("%1 was written in another folder, %2, so it is not the program's record of %3 here. "
                                "It and the files beside it are left as they are; move it away to go on.%4")
                     .arg(path, f.why, set, earlier),
            true };
    case Kind::Held:
        return anotherCopy(set);
    case Kind::LockRefused:
        return { QStringLiteral("%1 cannot be locked (%2), so the program cannot tell whether another copy of it "
                                "is replacing %3. Nothing was changed.")
                     .arg(path, f.why, set),
            true };
    case Kind::Unsettled:
        return { QStringLiteral("A backup or restore of %1 was stopped part way, and the set cannot be made whole: %2. "
                                "Nothing was changed.")
                     .arg(set, f.why),
            true };
    case Kind::Finished:
        break;
    }
    return {};
}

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

Result lockRefused(const QString& path, int error)
{
    return { QStringLiteral("%1 cannot be locked (%2), so another copy of the program could not be kept out. "
                            "Nothing was changed.")
                 .arg(path, QString::fromLocal8Bit(std::strerror(error))),
        true };
}

} // namespace

Result FinishInterruptedSet(const QString& firstTarget, SetUse use)
{
    const QFileInfo info(firstTarget);
    const QDir dir(info.absolutePath());
    const QString name = recordName(info.fileName());
    using Kind = Finish::Kind;
    QStringList notes;
    const auto stop = [&](const Finish& f, const QString& path) {
        Result r = stopped(f, path, firstTarget);
        r.notes = notes + f.notes;
        return r;
    };
    // A record under its scratch name: another step writing its own, or one that died doing so.
    for (const QString& found :
        dir.entryList({ name + QStringLiteral(".*") }, QDir::Files | QDir::Hidden | QDir::System)) {
        if (found.size() != name.size() + 7 || !found.startsWith(name + QLatin1Char('.'))) continue;
        const Finish f = finishRecord(native(dir.filePath(found)), info.fileName(), RecordName::Scratch);
        if (use == SetUse::Replaced && (f.kind == Kind::Held || f.kind == Kind::LockRefused))
            return stop(f, dir.filePath(found));
    }
    for (const auto& [suffix, named] :
        { std::pair { "", RecordName::Live }, std::pair { "-done", RecordName::Done } }) {
        const QString path = dir.filePath(name + QLatin1String(suffix));
        if (!present(native(path))) continue;
        const Finish f = finishRecord(native(path), info.fileName(), named);
        // A set whose commit is made is whole, whatever is left of its record.
        if (f.kind == Kind::Finished || (use == SetUse::Read && named == RecordName::Done)) {
            notes += f.notes;
            continue;
        }
        return stop(f, path);
    }
    Result r;
    r.notes = notes;
    return r;
}

QStringList FinishInterruptedSets(const QString& folder)
{
    QStringList notes;
    static const QRegularExpression pattern(QStringLiteral("^\\.(.+)-set(-done|\\.[A-Za-z0-9]{6})?$"));
    const QDir dir(folder.isEmpty() ? QDir::currentPath() : folder);
    for (const QString& found :
        dir.entryList({ QStringLiteral(".*-set*") }, QDir::Files | QDir::Hidden | QDir::System)) {
        const QRegularExpressionMatch m = pattern.match(found);
        if (!m.hasMatch()) continue;
        const QString kind = m.captured(2);
        const RecordName name = kind.isEmpty() ? RecordName::Live
            : kind == QLatin1String("-done")   ? RecordName::Done
                                               : RecordName::Scratch;
        const QString path = dir.absoluteFilePath(found), first = dir.absoluteFilePath(m.captured(1));
        const Finish f = finishRecord(native(path), m.captured(1), name);
        notes += f.notes;
        // A database hidden beside a record the program cannot use is in no
        // list, so no step on it could say where it is: the start says so.
        const bool unusable = f.kind == Finish::Kind::NotOurs || f.kind == Finish::Kind::OtherVersion
            || f.kind == Finish::Kind::Elsewhere;
        if (unusable && name != RecordName::Scratch && !present(native(first))
            && !hiddenEarlier(dir, m.captured(1)).isEmpty())
            notes << QStringLiteral("%1 is missing. %2").arg(first, stopped(f, path, first).error);
    }
    return notes;
}

QByteArray SealRecord(const QList<QByteArray>& lines)
{
    QByteArray seal;
    return sealed(seal, lines);
}

SetJournal::SetJournal(const QStringList& targets)
    : state_(std::make_unique<State>())
{
    opened_ = state_->open(targets);
}

Result SetJournal::State::open(const QStringList& targets)
{
    const QFileInfo firstInfo(targets.front());
    folder = firstInfo.absolutePath();
    first = firstInfo.fileName();
    QStringList names;
    for (const QString& target : targets) {
        if (QFileInfo(target).absolutePath() != folder)
            return Result { QStringLiteral("%1 does not lie beside %2.").arg(target, targets.front()) };
        names << QFileInfo(target).fileName();
    }
    if (!oneSet(names))
        return Result { QStringLiteral("%1 are not the files of one set.").arg(names.join(QStringLiteral(", "))) };
    const QByteArray live = native(QDir(folder).filePath(recordName(first)));
    // Written and locked with no name where the disk allows, so that no
    // start ever sees it unlocked or half written; elsewhere under a scratch
    // name, which holds no record of ours until it is whole (invariant 2).
    QByteArray making;
    struct stat self { };
    fd.reset(sys::OpenUnnamed(native(folder), O_RDWR | O_CLOEXEC, 0600));
    if (fd.get() >= 0) {
        // Locked before its first byte is written (invariant 3).
        if (sys::Flock(fd.get(), LOCK_EX | LOCK_NB, live) != 0 || ::fstat(fd.get(), &self) != 0)
            return lockRefused(decoded(live), errno);
    } else {
        // A start removes an empty scratch record no step holds, as a step
        // killed before writing its record leaves one: this step's own,
        // removed or held by a start between its creation and its lock, is
        // given up for another name.
        for (int tries = 1;; ++tries) {
            making = live + ".XXXXXX";
            fd.reset(sys::MakeTemporary(making, O_CLOEXEC));
            if (fd.get() < 0) return failure(QStringLiteral("Cannot create a file beside"), decoded(live), errno);
            const bool locked = sys::Flock(fd.get(), LOCK_EX | LOCK_NB, making) == 0;
            const int error = errno;
            const auto named = statOf(making);
            if (locked && ::fstat(fd.get(), &self) == 0 && named && named->st_dev == self.st_dev
                && named->st_ino == self.st_ino)
                break;
            if ((locked || error == EWOULDBLOCK) && tries < 8) continue;
            if (!locked && error != EWOULDBLOCK) removed(making);
            return lockRefused(decoded(making), locked ? EWOULDBLOCK : error);
        }
    }
    path = making;
    // Whatever stops the record here, no copy exists yet: its name goes.
    const auto fail = [&](Result r) {
        if (!path.isEmpty()) removed(path);
        path.clear();
        return r;
    };
    selfDev = quint64(self.st_dev);
    selfIno = quint64(self.st_ino);
    struct stat dir { };
    if (::stat(native(folder).constData(), &dir) != 0)
        return fail(failure(QStringLiteral("Cannot open"), folder, errno));
    folderPath = native(QFileInfo(folder).canonicalFilePath());
    if (folderPath.isEmpty()) return fail(failure(QStringLiteral("Cannot open"), folder, ENOENT));
    folderIno = quint64(dir.st_ino);
    folderFs = fileSystemOf(folder);
    QList<QByteArray> lines { header, "self " + QByteArray::number(selfDev) + ' ' + QByteArray::number(selfIno),
        "folder " + QByteArray::number(folderIno) + ' ' + QByteArray::number(folderFs) + ' '
            + folderPath.toPercentEncoding() };
    for (qsizetype i = 0; i < targets.size(); ++i) {
        Entry e;
        e.target = names[i];
        e.scratch = freeCopyName(LinkedFile(targets[i]));
        lines << "copy " + QByteArray::number(i) + ' ' + native(e.target).toPercentEncoding() + ' '
                + native(e.scratch).toPercentEncoding();
        entries.push_back(e);
    }
    if (!append(lines, making.isEmpty() ? live : making))
        return fail(failure(QStringLiteral("Cannot write"), decoded(live), errno));
    // Named only once whole, and never over another step's record.
    bool named = false;
    if (making.isEmpty()) {
        named = sys::LinkOpened(fd.get(), live) == 0;
    } else if (sys::Link(making, live) == 0) {
        named = true;
        if (const QString why = removed(making); !why.isEmpty()) {
            path = live;
            return fail(Result { why });
        }
    } else if (noHardLinks(errno)) {
        named = renameFree(making, live);
    }
    if (!named) {
        if (errno == EEXIST)
            return fail(
                Result { QStringLiteral("Another copy of the program is replacing %1.").arg(targets.front()), true });
        return fail(failure(QStringLiteral("Cannot write"), decoded(live), errno));
    }
    path = live;
    stage = Stage::Named;
    // The record is known on the disk before the first copy exists (invariant 4).
    if (!syncFolder(folder)) return fail(failure(QStringLiteral("Cannot flush the folder of"), decoded(live), errno));
    return {};
}

SetJournal::~SetJournal()
{
    State& s = *state_;
    if (s.path.isEmpty()) return;
    // A commit not known to be on the disk: the next start finishes whichever name it finds.
    if (s.stage == Stage::Unflushed) return;
    if (s.settle().isEmpty() && removed(s.path).isEmpty()) syncFolder(s.folder);
}

QString SetJournal::Copy(std::size_t i) const
{
    const State& s = *state_;
    return decoded(s.pathsOf(s.entries.at(i)).copy);
}

Result SetJournal::Place(const std::vector<bool>& journalsGo)
{
    State& s = *state_;
    // What each target is and each copy is, in the record before the first move (invariant 5).
    QList<QByteArray> lines;
    for (std::size_t i = 0; i < s.entries.size(); ++i) {
        Entry& e = s.entries[i];
        const Paths p = s.pathsOf(e);
        const auto copy = statOf(p.copy);
        if (!copy) return failure(QStringLiteral("Cannot read"), decoded(p.copy), errno);
        e.copy = idOf(*copy);
        const auto print = printOf(p.copy, copy->st_size);
        if (!print) return failure(QStringLiteral("Cannot read"), decoded(p.copy), errno);
        e.copy.print = *print;
        if (const auto old = statOf(p.file)) e.old = idOf(*old);
        const QByteArray index = QByteArray::number(quint64(i));
        lines << "place " + index + ' ' + (e.old ? idText(*e.old) : QByteArray("none")) + ' ' + idText(e.copy) + ' '
                + e.copy.print;
        if (i < journalsGo.size() && journalsGo[i])
            for (const char* suffix : journalSuffixes)
                if (const auto st = statOf(p.file + suffix)) {
                    e.asides.emplace_back(suffix, idOf(*st));
                    lines << "aside " + index + ' ' + suffix + ' ' + idText(idOf(*st));
                }
    }
    if (!s.append(lines, s.path)) return failure(QStringLiteral("Cannot write"), decoded(s.path), errno);
    s.stage = Stage::Placing;
    // A journal SQLite would read into the file that is to take the name.
    for (const Entry& e : s.entries) {
        const Paths p = s.pathsOf(e);
        for (const auto& [suffix, id] : e.asides)
            if (sys::Rename(p.file + suffix, p.aside(suffix)) != 0)
                return failure(QStringLiteral("Cannot move aside"), decoded(p.file + suffix), errno);
    }
    for (const Entry& e : s.entries) {
        const Paths p = s.pathsOf(e);
        const QString file = decoded(p.file);
        // The earlier file is kept under its own name until the commit: a
        // second name of it, or, where the disk has no hard links, itself.
        if (e.old && sys::Link(p.file, p.keep) != 0 && (!noHardLinks(errno) || !renameFree(p.file, p.keep)))
            return failure(QStringLiteral("Cannot keep"), file, errno);
        if (sys::Rename(p.copy, p.file) != 0) return failure(QStringLiteral("Cannot replace"), file, errno);
    }
    if (!s.syncFolders()) return failure(QStringLiteral("Cannot flush the folder of"), decoded(s.path), errno);
    // The commit point (invariant 6).
    const QByteArray live = s.path, done = live + "-done";
    if (!renameFree(live, done)) return failure(QStringLiteral("Cannot replace"), decoded(s.path), errno);
    s.path = done;
    s.stage = Stage::Unflushed;
    if (!syncFolder(s.folder)) {
        const Result why = failure(QStringLiteral("Cannot flush the folder of"), decoded(done), errno);
        // The disk did not say the commit is on it: back before the commit
        // point, where the step is undone, so that the failure said leaves
        // the earlier set, as SQLite rolls back a commit whose journal stays.
        if (renameFree(done, live)) {
            s.path = live;
            s.stage = Stage::Placing;
            return why;
        }
        // Past the commit for good: the new set stands, the next start
        // clears what is left, and the person is told the disk may not hold it.
        Result replaced;
        replaced.notes << QStringLiteral("The files of %1 were replaced, but the disk did not confirm that it holds "
                                         "them (%2). Check the disk before you rely on them.")
                              .arg(QDir(s.folder).filePath(s.first), why.error);
        return replaced;
    }
    s.stage = Stage::Committed;
    return {};
}

SetHold::SetHold(const QString& replacedIn, const QStringList& readFrom)
{
    std::vector<std::pair<dev_t, ino_t>> seen;
    const auto hold = [&](const QString& folder, int operation) {
        const QByteArray path = native(folder);
        struct stat st { };
        if (::stat(path.constData(), &st) != 0) {
            taken_ = failure(QStringLiteral("Cannot open"), folder, errno);
            return false;
        }
        // A folder both read and replaced in is held alone.
        if (std::find(seen.begin(), seen.end(), std::pair { st.st_dev, st.st_ino }) != seen.end()) return true;
        seen.emplace_back(st.st_dev, st.st_ino);
        const int fd = sys::Open(path, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0) {
            taken_ = failure(QStringLiteral("Cannot open"), folder, errno);
            return false;
        }
        held_.push_back(fd);
        if (sys::Flock(fd, operation | LOCK_NB, path) == 0) return true;
        taken_ = errno == EWOULDBLOCK
            ? Result { QStringLiteral("Another copy of the program is backing up or restoring a database in %1.")
                           .arg(folder),
                  true }
            : lockRefused(folder, errno);
        return false;
    };
    if (!hold(replacedIn, LOCK_EX)) return;
    for (const QString& folder : readFrom)
        if (!hold(folder, LOCK_SH)) return;
}

SetHold::~SetHold()
{
    for (const int fd : held_)
        ::close(fd);
}

} // namespace tellora::files
