#pragma once
// The record of a set of files replaced together (a readings database and
// its stores), which makes the set whole again after the program was killed
// or a move failed, as SQLite's super-journal does for a commit across
// several databases.
//
// The record's format. A text file of lines, each ending in "\n":
//
//   tellora-set 3 SUM
//   self DEV INO SUM                      the record file's own device and inode
//   folder INO FS PATH SUM                the folder it was written in
//   copy I TARGET COPY SUM                one for each file of the set, I from 0
//   place I OLD NEW SUM                   one for each file, all in one write
//   aside I SUFFIX DEV INO SIZE MTIME SUM  a journal moved aside with the old file
//
// The folder line holds the folder's inode, its file system's id (statfs's
// f_fsid as one number, 0 where the disk gives none) and its canonical path,
// percent-encoded. TARGET and COPY are bare names, percent-encoded. OLD is
// "none" where the target did not exist, else "DEV INO SIZE MTIME" of the
// file it was (MTIME in nanoseconds); NEW is "DEV INO SIZE MTIME PRINT" of
// the copy, PRINT the first 16 hex digits of the SHA-1 of its first 64 KiB
// followed by its last 64 KiB (the whole file twice when smaller). SUM seals the line: the first 16 hex
// digits of the SHA-1 of the previous line's SUM (empty for the first line)
// followed by the line's text before it, so a line changed, cut or left out
// breaks the seal.
//
// Invariants (the code cites them by number):
//
// 1. Names. The record of the set whose first file is N is ".N-set" beside
//    N, ".N-set.XXXXXX" while it is written and ".N-set-done" once committed.
//    It names bare names only: N first, the other files of its set beside N
//    with N's base name (letter case aside), and for each file F a copy
//    ".F.XXXXXX" and a kept earlier file ".F.XXXXXX-old" beside the file F
//    (a link followed to the file it names).
// 2. Ours. A file at a record's name is the program's only when it is a
//    regular file that holds whole lines, every line sealed, laid out as
//    above and naming what 1 allows; and an empty file at a scratch name that
//    no step holds, which a step killed before its first byte left and a
//    start removes (a step whose scratch record a start took so gives it up
//    for another name). Anything else, and any file a record does not name,
//    is never moved, removed or written; a step on the set stops and names
//    it, with the hidden kept files beside it that may hold the earlier set.
// 3. Lock. The record is locked (flock) under its scratch name before its
//    first byte is written, and stays locked by its step until it is gone. A
//    start or a step acts only on a record it has locked; a lock refused for
//    any reason means a step that may be alive, never a dead one.
// 4. Copies named first. The record, naming every copy, is flushed and
//    linked to its name before the first copy is created (exclusively), so
//    a record whose scratch name still holds it has no copy.
// 5. What each file was. Before the first move the record holds, flushed,
//    what every target was and what every copy is.
// 6. The commit point. Once every copy is in place and every folder of the
//    set flushed, the record is renamed to its done name in one step, and
//    that is flushed. Where the disk refuses that flush, the step renames the
//    record back and is undone, so that the failure it reports is true; only
//    where that rename fails too does the new set stand, and the step says
//    so. Before the commit nothing of the earlier set is removed: a kept
//    earlier file is unlinked only when it is, at that moment, a second name
//    (same device and inode) of the file at its target. After it nothing is
//    undone: the kept files go, then the record.
// 7. The undo. A kept earlier file goes back where its target's name is free
//    or holds the step's own copy; otherwise it stays beside the target
//    under a visible name, "BASE (earlier XXXXXX).EXT", with the journals
//    moved aside with it, and the person is told where it is. Copies go.
//    Each move is one that a later start can finish, and the record stays
//    until every one has succeeded.
// 8. Knowing a file. A copy or a kept file is the step's by its name (random,
//    created exclusively) and, where the disk keeps inode numbers, by its
//    inode. A target holds the step's copy only when size and PRINT match,
//    with no journal beside it, and where the disk keeps inode numbers the
//    inode and time too. A disk keeps them when it is not one that makes
//    them up (FAT, exFAT, FUSE, SMB) and the record's own inode is the one it
//    wrote: a FAT drive mounted again is known by contents alone. No file's
//    time is trusted where inode numbers are not, since such disks stamp a
//    renamed file with the time of the rename.
// 9. Both ends. A step holds the folder of the set it replaces (flock,
//    alone) and the folders of the sets it reads (shared) from before its
//    first read to its end, and neither reads nor replaces a set whose record
//    a dead step left unfinished.
// 10. Where it was written. A record acts only in the folder it was written
//    in. Where the disk keeps inode numbers, that is the record's own inode
//    in the folder's own inode, on the same device or, for a drive that came
//    back under another device number, the same file system id: the folder
//    may have been moved or mounted elsewhere since. Where the disk makes
//    inode numbers up, it is the folder's canonical path. People copy
//    folders by hand, hidden files and all: a record found anywhere else is
//    not the program's there, and like a file not ours (2) it and every
//    file beside it are left as they are, and a step on its set stops and
//    names it.
//
// What a start does. In the program folder and in the backup folder its
// BACKUP.CFG names, before any window opens a file: every record of ours that
// no step holds is undone (before its commit point) or cleared (after it).
#include "files.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <cstddef>
#include <memory>
#include <vector>

namespace tellora::files {

class SetJournal {
public:
    // Opens the record of the set of `targets` (bare-named files of one
    // folder, the first naming the set), naming a free copy beside each
    // target's file. Opened() says why it could not be.
    explicit SetJournal(const QStringList& targets);
    // A record not committed is undone: copies removed, old files back.
    ~SetJournal();
    SetJournal(const SetJournal&) = delete;
    SetJournal& operator=(const SetJournal&) = delete;

    const Result& Opened() const { return opened_; }
    // The name of target i's copy, in the record before the copy exists;
    // the caller creates it exclusively.
    QString Copy(std::size_t i) const;
    // Puts every named copy in place of its target and commits. With
    // `journalsGo[i]` set, a journal or log beside target i goes with the
    // old file. A failure leaves the earlier set (or, when an undo move
    // failed too, a record that the next start finishes): where the disk
    // does not confirm the commit, the record goes back before it. Where it
    // cannot go back, the new set stands and a note says the disk may not
    // hold it.
    Result Place(const std::vector<bool>& journalsGo);

    struct State;

private:
    std::unique_ptr<State> state_;
    Result opened_;
};

// The folders of a step's two ends held for its life (invariant 9).
class SetHold {
public:
    SetHold(const QString& replacedIn, const QStringList& readFrom);
    ~SetHold();
    SetHold(const SetHold&) = delete;
    SetHold& operator=(const SetHold&) = delete;
    const Result& Taken() const { return taken_; }

private:
    std::vector<int> held_;
    Result taken_;
};

enum class SetUse { Replaced, Read };
// Finishes the record a dead step left for the set whose first file is
// `firstTarget`. Fails, naming what stands in the way, when the set cannot be
// used so: a record another step holds or that cannot be locked, a file at
// its name that is not ours, a record that could not be finished, with the
// hidden files beside it that may hold the earlier set. Its notes say where
// an undo kept an earlier file that the person wrote over since.
Result FinishInterruptedSet(const QString& firstTarget, SetUse use);
// The same for every record in `folder`, as a start does: what cannot be
// finished is left for the step on its set to report. Returns the notes.
// An empty record under a scratch name that no step holds (a step killed
// before it wrote one) is removed.
QStringList FinishInterruptedSets(const QString& folder);

// Lines sealed as a record holds them.
QByteArray SealRecord(const QList<QByteArray>& lines);

} // namespace tellora::files
