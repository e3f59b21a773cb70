// Writing many records noted by bookmark in one go: what a loop of going to each record and
// editing or deleting it writes, without reading each record and what follows it on the way.
//
// Each call is one statement, whatever the number of records: the records go to it as a JSON
// array that json_each() turns into rows. Within a transaction every statement that can fail
// half-way is a savepoint, and at every savepoint the search structure (FTS5) writes what it
// holds in memory as a segment of its own, which it must later merge with the others: a
// statement a record made a segment a record, and the merging was most of a cascade's or an
// import's time.
#include <QJsonArray>
#include <QJsonDocument>
#include <QStringList>
#include <algorithm>
#include <limits>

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

// "[3,17,42]"
QByteArray jsonNumbers(const std::vector<Table::Bookmark>& records) {
    QByteArray json;
    json.reserve(qsizetype(records.size()) * 8 + 2);
    json += '[';
    for (size_t i = 0; i < records.size(); ++i) {
        if (i) json += ',';
        json += QByteArray::number(qlonglong(records[i]));
    }
    json += ']';
    return json;
}

// The rows of `records` that json_each(?1) gives, as a subquery of their rowids.
const QString kRowidsIn = QStringLiteral(" WHERE rowid IN (SELECT value FROM json_each(?%1))");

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
        QStringLiteral(" = ?1");
    const std::vector<Bookmark> rows = inFileOrder(records);
    file_->beginWrite();
    try {
        if (!rows.empty()) {
            SharedFile::Lease update = file_->statement(sql + kRowidsIn.arg(2));
            if (value.isNull)
                update->bindNull(1);
            else
                update->bindText(1, value.text);
            const QByteArray json = jsonNumbers(rows);
            update->bindText(2, std::string_view(json.constData(), size_t(json.size())));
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
    const std::vector<Bookmark> rows = inFileOrder(records);
    file_->beginWrite();
    int removed = 0;
    try {
        if (!rows.empty()) {
            SharedFile::Lease remove =
                file_->statement(QStringLiteral("DELETE FROM ") +
                                 quotedIdentifier(file_->sqlTable()) + kRowidsIn.arg(1));
            const QByteArray json = jsonNumbers(rows);
            remove->bindText(1, std::string_view(json.constData(), size_t(json.size())));
            remove->run();
            removed = file_->connection().changes();
        }
    } catch (...) {
        file_->wrote();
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
        // SQLite gives a new record the largest rowid plus one; so do these, unless that would
        // pass the largest rowid there is, where SQLite picks free ones and the records go one
        // statement each to let it.
        const std::int64_t last =
            file_->connection().queryInt(QStringLiteral("SELECT ifnull(max(rowid), 0) FROM ") +
                                         quotedIdentifier(file_->sqlTable()));
        if (last < std::numeric_limits<std::int64_t>::max() - std::int64_t(stored.size()))
            added = appendInOneStatement(stored, last + 1);
        else
            added = appendOneByOne(stored);
    } catch (...) {
        file_->wrote();
        throw;
    }
    file_->countChanged(int(added.size()));
    afterBulkWrite();
    return added;
}

std::vector<Table::Bookmark> Table::appendInOneStatement(
    const std::vector<std::vector<StoredValue>>& stored, Bookmark first) {
    QJsonArray records;
    for (const std::vector<StoredValue>& values : stored) {
        QJsonArray record;
        for (const StoredValue& value : values)
            record.append(value.isNull ? QJsonValue(QJsonValue::Null) : QJsonValue(value.text));
        records.append(record);
    }
    QStringList names, parts;
    for (size_t position = 0; position < fields_.size(); ++position) {
        names << quotedIdentifier(file_->columns()[size_t(fieldColumns_[position])].name);
        parts << QStringLiteral("value ->> %1").arg(position);
    }
    SharedFile::Lease insert =
        file_->statement(QStringLiteral("INSERT INTO ") + quotedIdentifier(file_->sqlTable()) +
                         QStringLiteral(" (rowid, ") + names.join(QStringLiteral(", ")) +
                         QStringLiteral(") SELECT ?2 + key, ") + parts.join(QStringLiteral(", ")) +
                         QStringLiteral(" FROM json_each(?1)"));
    const QByteArray json = QJsonDocument(records).toJson(QJsonDocument::Compact);
    insert->bindText(1, std::string_view(json.constData(), size_t(json.size())));
    insert->bindInt(2, first);
    insert->run();
    std::vector<Bookmark> added;
    added.reserve(stored.size());
    for (size_t i = 0; i < stored.size(); ++i) added.push_back(first + Bookmark(i));
    return added;
}

// A failure leaves the records added before it written, and counted.
std::vector<Table::Bookmark> Table::appendOneByOne(
    const std::vector<std::vector<StoredValue>>& stored) {
    std::vector<Bookmark> added;
    added.reserve(stored.size());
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
        if (!added.empty()) file_->countChanged(int(added.size()));
        throw;
    }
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
