#pragma once

#include <QString>
#include <QStringList>
#include <vector>

#include "fielddef.h"
#include "tableinfo.h"

namespace tables {

class Connection;

// An index the program makes on the table: its name and its key fields, in order. Its keys
// compare text in the program's collation and dates in binary order.
struct IndexExpectation {
    QString name;
    QStringList fields;
};

// The whole of what the program makes in a table file: every column declared as its field, and
// no table, column or index but its own (besides its stamp and its search structure).
struct SchemaExpectation {
    std::vector<FieldDef> fields;
    std::vector<IndexExpectation> indexes;
};

// What judging a file's schema found, each in the user's words naming the file: `problems` keep
// the program from using the file as it is; `notices` it settles by itself when it opens it.
struct SchemaJudgement {
    QStringList problems;
    QStringList notices;
};

// Judges the schema of table `sqlTable` in the file `db` has open against `expected`: the
// declared type of each column, columns, tables and indexes that are not the program's, and the
// definition of each of its indexes that is there. A few rows of the file's catalogue are read,
// however many records it holds. The program's opening and the tables' tool's check both judge
// by it, so that they say the same of a file.
SchemaJudgement judgeSchema(const Connection& db, const QString& sqlTable, const QString& label,
                            const SchemaExpectation& expected);
// The same from the table's columns and indexes as tableColumns and tableIndexes read them
// already.
SchemaJudgement judgeSchema(const Connection& db, const QString& sqlTable, const QString& label,
                            const SchemaExpectation& expected,
                            const std::vector<ColumnRow>& columns,
                            const std::vector<IndexRow>& indexes);

// How the index `indexName` differs from `expected` ("chaves (Artista BINARY), deveriam ser
// (Artista PTBR); único"); empty when it is as the program makes it.
QString indexDifference(const Connection& db, const QString& indexName,
                        const IndexExpectation& expected, const std::vector<FieldDef>& fields);

}  // namespace tables
