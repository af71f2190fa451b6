#pragma once
// The SQL text of a cursor's walks over one table in the order of one of
// its indexes: the walks from an end and from a row, the seeks, the scans
// that finish a filtered walk (whole and in parts) and the small probes.
#include <string>
#include <vector>

namespace dao::detail {

class WalkSql {
public:
    // Over `table`, whose columns are `fields` (in order), in the order of
    // the fields at `keyFields`, then the rowid.
    WalkSql(const std::string& table, const std::vector<std::string>& fields, const std::vector<int>& keyFields);

    // The walks and scans under one filter's `condition` (SQL; empty for none).
    struct Walks {
        std::string forwardAll, backAll, forwardFrom, backFrom;
        // The scans, empty without a condition; by way, 0 forward and 1 back.
        std::string scanForward, scanBack;
        // A part's query, and the query that picks what the parts found (its
        // rowids go between head and tail).
        std::string part[2], pickHead[2], pickTail[2];
    };
    Walks For(const std::string& condition) const;

    // The rows whose whole key equals the marks, and the row with a rowid.
    std::string Seek() const;
    std::string ByRowid() const;
    // The rows whose first `keys` key fields are at least the marks.
    std::string AtLeast(std::size_t keys) const;
    // The rows past one whose key holds Null where `nullKey` says, `forward`
    // or back; `binds` gets the key positions (-1: the rowid) the marks take in turn.
    std::string PastNullKey(
        bool forward, const std::vector<bool>& nullKey, const std::string& condition, std::vector<int>& binds) const;
    // A row passing `condition` with Null in key field `i`, the ones before it equal to the marks.
    std::string NullAt(std::size_t i, const std::string& condition) const;
    // Any row at all.
    std::string AnyRow() const;
    // How many rows, up to a limit (the last mark), lie past a row's place (the other marks).
    std::string CountAhead(bool forward) const;
    // The table's first and last rowids and the file's pages.
    std::string View() const;
    // The table's largest rowid.
    std::string LargestRowid() const;

private:
    std::string column(std::size_t i) const;
    std::string table_, select_, ascending_, descending_, tuple_, marks_;
    std::vector<std::string> keyColumns_;
};

} // namespace dao::detail
