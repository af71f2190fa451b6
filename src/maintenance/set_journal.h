#pragma once
// The record of a set of files replaced together (a readings database and
// its stores), which makes the set whole again after the program was killed
// or a move failed, as SQLite's super-journal does for a commit across
// several databases.
//
// What a record holds. A record is the hidden file ".N-set" in the folder of
// the set's names, N being the first target's name. It is written and
// flushed under a scratch name, locked, and linked to its name before the
// first copy exists. It names each target relative to its own folder, and
// each copy by a bare name beside the file the target stands for (a link is
// followed). The copies' names are in the record, flushed, before the first
// copy is created (exclusively), so every scratch copy is known to a record
// from the moment it exists. Before the first move of the set the
// record gains, flushed, what each target was (device, inode, size and
// modification time, or that there was none) and what each copy is.
//
// The moves. Each old file is kept under its copy's name with "-old" (a hard
// link, or, where the disk has none, a rename the record announces first); a
// journal beside an old file that SQLite could not play back is moved aside
// beside it; then each copy is renamed over its target.
//
// The commit point. Once every copy is in place and the moves are flushed,
// the record is renamed to ".N-set-done" in one step: from then on the set
// is the new one and nothing is undone. Before that step nothing of the
// earlier set is removed. After it, the kept old files and journals go, then
// the done record; what a kill or a power cut leaves of them the next start
// or step removes.
//
// Who may undo a record. The step holds an flock on its record for the
// step's whole life. A start, or a step on the same set, finishes only a
// record it can lock: a record whose step is alive (in this or another copy
// of the program) is never undone.
//
// What an undo does. It moves a file back only while that file is exactly
// what the step left there: same device, inode, size and modification time.
// A target the person wrote to, deleted or replaced since stays as it is, so
// no work done after a kill is lost. Each move is one a later undo can
// finish (a kept file that is another name of the target is unlinked, never
// renamed over it), and the record stays until every move has succeeded.
// When the record's folder is no longer the folder it was written in (copied,
// or moved to another disk) the files beside it are copies too, known by size
// and modification time; when only the device number changed (a disk mounted
// again), by inode, size and modification time.
//
// What a start does. In the program folder and in the backup folder its
// BACKUP.CFG names, before any window opens a file: every dead record is
// undone (before its commit point) or cleared (after it).
//
// What is never touched: a file the record does not name, a file that a
// record which is not one of ours names (such a file at a record's name is
// removed, so it cannot block the set), and a target that is not exactly as
// the step left it.
#include "files.h"

#include <QString>
#include <QStringList>

#include <cstddef>
#include <functional>
#include <memory>
#include <string_view>
#include <vector>

namespace tellora::files {

// A test seam handed to a step: called before each move of a set's files
// ("rename", "link", "unlink") with the path the move names (the new name
// of a rename or link); returning true makes that move fail as the disk
// would.
using MoveHook = std::function<bool(std::string_view move, const QString& path)>;

class SetJournal {
public:
    // Opens the record of the set of `targets` (the first names it), once a
    // record a dead step left there is finished, naming a free copy beside
    // each target's file. Opened() says why it could not be (another step on
    // the set under way, a folder that cannot be written).
    SetJournal(const QStringList& targets, MoveHook hook = {});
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
    // failed too, a record that the next start finishes).
    Result Place(const std::vector<bool>& journalsGo);

    struct State;

private:
    std::unique_ptr<State> state_;
    Result opened_;
};

// Finishes every record a dead step left in `folder`: undone before its
// commit point, cleared after it. A record that is locked is skipped.
void FinishInterruptedSets(const QString& folder, const MoveHook& hook = {});
// The same for the record of the set whose first target is `firstTarget`.
void FinishInterruptedSet(const QString& firstTarget, const MoveHook& hook = {});

} // namespace tellora::files
