#include "collectionwriter.h"

#include <sqlite3.h>

#include "platform/tables/collation.h"
#include "platform/tables/databasecopy.h"
#include "platform/tables/sqlitedb.h"
#include "platform/tables/tableerror.h"

namespace tablestool {

CollectionWriter::CollectionWriter(const std::vector<TableFile>& files) {
    try {
        for (size_t i = 0; i < files.size(); ++i) {
            const TableFile& file = files[i];
            // The first file is the main database: a super-journal needs one on disk.
            const QString schema = i == 0 ? QStringLiteral("main") : QStringLiteral("t%1").arg(i);
            if (i == 0) {
                const int rc = sqlite3_open_v2(
                    file.path.constData(), &db_,
                    SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_EXRESCODE, nullptr);
                if (rc != SQLITE_OK) tables::raiseSqliteError(db_, file.label);
                // The indexes over the program's collation are kept up by every insert.
                tables::registerCollation(db_);
            } else {
                tables::Statement attach(db_, QStringLiteral("ATTACH ?1 AS ") + schema, file.label);
                attach.bindText(1, std::string_view(file.path.constData(), file.path.size()));
                attach.run();
            }
            run(QStringLiteral("PRAGMA %1.locking_mode=EXCLUSIVE").arg(schema), file.label);
            run(QStringLiteral("PRAGMA %1.journal_mode=DELETE").arg(schema), file.label);
            run(QStringLiteral("PRAGMA %1.synchronous=FULL").arg(schema), file.label);

            targets_.push_back({file.table, schema, file.label, nullptr});
        }
        // Prepared once every file is attached, which would make SQLite prepare them again.
        for (size_t i = 0; i < files.size(); ++i) {
            QStringList columns, placeholders;
            for (const catalogue::FieldEntry& field : files[i].table->fields) {
                columns << tables::quotedIdentifier(field.def.name);
                placeholders << QStringLiteral("?");
            }
            targets_[i].insert = std::make_unique<tables::Statement>(
                db_,
                QStringLiteral("INSERT INTO %1.%2 (%3) VALUES (%4)")
                    .arg(targets_[i].schema, tables::quotedIdentifier(files[i].report.sqlTable),
                         columns.join(QStringLiteral(", ")),
                         placeholders.join(QStringLiteral(", "))),
                files[i].label);
        }
        run(QStringLiteral("BEGIN IMMEDIATE"), targets_.front().label);
        inTransaction_ = true;
    } catch (...) {
        close();
        throw;
    }
}

CollectionWriter::~CollectionWriter() { close(); }

void CollectionWriter::run(const QString& sql, const QString& label) {
    tables::execute(db_, sql, label);
}

CollectionWriter::Target& CollectionWriter::target(const catalogue::TableEntry& table) {
    for (Target& t : targets_)
        if (t.table == &table) return t;
    throw tables::TableError(QStringLiteral("no file for the table ") + table.name);
}

void CollectionWriter::append(const catalogue::TableEntry& table, const QStringList& values) {
    tables::Statement& insert = *target(table).insert;
    for (int i = 0; i < values.size(); ++i) {
        const bool date = table.fields[size_t(i)].def.type == tables::FieldType::Date;
        if (date && values[i].isEmpty())
            insert.bindNull(i + 1);
        else
            insert.bindText(i + 1, values[i]);
    }
    insert.run();
}

void CollectionWriter::commit() {
    const int rc = sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) {
        const QString why = tables::writeFailureText(rc, QString::fromUtf8(sqlite3_errmsg(db_)));
        throw tables::TableError(why);
    }
    inTransaction_ = false;
}

void CollectionWriter::close() {
    if (!db_) return;
    if (inTransaction_) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    for (Target& t : targets_) t.insert.reset();
    // Back to the write-ahead logs the program keeps; the program sets them itself at its next
    // start should this fail.
    for (const Target& t : targets_)
        sqlite3_exec(
            db_, QStringLiteral("PRAGMA %1.journal_mode=WAL").arg(t.schema).toUtf8().constData(),
            nullptr, nullptr, nullptr);
    sqlite3_close(db_);
    db_ = nullptr;
}

}  // namespace tablestool
