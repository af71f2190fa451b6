#pragma once
// One moment of the file: the reads of a database's connection under one
// read transaction, held while a span or a cursor's hold lives.
#include "platform/dao/dao.h"

#include <memory>

namespace SQLite {
class Statement;
}

namespace dao {

// Holds one read transaction on a database's connection while it lives:
// every read through that connection (cursors and recordsets alike) sees the
// file as committed when the span began. In rollback mode another
// program's commit waits for the span to end (as long as the engine's busy
// timeout); in write-ahead mode it goes ahead but is not seen. Spans nest; an
// inner one adds nothing but its own hold.
// A span that starts a read first makes sure the name still names the file
// the connection opened (SQLite's test of the inode, and the device and
// inode the name named when it was opened): else it throws errFileReplaced
// and reads nothing, so the old file is never read on and the journal of
// the file now under the name is never taken for its own.
class ReadSpan {
public:
    explicit ReadSpan(Database& db);
    ~ReadSpan();
    ReadSpan(const ReadSpan&) = delete;
    ReadSpan& operator=(const ReadSpan&) = delete;

private:
    friend class CursorHold;
    // The span held by `holder`, a statement of the connection kept by the caller.
    ReadSpan(Database& db, SQLite::Statement* holder);
    std::unique_ptr<SQLite::Statement> own_;
    SQLite::Statement* holder_ = nullptr;
};

// A cursor's read: the one read transaction its moves read under, and that
// it holds from one move to the next while a walk goes on (a statement
// stands midway, to step on from there). Each move begins it, or finds it
// held; the move's end keeps it only for a walk that goes on. Nothing else
// of the cursor decides when the file's read lock is let go: its
// statements start, end and reset inside the hold as they please.
class CursorHold {
public:
    explicit CursorHold(Database& db);
    ~CursorHold();
    CursorHold(const CursorHold&) = delete;
    CursorHold& operator=(const CursorHold&) = delete;

    // A move begins; moves nest, the outermost takes the read unless held.
    void BeginMove();
    // A move ends; the outermost keeps the read while `walkGoesOn`, else lets it go.
    void EndMove(bool walkGoesOn);
    // Outside a move: no walk goes on, the read is let go.
    void Release();
    // A move is under way: its read stays whatever else happens.
    bool Moving() const { return moves_ > 0; }

private:
    Database& db_;
    std::unique_ptr<SQLite::Statement> holder_;
    std::unique_ptr<ReadSpan> span_;
    int moves_ = 0;
};

} // namespace dao
