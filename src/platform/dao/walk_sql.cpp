#include "walk_sql.h"

#include "engine_detail.h"
#include "sqlite_support.h"

namespace dao::detail {

WalkSql::WalkSql(const std::string& table, const std::vector<std::string>& fields, const std::vector<int>& keyFields)
    : table_(QuoteId(table))
{
    select_ = "SELECT rowid";
    for (const auto& f : fields)
        select_ += ", " + QuoteId(f);
    select_ += " FROM " + table_;
    for (int k : keyFields)
        keyColumns_.push_back(QuoteId(fields[std::size_t(k)]));
    // The engine's order: the index's fields, then the rowid for equal keys.
    const auto key = orderedKey(keyColumns_);
    ascending_ = key.ascending;
    descending_ = key.descending;
    tuple_ = key.columns;
    marks_ = key.marks;
}

std::string WalkSql::column(std::size_t i) const
{
    return i < keyColumns_.size() ? keyColumns_[i] : std::string("rowid");
}

WalkSql::Walks WalkSql::For(const std::string& condition) const
{
    Walks w;
    const std::string where = condition.empty() ? "" : " WHERE " + condition;
    const std::string also = condition.empty() ? "" : " AND " + condition;
    w.forwardAll = select_ + where + " ORDER BY " + ascending_;
    w.backAll = select_ + where + " ORDER BY " + descending_;
    w.forwardFrom = select_ + " WHERE (" + tuple_ + ") > (" + marks_ + ")" + also + " ORDER BY " + ascending_;
    w.backFrom = select_ + " WHERE (" + tuple_ + ") < (" + marks_ + ")" + also + " ORDER BY " + descending_;
    if (condition.empty()) return w;
    // A scan returns what the walk it finishes would have gone on to return:
    // the walk's own bounds (:k says whether it had any), then only rows past
    // the one it stands on (:m says whether it stands on one) in the order
    // ORDER BY gives, where Null comes first and equal keys go by rowid.
    std::string startNames, past[2];
    const std::size_t n = keyColumns_.size();
    past[0] = "rowid > :c" + std::to_string(n);
    past[1] = "rowid < :c" + std::to_string(n);
    for (std::size_t i = 0; i <= n; ++i)
        startNames += (i ? ", :s" : ":s") + std::to_string(i);
    for (std::size_t j = n; j-- > 0;) {
        const std::string col = keyColumns_[j], v = ":c" + std::to_string(j);
        const std::string same = "(" + col + " = " + v + " OR (" + col + " IS NULL AND " + v + " IS NULL))";
        const std::string later = "(" + col + " > " + v + " OR (" + col + " IS NOT NULL AND " + v + " IS NULL))";
        const std::string earlier = "(" + col + " < " + v + " OR (" + col + " IS NULL AND " + v + " IS NOT NULL))";
        past[0] = "(" + later + " OR (" + same + " AND " + past[0] + "))";
        past[1] = "(" + earlier + " OR (" + same + " AND " + past[1] + "))";
    }
    const std::string from = select_ + " NOT INDEXED WHERE " + condition;
    const std::string bounds[2] = {
        " AND (:k = 0 OR (" + tuple_ + ") > (" + startNames + ")) AND (:m = 0 OR " + past[0] + ") ORDER BY "
            + ascending_ + " LIMIT :n",
        " AND (:k = 0 OR (" + tuple_ + ") < (" + startNames + ")) AND (:m = 0 OR " + past[1] + ") ORDER BY "
            + descending_ + " LIMIT :n",
    };
    w.scanForward = from + bounds[0];
    w.scanBack = from + bounds[1];
    // The same scan over one range of rowids, for a part run on a thread of
    // its own, and over the rowids the parts found, with the test again.
    for (int way = 0; way < 2; ++way) {
        w.part[way] = "SELECT rowid FROM " + table_ + " NOT INDEXED WHERE rowid BETWEEN :lo AND :hi AND " + condition
            + bounds[way];
        w.pickHead[way] = select_ + " NOT INDEXED WHERE rowid IN (";
        w.pickTail[way] = ") AND " + condition + bounds[way];
    }
    return w;
}

std::string WalkSql::Seek() const
{
    std::string equal;
    for (std::size_t i = 0; i < keyColumns_.size(); ++i)
        equal += (i ? " AND " : "") + keyColumns_[i] + " = ?";
    return select_ + " WHERE " + equal + " ORDER BY " + ascending_;
}

std::string WalkSql::ByRowid() const
{
    return select_ + " WHERE rowid = ?";
}

std::string WalkSql::AtLeast(std::size_t keys) const
{
    std::string tuple, marks;
    for (std::size_t i = 0; i < keys; ++i) {
        tuple += (i ? ", " : "") + keyColumns_[i];
        marks += i ? ", ?" : "?";
    }
    return select_ + " WHERE (" + tuple + ") >= (" + marks + ") ORDER BY " + ascending_;
}

std::string WalkSql::PastNullKey(
    bool forward, const std::vector<bool>& nullKey, const std::string& condition, std::vector<int>& binds) const
{
    // Row values compare Null as unknown, while the order puts Null first:
    // the rows past one whose key holds Null (a row written by another
    // program) are spelt out field by field, as the table recordset does.
    const std::size_t n = keyColumns_.size();
    std::string where;
    binds.clear();
    for (std::size_t i = 0; i <= n; ++i) {
        const bool isNull = i < n && nullKey[i];
        std::string term;
        std::vector<int> termBinds;
        for (std::size_t j = 0; j < i; ++j) {
            if (nullKey[j]) {
                term += column(j) + " IS NULL AND ";
            } else {
                term += column(j) + " = ? AND ";
                termBinds.push_back(int(j));
            }
        }
        const int self = i < n ? int(i) : -1;
        if (forward && isNull) {
            term += column(i) + " IS NOT NULL";
        } else if (forward) {
            term += column(i) + " > ?";
            termBinds.push_back(self);
        } else if (isNull) {
            continue; // nothing comes before Null
        } else {
            term += "(" + column(i) + " < ? OR " + column(i) + " IS NULL)";
            termBinds.push_back(self);
        }
        where += (where.empty() ? "(" : " OR (") + term + ")";
        binds.insert(binds.end(), termBinds.begin(), termBinds.end());
    }
    return select_ + " WHERE (" + where + ")" + (condition.empty() ? "" : " AND " + condition) + " ORDER BY "
        + (forward ? ascending_ : descending_);
}

std::string WalkSql::NullAt(std::size_t i, const std::string& condition) const
{
    std::string where;
    for (std::size_t j = 0; j < i; ++j)
        where += keyColumns_[j] + " = ? AND ";
    where += keyColumns_[i] + " IS NULL";
    if (!condition.empty()) where += " AND " + condition;
    return "SELECT 1 FROM " + table_ + " WHERE " + where + " LIMIT 1";
}

std::string WalkSql::AnyRow() const
{
    return "SELECT 1 FROM " + table_ + " LIMIT 1";
}

std::string WalkSql::CountAhead(bool forward) const
{
    return "SELECT count(*) FROM (SELECT 1 FROM " + table_ + " WHERE (" + tuple_ + ") " + (forward ? "> (" : "< (")
        + marks_ + ") ORDER BY " + (forward ? ascending_ : descending_) + " LIMIT ?)";
}

std::string WalkSql::View() const
{
    return "SELECT (SELECT min(rowid) FROM " + table_ + "), (SELECT max(rowid) FROM " + table_
        + "), (SELECT page_count FROM pragma_page_count())";
}

std::string WalkSql::LargestRowid() const
{
    return "SELECT max(rowid) FROM " + table_;
}

} // namespace dao::detail
