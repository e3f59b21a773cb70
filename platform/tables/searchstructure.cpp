/*
 * Builds the SQL text of a table's search structure and recognises it again in a file's catalogue.
 * createStatements, dropStatements and rebuildStatement only return statements for the caller to
 * run, and they name every object after the table. isStructureObject and coveredColumns rely on
 * those names. coveredColumns takes the covered columns from the stored FTS5 statement and accepts
 * them only when every stored statement equals what createStatements makes for them. textQuery
 * turns a folded text into an FTS5 match expression, and disagreements compares the index against
 * a copy freshly built from the records.
 */
#include "searchstructure.h"

#include <QRegularExpression>
#include <algorithm>
#include <utility>
#include <vector>

#include "collation.h"
#include "connection.h"

namespace tables::search {

namespace {
QString viewName(const QString& table) { return table + QStringLiteral("_busca_texto"); }
QString triggerName(const QString& table, const char* what) {
    return table + QStringLiteral("_busca_") + QLatin1String(what);
}
QString vocabularyName(const QString& table) { return table + QStringLiteral("_busca_termos"); }

QString q(const QString& identifier) { return quotedIdentifier(identifier); }

// "sonorelo_busca(<prefix>"A"), sonorelo_busca(<prefix>"B")"
QString searchForms(const QStringList& columns, const QString& prefix) {
    QStringList forms;
    for (const QString& column : columns)
        forms << QLatin1String(kSearchFunctionName) + QLatin1Char('(') + prefix + q(column) +
                     QLatin1Char(')');
    return forms.join(QStringLiteral(", "));
}

QString quotedList(const QStringList& columns, const QString& prefix = {}) {
    QStringList quoted;
    for (const QString& column : columns) quoted << prefix + q(column);
    return quoted.join(QStringLiteral(", "));
}
}  // namespace

// Every other name of the structure starts with this one, which is what isStructureObject and the
// LIKE in coveredColumns depend on.
QString indexName(const QString& table) { return table + QStringLiteral("_busca"); }

QStringList createStatements(const QString& table, const QStringList& columns,
                             const QString& schema) {
    // Only the created object's name takes the schema. With an empty schema the text is exactly
    // what the catalogue keeps, which is the form coveredColumns compares against.
    const QString in = schema.isEmpty() ? QString() : q(schema) + QLatin1Char('.');
    const QString index = q(indexName(table));
    const QString insertNew =
        QStringLiteral("INSERT INTO %1(rowid, %2) VALUES (new.rowid, %3);")
            .arg(index, quotedList(columns), searchForms(columns, QStringLiteral("new.")));
    // This is FTS5's delete command for a content table, and it must be given the values that were
    // indexed. So the old row's search forms are computed again rather than read from the index.
    const QString deleteOld =
        QStringLiteral("INSERT INTO %1(%1, rowid, %2) VALUES ('delete', old.rowid, %3);")
            .arg(index, quotedList(columns), searchForms(columns, QStringLiteral("old.")));
    // IS NOT treats NULL as a value, so a column going from NULL to text counts as a change. For
    // columns A and B the condition reads `old."A" IS NOT new."A" OR old."B" IS NOT new."B"`.
    QStringList changed;
    for (const QString& column : columns)
        changed << QStringLiteral("old.%1 IS NOT new.%1").arg(q(column));
    return {
        QStringLiteral("CREATE VIEW %1(id, %2) AS SELECT rowid, %3 FROM %4")
            .arg(in + q(viewName(table)), quotedList(columns), searchForms(columns, {}), q(table)),
        QStringLiteral("CREATE VIRTUAL TABLE %1 USING fts5(%2, content=%3, content_rowid=id, "
                       "tokenize='trigram case_sensitive 1', columnsize=0)")
            .arg(in + index, quotedList(columns), q(viewName(table))),
        QStringLiteral("CREATE TRIGGER %1 AFTER INSERT ON %2 BEGIN %3 END")
            .arg(in + q(triggerName(table, "inclui")), q(table), insertNew),
        QStringLiteral("CREATE TRIGGER %1 AFTER DELETE ON %2 BEGIN %3 END")
            .arg(in + q(triggerName(table, "apaga")), q(table), deleteOld),
        QStringLiteral("CREATE TRIGGER %1 AFTER UPDATE ON %2 WHEN %3 BEGIN %4 %5 END")
            .arg(in + q(triggerName(table, "altera")), q(table),
                 changed.join(QStringLiteral(" OR ")), deleteOld, insertNew),
    };
}

// The triggers go first, so none is left naming a dropped index. IF EXISTS lets a partial
// structure be dropped too, and dropping the FTS5 table drops its own _data, _idx and _config
// tables.
QStringList dropStatements(const QString& table, const QString& schema) {
    const QString in = schema.isEmpty() ? QString() : q(schema) + QLatin1Char('.');
    return {
        QStringLiteral("DROP TRIGGER IF EXISTS %1%2").arg(in, q(triggerName(table, "inclui"))),
        QStringLiteral("DROP TRIGGER IF EXISTS %1%2").arg(in, q(triggerName(table, "apaga"))),
        QStringLiteral("DROP TRIGGER IF EXISTS %1%2").arg(in, q(triggerName(table, "altera"))),
        QStringLiteral("DROP TABLE IF EXISTS %1%2").arg(in, q(indexName(table))),
        QStringLiteral("DROP VIEW IF EXISTS %1%2").arg(in, q(viewName(table))),
    };
}

// FTS5's 'rebuild' command empties the index and reads every record back through the view.
QString rebuildStatement(const QString& table, const QString& schema) {
    const QString in = schema.isEmpty() ? QString() : q(schema) + QLatin1Char('.');
    return QStringLiteral("INSERT INTO %1%2(%2) VALUES ('rebuild')").arg(in, q(indexName(table)));
}

// SQLite names are compared without case, so the comparison here ignores it too. For table
// "Discos", "discos_busca_idx" is an object of the structure, while "Discos_buscas" passes the
// prefix test but matches no name.
bool isStructureObject(const QString& table, const QString& name) {
    const QString index = indexName(table);
    // Every name of the structure begins with its index's.
    if (!name.startsWith(index, Qt::CaseInsensitive)) return false;
    for (const QString& own :
         {index, viewName(table), index + QStringLiteral("_data"), index + QStringLiteral("_idx"),
          index + QStringLiteral("_config"), triggerName(table, "inclui"),
          triggerName(table, "apaga"), triggerName(table, "altera")})
        if (name.compare(own, Qt::CaseInsensitive) == 0) return true;
    return false;
}

std::optional<QStringList> coveredColumns(const QString& table,
                                          const std::vector<QStringList>& schemaRows) {
    // The columns are read from the index's own statement; every object's statement must then be
    // exactly what createStatements makes for them.
    QString indexSql;
    // When no row is the index, indexSql stays empty and the match below fails, giving nullopt.
    for (const QStringList& row : schemaRows)
        if (row.value(1).compare(indexName(table), Qt::CaseInsensitive) == 0)
            indexSql = row.value(2);
    // The capture runs up to the last ", content=". For `USING fts5("A", "B", content=...` it
    // captures `"A", "B"`.
    static const QRegularExpression head(QStringLiteral("USING fts5\\((.*), content="));
    const QRegularExpressionMatch match = head.match(indexSql);
    if (!match.hasMatch()) return std::nullopt;
    QStringList columns;
    // Doubled quotes inside an identifier are undone, so `"Ti""tulo"` yields `Ti"tulo`.
    static const QRegularExpression quoted(QStringLiteral("\"((?:[^\"]|\"\")*)\""));
    for (auto it = quoted.globalMatch(match.captured(1)); it.hasNext();)
        columns << it.next().captured(1).replace(QStringLiteral("\"\""), QStringLiteral("\""));
    if (columns.isEmpty()) return std::nullopt;

    // FTS5's own tables are made by FTS5 and not compared.
    const QStringList made = {indexName(table), viewName(table), triggerName(table, "inclui"),
                              triggerName(table, "apaga"), triggerName(table, "altera")};
    QStringList present;
    for (const QStringList& row : schemaRows)
        if (made.contains(row.value(1), Qt::CaseInsensitive)) present << row.value(2);
    const QStringList expected = createStatements(table, columns);
    // The stored statements must match the expected ones in count and in exact text, so one extra
    // trigger or a single differing character means no structure.
    if (present.size() != expected.size()) return std::nullopt;
    for (const QString& statement : expected)
        if (!present.contains(statement)) return std::nullopt;
    return columns;
}

// `_` is a LIKE wildcard, so it is escaped: "T_busca" becomes "T\_busca%".
std::optional<QStringList> coveredColumns(const Connection& db, const QString& table) {
    return coveredColumns(
        table, db.rows(QStringLiteral("SELECT type, name, sql FROM sqlite_master "
                                      "WHERE name LIKE ?1 ESCAPE '\\'"),
                       {indexName(table).replace(QLatin1Char('_'), QStringLiteral("\\_")) +
                        QLatin1Char('%')}));
}

namespace {
// Wraps the text as an FTS5 string, doubling any quote inside it, so the text is searched for
// literally.
QString phrase(QString text) {
    return QLatin1Char('"') + text.replace(QLatin1Char('"'), QStringLiteral("\"\"")) +
           QLatin1Char('"');
}

// The row vocabulary lists each distinct term of the index once. It lives in temp, and IF NOT
// EXISTS lets every later two-character search reuse it.
QString vocabulary(const Connection& db, const QString& table) {
    db.execute(QStringLiteral("CREATE VIRTUAL TABLE IF NOT EXISTS temp.%1 USING fts5vocab(main, "
                              "%2, row)")
                   .arg(q(vocabularyName(table)), q(indexName(table))));
    return QStringLiteral("temp.") + q(vocabularyName(table));
}

// From this many trigrams on, a text is found by a cover of them rather than by their phrase.
constexpr qsizetype kCoverFrom = 5;
}  // namespace

Query textQuery(const Connection& db, const QString& table, const QString& folded) {
    // Counting code points rather than UTF-16 units makes a character outside the BMP count as
    // one.
    const QList<uint> characters = folded.toUcs4();
    if (characters.size() < 2) return {};
    if (characters.size() == 3) return {phrase(folded), {}};
    if (characters.size() == 2) {
        const QString terms = vocabulary(db, table);
        QStringList starting;
        // char(1114111) is the highest code point, so the range holds every term that begins with
        // the two characters. When there are none, the joined match is empty and the query is
        // empty.
        for (const QStringList& row :
             db.rows(QStringLiteral("SELECT term FROM %1 WHERE term >= ?1 AND term < ?1 || "
                                    "char(1114111)")
                         .arg(terms),
                     {folded}))
            starting << phrase(row.value(0));
        return {starting.join(QStringLiteral(" OR ")), {}};
    }

    // A long text: the trigrams that cover it end to end without overlapping (every third, and
    // the last), all required; each record holding them is then checked for the whole text.
    // Fewer lists are read than for the phrase, and no positions.
    const qsizetype trigrams = characters.size() - 2;
    // Four to six characters (two to four trigrams) are searched as a phrase, and seven or more by
    // a cover.
    if (trigrams < kCoverFrom) return {phrase(folded), {}};
    const auto* text = reinterpret_cast<const char32_t*>(characters.constData());
    QStringList cover;
    // With 7 characters there are 5 trigrams, and the loop takes those at 0 and 3. (5-1)%3 is 1,
    // so the last one, at 4, is added. With 9 characters the trigrams are 0, 3 and 6, and 6 is
    // already the last.
    for (qsizetype i = 0; i < trigrams; i += 3) cover << phrase(QString::fromUcs4(text + i, 3));
    if ((trigrams - 1) % 3 != 0) cover << phrase(QString::fromUcs4(text + trigrams - 1, 3));
    return {cover.join(QStringLiteral(" AND ")), folded};
}

std::int64_t disagreements(const Connection& db, const QString& table) {
    const std::optional<QStringList> columns = coveredColumns(db, table);
    // Without a structure the result is -1.
    if (!columns) return -1;
    const QString fresh = QStringLiteral("sonorelo_busca_conferida");
    // Left over when an earlier comparison failed half-way.
    for (const char* name : {"sonorelo_busca_a", "sonorelo_busca_b", "sonorelo_busca_conferida"})
        db.execute(QStringLiteral("DROP TABLE IF EXISTS temp.%1").arg(QLatin1String(name)));
    // The copy has no content= option, so it stores its own terms, built with the same tokenizer
    // as the index.
    db.execute(QStringLiteral("CREATE VIRTUAL TABLE temp.%1 USING fts5(%2, "
                              "tokenize='trigram case_sensitive 1', columnsize=0)")
                   .arg(q(fresh), quotedList(*columns)));
    db.execute(QStringLiteral("INSERT INTO temp.%1(rowid, %2) SELECT id, %2 FROM main.%3")
                   .arg(q(fresh), quotedList(*columns), q(viewName(table))));
    // The instance vocabularies list every occurrence of a term: its record, its column and its
    // offset.
    db.execute(QStringLiteral("CREATE VIRTUAL TABLE temp.sonorelo_busca_a USING "
                              "fts5vocab(main, %1, instance)")
                   .arg(q(indexName(table))));
    db.execute(QStringLiteral("CREATE VIRTUAL TABLE temp.sonorelo_busca_b USING "
                              "fts5vocab(temp, %1, instance)")
                   .arg(q(fresh)));
    const QString entries = QStringLiteral("SELECT term, doc, col, offset FROM temp.%1");
    // Counts the occurrences found on one side only, in both directions. An index missing one
    // occurrence and holding one extra gives 2.
    const std::int64_t count =
        db.queryInt(QStringLiteral("SELECT (SELECT count(*) FROM (%1 EXCEPT %2)) + "
                                   "(SELECT count(*) FROM (%2 EXCEPT %1))")
                        .arg(entries.arg(QStringLiteral("sonorelo_busca_a")),
                             entries.arg(QStringLiteral("sonorelo_busca_b"))));
    // After this cleanup, the temporary tables are dropped without IF EXISTS, since all three were
    // made above.
    for (const char* name : {"sonorelo_busca_a", "sonorelo_busca_b", "sonorelo_busca_conferida"})
        db.execute(QStringLiteral("DROP TABLE temp.%1").arg(QLatin1String(name)));
    return count;
}

}  // namespace tables::search
