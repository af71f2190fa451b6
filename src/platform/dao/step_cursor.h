#pragma once
// A read-only cursor over a table in the order of one of its indexes (its keys, then the
// order the rows were added), with the moves of a table recordset.
//
// The engine's recordset runs a fresh keyed query for every move, about 10 us
// a step; a page that skips most rows walks thousands of
// rows. This cursor keeps one statement stepping while it goes the same
// way, and re-keys it from the current row only when it turns or jumps.
//
// One moment of the file: each move (and the opening, which lands on the
// first row) reads under the cursor's one read transaction, its CursorHold,
// from the move's first row to its last, through every batch of a scan, its
// parts and every turn. A walk that goes on keeps the hold, and with it the
// file's read lock, from one move to the next until it reaches an end of
// the table, turns away from it in another move, Seek or SetBookmark stop
// it, LetGoOfRead ends it (as the program does before it waits on the
// person: Workspace::LetGoOfWalks), or the cursor ends. Another program may
// commit only where the cursor holds no read and no span is under way: so a
// commit lands between two moves, never inside one; a page read in many
// moves takes a ReadSpan of its own around them all.
#include "platform/dao/dao.h"
#include "platform/dao/read_span.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace SQLite {
class Statement;
}

namespace dao::detail {
struct ScanBinding;
class WalkSql;
} // namespace dao::detail

namespace dao {

// A test on a row's text fields, evaluated inside SQLite. Field names are
// matched without regard to case when a cursor takes the filter.
class RowFilter {
public:
    // Every row passes.
    RowFilter() = default;
    // The field holds a value: it is not Null and its whole stored text is not
    // `mark` (compared exactly: case, blanks and all).
    static RowFilter Holds(const std::string& field, const std::string& mark);
    // Every part passes (every row, without parts).
    static RowFilter AllOf(std::vector<RowFilter> parts);
    // At least one part passes (no row, without parts).
    static RowFilter AnyOf(std::vector<RowFilter> parts);

    // Passes every row, so a walk with it skips nothing.
    bool PassesAll() const { return kind_ == Kind::All && parts_.empty(); }
    // The SQL condition, with `column` giving the quoted column of a field name.
    std::string Sql(const std::function<std::string(const std::string&)>& column) const;

private:
    enum class Kind { Holds, All, Any };
    Kind kind_ = Kind::All;
    std::string field_, mark_;
    std::vector<RowFilter> parts_;
};

class StepCursor {
public:
    // Over `table` of an open database, in the order of `index`; throws
    // dao::Error when either is missing. Starts on the first row (at both
    // ends when the table is empty). Reads as the settings of the database's
    // workspace say, or (for tests) as `settings` say.
    StepCursor(dao::Database& db, const std::string& table, const std::string& index);
    StepCursor(dao::Database& db, const std::string& table, const std::string& index, ReadSettings settings);
    ~StepCursor();
    StepCursor(const StepCursor&) = delete;
    StepCursor& operator=(const StepCursor&) = delete;

    // The first row whose index key equals `keys`; without one NoMatch() is
    // true and the cursor is at EOF.
    void Seek(const std::vector<std::string>& keys);
    // The first row whose leading key fields are at least `keys` (one value
    // for each of the first keys.size() fields of the index): one index seek,
    // after which MoveNext keeps stepping the same statement. Without such a
    // row NoMatch() is true and the cursor is at EOF.
    void SeekAtLeast(const std::vector<std::string>& keys);
    bool NoMatch() const { return noMatch_; }

    // The filter of the moves from now on; the row under the cursor stays.
    // With a filter, MoveFirst, MoveLast, MoveNext and MovePrevious land only
    // on rows that pass it; MoveFirst leaves the cursor at EOF and MoveLast at
    // BOF when none does (an empty table still raises errNoCurrentRecord).
    // Seek finds its row whether or not it passes. Throws errItemNotFound
    // for a field the table does not have.
    void SetFilter(const RowFilter& filter);
    bool Filtered() const { return filtered_; }

    // About how many more rows the walk means to take: a filtered walk that
    // finds its rows far apart finishes with one sorted scan of the table for
    // them, in the same order, instead of a lookup for every row it passes.
    void ExpectRows(int rows) { expected_ = rows > 0 ? rows : 1; }

    // Whether a row that passes the filter holds Null where a walk keyed
    // from `keys` (one value for each field of the index) compares it, and so
    // passes it over: Null in the first field, or in the field after the
    // leading fields equal to `keys`. One indexed lookup for each field.
    bool NullKeyed(const std::vector<std::string>& keys);

    // Ends the walk under way between two moves and lets go of the read it
    // kept for the next; that move starts again from the row the cursor
    // stands on, which stays. Nothing while a move is under way.
    void LetGoOfRead();

    // How many scans this cursor's walks went over to.
    int Scans() const { return scans_; }
    // How many batches of those scans ran in parts.
    int PartedScans() const { return partedScans_; }

    // As a table recordset moves: MoveFirst and MoveLast need a row (else
    // errNoCurrentRecord), MoveNext from BOF goes to the first row, MovePrevious
    // from EOF to the last.
    void MoveFirst();
    void MoveLast();
    void MoveNext();
    void MovePrevious();
    bool BOF() const { return state_ == State::Bof || empty_; }
    bool EOF_() const { return state_ == State::Eof || empty_; }

    // The current row's identity, as a recordset's bookmark; setting it makes
    // that row current (errInvalidBookmark when it is gone), and moves go on
    // from it in index order.
    long long Bookmark() const;
    void SetBookmark(long long bookmark);

