#include "read_span.h"

#include "sqlite_support.h"

#include <SQLiteCpp/SQLiteCpp.h>
#include <sqlite3.h>

namespace dao {

namespace {

dao::Error replaced(const Database& db)
{
    return dao::Error(errFileReplaced,
        "The file '" + db.Name()
            + "' is no longer under its name: another program has put another file in its place, moved or "
              "removed it.",
        db.Name());
}

} // namespace

ReadSpan::ReadSpan(Database& db)
    : ReadSpan(db, nullptr)
{
}

ReadSpan::ReadSpan(Database& db, SQLite::Statement* holder)
{
    detail::Guarded(db.Name(), [&] {
        auto& c = db.connection();
        sqlite3* handle = c.getHandle();
        // A read that starts now takes the journal under the name for this
        // file's own, and plays it back when no one holds that file.
        const bool starts = sqlite3_txn_state(handle, "main") == SQLITE_TXN_NONE;
        if (starts) {
            if (db.Settings().beforeRead) db.Settings().beforeRead();
            if (!db.bearsItsName()) throw replaced(db);
        }
        if (!holder) {
            own_ = std::make_unique<SQLite::Statement>(c, "PRAGMA schema_version");
            holder = own_.get();
        }
        // A statement that has returned its row and is not reset keeps the
        // read transaction open, whatever else steps or is reset meanwhile.
        const int rc = holder->tryExecuteStep();
        if (rc != SQLITE_ROW) {
            holder->tryReset();
            throw SQLite::Exception(handle, rc);
        }
        // Renamed over while the read began: what was read is let go unused.
        if (starts && !db.bearsItsName()) {
            holder->tryReset();
            throw replaced(db);
        }
        holder_ = holder;
        return 0;
    });
}

ReadSpan::~ReadSpan()
{
    if (holder_) holder_->tryReset();
}

CursorHold::CursorHold(Database& db)
    : db_(db)
{
}

CursorHold::~CursorHold() = default;

void CursorHold::BeginMove()
{
    if (moves_ == 0) {
        // A read that starts here has asked the name already.
        bool asked = false;
        if (!span_) {
            detail::Guarded(db_.Name(), [&] {
                if (!holder_) holder_ = std::make_unique<SQLite::Statement>(db_.connection(), "PRAGMA schema_version");
                asked = sqlite3_txn_state(db_.connection().getHandle(), "main") == SQLITE_TXN_NONE;
                return 0;
            });
            span_ = std::unique_ptr<ReadSpan>(new ReadSpan(db_, holder_.get()));
        }
        // A read held from an earlier move (or a page's span) reads the file
        // the name named when it began: each move asks again, as a read's
        // start does, and reads nothing more of a file no longer under it.
        if (!asked && !db_.bearsItsName()) {
            span_.reset();
            throw replaced(db_);
        }
    }
    ++moves_;
}

void CursorHold::EndMove(bool walkGoesOn)
{
    if (--moves_ == 0 && !walkGoesOn) span_.reset();
}

void CursorHold::Release()
{
    if (moves_ == 0) span_.reset();
}

} // namespace dao
