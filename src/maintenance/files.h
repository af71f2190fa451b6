#pragma once
// File operations of the maintenance commands, without widgets: the presence
// test, whole-file copies, deletion and replacing a file by one built beside
// it. Copies of database sets are in copies.h, their record in set_journal.h.
//
// Nothing here throws. Each operation returns a Result whose error text says
// what failed, for the caller's message. A file that is replaced is always
// either the whole old file or the whole new one: the new content is written
// to a hidden scratch file in the same folder, flushed to disk and renamed
// over the old name in one step. Every system call goes through the test
// seam of system_calls.h.
#include <QString>
#include <QStringList>

#include <optional>

namespace tellora::files {

struct Result {
    QString error; // empty: it worked
    // The error names what stands in the way (another copy of the program at
    // work, a file the program cannot take for its own), so the person is told.
    bool blocked = false;
    // What the person is told whether the step went on or not: where an
    // earlier file was kept, a replacement the disk did not confirm.
    QStringList notes;
    bool ok() const { return error.isEmpty(); }
    explicit operator bool() const { return ok(); }
};

// The presence test: the name of the regular, not hidden, file in `folder`
// (empty: the current folder) named exactly `name`; failing that, the one
// file whose name matches it without regard to case. Two names that differ
// in case only are two files (two people's), so a choice between several
// such files is no match (`ambiguous` then set), and with `exactOnly` only
// the exact name counts. Returns the name as it is on disk.
std::optional<QString> FindPresent(
    const QString& folder, const QString& name, bool exactOnly = false, bool* ambiguous = nullptr);
inline std::optional<QString> FindPresent(const QString& name)
{
    return FindPresent(QString(), name);
}
// How many regular, not hidden, files of `folder` match `name` without regard to case.
int CountCaseMatches(const QString& folder, const QString& name);

// `folder` and `name` joined by exactly one added separator.
QString Join(const QString& folder, const QString& name);

// The file `path` stands for: a symbolic link followed to the file it names
// (which may be missing). A step that replaces a file replaces that one,
// with its scratch file beside it, and leaves the link as it was.
QString LinkedFile(const QString& path);

// True when both paths name one existing file (or folder) on disk.
bool SameFile(const QString& a, const QString& b);

Result DeleteFile(const QString& path);
// Flushes `scratch` to disk and renames it over `target` in one step; the
// scratch file must lie in the target's folder. A target that is a link
// stays one: the file it names is replaced, by a copy of the scratch file
// built beside it when the scratch file lies elsewhere.
Result ReplaceFile(const QString& scratch, const QString& target);

} // namespace tellora::files
