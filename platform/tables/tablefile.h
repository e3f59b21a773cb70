#pragma once

#include <QDir>
#include <QString>
#include <vector>

#include "fielddef.h"

namespace tables {

class Connection;

// The path of the file `name` in `dir`, its name matched without regard to letter case; the
// path as named when no such file exists.
QString findTableFile(const QDir& dir, const QString& name);

// The same for a name in `folder` (by default the working directory), as the bytes the file
// system knows (neither name need be UTF-8): the path as named when no file matches.
QByteArray findTableFileBytes(const QString& name, const QByteArray& folder = {});

// The SQL that creates the table of a table file: one column per field, text never NULL and
// never longer than its width, dates as 'YYYY-MM-DD' or NULL.
QString createTableSql(const QString& tableName, const std::vector<FieldDef>& fields);
// One column of createTableSql's definition: its name, declared type and check.
QString columnSql(const FieldDef& field);

// A field as a table file declares its column: "VARCHAR(40)" a text 40 wide, "DATE" a date.
FieldDef fieldFromDeclaredType(const QString& column, const QString& declaredType);

// The definition that table `sqlTable` of `schema` gets when a text column narrower than the
// field of the same name in `wanted` is made as wide as that field: the definition
// createTableSql gives the file's own columns, in their order, with the new widths. Empty when
// no column is narrower, and when the table's definition is not the one createTableSql gives
// its columns (a table defined otherwise keeps its own rules).
QString widenedTableSql(const Connection& db, const QString& schema, const QString& sqlTable,
                        const std::vector<FieldDef>& wanted);
// The same from its columns' names and declared types, in their order, as read already; the
// table's definition is read only when a column is narrower.
QString widenedTableSql(const Connection& db, const QString& schema, const QString& sqlTable,
                        const std::vector<QStringList>& columns,
                        const std::vector<FieldDef>& wanted);
// The SQL that defines table `sqlTable` of `schema`; empty when there is no such table.
QString tableDefinition(const Connection& db, const QString& schema, const QString& sqlTable);

// Gives table `sqlTable` of `schema` the definition `definition` (one of widenedTableSql's)
// inside the caller's transaction, the way SQLite's documentation gives for changing a table's
// definition: a new table under another name, every record copied with its rowid (so the
// table's own order and every value stay), the old table dropped, the new one renamed, and the
// old table's indexes made again from their own definitions.
void redefineTable(const Connection& db, const QString& schema, const QString& sqlTable,
                   const QString& definition);

// Creates a new table file holding one empty table, with no secondary index. Refuses (throws
// TableError) when the file exists.
void createTableFile(const QString& path, const QString& tableName,
                     const std::vector<FieldDef>& fields);

}  // namespace tables
