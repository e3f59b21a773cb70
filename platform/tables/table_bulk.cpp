// Writing many records noted by bookmark in one go: what a loop of going to each record and
// editing or deleting it writes, without reading each record and what follows it on the way.
#include <QStringList>
#include <algorithm>

#include "table.h"
#include "tableerror.h"

namespace tables {

namespace {

// In the file's own order, so that the writes walk the table's pages forward.
std::vector<Table::Bookmark> inFileOrder(std::vector<Table::Bookmark> records) {
    std::sort(records.begin(), records.end());
    records.erase(std::unique(records.begin(), records.end()), records.end());
    return records;
}

}  // namespace

void Table::SetFieldOfRecords(const std::vector<Bookmark>& records, Field& field,
                              const QString& text) {
    checkActive();
    settle();
    if (field.position() < 0 || size_t(field.position()) >= fields_.size() ||
        fields_[size_t(field.position())] != &field)
        throw TableError(messages::fieldNotFound.arg(field.FieldName()));
    const StoredValue value = storedValueOf(field, text);
    const QString sql =
        QStringLiteral("UPDATE ") + quotedIdentifier(file_->sqlTable()) + QStringLiteral(" SET ") +
        quotedIdentifier(file_->columns()[size_t(fieldColumns_[size_t(field.position())])].name) +
        QStringLiteral(" = ? WHERE rowid = ?");
    file_->beginWrite();
    try {
        SharedFile::Lease update = file_->statement(sql);
        for (Bookmark record : inFileOrder(records)) {
            if (value.isNull)
                update->bindNull(1);
            else
                update->bindText(1, value.text);
            update->bindInt(2, record);
            update->run();
        }
    } catch (...) {
        file_->wrote();
        throw;
    }
    afterBulkWrite();
}

void Table::DeleteRecords(const std::vector<Bookmark>& records) {
    checkActive();
    settle();
    file_->beginWrite();
    int removed = 0;
    try {
        SharedFile::Lease remove = file_->statement(deleteSql_);
        for (Bookmark record : inFileOrder(records)) {
            remove->bindInt(1, record);
            remove->run();
            removed += file_->connection().changes();
        }
    } catch (...) {
        file_->wrote();
        if (removed) file_->countChanged(-removed);
        throw;
    }
    if (removed) file_->countChanged(-removed);
    afterBulkWrite();
}

std::vector<Table::Bookmark> Table::AppendRecords(const std::vector<QStringList>& rows) {
    checkActive();
    settle();
    // Every value is converted before anything is written, so that a date that is no date
    // refuses the whole call.
    std::vector<std::vector<StoredValue>> stored;
    stored.reserve(rows.size());
    for (const QStringList& row : rows) {
        if (size_t(row.size()) != fields_.size())
            throw TableError(
                file_->label() +
                QStringLiteral(": %1 valores para %2 campos").arg(row.size()).arg(fields_.size()));
        std::vector<StoredValue> values;
        values.reserve(fields_.size());
        for (size_t position = 0; position < fields_.size(); ++position)
            values.push_back(storedValueOf(*fields_[position], row[qsizetype(position)]));
        stored.push_back(std::move(values));
    }
    std::vector<Bookmark> added;
    added.reserve(rows.size());
    if (stored.empty()) return added;
    file_->beginWrite();
    try {
        SharedFile::Lease insert = file_->statement(insertSql_);
        for (const std::vector<StoredValue>& values : stored) {
            for (size_t position = 0; position < values.size(); ++position) {
                if (values[position].isNull)
                    insert->bindNull(int(position) + 1);
                else
                    insert->bindText(int(position) + 1, values[position].text);
            }
            insert->run();
            added.push_back(file_->connection().lastInsertRowid());
        }
    } catch (...) {
        file_->wrote();
        if (!added.empty()) file_->countChanged(int(added.size()));
        throw;
    }
    file_->countChanged(int(added.size()));
    afterBulkWrite();
    return added;
}

QStringList Table::FieldValues(const QString& name) {
    checkActive();
    settle();
    Field& field = FieldByName(name);
    const QString sql =
        QStringLiteral("SELECT ") +
        quotedIdentifier(file_->columns()[size_t(fieldColumns_[size_t(field.position())])].name) +
        QStringLiteral(" FROM ") + quotedIdentifier(file_->sqlTable()) +
        QStringLiteral(" ORDER BY rowid");
    QStringList values;
    SharedFile::Lease select = file_->statement(sql);
    while (select->step()) {
        const std::string_view text = select->columnText(0);
        values << QString::fromUtf8(text.data(), qsizetype(text.size()));
    }
    return values;
}

void Table::CommitWrites() {
    checkActive();
    settle();
    if (file_->inTransaction()) file_->commit();
}

void Table::FlushWrites() {
    checkActive();
    settle();
    if (!file_->inTransaction()) return;
    try {
        file_->connection().flushCache();
    } catch (...) {
        file_->abandon();
        throw;
    }
}

void Table::AbandonWrites() {
    checkActive();
    if (file_->inTransaction()) file_->abandon();
}

// Every table object's read-ahead on the file is stale; this one shows its record as the file
// now holds it.
void Table::afterBulkWrite() {
    file_->wrote();
    resetReadAhead();
    RawRow row;
    if (hasCurrent_ && readRow(current_.rowid, row)) {
        current_ = std::move(row);
        notifyDataSetChanged();
    } else {
        goFirst(2);
    }
}

}  // namespace tables
