#pragma once
// Whole-file copies, and copies of database sets proven readable before they
// replace anything.
#include "files.h"
#include "set_journal.h"

#include <QString>

#include <utility>
#include <vector>

namespace tellora::files {

// Copies the whole of `source` over `target`: the copy is built beside the
// target and renamed over it under a record of its own (set_journal.h), so
// a failure leaves the target as it was, and so does the program killed, once
// the next start has undone the record, which lies beside `target` (a link
// stays one, its file replaced). A record a dead copy left stops the next
// copy to that target until a start has finished it.
// A source or a target that is not a regular file (a folder, a FIFO, a
// device, a socket) is refused before anything is opened.
Result CopyFile(const QString& source, const QString& target);

// Copies a set of databases (source, target), whole: each through SQLite's
// locks (a consistent snapshot under a read lock, a journal left by a killed
// writer played back first) into a scratch copy beside its target, proven
// readable (a source that is damaged, not a database, or torn by a journal
// this step cannot play back is refused). Only once all are whole are the
// targets held exclusively and the copies renamed over them, under the
// set's record (set_journal.h): a failure, or the program killed at any
// moment, leaves every target as it was or the whole new set. A target
// SQLite cannot read (damaged, cut short, not a database) is replaced all
// the same; a journal or log beside it, or beside a missing target, goes
// with the old file and is never read into the new one. A copy that would
// be its source itself (a link either way) is refused. The folder replaced in
// and those read from are held for the whole step; a set another copy of the
// program is at work on, or that a stopped step left unfinished, is neither
// read nor replaced, and the Result says what stands in the way.
Result CopyDatabases(const std::vector<std::pair<QString, QString>>& copies);

} // namespace tellora::files
