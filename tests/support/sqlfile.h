#pragma once

// Looking into table files from a test through the program's own connection type, as a
// maintainer would with the stock shell: a query's rows, one column of them, a statement run.
#include <QFile>
#include <QStringList>
#include <vector>

#include "platform/tables/connection.h"
#include "platform/tables/tableerror.h"

namespace sqlfile {

using Mode = tables::Connection::Mode;

// Every row of the query, each column as text (a NULL as a null QString).
inline std::vector<QStringList> rows(const QString& path, const QString& sql,
                                     Mode mode = Mode::ReadOnly) {
    return tables::Connection(QFile::encodeName(path), path, mode).rows(sql);
}

// The first column of every row of the query.
inline QStringList column(const QString& path, const QString& sql, Mode mode = Mode::ReadOnly) {
    QStringList values;
    for (const QStringList& row : rows(path, sql, mode)) values << row.value(0);
    return values;
}

// The first column of the first row, as a number.
inline qint64 number(const QString& path, const QString& sql, Mode mode = Mode::ReadOnly) {
    return column(path, sql, mode).value(0).toLongLong();
}

// Runs SQL that returns nothing on a file opened for writing (made when `create`).
inline void run(const QString& path, const QString& sql, bool create = false) {
    tables::Connection db(QFile::encodeName(path), path, Mode::ReadWrite, create);
    db.execute(sql);
    db.close();
}

}  // namespace sqlfile
