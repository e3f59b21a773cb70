#include "tableinfo.h"

#include "connection.h"

namespace tables {

std::vector<ColumnRow> tableColumns(const Connection& db, const QString& table) {
    std::vector<ColumnRow> columns;
    // cid, name, type, notnull, dflt_value, pk
    Statement info = db.prepare(QStringLiteral("PRAGMA table_info(") + quotedIdentifier(table) +
                                QLatin1Char(')'));
    while (info.step()) columns.push_back({info.columnString(1), info.columnString(2)});
    return columns;
}

std::vector<IndexRow> tableIndexes(const Connection& db, const QString& table) {
    std::vector<IndexRow> indexes;
    {
        // seq, name, unique, origin, partial
        Statement list = db.prepare(QStringLiteral("PRAGMA index_list(") + quotedIdentifier(table) +
                                    QLatin1Char(')'));
        // The list statement lives in its own scope, so it is finished and gone before any
        // index_xinfo statement is prepared.
        while (list.step())
            indexes.push_back({list.columnString(1),
                               list.columnInt(2) != 0,
                               list.columnString(3),
                               list.columnInt(4) != 0,
                               {}});
    }
    for (IndexRow& index : indexes) {
        // seqno, cid, name, desc, coll, key
        Statement keys = db.prepare(QStringLiteral("PRAGMA index_xinfo(") +
                                    quotedIdentifier(index.name) + QLatin1Char(')'));
        while (keys.step()) {
            // index_xinfo also lists the columns an index carries besides its keys, such as the
            // rowid; key is 1 only for the key columns.
            if (keys.columnInt(5) != 1) continue;
            // A NULL column name marks a key that is an expression.
            index.keys.push_back({keys.columnString(2), keys.columnIsNull(2),
                                  int(keys.columnInt(1)), keys.columnString(4),
                                  keys.columnInt(3) != 0});
        }
    }
    return indexes;
}

}  // namespace tables
