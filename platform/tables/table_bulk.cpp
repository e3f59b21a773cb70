// Writing many records noted by bookmark in one go: what a loop of going to each record and
// editing or deleting it writes, without reading each record and what follows it on the way.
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
