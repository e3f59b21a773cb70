#pragma once

#include <QString>
#include <vector>

namespace tables {

class Connection;

// What SQLite's catalogue pragmas say of one table, read through the PRAGMA statements
// themselves: their table-valued forms (pragma_table_info(…) in a SELECT) each set up a virtual
// table on the connection and prepare the same PRAGMA underneath, which is most of the cost of
// opening a file once its schema is read.

struct ColumnRow {
    QString name;
    QString type;  // as declared
};

// One key column of an index: the table's column (empty, and `expression` set, for a key that
// is an expression), its collation and direction.
struct KeyRow {
    QString column;
    bool expression = false;
    int cid = 0;  // the table column's number; negative for the rowid or an expression
    QString collation;
    bool descending = false;
};

struct IndexRow {
    QString name;
    bool unique = false;
    QString origin;  // "c" made by CREATE INDEX, "u" a UNIQUE constraint, "pk" the primary key
    bool partial = false;
    std::vector<KeyRow> keys;  // the key columns alone, in their order
};

// The columns of table `table`, in their order (PRAGMA table_info).
std::vector<ColumnRow> tableColumns(const Connection& db, const QString& table);
// Every index of table `table` with its key columns (PRAGMA index_list, then index_xinfo).
std::vector<IndexRow> tableIndexes(const Connection& db, const QString& table);

}  // namespace tables