    // The current row's field (name without regard to case); Null as an empty
    // optional. errNoCurrentRecord without a current row.
    dao::Value GetValue(const std::string& field) const;
    // For walks over many rows: a field's position, looked up once (throws as
    // GetValue does for an unknown name), and the current row's value there,
    // without a copy.
    int FieldPosition(const std::string& field) const { return fieldIndex(field); }
    const dao::Value& ValueAt(int position) const;

private:
    enum class State { Bof, Row, Eof };
    enum class Way { None, Forward, Back };
    // A public move: it reads under the cursor's hold, which it keeps at
    // its end only for a walk that goes on; a move that fails ends its walk.
    class Move;

    // Steps the running statement; false (and the walk ended) at its end.
    bool step();
    // The running walk ran long without finding its rows: go on with a scan.
    void startScan(int limit);
    // The scan's parameters but its limit, from where the walk stands.
    std::vector<detail::ScanBinding> scanBindings() const;
    // The rowids the scan's parts found, each part on a thread of its own,
    // reading the moment the cursor's hold holds; nothing when the scan
    // should run here whole.
    std::optional<std::vector<long long>> scanInParts(
        int way, const std::vector<detail::ScanBinding>& bindings, int limit);
    // Reads what the running walk's weighing and scans go by (the table's
    // rowids, the file's pages and journal mode) once, before the walk's
    // first watched step: never from inside SQLite's progress report, which
    // must run no SQL.
    void weigh();
    // Whether a scan of the weighed moment can run in parts at all: the file
    // in rollback mode, no transaction of this connection open, a table
    // spanning rowids enough, processors to run them. The one test of both
    // the weighing and the scan.
    bool partsCanRun() const;
    // The limit of the first batch of a scan that finishes the running walk.
    int firstScanLimit() const;
    static int onProgress(void* cursor);
    // Whether the rest of the running walk's range holds fewer rows than a
    // walk could pass in the time of a scan.
    bool fewRowsAhead();
    // Rows of the table, as the span of its rowids tells (no count over the table).
    long long tableRows() const;
    // What a scan of the whole table costs against one on this thread alone,
    // as the running walk's weighing says.
    double scanShare(int limit) const;
    // The walk `way` from the current row when its key holds Null.
    SQLite::Statement& pastNullKey(Way way);
    // Starts `st` going `way`, bound to the current row's position when `fromHere`.
    void start(SQLite::Statement& st, Way way, bool fromHere);
    // Ends the running walk's statement; the read stays as the hold decides.
    void stop();
    int fieldIndex(const std::string& field) const;
    // Prepares the walking statements for `condition` (SQL; empty for none).
    void prepareWalks(const std::string& condition);
    // After a filtered MoveFirst or MoveLast found no row: an empty table, or only no passing row.
    void noRowAtEnd(State end);
    const ReadSettings& settings() const { return ownSettings_ ? *ownSettings_ : db_->Settings(); }

    dao::Database* db_ = nullptr;
    std::optional<ReadSettings> ownSettings_;
    std::string file_, table_, condition_;
    bool filtered_ = false;
    std::vector<std::string> fields_;
    std::vector<int> keyFields_;
    std::unique_ptr<detail::WalkSql> sql_;
    // The read the moves read under, held between them while a walk goes on.
    CursorHold hold_;
    // A statement prepared on its first use: a click opens a cursor, sets
    // its filter and takes one or two of these; preparing them all would
    // cost more than the walk itself where rows are dense.
    struct Lazy {
        std::string sql;
        std::unique_ptr<SQLite::Statement> st;
        void set(std::string text);
        bool is(const SQLite::Statement* p) const { return st && st.get() == p; }
    };
    SQLite::Statement& prepared(Lazy& lazy);
    Lazy forwardAll_, backAll_, forwardFrom_, backFrom_, seek_, byRowid_;
    // The walks' scans, sorted by SQLite: they take the bounds of the walk
    // they finish and the row it stands on.
    Lazy scanForward_, scanBack_;
    // The same in parts: a part's query, and the query that picks from what
    // the parts found (its rowids go between head and tail), by way.
    std::string partSql_[2], pickHead_[2], pickTail_[2], viewSql_;
    std::unique_ptr<SQLite::Statement> pick_, view_, pastNull_;
    Lazy journalMode_ { "PRAGMA journal_mode", {} };
    int partedScans_ = 0;
    // What the running walk's weighing read, and whether it found that parts could run.
    struct Moment {
        long long firstRowid = 0, lastRowid = 0, pages = 0;
        bool seen = false, wal = true;
    };
    std::optional<Moment> moment_;
    bool partsWeighed_ = false;
    // The walk under way: where it was started from, what it returned, and
    // whether it has gone over to a scan.
    bool runKeyed_ = false, runWatched_ = false, scanning_ = false, interrupted_ = false;
    std::vector<dao::Value> runKey_;
    long long runRowid_ = 0, runRows_ = 0, runProgress_ = 0;
    int expected_ = 64, batchLimit_ = 0, batchRows_ = 0, scans_ = 0;
    // ">=" seeks, made on first use, by the number of key fields given.
    std::vector<std::unique_ptr<SQLite::Statement>> atLeast_;
    // The running walk's statement: one of the above, stepped on while the walk goes on.
    SQLite::Statement* running_ = nullptr;
    Way way_ = Way::None;
    State state_ = State::Bof;
    bool empty_ = false;
    bool noMatch_ = false;
    long long rowid_ = 0;
    std::vector<dao::Value> row_;
};

} // namespace dao
