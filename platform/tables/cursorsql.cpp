/*
 * Builds the SQL a cursor uses to page through a table in key order, with a LIMIT placeholder
 * closing every statement. compared and orderBy produce each key level's comparison placeholder
 * and ORDER BY text, and select joins them into one statement. continuation and findKey build
 * their queries the first time a direction and NULL pattern is asked for and keep them in the
 * mutable maps. They return references into those maps, which stay valid because std::map never
 * moves its elements on insert. Each OrderedQuery lists the key levels to bind, in order, and
 * whether a rowid follows them.
 */
#include "cursorsql.h"

#include <QStringList>
#include <utility>

namespace tables {

CursorSql::CursorSql(QString table, QString selectList, std::vector<KeyColumn> keys)
    : table_(std::move(table)), selectList_(std::move(selectList)), keys_(std::move(keys)) {}

// The placeholder carries the key's collation, so the bound value is compared as the column's
// order compares it: collation PTBR gives "? COLLATE PTBR", an empty collation gives "?".
QString CursorSql::compared(size_t level) const {
    const KeyColumn& key = keys_[level];
    return key.collation.isEmpty() ? QStringLiteral("?")
                                   : QStringLiteral("? COLLATE ") + key.collation;
}

// Example: keys (name with PTBR, date), fromLevel 0, descending gives "name COLLATE PTBR DESC,
// date DESC, rowid DESC"; fromLevel 2 gives only "rowid DESC".
QString CursorSql::orderBy(size_t fromLevel, bool descending) const {
    QStringList parts;
    const QString direction = descending ? QStringLiteral(" DESC") : QString();
    for (size_t level = fromLevel; level < keys_.size(); ++level) {
        const KeyColumn& key = keys_[level];
        QString part = key.column;
        if (!key.collation.isEmpty()) part += QStringLiteral(" COLLATE ") + key.collation;
        parts << part + direction;
    }
    // rowid breaks ties between equal keys, making the order total; the same-keys branch's "rowid
    // > ?" depends on that.
    parts << QStringLiteral("rowid") + direction;
    return parts.join(QStringLiteral(", "));
}

QString CursorSql::select(const QString& where, const QString& order) const {
    QString sql = QStringLiteral("SELECT ") + selectList_ + QStringLiteral(" FROM ") + table_;
    if (!where.isEmpty()) sql += QStringLiteral(" WHERE ") + where;
    // The limit is always the last parameter, after the key values and any rowid.
    return sql + QStringLiteral(" ORDER BY ") + order + QStringLiteral(" LIMIT ?");
}

OrderedQuery CursorSql::first(bool descending) const {
    // No WHERE clause, so only the limit is bound.
    return {select({}, orderBy(0, descending)), {}, false};
}

const std::vector<OrderedQuery>& CursorSql::continuation(bool forward,
                                                         const std::vector<bool>& keyIsNull) const {
    auto& cache = forward ? forward_ : backward_;
    auto it = cache.find(keyIsNull);
    if (it == cache.end())
        it = cache.emplace(keyIsNull, buildContinuation(forward, keyIsNull)).first;
    return it->second;
}

const OrderedQuery& CursorSql::findKey(const std::vector<bool>& keyIsNull) const {
    auto it = findKey_.find(keyIsNull);
    if (it == findKey_.end()) it = findKey_.emplace(keyIsNull, buildFindKey(keyIsNull)).first;
    return it->second;
}

// Branches come nearest first: the same keys with the next rowid, then each level from the last
// key up to the first. keyIsNull needs an entry for every key, since the same-keys branch reads
// them all.
std::vector<OrderedQuery> CursorSql::buildContinuation(bool forward,
                                                       const std::vector<bool>& keyIsNull) const {
    std::vector<OrderedQuery> branches;
    const size_t n = keys_.size();

    // Conditions "the first `levels` keys equal the position's", with their parameters.
    const auto equalPrefix = [&](size_t levels, QStringList& where, std::vector<int>& params) {
        for (size_t level = 0; level < levels; ++level) {
            // "= ?" is never true against NULL, so a NULL level uses IS NULL and binds nothing;
            // keyParams then skips that level.
            if (keyIsNull[level]) {
                where << keys_[level].column + QStringLiteral(" IS NULL");
            } else {
                where << keys_[level].column + QStringLiteral(" = ") + compared(level);
                params.push_back(int(level));
            }
        }
    };

    {  // Same keys, later (or earlier) rowid.
        OrderedQuery query;
        QStringList where;
        equalPrefix(n, where, query.keyParams);
        where << (forward ? QStringLiteral("rowid > ?") : QStringLiteral("rowid < ?"));
        query.bindsRowid = true;
        query.sql = select(where.join(QStringLiteral(" AND ")),
                           forward ? QStringLiteral("rowid") : QStringLiteral("rowid DESC"));
        branches.push_back(std::move(query));
    }

    // Counts n-1 down to 0 without size_t wrapping; with no keys the loop does not run.
    for (size_t level = n; level-- > 0;) {
        const KeyColumn& key = keys_[level];
        const auto addBranch = [&](const QString& condition, bool bindsValue, size_t orderFrom) {
            OrderedQuery query;
            QStringList where;
            // Levels before this one stay equal to the position, and this level moves strictly, so
            // each branch holds only rows past the ones before it.
            equalPrefix(level, where, query.keyParams);
            where << condition;
            if (bindsValue) query.keyParams.push_back(int(level));
            query.sql = select(where.join(QStringLiteral(" AND ")), orderBy(orderFrom, !forward));
            branches.push_back(std::move(query));
        };
        // A backward position at a NULL key adds no branch at that level, because nothing sorts
        // below NULL.
        if (forward) {
            // NULL sorts first: after a NULL key come all non-NULL ones.
            if (keyIsNull[level])
                addBranch(key.column + QStringLiteral(" IS NOT NULL"), false, level);
            else
                addBranch(key.column + QStringLiteral(" > ") + compared(level), true, level);
        } else if (!keyIsNull[level]) {
            addBranch(key.column + QStringLiteral(" < ") + compared(level), true, level);
            // NULL sorts below every value, so these rows come after the smaller values; every row
            // here is NULL at this level, so ordering starts at the next level.
            if (key.nullable) addBranch(key.column + QStringLiteral(" IS NULL"), false, level + 1);
        }
    }
    return branches;
}

// keyIsNull may be shorter than keys_, which finds by a prefix. For example (false, true) gives
// "name = ? AND date IS NULL" with keyParams {0}; an empty vector gives no WHERE clause. The
// ascending full order plus the limit returns the first match.
OrderedQuery CursorSql::buildFindKey(const std::vector<bool>& keyIsNull) const {
    OrderedQuery query;
    QStringList where;
    for (size_t level = 0; level < keyIsNull.size(); ++level) {
        if (keyIsNull[level]) {
            where << keys_[level].column + QStringLiteral(" IS NULL");
        } else {
            where << keys_[level].column + QStringLiteral(" = ") + compared(level);
            query.keyParams.push_back(int(level));
        }
    }
    query.sql = select(where.join(QStringLiteral(" AND ")), orderBy(0, false));
    return query;
}

}  // namespace tables
