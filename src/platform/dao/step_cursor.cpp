#include "step_cursor.h"

#include "engine_detail.h"
#include "parallel_scan.h"
#include "sqlite_support.h"
#include "walk_sql.h"
#include "weighing.h"

#include <SQLiteCpp/SQLiteCpp.h>
#include <sqlite3.h>

#include <algorithm>
#include <exception>
#include <limits>

namespace dao {

using detail::QuoteId;
using detail::SameName;

namespace {

dao::Error noCurrent()
{
    return detail::NoCurrentRecord();
}

std::string quoteText(const std::string& text)
{
    std::string out = "'";
    for (char c : text) {
        if (c == '\'') out += '\'';
        out += c;
    }
    return out + "'";
}

} // namespace

class StepCursor::Move {
public:
    explicit Move(StepCursor& cursor)
        : cursor_(cursor)
        , failing_(std::uncaught_exceptions())
    {
        try {
            cursor_.hold_.BeginMove();
        } catch (const dao::Error&) {
            // The file is gone from under its name: the walk reads no more of it.
            cursor_.stop();
            throw;
        }
    }
    ~Move()
    {
        // A move that fails ends its walk, and lets go of the read with it.
        if (std::uncaught_exceptions() > failing_) cursor_.stop();
        cursor_.hold_.EndMove(cursor_.running_ != nullptr);
    }
    Move(const Move&) = delete;
    Move& operator=(const Move&) = delete;

private:
    StepCursor& cursor_;
    int failing_;
};

RowFilter RowFilter::Holds(const std::string& field, const std::string& mark)
{
    RowFilter f;
    f.kind_ = Kind::Holds;
    f.field_ = field;
    f.mark_ = mark;
    return f;
}

RowFilter RowFilter::AllOf(std::vector<RowFilter> parts)
{
    RowFilter f;
    f.kind_ = Kind::All;
    f.parts_ = std::move(parts);
    return f;
}

RowFilter RowFilter::AnyOf(std::vector<RowFilter> parts)
{
    RowFilter f;
    f.kind_ = Kind::Any;
    f.parts_ = std::move(parts);
    return f;
}

std::string RowFilter::Sql(const std::function<std::string(const std::string&)>& column) const
{
    if (kind_ == Kind::Holds) {
        // The columns compare without regard to case; the mark is compared exactly.
        // A Null column makes the comparison Null, which no AND/OR of these
        // terms turns true and a WHERE clause drops: it needs no test of its own,
        // which a scan would pay on every row.
        const std::string c = column(field_);
        return "(" + c + " <> " + quoteText(mark_) + " COLLATE BINARY)";
    }
    if (parts_.empty()) return kind_ == Kind::All ? "1" : "0";
    std::string out = "(";
    for (std::size_t i = 0; i < parts_.size(); ++i)
        out += (i ? (kind_ == Kind::All ? " AND " : " OR ") : "") + parts_[i].Sql(column);
    return out + ")";
}

StepCursor::StepCursor(dao::Database& db, const std::string& table, const std::string& index, ReadSettings settings)
    : StepCursor(db, table, index)
{
    ownSettings_ = std::move(settings);
}

StepCursor::StepCursor(dao::Database& db, const std::string& table, const std::string& index)
    : db_(&db)
    , file_(db.Name())
    , hold_(db)
{
    const dao::TableDef def = db.GetTableDef(table);
    table_ = def.Name;
    const dao::Index* ix = def.FindIndex(index);
    if (!ix) throw dao::Error(dao::errItemNotFound, "The table '" + def.Name + "' has no index '" + index + "'.");
    for (const auto& f : def.Fields)
        fields_.push_back(f.Name);
    for (const auto& f : ix->Fields)
        keyFields_.push_back(fieldIndex(f.Name));
    sql_ = std::make_unique<detail::WalkSql>(table_, fields_, keyFields_);
    detail::Guarded(file_, [&] {
        prepareWalks("");
        seek_.set(sql_->Seek());
        byRowid_.set(sql_->ByRowid());
        return 0;
    });
    Move move(*this);
    // On the first row, as a recordset is once its index is chosen.
    detail::Guarded(file_, [&] {
        start(prepared(forwardAll_), Way::Forward, false);
        return 0;
    });
    if (!step()) {
        empty_ = true;
        state_ = State::Eof;
    }
    // Known to its database once whole: a cursor that failed to open holds nothing.
    db.cursors_.push_back(this);
}

void StepCursor::Lazy::set(std::string text)
{
    sql = std::move(text);
    st.reset();
}

SQLite::Statement& StepCursor::prepared(Lazy& lazy)
{
    if (!lazy.st) lazy.st = std::make_unique<SQLite::Statement>(db_->connection(), lazy.sql);
    return *lazy.st;
}

void StepCursor::prepareWalks(const std::string& condition)
{
    const auto walks = sql_->For(condition);
    forwardAll_.set(walks.forwardAll);
    backAll_.set(walks.backAll);
    forwardFrom_.set(walks.forwardFrom);
    backFrom_.set(walks.backFrom);
    scanForward_.set(walks.scanForward);
    scanBack_.set(walks.scanBack);
    pick_.reset();
    for (int w = 0; w < 2; ++w) {
        partSql_[w] = walks.part[w];
        pickHead_[w] = walks.pickHead[w];
        pickTail_[w] = walks.pickTail[w];
    }
}

void StepCursor::SetFilter(const RowFilter& filter)
{
    std::string condition;
    if (!filter.PassesAll())
        condition = filter.Sql([this](const std::string& field) { return QuoteId(fields_[fieldIndex(field)]); });
    detail::Guarded(file_, [&] {
        // The running statement is one of those about to be replaced.
        stop();
        hold_.Release();
        prepareWalks(condition);
        return 0;
    });
    filtered_ = !condition.empty();
    condition_ = condition;
}

bool StepCursor::NullKeyed(const std::vector<std::string>& keys)
{
    if (keys.size() != keyFields_.size())
        throw dao::Error(dao::errInvalidArgument, "The test takes one value for each field of the index.");
    Move move(*this);
    return detail::Guarded(file_, [&] {
        for (std::size_t i = 0; i < keys.size(); ++i) {
            SQLite::Statement probe(db_->connection(), sql_->NullAt(i, condition_));
            for (std::size_t j = 0; j < i; ++j)
                probe.bind(int(j) + 1, keys[j]);
            if (probe.executeStep()) return true;
        }
        return false;
    });
}

void StepCursor::noRowAtEnd(State end)
{
    if (!filtered_) {
        empty_ = true;
        state_ = State::Eof;
        throw noCurrent();
    }
    // Rows may be there, none passing: is the table itself empty?
    const bool any = detail::Guarded(file_, [&] {
        SQLite::Statement probe(db_->connection(), sql_->AnyRow());
        return probe.executeStep();
    });
    if (!any) {
        empty_ = true;
        state_ = State::Eof;
        throw noCurrent();
    }
    empty_ = false;
    state_ = end;
}

StepCursor::~StepCursor()
{
    std::erase(db_->cursors_, this);
    stop();
    hold_.Release();
}

void StepCursor::LetGoOfRead()
{
    if (hold_.Moving()) return;
    stop();
    hold_.Release();
}

int StepCursor::fieldIndex(const std::string& field) const
{
    for (std::size_t i = 0; i < fields_.size(); ++i)
        if (SameName(fields_[i], field)) return int(i);
    throw dao::Error(dao::errItemNotFound, "The table '" + table_ + "' has no field '" + field + "'.", file_);
}

void StepCursor::stop()
{
    if (running_) {
        // After a failed step reset repeats the failure; it was reported
        // already, and stopping (in the destructor too) must not throw.
        running_->tryReset();
        running_->clearBindings();
    }
    running_ = nullptr;
    way_ = Way::None;
    runWatched_ = false;
    scanning_ = false;
}

SQLite::Statement& StepCursor::pastNullKey(Way way)
{
    std::vector<bool> nullKey;
    for (int k : keyFields_)
        nullKey.push_back(!row_[k]);
    std::vector<int> binds; // key positions (-1: the rowid) in the order of the marks
    pastNull_ = std::make_unique<SQLite::Statement>(
        db_->connection(), sql_->PastNullKey(way == Way::Forward, nullKey, condition_, binds));
    for (std::size_t b = 0; b < binds.size(); ++b) {
        if (binds[b] < 0)
            pastNull_->bind(int(b) + 1, static_cast<int64_t>(rowid_));
        else
            pastNull_->bind(int(b) + 1, *row_[keyFields_[std::size_t(binds[b])]]);
    }
    return *pastNull_;
}

void StepCursor::start(SQLite::Statement& st, Way way, bool fromHere)
{
    stop();
    SQLite::Statement* chosen = &st;
    if (fromHere) {
        const bool nullKey = std::any_of(keyFields_.begin(), keyFields_.end(), [&](int k) { return !row_[k]; });
        if (nullKey)
            chosen = &pastNullKey(way);
        else
            detail::bindOrderedKey(st, keyFields_, row_, rowid_);
        runKey_.clear();
        for (int k : keyFields_)
            runKey_.push_back(row_[k]);
        runRowid_ = rowid_;
    }
    running_ = chosen;
    way_ = way;
    runKeyed_ = fromHere;
    runRows_ = 0;
    runProgress_ = 0;
    moment_.reset();
    partsWeighed_ = false;
    // The walk past a Null key is never watched: a scan bounded by that key
    // would find nothing.
    runWatched_ = filtered_
        && (forwardAll_.is(chosen) || backAll_.is(chosen) || forwardFrom_.is(chosen) || backFrom_.is(chosen));
}

void StepCursor::weigh()
{
    // Read under the cursor's hold, which stays until the walk ends: every
    // scan the walk turns into finds the file as read here, and no other
    // program can change its journal mode meanwhile (leaving or entering the
    // write-ahead mode needs the file to itself).
    if (!view_) {
        viewSql_ = sql_->View();
        view_ = std::make_unique<SQLite::Statement>(db_->connection(), viewSql_);
    }
    Moment m;
    if (view_->tryExecuteStep() == SQLITE_ROW && !view_->getColumn(0).isNull()) {
        m.seen = true;
        m.firstRowid = view_->getColumn(0).getInt64();
        m.lastRowid = view_->getColumn(1).getInt64();
        m.pages = view_->getColumn(2).getInt64();
    }
    view_->tryReset();
    // A mode unsaid is taken for the write-ahead one: parts could read another moment.
    SQLite::Statement& mode = prepared(journalMode_);
    m.wal = !mode.executeStep() || detail::SameName(mode.getColumn(0).getString(), "wal");
    mode.tryReset();
    moment_ = m;
    partsWeighed_ = partsCanRun();
}

long long StepCursor::tableRows() const
{
    if (!moment_ || !moment_->seen || moment_->lastRowid < moment_->firstRowid) return 0;
    const unsigned long long span
        = static_cast<unsigned long long>(moment_->lastRowid) - static_cast<unsigned long long>(moment_->firstRowid);
    return span >= static_cast<unsigned long long>(std::numeric_limits<long long>::max())
        ? std::numeric_limits<long long>::max()
        : static_cast<long long>(span) + 1;
}

bool StepCursor::partsCanRun() const
{
    const auto& s = settings();
    if (detail::ScanWays(s) < 2 || sqlite3_threadsafe() == 0 || !moment_ || moment_->wal
        || !detail::LargeEnoughForParts(tableRows(), s))
        return false;
    sqlite3* handle = db_->connection().getHandle();
    // Changes of this connection not yet committed are seen by it alone.
    if (!sqlite3_get_autocommit(handle)) return false;
    const char* file = sqlite3_db_filename(handle, "main");
    return file && *file;
}

int StepCursor::firstScanLimit() const
{
    return detail::FirstScanLimit({ runProgress_, runRows_, expected_ }, settings());
}

double StepCursor::scanShare(int limit) const
{
    return detail::ScanShare(partsWeighed_, limit, settings());
}

bool StepCursor::fewRowsAhead()
{
    // From an end the whole table is ahead.
    if (!runKeyed_ && runRows_ == 0) return false;
    const auto few = detail::FewRowsAhead(tableRows(), scanShare(firstScanLimit()));
    SQLite::Statement count(db_->connection(), sql_->CountAhead(way_ == Way::Forward));
    int i = 1;
    for (std::size_t k = 0; k < keyFields_.size(); ++k, ++i) {
        const dao::Value& v = runRows_ > 0 ? row_[keyFields_[k]] : runKey_[k];
        if (v)
            count.bind(i, *v);
        else
            count.bind(i);
    }
    count.bind(i++, static_cast<int64_t>(runRows_ > 0 ? rowid_ : runRowid_));
    count.bind(i, static_cast<int64_t>(few));
    return count.executeStep() && count.getColumn(0).getInt64() < few;
}

int StepCursor::onProgress(void* cursor)
{
    auto* self = static_cast<StepCursor*>(cursor);
    const auto& s = self->settings();
    self->runProgress_ += detail::StepsBetweenReports(s);
    // Both weighed before the step: nothing here runs SQL on the connection whose step is running.
    const bool scan = detail::TurnToScan({ self->runProgress_, self->runRows_, self->expected_ }, self->tableRows(),
        self->scanShare(self->firstScanLimit()), s);
    self->interrupted_ = scan;
    return scan ? 1 : 0;
}

std::vector<detail::ScanBinding> StepCursor::scanBindings() const
{
    std::vector<detail::ScanBinding> b;
    const std::size_t n = keyFields_.size();
    b.push_back({ ":k", runKeyed_ ? 1 : 0, {} });
    b.push_back({ ":m", runRows_ > 0 ? 1 : 0, {} });
    for (std::size_t i = 0; i < n; ++i) {
        b.push_back({ ":s" + std::to_string(i), std::nullopt, runKeyed_ ? runKey_[i] : dao::Value {} });
        b.push_back({ ":c" + std::to_string(i), std::nullopt, runRows_ > 0 ? row_[keyFields_[i]] : dao::Value {} });
    }
    b.push_back({ ":s" + std::to_string(n), runRowid_, {} });
    b.push_back({ ":c" + std::to_string(n), rowid_, {} });
    return b;
}

std::optional<std::vector<long long>> StepCursor::scanInParts(
    int way, const std::vector<detail::ScanBinding>& bindings, int limit)
{
    if (!detail::SmallEnoughForParts(limit)) return std::nullopt;
    if (!moment_) weigh();
    // The same test as the walk's weighing, of the same moment.
    if (!partsCanRun()) return std::nullopt;
    const auto& s = settings();
    if (s.beforeParts) s.beforeParts();
    sqlite3* handle = db_->connection().getHandle();
    const char* file = sqlite3_db_filename(handle, "main");
    // The parts open the file by name: only while the name names this
    // connection's very file, as it did when the file was opened, can they
    // read what it reads. In rollback mode no other program can commit while
    // the hold lasts, so every part that finds this view reads this moment.
    detail::FileView view;
    view.firstRowid = moment_->firstRowid;
    view.lastRowid = moment_->lastRowid;
    view.pages = moment_->pages;
    if (!db_->bearsItsName() || !detail::ReadFileIdentity(handle, view)) return std::nullopt;
    auto rowids = detail::ScanInParallel(file, partSql_[way], viewSql_, bindings, view, detail::ScanWays(s), limit);
    // Each part found this file under the name while it read; the name still
    // names it now.
    if (!rowids || !detail::StillNamesItsFile(handle)) return std::nullopt;
    return rowids;
}

void StepCursor::startScan(int limit)
{
    const auto& s = settings();
    if (s.batch) limit = std::min(limit, s.batch);
    const int way = way_ == Way::Forward ? 0 : 1;
    // The hold outlives the statement: the next batch reads the same moment.
    running_->tryReset();
    running_->clearBindings();
    if (s.onTurn) s.onTurn();
    const auto bindings = scanBindings();
    SQLite::Statement* st = nullptr;
    if (auto rowids = scanInParts(way, bindings, limit)) {
        // Picked again with the whole test on this connection: the parts'
        // first rows hold the first rows of the table.
        std::string list;
        for (long long r : *rowids)
            list += (list.empty() ? "" : ",") + std::to_string(r);
        pick_ = std::make_unique<SQLite::Statement>(
            db_->connection(), pickHead_[way] + (list.empty() ? "NULL" : list) + pickTail_[way]);
        st = pick_.get();
        ++partedScans_;
    } else {
        st = &prepared(way == 0 ? scanForward_ : scanBack_);
        st->tryReset();
        st->clearBindings();
    }
    for (const auto& b : bindings) {
        if (b.number)
            st->bind(b.name, static_cast<int64_t>(*b.number));
        else if (b.text)
            st->bind(b.name, *b.text);
        else
            st->bind(b.name);
    }
    st->bind(":n", limit);
    running_ = st;
    if (!scanning_) ++scans_;
    scanning_ = true;
    batchRows_ = 0;
    batchLimit_ = limit;
}

bool StepCursor::step()
{
    return detail::Guarded(file_, [&] {
        for (;;) {
            int rc = 0;
            if (runWatched_ && !scanning_) {
                // SQLite reports its progress, so a walk that passes row after
                // row without finding one can go over to a scan midway.
                sqlite3* handle = db_->connection().getHandle();
                // Weighed here, before the step: the progress report runs no SQL.
                if (!moment_) weigh();
                interrupted_ = false;
                sqlite3_progress_handler(
                    handle, detail::StepsBetweenReports(settings()), &StepCursor::onProgress, this);
                rc = running_->tryExecuteStep();
                sqlite3_progress_handler(handle, 0, nullptr, nullptr);
            } else {
                rc = running_->tryExecuteStep();
            }
            if (rc == SQLITE_ROW) break;
            if (rc == SQLITE_DONE) {
                // A full batch may have more rows after it.
                if (scanning_ && batchRows_ == batchLimit_) {
                    startScan(batchLimit_ * 2);
                    continue;
                }
                stop();
                return false;
            }
            // A read stopped by its progress report rolls nothing back.
            if (rc == SQLITE_INTERRUPT && interrupted_) {
                interrupted_ = false;
                if (fewRowsAhead()) {
                    // The rest of the index costs less than a scan: the walk
                    // again from the row it returned last, by its key, as a
                    // scan would go on. Counting the rows again would count
                    // those another program added or changed meanwhile.
                    if (runRows_ > 0)
                        start(prepared(way_ == Way::Forward ? forwardFrom_ : backFrom_), way_, true);
                    else
                        running_->tryReset();
                    if (settings().onTurn) settings().onTurn();
                    runWatched_ = false;
                    continue;
                }
                startScan(firstScanLimit());
                continue;
            }
            throw SQLite::Exception(db_->connection().getHandle(), rc);
        }
        ++runRows_;
        if (scanning_) ++batchRows_;
        // Straight from the statement into the row's own buffers: a long walk
        // makes no string of its own for each value.
        rowid_ = running_->getColumn(0).getInt64();
        row_.resize(fields_.size());
        for (std::size_t i = 0; i < fields_.size(); ++i) {
            // One call into the engine a value: no text pointer is a Null.
            const char* text = running_->getColumn(int(i) + 1).getText(nullptr);
            if (!text) {
                row_[i].reset();
                continue;
            }
            if (!row_[i]) row_[i].emplace();
            // The fields are text: no zero byte inside, so the length needs no
            // second call either.
            row_[i]->assign(text);
        }
        state_ = State::Row;
        empty_ = false;
        return true;
    });
}

void StepCursor::Seek(const std::vector<std::string>& keys)
{
    if (keys.size() != keyFields_.size())
        throw dao::Error(dao::errInvalidArgument, "Seek takes one value for each field of the index.");
    Move move(*this);
    detail::Guarded(file_, [&] {
        stop();
        for (std::size_t i = 0; i < keys.size(); ++i)
            prepared(seek_).bind(int(i) + 1, keys[i]);
        running_ = &prepared(seek_);
        return 0;
    });
    noMatch_ = !step();
    // The equality statement cannot go on past its key: the next move re-keys.
    stop();
    if (noMatch_) {
        state_ = State::Eof;
        empty_ = false;
    }
}

void StepCursor::SeekAtLeast(const std::vector<std::string>& keys)
{
    if (keys.empty() || keys.size() > keyFields_.size())
        throw dao::Error(dao::errInvalidArgument, "Seek takes one value for each of the first fields of the index.");
    Move move(*this);
    detail::Guarded(file_, [&] {
        stop();
        atLeast_.resize(keyFields_.size());
        auto& st = atLeast_[keys.size() - 1];
        if (!st) st = std::make_unique<SQLite::Statement>(db_->connection(), sql_->AtLeast(keys.size()));
        for (std::size_t i = 0; i < keys.size(); ++i)
            st->bind(int(i) + 1, keys[i]);
        running_ = st.get();
        way_ = Way::Forward;
        return 0;
    });
    // Every later row in index order also passes the test, so the statement
    // simply goes on for MoveNext.
    noMatch_ = !step();
    if (noMatch_) {
        state_ = State::Eof;
        empty_ = false;
    }
}

void StepCursor::MoveFirst()
{
    Move move(*this);
    detail::Guarded(file_, [&] {
        start(prepared(forwardAll_), Way::Forward, false);
        return 0;
    });
    if (!step()) noRowAtEnd(State::Eof);
}

void StepCursor::MoveLast()
{
    Move move(*this);
    detail::Guarded(file_, [&] {
        start(prepared(backAll_), Way::Back, false);
        return 0;
    });
    if (!step()) noRowAtEnd(State::Bof);
}

void StepCursor::MoveNext()
{
    if (EOF_()) throw noCurrent();
    Move move(*this);
    const bool fromStart = state_ == State::Bof;
    if (fromStart || way_ != Way::Forward) {
        detail::Guarded(file_, [&] {
            start(prepared(fromStart ? forwardAll_ : forwardFrom_), Way::Forward, !fromStart);
            return 0;
        });
    }
    if (!step()) {
        state_ = State::Eof;
        // Without a filter nothing from the start means an empty table.
        empty_ = fromStart && !filtered_;
    }
}

void StepCursor::MovePrevious()
{
    if (BOF()) throw noCurrent();
    Move move(*this);
    const bool fromEnd = state_ == State::Eof;
    if (fromEnd || way_ != Way::Back) {
        detail::Guarded(file_, [&] {
            start(prepared(fromEnd ? backAll_ : backFrom_), Way::Back, !fromEnd);
            return 0;
        });
    }
    if (!step()) {
        state_ = State::Bof;
        empty_ = fromEnd && !filtered_;
    }
}

long long StepCursor::Bookmark() const
{
    if (state_ != State::Row || empty_) throw noCurrent();
    return rowid_;
}

void StepCursor::SetBookmark(long long bookmark)
{
    Move move(*this);
    detail::Guarded(file_, [&] {
        stop();
        prepared(byRowid_).bind(1, static_cast<int64_t>(bookmark));
        running_ = &prepared(byRowid_);
        return 0;
    });
    const bool found = step();
    // One row at most: the next move re-keys from it.
    stop();
    if (!found)
        throw dao::Error(dao::errInvalidBookmark, "Not a valid bookmark: the row is no longer in the table.", file_);
}

dao::Value StepCursor::GetValue(const std::string& field) const
{
    if (state_ != State::Row || empty_) throw noCurrent();
    return row_[fieldIndex(field)];
}

const dao::Value& StepCursor::ValueAt(int position) const
{
    if (state_ != State::Row || empty_) throw noCurrent();
    return row_.at(std::size_t(position));
}

} // namespace dao
