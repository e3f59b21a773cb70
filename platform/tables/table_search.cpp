#include "collation.h"
#include "searchstructure.h"
#include "table.h"
#include "tableerror.h"

namespace tables {

std::uint64_t Table::FileGeneration() const { return file_ ? file_->generation() : 0; }

namespace {
// The file's own spelling of each named field; raises for a name the file does not have.
QStringList fileColumns(const SharedFile& file, const QStringList& fields) {
    QStringList columns;
    for (const QString& field : fields) {
        const ColumnInfo* column = nullptr;
        for (const ColumnInfo& c : file.columns())
            if (c.name.compare(field.trimmed(), Qt::CaseInsensitive) == 0) column = &c;
        if (!column) throw TableError(messages::fieldNotFound.arg(field));
        columns << column->name;
    }
    if (columns.isEmpty()) throw TableError(messages::fieldNotFound.arg(QString()));
    return columns;
}
}  // namespace

void Table::AddSearch(const QStringList& fields) {
    checkActive();
    settle();
    const QStringList columns = fileColumns(*file_, fields);
    const QString table = file_->sqlTable();
    // Replaced inside a savepoint: when the new structure cannot be built (a full disk), the old
    // one is back as it was.
    file_->beginWrite();
    {
        Transaction replace(file_->connection(), Transaction::Kind::Savepoint,
                            QStringLiteral("add_search"));
        for (const QString& statement : search::dropStatements(table)) file_->run(statement);
        for (const QString& statement : search::createStatements(table, columns))
            file_->run(statement);
        file_->run(search::rebuildStatement(table));
        replace.commit();
    }
    file_->wrote();
}

bool Table::SearchPresent(const QStringList& fields) const {
    checkActive();
    const std::optional<QStringList> covered =
        search::coveredColumns(file_->connection(), file_->sqlTable());
    return covered && *covered == fileColumns(*file_, fields);
}

namespace {
QString matchFor(const SharedFile& file, const QString& text) {
    return search::matchExpression(file.connection(), file.sqlTable(), searchText(text.trimmed()));
}
}  // namespace

Table::TextMatches Table::FindText(const QString& text, int limit, bool count) {
    checkActive();
    settle();
    TextMatches matches;
    const QString match = matchFor(*file_, text);
    if (match.isEmpty()) return matches;
    const QString index = quotedIdentifier(search::indexName(file_->sqlTable()));
    if (count) {
        auto counted = file_->statement(
            QStringLiteral("SELECT count(*) FROM %1 WHERE %1 MATCH ?1").arg(index));
        counted->bindText(1, match);
        if (counted->step()) matches.total = int(counted->columnInt(0));
        if (matches.total == 0) return matches;
    }
    if (limit <= 0) return matches;
    auto rows = file_->statement(
        QStringLiteral("SELECT rowid FROM %1 WHERE %1 MATCH ?1 ORDER BY rowid LIMIT ?2")
            .arg(index));
    rows->bindText(1, match);
    rows->bindInt(2, limit);
    while (rows->step()) matches.records.push_back(rows->columnInt(0));
    return matches;
}

int Table::CountText(const QString& text, Bookmark from, Bookmark to) {
    checkActive();
    settle();
    const QString match = matchFor(*file_, text);
    if (match.isEmpty()) return 0;
    auto counted = file_->statement(
        QStringLiteral("SELECT count(*) FROM %1 WHERE %1 MATCH ?1 AND rowid BETWEEN ?2 AND ?3")
            .arg(quotedIdentifier(search::indexName(file_->sqlTable()))));
    counted->bindText(1, match);
    counted->bindInt(2, from);
    counted->bindInt(3, to);
    return counted->step() ? int(counted->columnInt(0)) : 0;
}

Table::Bookmark Table::LastBookmark() {
    checkActive();
    settle();
    auto last = file_->statement(QStringLiteral("SELECT coalesce(max(rowid), 0) FROM %1")
                                     .arg(quotedIdentifier(file_->sqlTable())));
    return last->step() ? last->columnInt(0) : 0;
}

}  // namespace tables
