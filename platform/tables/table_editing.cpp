// Changing a table: the edit buffer, settling, posting, cancelling and deleting.
#include <QDate>
#include <QStringList>
#include <algorithm>

#include "datasource.h"
#include "shortdate.h"
#include "table.h"
#include "tableerror.h"

namespace tables {

namespace {

// A text cut to a width counted in characters (a surrogate pair is one character).
QString cutToWidth(const QString& text, int width) {
    if (width <= 0) return text;
    qsizetype i = 0;
    for (int count = 0; i < text.size(); ++count) {
        if (count == width) return text.left(i);
        i += (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) ? 2
                                                                                                : 1;
    }
    return text;
}

// A date edit left empty shows only blanks and its separators ("  /  /  ").
bool isBlankDate(const QString& text, QChar separator) {
    for (QChar c : text)
        if (!c.isSpace() && c != separator && c != QLatin1Char('_')) return false;
    return true;
}

QString displayDate(std::string_view iso) {
    const QString text = QString::fromUtf8(iso.data(), qsizetype(iso.size()));
    const QDate date = QDate::fromString(text, Qt::ISODate);
    return date.isValid() ? ShortDateFormat::program().format(date) : text;
}

}  // namespace

QString Table::fieldText(const Field& field) const {
    const size_t position = size_t(field.position());
    if (state_ == TableState::Edit || state_ == TableState::Insert) {
        if (editNulls_[position]) return {};
        const QString& value = editValues_[position];
        if (field.DataType() == FieldType::Date) return displayDate(value.toStdString());
        return value;
    }
    if (!Active() || !hasCurrent_) return {};
    const int column = fieldColumns_[position];
    if (current_.nulls[size_t(column)]) return {};
    const std::string_view raw = current_.value(column);
    if (field.DataType() == FieldType::Date) return displayDate(raw);
    return storedText(raw);
}

bool Table::fieldIsNull(const Field& field) const {
    const size_t position = size_t(field.position());
    if (state_ == TableState::Edit || state_ == TableState::Insert)
        return editNulls_[position] ||
               (field.DataType() == FieldType::Text && editValues_[position].isEmpty());
    if (!Active() || !hasCurrent_) return true;
    const int column = fieldColumns_[position];
    return current_.nulls[size_t(column)] || current_.value(column).empty();
}

// What a field given `text` stores: a date as ISO text (NULL when blank), other text cut to the
// field's width.
Table::StoredValue Table::storedValueOf(const Field& field, const QString& text) {
    if (field.DataType() != FieldType::Date) return {cutToWidth(text, field.Size()), false};
    const ShortDateFormat format = ShortDateFormat::program();
    if (isBlankDate(text, format.separator)) return {QString(), true};
    const auto date = convertShortDate(text, format, QDate::currentDate());
    if (!date) throw TableError(messages::invalidDate.arg(text));
    return {date->toString(Qt::ISODate), false};
}

void Table::setFieldText(Field& field, const QString& text) {
    if (state_ != TableState::Edit && state_ != TableState::Insert)
        throw TableError(messages::notEditing);
    const size_t position = size_t(field.position());
    StoredValue stored = storedValueOf(field, text);
    editNulls_[position] = stored.isNull ? 1 : 0;
    editValues_[position] = std::move(stored.text);
    if (!editSet_.empty()) editSet_[position] = 1;
    modified_ = true;
    notifyFieldChanged(&field);
}

void Table::clearField(Field& field) {
    if (state_ != TableState::Edit && state_ != TableState::Insert)
        throw TableError(messages::notEditing);
    const size_t position = size_t(field.position());
    editValues_[position].clear();
    editNulls_[position] = field.DataType() == FieldType::Date ? 1 : 0;
    if (!editSet_.empty()) editSet_[position] = 1;
    modified_ = true;
    notifyFieldChanged(&field);
}

void Table::clearEditBuffer() {
    editValues_.clear();
    editNulls_.clear();
    editSet_.clear();
    modified_ = false;
}

void Table::Append() {
    checkActive();
    settle();
    beforeInsert_ = current_;
    hadCurrentBeforeInsert_ = hasCurrent_;
    clearEditBuffer();
    editValues_.assign(fields_.size(), QString());
    editNulls_.assign(fields_.size(), 0);
    for (Field* field : fields_)
        if (field->DataType() == FieldType::Date) editNulls_[size_t(field->position())] = 1;
    setState(TableState::Insert);
    notifyDataSetChanged();
}

void Table::Edit() {
    checkActive();
    if (state_ == TableState::Edit || state_ == TableState::Insert) return;
    settle();
    if (!hasCurrent_) First();
    if (!hasCurrent_) {
        Append();
        return;
    }
    // Edit what the file holds now: another table object on the file may have changed it.
    if (!readRow(current_.rowid, current_))
        throw TableError(file_->label() + QStringLiteral(": Record/Key deleted"));
    editValues_.assign(fields_.size(), QString());
    editNulls_.assign(fields_.size(), 0);
    editSet_.assign(fields_.size(), 0);
    for (Field* field : fields_) {
        const size_t position = size_t(field->position());
        const int column = fieldColumns_[position];
        editNulls_[position] = current_.nulls[size_t(column)];
        const std::string_view raw = current_.value(column);
        editValues_[position] = storedText(raw);
    }
    modified_ = false;
    setState(TableState::Edit);
}

void Table::Post() {
    checkActive();
    if (state_ == TableState::Edit || state_ == TableState::Insert) {
        for (DataSource* source : std::vector<DataSource*>(sources_)) source->updateRecord();
        writeRecord();
    } else if (state_ == TableState::SetKey) {
        setState(TableState::Browse);
    }
}

void Table::CheckBrowseMode() {
    checkActive();
    if (state_ == TableState::Edit || state_ == TableState::Insert) {
        for (DataSource* source : std::vector<DataSource*>(sources_)) source->updateRecord();
        if (modified_)
            writeRecord();
        else
            Cancel();
    } else if (state_ == TableState::SetKey) {
        setState(TableState::Browse);
    }
}

void Table::SetKey() {
    checkActive();
    settle();
    setState(TableState::SetKey);
}

void Table::Cancel() {
    if (state_ == TableState::Edit || state_ == TableState::Insert) {
        if (state_ == TableState::Insert) {
            current_ = beforeInsert_;
            hasCurrent_ = hadCurrentBeforeInsert_;
        }
        clearEditBuffer();
        setState(TableState::Browse);
        notifyDataSetChanged();
    } else if (state_ == TableState::SetKey) {
        setState(TableState::Browse);
    }
}

void Table::bindEditValues(Statement& statement) const {
    for (size_t position = 0; position < fields_.size(); ++position) {
        if (editNulls_[position] && fields_[position]->DataType() == FieldType::Date)
            statement.bindNull(int(position) + 1);
        else
            statement.bindText(int(position) + 1, editValues_[position]);
    }
}

// Writes the fields given a value since the editing began (all of them when none was: a Post
// without changes still writes the record). Leaving the other columns out of the statement
// spares SQLite the upkeep of the indexes over them.
void Table::updateRecord() {
    const bool some = std::find(editSet_.begin(), editSet_.end(), 1) != editSet_.end();
    if (!some) {
        SharedFile::Lease update = file_->statement(updateSql_);
        bindEditValues(*update);
        update->bindInt(int(fields_.size()) + 1, current_.rowid);
        update->run();
        return;
    }
    QStringList assignments;
    for (size_t position = 0; position < fields_.size(); ++position)
        if (editSet_[position])
            assignments << quotedIdentifier(
                               file_->columns()[size_t(fieldColumns_[position])].name) +
                               QStringLiteral(" = ?");
    SharedFile::Lease update = file_->statement(
        QStringLiteral("UPDATE ") + quotedIdentifier(file_->sqlTable()) + QStringLiteral(" SET ") +
        assignments.join(QStringLiteral(", ")) + QStringLiteral(" WHERE rowid = ?"));
    int parameter = 1;
    for (size_t position = 0; position < fields_.size(); ++position) {
        if (!editSet_[position]) continue;
        if (editNulls_[position] && fields_[position]->DataType() == FieldType::Date)
            update->bindNull(parameter++);
        else
            update->bindText(parameter++, editValues_[position]);
    }
    update->bindInt(parameter, current_.rowid);
    update->run();
}

void Table::writeRecord() {
    file_->beginWrite();
    const bool aheadValid = ahead_.generation == file_->generation();
    if (state_ == TableState::Insert) {
        {
            SharedFile::Lease insert = file_->statement(insertSql_);
            bindEditValues(*insert);
            insert->run();
        }
        const std::int64_t rowid = file_->connection().lastInsertRowid();
        file_->wrote();
        // The table stays inserting, its values kept, unless the record is stored and read back
        // whole: a post that fails here takes its record out again.
        RawRow stored;
        try {
            if (!readRow(rowid, stored))
                throw TableError(file_->label() + QStringLiteral(": Record/Key deleted"));
        } catch (...) {
            takeOut(rowid);
            throw;
        }
        file_->countChanged(+1);
        current_ = std::move(stored);
        hasCurrent_ = true;
        // The new record may fall among the rows read ahead: read again from it.
        resetReadAhead();
    } else {
        const std::vector<std::string> keysBefore = keyValues(current_);
        const std::vector<bool> nullsBefore = keyNulls(current_);
        updateRecord();
        if (file_->connection().changes() == 0)
            throw TableError(file_->label() + QStringLiteral(": Record/Key deleted"));
        file_->wrote();
        RawRow stored;
        if (readRow(current_.rowid, stored)) current_ = std::move(stored);
        // The rows after the current one are untouched unless the record moved in the order.
        if (!aheadValid || keyValues(current_) != keysBefore || keyNulls(current_) != nullsBefore)
            resetReadAhead();
    }
    ahead_.generation = file_->generation();
    clearEditBuffer();
    eof_ = bof_ = false;
    setState(TableState::Browse);
    notifyDataSetChanged();
}

// Takes a record just inserted out again. Should that fail too, the file's pending transaction
// is rolled back whole rather than keep a record the table does not know it stored.
void Table::takeOut(std::int64_t rowid) {
    if (!file_->inTransaction()) return;
    try {
        SharedFile::Lease remove = file_->statement(deleteSql_);
        remove->bindInt(1, rowid);
        remove->run();
        file_->wrote();
    } catch (const TableError& failure) {
        writeDetail(failure);
        file_->abandon();
    }
}

void Table::Delete() {
    checkActive();
    if (state_ == TableState::Insert || state_ == TableState::SetKey) {
        Cancel();
        return;
    }
    if (!hasCurrent_) {
        if (file_->recordCount() == 0) throw TableError(messages::emptyDataset);
        First();
    }
    file_->beginWrite();
    const bool aheadValid = ahead_.generation == file_->generation();
    {
        SharedFile::Lease remove = file_->statement(deleteSql_);
        remove->bindInt(1, current_.rowid);
        remove->run();
    }
    const bool removed = file_->connection().changes() > 0;
    file_->wrote();
    if (removed) file_->countChanged(-1);
    clearEditBuffer();
    setState(TableState::Browse);

    // The record that followed becomes current; after the last, the new last one.
    if (aheadValid)
        ahead_.generation = file_->generation();
    else
        resetReadAhead();
    RawRow previous;
    // Where nothing was read ahead (a delete after a search or a bookmark), only the record that
    // takes the deleted one's place is read, and one more; a run of deletes reads ever more.
    if (ahead_.next < ahead_.rows() || readAhead(2)) {
        ahead_.take(ahead_.next++, columnCount_, current_);
        eof_ = bof_ = false;
    } else if (readBackward(previous)) {
        current_ = std::move(previous);
        resetReadAhead();
        eof_ = bof_ = false;
    } else {
        becomeEmpty();
    }
    notifyDataSetChanged();
}

}  // namespace tables
