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

Table::TextMatches Table::FindText(const QString& text, int limit) {
    checkActive();
    settle();
    TextMatches matches;
    const QString table = file_->sqlTable();
    const QString match =
        search::matchExpression(file_->connection(), table, searchText(text.trimmed()));
    if (match.isEmpty()) return matches;
    const QString index = quotedIdentifier(search::indexName(table));
    {
        auto count = file_->statement(
            QStringLiteral("SELECT count(*) FROM %1 WHERE %1 MATCH ?1").arg(index));
        count->bindText(1, match);
        if (count->step()) matches.total = int(count->columnInt(0));
    }
    if (matches.total == 0 || limit <= 0) return matches;
    auto rows = file_->statement(
        QStringLiteral("SELECT rowid FROM %1 WHERE %1 MATCH ?1 ORDER BY rowid LIMIT ?2")
            .arg(index));
    rows->bindText(1, match);
    rows->bindInt(2, limit);
    while (rows->step()) matches.records.push_back(rows->columnInt(0));
    return matches;
}

}  // namespace tables
