#include "table.h"

#include <QDate>
#include <QDir>
#include <QFileInfo>

#include "commitscheduler.h"
#include "cursorsql.h"
#include "databasecopy.h"
#include "datasource.h"
#include "tableerror.h"
#include "tablefile.h"

namespace tables {

std::string_view RawRow::value(int column) const {
    const int start = column == 0 ? 0 : ends[size_t(column) - 1];
    return std::string_view(bytes).substr(size_t(start), size_t(ends[size_t(column)] - start));
}

void ReadAhead::clear() {
    bytes.clear();
    ends.clear();
    nulls.clear();
    rowids.clear();
    next = 0;
}

void ReadAhead::take(size_t row, int columns, RawRow& into) const {
    const size_t first = row * size_t(columns);
    const int start = first == 0 ? 0 : ends[first - 1];
    const int end = ends[first + size_t(columns) - 1];
    into.rowid = rowids[row];
    into.bytes.assign(bytes, size_t(start), size_t(end - start));
    into.ends.resize(size_t(columns));
    into.nulls.resize(size_t(columns));
    for (int c = 0; c < columns; ++c) {
        into.ends[size_t(c)] = ends[first + size_t(c)] - start;
        into.nulls[size_t(c)] = nulls[first + size_t(c)];
    }
}

Table::Table(QObject* parent) : QObject(parent) {}

Table::~Table() {
    Close();
    for (DataSource* source : std::vector<DataSource*>(sources_)) source->SetDataSet(nullptr);
}

void Table::checkActive() const {
    if (state_ == TableState::Inactive) throw TableError(messages::closedDataset);
}

void Table::SetTableName(const QString& name) {
    if (Active()) throw TableError(messages::openDataset);
    tableName_ = name;
}

void Table::SetExclusive(bool on) {
    if (Active()) throw TableError(messages::openDataset);
    exclusive_ = on;
}

Field* Table::AddField(const FieldDef& def, const QString& objectName) {
    if (Active()) throw TableError(messages::openDataset);
    auto* field = new Field(this, def, int(fields_.size()));
    field->setObjectName(objectName);
    fields_.push_back(field);
    return field;
}

Field* Table::FindField(const QString& name) const {
    for (Field* field : fields_)
        if (field->FieldName().compare(name, Qt::CaseInsensitive) == 0) return field;
    return nullptr;
}

Field& Table::FieldByName(const QString& name) {
    Field* field = FindField(name);
    if (!field) throw TableError(messages::fieldNotFound.arg(name));
    return *field;
}

// The file named by TableName, relative to the working directory and its name matched without
// regard to letter case; as bytes, so that a folder whose name is not UTF-8 is still reached.
QByteArray Table::resolvePath() const { return findTableFileBytes(tableName_); }

void Table::Open() {
    if (Active()) return;
    try {
        FileExpectation expected{QFileInfo(tableName_).completeBaseName(), {}, {}};
        for (Field* field : fields_) {
            expected.columns << field->FieldName();
            expected.fields.push_back(field->definition());
        }
        expected.ownIndexes = ownIndexes_;
        file_ = SharedFile::acquire(resolvePath(), tableName_, exclusive_, expected);
        file_->addUser(this);
        bindFields();
        buildStatements();
        selectOrder(indexName_);
    } catch (...) {
        releaseFile();
        if (dynamicFields_) {
            for (Field* field : fields_) delete field;
            fields_.clear();
            dynamicFields_ = false;
        }
        throw;
    }
    state_ = TableState::Browse;
    // On the first record; a walk that follows reads its own batches.
    goFirst(2);
    notifyStateChanged();
}

void Table::bindFields() {
    const auto& columns = file_->columns();
    columnCount_ = int(columns.size());
    if (fields_.empty()) {
        dynamicFields_ = true;
        for (const ColumnInfo& column : columns) {
            auto* field = new Field(this, fieldFromDeclaredType(column.name, column.declaredType),
                                    int(fields_.size()));
            fields_.push_back(field);
        }
    }
    fieldColumns_.clear();
    for (Field* field : fields_) {
        int found = -1;
        for (int c = 0; c < columnCount_; ++c)
            if (columns[size_t(c)].name.compare(field->FieldName(), Qt::CaseInsensitive) == 0)
                found = c;
        if (found < 0)
            throw TableError(messages::fieldNotFound.arg(field->FieldName()),
                             QStringLiteral("no such column in ") + tableName_);
        fieldColumns_.push_back(found);
    }
}

void Table::buildStatements() {
    const QString table = quotedIdentifier(file_->sqlTable());
    QStringList all, fieldNames, placeholders, assignments;
    for (const ColumnInfo& column : file_->columns()) all << quotedIdentifier(column.name);
    for (int c : fieldColumns_) {
        const QString name = quotedIdentifier(file_->columns()[size_t(c)].name);
        fieldNames << name;
        placeholders << QStringLiteral("?");
        assignments << name + QStringLiteral(" = ?");
    }
    selectList_ = all.join(QStringLiteral(", ")) + QStringLiteral(", rowid");
    selectByRowid_ = QStringLiteral("SELECT ") + selectList_ + QStringLiteral(" FROM ") + table +
                     QStringLiteral(" WHERE rowid = ?");
    insertSql_ = QStringLiteral("INSERT INTO ") + table + QStringLiteral(" (") +
                 fieldNames.join(QStringLiteral(", ")) + QStringLiteral(") VALUES (") +
                 placeholders.join(QStringLiteral(", ")) + QStringLiteral(")");
    updateSql_ = QStringLiteral("UPDATE ") + table + QStringLiteral(" SET ") +
                 assignments.join(QStringLiteral(", ")) + QStringLiteral(" WHERE rowid = ?");
    deleteSql_ = QStringLiteral("DELETE FROM ") + table + QStringLiteral(" WHERE rowid = ?");
}

void Table::releaseFile() {
    if (!file_) return;
    file_->removeUser(this);
    if (exclusive_) file_->releaseExclusiveUser();
    file_.reset();
}

void Table::Close() {
    if (!Active()) return;
    // Closing does not settle: an edit or insert still pending is lost. What was posted is
    // committed now, when no other table object of this program has the file open (one that
    // has goes on gathering its writes until the event loop waits). Closing never fails: a
    // commit that fails is reported here, and the table is closed all the same.
    state_ = TableState::Inactive;
    clearEditBuffer();
    hasCurrent_ = false;
    eof_ = bof_ = true;
    ahead_.clear();
    cursor_.reset();
    try {
        if (file_.use_count() == 1) file_->commit();
    } catch (const TableError& error) {
        commitscheduler::report(error);
    }
    releaseFile();
    if (dynamicFields_) {
        for (Field* field : fields_) delete field;
        fields_.clear();
        dynamicFields_ = false;
    }
    notifyStateChanged();
    notifyDataSetChanged();
}

void Table::CopyFileTo(const QByteArray& target) {
    checkActive();
    settle();
    file_->commit();
    copyDatabase(file_->connection(), target);
}

int Table::RecordCount() {
    checkActive();
    return file_->recordCount();
}

std::optional<int> Table::CountDatesBefore(const QString& field, const QDate& day) {
    checkActive();
    const ColumnInfo* column = nullptr;
    for (const ColumnInfo& candidate : file_->columns())
        if (candidate.name.compare(field, Qt::CaseInsensitive) == 0) column = &candidate;
    if (!column)
        throw TableError(messages::fieldNotFound.arg(field),
                         QStringLiteral("no such column in ") + tableName_);
    // Only the program's own check keeps every value of the column to ten digits and dashes,
    // which compare as the days they name; a column without it may hold any text.
    FieldDef date;
    date.name = column->name;
    date.type = FieldType::Date;
    {
        SharedFile::Lease definition = file_->statement(
            QStringLiteral("SELECT sql FROM sqlite_master WHERE type = 'table' AND name = ?1"));
        definition->bindText(1, file_->sqlTable());
        if (!definition->step() || !definition->columnString(0).contains(columnSql(date)))
            return std::nullopt;
    }
    // Every date the column can hold lies in the years 1 to 9999 ('A' sorts after every digit).
    if (!day.isValid() || day.year() < 1) return 0;
    const QString before = day.year() > 9999 ? QStringLiteral("A") : day.toString(Qt::ISODate);
    // A range of the column's index, where it has one, read as its distinct texts with how many
    // records hold each: a text the check lets through may still name no day (a month 13,
    // 31 April, 29 February of a common year, the year 0), which is told as a walk reading the
    // field tells it, once per text rather than once per record.
    SharedFile::Lease days = file_->statement(
        QStringLiteral("SELECT %2, count(*) FROM %1 WHERE %2 < ?1 GROUP BY %2")
            .arg(quotedIdentifier(file_->sqlTable()), quotedIdentifier(column->name)));
    days->bindText(1, before);
    int count = 0;
    while (days->step())
        if (QDate::fromString(days->columnString(0), Qt::ISODate).isValid())
            count += int(days->columnInt(1));
    return count;
}

bool Table::IsEmpty() {
    checkActive();
    return !hasCurrent_ && file_->recordCount() == 0;
}

void Table::attachSource(DataSource* source) {
    if (std::find(sources_.begin(), sources_.end(), source) == sources_.end())
        sources_.push_back(source);
}

void Table::detachSource(DataSource* source) {
    sources_.erase(std::remove(sources_.begin(), sources_.end(), source), sources_.end());
}

void Table::notifyDataSetChanged() {
    for (DataSource* source : sources_) source->notifyDataSetChanged();
}

void Table::notifyFieldChanged(Field* field) {
    for (DataSource* source : sources_) source->notifyFieldChanged(field);
}

void Table::notifyStateChanged() {
    for (DataSource* source : sources_) source->notifyStateChanged();
}

void Table::setState(TableState state) {
    if (state_ == state) return;
    state_ = state;
    notifyStateChanged();
}

}  // namespace tables
