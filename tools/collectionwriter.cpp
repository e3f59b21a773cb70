#include "collectionwriter.h"

#include "platform/tables/tableerror.h"
#include "platform/tables/tablefile.h"

namespace tablestool {

CollectionWriter::CollectionWriter(const std::vector<TableFile>& files) {
    try {
        for (size_t i = 0; i < files.size(); ++i) {
            const TableFile& file = files[i];
            // The first file is the main database: a super-journal needs one on disk.
            const QString schema = i == 0 ? QStringLiteral("main") : QStringLiteral("t%1").arg(i);
            if (i == 0)
                db_ =
                    tables::Connection(file.path, file.label, tables::Connection::Mode::ReadWrite);
            else
                db_.attach(file.path, schema, tables::Connection::Mode::ReadWrite);
            db_.execute(QStringLiteral("PRAGMA %1.journal_mode=DELETE").arg(schema));
            db_.execute(QStringLiteral("PRAGMA %1.synchronous=FULL").arg(schema));
            targets_.push_back({file.table, schema, nullptr});
        }
        transaction_ = std::make_unique<tables::Transaction>(db_);
        // A file made for narrower text fields (an older version's) is widened first, within
        // the same transaction as the records.
        for (size_t i = 0; i < files.size(); ++i) {
            const QString& sqlTable = files[i].report.sqlTable;
            const QString widened = tables::widenedTableSql(db_, targets_[i].schema, sqlTable,
                                                            files[i].table->fieldDefs());
            if (!widened.isEmpty())
                tables::redefineTable(db_, targets_[i].schema, sqlTable, widened);
        }
        // Prepared once every file is attached, which would make SQLite prepare them again.
        for (size_t i = 0; i < files.size(); ++i) {
            QStringList columns, placeholders;
            for (const catalogue::FieldEntry& field : files[i].table->fields) {
                columns << tables::quotedIdentifier(field.def.name);
                placeholders << QStringLiteral("?");
            }
            targets_[i].insert = std::make_unique<tables::Statement>(db_.prepare(
                QStringLiteral("INSERT INTO %1.%2 (%3) VALUES (%4)")
                    .arg(targets_[i].schema, tables::quotedIdentifier(files[i].report.sqlTable),
                         columns.join(QStringLiteral(", ")),
                         placeholders.join(QStringLiteral(", ")))));
        }
    } catch (...) {
        close();
        throw;
    }
}

CollectionWriter::~CollectionWriter() { close(); }

CollectionWriter::Target& CollectionWriter::target(const catalogue::TableEntry& table) {
    for (Target& t : targets_)
        if (t.table == &table) return t;
    throw tables::TableError(QStringLiteral("não há arquivo para a tabela ") + table.name);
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

void CollectionWriter::commit() { transaction_->commit(); }

void CollectionWriter::close() {
    if (!db_.isOpen()) return;
    transaction_.reset();  // rolls back what was not committed
    for (Target& t : targets_) t.insert.reset();
    // Back to the write-ahead logs the program keeps; the program sets them itself at its next
    // start should this fail.
    for (const Target& t : targets_) {
        try {
            db_.execute(QStringLiteral("PRAGMA %1.journal_mode=WAL").arg(t.schema));
        } catch (const tables::TableError& error) {
            tables::writeDetail(error);
        }
    }
    try {
        db_.close();
    } catch (const tables::TableError& error) {
        tables::writeDetail(error);
    }
}

}  // namespace tablestool
