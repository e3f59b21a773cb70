/*
 * Finds the records of a table file that break the table's own rules. It makes the table again,
 * empty, in a database in memory and copies the file's records into it in rowid order, ten
 * thousand at a time. When SQLite refuses a batch for a constraint, the batch is offered again
 * record by record, so each refused record is found and described by its rowid, its key fields and
 * the column the refusal names. The copy is emptied after each batch, so it never holds more than
 * one batch.
 */
#include "rulescheck.h"

#include <sqlite3.h>

#include <memory>

#include "platform/tables/tableerror.h"

namespace collection {

namespace {

// Records offered at a time to the private copy of the table.
constexpr int kBatch = 10000;
// Records breaking the rules named in the problem; the rest are counted.
constexpr int kShown = 5;

// Longer texts are described by their length rather than shown.
constexpr int kShownValue = 20;

// Cuts to the entries shown and counts the rest: eight errors with five shown end in " (e mais
// 3)".
QString errorList(const QStringList& shown, qint64 total) {
    QString text = shown.join(QStringLiteral("; "));
    if (total > shown.size()) text += QStringLiteral(" (e mais %1)").arg(total - shown.size());
    return text;
}

// The column a refusal names: "CHECK constraint failed: Aquisicao" names it or its rule's
// expression, "NOT NULL constraint failed: CD.Titulo" the table and the column.
QString refusedColumn(const QString& sqliteText, const QStringList& columns) {
    // Takes what follows the first ": " and, when it is dotted, its last part: "NOT NULL
    // constraint failed: CD.Titulo" gives "Titulo". A text without ": " gives an empty name, which
    // matches no column.
    QString named = sqliteText.section(QStringLiteral(": "), 1);
    if (named.contains(QLatin1Char('.'))) named = named.section(QLatin1Char('.'), -1);
    for (const QString& column : columns)
        if (column.compare(named, Qt::CaseInsensitive) == 0) return column;
    // Where no column matches exactly, the text may be a rule's expression, such as
    // "length(Titulo) <= 40". The first column in table order whose name appears in it wins.
    for (const QString& column : columns)
        if (named.contains(column, Qt::CaseInsensitive)) return column;
    return {};
}

// A value that breaks a rule: a long text by its length, which is what is wrong with it.
QString shownValue(const QString& value, bool isNull) {
    if (isNull) return QStringLiteral("nada (NULL)");
    // A 35-character title becomes "um texto de 35 caracteres".
    if (value.size() > kShownValue)
        return QStringLiteral("um texto de %1 caracteres").arg(value.size());
    return QStringLiteral("«%1»").arg(value);
}

// A key value, which tells the record: a long text by its beginning.
QString shownKey(const QString& value, bool isNull) {
    if (isNull) return QStringLiteral("nada (NULL)");
    // Unlike shownValue, a key keeps its first twenty characters, which are what tell the record
    // apart.
    if (value.size() > kShownValue) return QStringLiteral("«%1…»").arg(value.left(kShownValue));
    return QStringLiteral("«%1»").arg(value);
}

// "registro 2 (Artista «Ana», Titulo «Bom»): o campo Aquisicao tem «2013m05-15»".
QString describeRecord(const tables::Connection& probe, const QString& source, qint64 rowid,
                       const QStringList& keyFields, const QString& column) {
    QStringList keys;
    for (const QString& key : keyFields) {
        // Each key field is read alone by rowid; the second column, compared with "1", says
        // whether the value is NULL.
        const auto value =
            probe.rows(QStringLiteral("SELECT %1, %1 IS NULL FROM %2 WHERE rowid = ?1")
                           .arg(tables::quotedIdentifier(key), source),
                       {QString::number(rowid)});
        if (!value.empty())
            keys << key + QLatin1Char(' ') +
                        shownKey(value[0].value(0), value[0].value(1) == QLatin1String("1"));
    }
    QString text = QStringLiteral("registro %1").arg(rowid);
    if (!keys.isEmpty()) text += QStringLiteral(" (%1)").arg(keys.join(QStringLiteral(", ")));
    // With no column named by the refusal, only the record is described.
    if (column.isEmpty()) return text;
    const auto value = probe.rows(QStringLiteral("SELECT %1, %1 IS NULL FROM %2 WHERE rowid = ?1")
                                      .arg(tables::quotedIdentifier(column), source),
                                  {QString::number(rowid)});
    if (value.empty()) return text;
    return text +
           QStringLiteral(": o campo %1 tem %2")
               .arg(column, shownValue(value[0].value(0), value[0].value(1) == QLatin1String("1")));
}

}  // namespace

RuleBreaks brokenRules(const tables::Connection& view, const QByteArray& path,
                       tables::Connection::Mode mode, const QString& sqlTable,
                       const QStringList& keyFields) {
    const auto definition = view.rows(
        QStringLiteral("SELECT sql FROM sqlite_master WHERE type = 'table' AND name = ?1"),
        {sqlTable});
    const QString sql = definition.empty() ? QString() : definition.front().value(0);
    // A name with no definition in sqlite_master leaves sql empty, so nothing is checked and no
    // problem is reported.
    const qsizetype open = sql.indexOf(QLatin1Char('('));
    if (open < 0) return {};
    QStringList names, columns;
    for (const QStringList& column :
         view.rows(QStringLiteral("SELECT name FROM pragma_table_info(?1)"), {sqlTable})) {
        names << column.value(0);
        columns << tables::quotedIdentifier(column.value(0));
    }
    const QString list = columns.join(QStringLiteral(", "));
    // The file's table, reached through the schema "f" that the probe connection attaches below.
    const QString source = QStringLiteral("f.") + tables::quotedIdentifier(sqlTable);

    // The file is attached with the view's mode, so the probe reads the same state of it as the
    // view.
    tables::Connection probe({}, view.label(), tables::Connection::Mode::Memory);
    probe.attach(path, QStringLiteral("f"), mode);
    // Kept on the heap so that they are prepared inside the try, where a damaged rule fails, and
    // still used after it.
    std::unique_ptr<tables::Statement> batch, one;
    try {
        // The table's own definition after its name, so that its rules are the file's.
        probe.execute(QStringLiteral("CREATE TABLE main.probe ") + sql.mid(open));
        batch = std::make_unique<tables::Statement>(probe.prepare(
            QStringLiteral("INSERT INTO main.probe (rowid, %1) SELECT rowid, %1 FROM %2 "
                           "WHERE rowid > ?1 ORDER BY rowid LIMIT %3")
                .arg(list, source)
                .arg(kBatch)));
        one = std::make_unique<tables::Statement>(
            probe.prepare(QStringLiteral("INSERT INTO main.probe (rowid, %1) SELECT rowid, %1 "
                                         "FROM %2 WHERE rowid = ?1")
                              .arg(list, source)));
    } catch (const tables::TableError& error) {
        // The rules themselves cannot be made or used, so every record would be refused. One
        // problem says so; SQLite's text goes to the details.
        return {{QStringLiteral("as regras da tabela %1 estão danificadas: todo registro que o "
                                "programa gravar seria recusado; exporte os registros "
                                "(sonorelo-tables export) e importe-os numa coleção nova "
                                "(sonorelo-tables create e import)")
                     .arg(sqlTable)},
                {view.label() + QStringLiteral(": ") + error.sqliteText()}};
    }
    // Reads the same window of rowids straight from the file; it is used only when a batch is
    // refused.
    tables::Statement rowids = probe.prepare(
        QStringLiteral("SELECT rowid FROM %1 WHERE rowid > ?1 ORDER BY rowid LIMIT %2")
            .arg(source)
            .arg(kBatch));
    tables::Statement highest = probe.prepare(QStringLiteral("SELECT max(rowid) FROM main.probe"));

    QStringList shown, sqliteShown;
    qint64 broken = 0;
    // after is the highest rowid handled so far; each round takes the next batch above it.
    for (qint64 after = 0;;) {
        qint64 last = after;
        try {
            batch->bindInt(1, after);
            batch->run();
            // The probe is empty at the start of each round, so its highest rowid is this batch's
            // last. An empty batch gives NULL and leaves last at after.
            if (highest.step() && !highest.columnIsNull(0)) last = highest.columnInt(0);
            highest.reset();
        } catch (const tables::TableError& error) {
            // A constraint failure undoes the whole INSERT statement, so the probe is empty again
            // before the records are offered one by one.
            if (error.primaryCode() != SQLITE_CONSTRAINT) throw;
            // A record of this batch breaks a rule: each is offered alone.
            rowids.bindInt(1, after);
            while (rowids.step()) {
                last = rowids.columnInt(0);
                try {
                    one->bindInt(1, last);
                    one->run();
                } catch (const tables::TableError& refused) {
                    if (refused.primaryCode() != SQLITE_CONSTRAINT) throw;
                    // Every broken record is counted, but only the first five are described.
                    if (++broken <= kShown) {
                        shown << describeRecord(probe, source, last, keyFields,
                                                refusedColumn(refused.sqliteText(), names));
                        sqliteShown << QStringLiteral("registro %1: %2")
                                           .arg(last)
                                           .arg(refused.sqliteText());
                    }
                }
            }
            rowids.reset();
        }
        // No record lay beyond after, so the file is done. With rowids 1 to 25000, the rounds end
        // at 10000, 20000 and 25000, and a fourth round finds nothing.
        if (last == after) break;
        // Emptying the probe keeps max(rowid) true to the next batch and keeps memory bounded.
        probe.execute(QStringLiteral("DELETE FROM main.probe"));
        after = last;
    }
    if (broken == 0) return {};
    const QString breaking =
        broken == 1 ? QStringLiteral(
                          "1 registro viola as regras da tabela %1, e gravá-lo de novo "
                          "falharia; corrija-o: ")
                          .arg(sqlTable)
                    : QStringLiteral(
                          "%1 registros violam as regras da tabela %2, e gravá-los de "
                          "novo falharia; corrija-os: ")
                          .arg(QString::number(broken), sqlTable);
    return {{breaking + errorList(shown, broken)},
            {view.label() + QStringLiteral(": ") + errorList(sqliteShown, broken)}};
}

}  // namespace collection
