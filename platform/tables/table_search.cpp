/*
 * Manages a table file's full-text search structure and runs text searches against it. AddSearch
 * and DropSearch first call checkActive and settle, then replace or remove the structure inside a
 * savepoint between the file's beginWrite and wrote calls. SearchPresent compares the columns the
 * structure covers with the fields it is given. FindText and CountText share textWhere and
 * bindWhere: textWhere writes the WHERE text with ?1 for the index's match expression and, when
 * the query has a contains part, ?2 for instr checks, and bindWhere binds exactly those
 * parameters. Records are identified by rowid, which FindText returns and the bookmarks bound.
 */
#include "collation.h"
#include "searchstructure.h"
#include "table.h"
#include "tableerror.h"

namespace tables {

// Zero when the table has no file open.
std::uint64_t Table::FileGeneration() const { return file_ ? file_->generation() : 0; }

namespace {
// The file's own spelling of each named field; raises for a name the file does not have.
QStringList fileColumns(const SharedFile& file, const QStringList& fields) {
    QStringList columns;
    for (const QString& field : fields) {
        const ColumnInfo* column = nullptr;
        // Each name is trimmed and compared without letter case; there is no break, so when
        // several columns match, the last one wins.
        for (const ColumnInfo& c : file.columns())
            if (c.name.compare(field.trimmed(), Qt::CaseInsensitive) == 0) column = &c;
        if (!column) throw TableError(messages::fieldNotFound.arg(field));
        columns << column->name;
    }
    // An empty field list is refused as well, with an empty name in the message.
    if (columns.isEmpty()) throw TableError(messages::fieldNotFound.arg(QString()));
    return columns;
}
}  // namespace

void Table::AddSearch(const QStringList& fields) {
    checkActive();
    settle();
    // The names are resolved before beginWrite, so an unknown field throws before anything is
    // written.
    const QStringList columns = fileColumns(*file_, fields);
    const QString table = file_->sqlTable();
    // Replaced inside a savepoint: when the new structure cannot be built (a full disk), the old
    // one is back as it was.
    file_->beginWrite();
    {
        Transaction replace(file_->connection(), Transaction::Kind::Savepoint,
                            QStringLiteral("add_search"));
        // Dropping first makes AddSearch a replacement: calling it twice leaves one structure,
        // over the columns of the last call.
        for (const QString& statement : search::dropStatements(table)) file_->run(statement);
        for (const QString& statement : search::createStatements(table, columns))
            file_->run(statement);
        // Fills the new structure from the records already in the table.
        file_->run(search::rebuildStatement(table));
        replace.commit();
    }
    file_->wrote();
}

void Table::DropSearch() {
    checkActive();
    settle();
    file_->beginWrite();
    {
        Transaction drop(file_->connection(), Transaction::Kind::Savepoint,
                         QStringLiteral("drop_search"));
        for (const QString& statement : search::dropStatements(file_->sqlTable()))
            file_->run(statement);
        drop.commit();
    }
    file_->wrote();
}

bool Table::SearchPresent(const QStringList& fields) const {
    checkActive();
    const std::optional<QStringList> covered =
        search::coveredColumns(file_->connection(), file_->sqlTable());
    // The lists must be equal in order, compared in the file's spellings: fields {"b","a"} do not
    // match a structure over a, b. The && skips fileColumns when no structure exists, so an
    // unknown name then gives false instead of throwing.
    return covered && *covered == fileColumns(*file_, fields);
}

namespace {
// The statement's WHERE: the index's query, and where it only narrows the records down, the check
// that one of the columns (their search forms, read through the index) contains the text.
struct TextWhere {
    search::Query query;
    QString sql;
};

TextWhere textWhere(const SharedFile& file, const QString& text) {
    TextWhere where;
    where.query = search::textQuery(file.connection(), file.sqlTable(), searchText(text.trimmed()));
    // An empty query leaves sql empty; every caller tests query.empty() and stops before using it.
    if (where.query.empty()) return where;
    const QString index = quotedIdentifier(search::indexName(file.sqlTable()));
    where.sql = QStringLiteral("%1 MATCH ?1").arg(index);
    // When the match alone is broader than the text, each covered column is checked as well; for
    // an index idx over columns a and b this gives idx MATCH ?1 AND (instr(a, ?2) > 0 OR instr(b,
    // ?2) > 0), with the names quoted.
    if (!where.query.contains.isEmpty()) {
        const std::optional<QStringList> columns =
            search::coveredColumns(file.connection(), file.sqlTable());
        QStringList checks;
        for (const QString& column : columns.value_or(QStringList()))
            checks << QStringLiteral("instr(%1, ?2) > 0").arg(quotedIdentifier(column));
        where.sql +=
            QStringLiteral(" AND (") + checks.join(QStringLiteral(" OR ")) + QLatin1Char(')');
    }
    return where;
}

void bindWhere(Statement& statement, const TextWhere& where) {
    statement.bindText(1, where.query.match);
    // ?2 is bound only when textWhere has written it into the SQL.
    if (!where.query.contains.isEmpty()) statement.bindText(2, where.query.contains);
}
}  // namespace

Table::TextMatches Table::FindText(const QString& text, int limit, bool count) {
    checkActive();
    settle();
    TextMatches matches;
    const TextWhere where = textWhere(*file_, text);
    if (where.query.empty()) return matches;
    const QString index = quotedIdentifier(search::indexName(file_->sqlTable()));
    // With count set, the total is taken first, and the row query is skipped when that total is
    // zero.
    if (count) {
        auto counted = file_->statement(
            QStringLiteral("SELECT count(*) FROM %1 WHERE %2").arg(index, where.sql));
        bindWhere(*counted, where);
        if (counted->step()) matches.total = int(counted->columnInt(0));
        if (matches.total == 0) return matches;
    }
    // A limit of zero or less returns the count alone, with no records.
    if (limit <= 0) return matches;
    auto rows =
        file_->statement(QStringLiteral("SELECT rowid FROM %1 WHERE %2 ORDER BY rowid LIMIT ?3")
                             .arg(index, where.sql));
    bindWhere(*rows, where);
    rows->bindInt(3, limit);
    while (rows->step()) matches.records.push_back(rows->columnInt(0));
    return matches;
}

int Table::CountText(const QString& text, Bookmark from, Bookmark to) {
    checkActive();
    settle();
    const TextWhere where = textWhere(*file_, text);
    if (where.query.empty()) return 0;
    // BETWEEN includes both ends: from 5 to 9 counts the matches among rowids 5 through 9.
    auto counted = file_->statement(
        QStringLiteral("SELECT count(*) FROM %1 WHERE %2 AND rowid BETWEEN ?3 AND ?4")
            .arg(quotedIdentifier(search::indexName(file_->sqlTable())), where.sql));
    bindWhere(*counted, where);
    counted->bindInt(3, from);
    counted->bindInt(4, to);
    return counted->step() ? int(counted->columnInt(0)) : 0;
}

Table::Bookmark Table::LastBookmark() {
    checkActive();
    settle();
    // coalesce turns the NULL max of an empty table into 0.
    auto last = file_->statement(QStringLiteral("SELECT coalesce(max(rowid), 0) FROM %1")
                                     .arg(quotedIdentifier(file_->sqlTable())));
    return last->step() ? last->columnInt(0) : 0;
}

}  // namespace tables
