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

QString errorList(const QStringList& shown, qint64 total) {
    QString text = shown.join(QStringLiteral("; "));
    if (total > shown.size()) text += QStringLiteral(" (e mais %1)").arg(total - shown.size());
    return text;
}

}  // namespace

QStringList brokenRules(const tables::Connection& view, const QByteArray& path,
                        tables::Connection::Mode mode, const QString& sqlTable) {
    const auto definition = view.rows(
        QStringLiteral("SELECT sql FROM sqlite_master WHERE type = 'table' AND name = ?1"),
        {sqlTable});
    const QString sql = definition.empty() ? QString() : definition.front().value(0);
    const qsizetype open = sql.indexOf(QLatin1Char('('));
    if (open < 0) return {};
    QStringList columns;
    for (const QStringList& column :
         view.rows(QStringLiteral("SELECT name FROM pragma_table_info(?1)"), {sqlTable}))
        columns << tables::quotedIdentifier(column.value(0));
    const QString list = columns.join(QStringLiteral(", "));
    const QString source = QStringLiteral("f.") + tables::quotedIdentifier(sqlTable);

    tables::Connection probe({}, view.label(), tables::Connection::Mode::Memory);
    probe.attach(path, QStringLiteral("f"), mode);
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
        return {QStringLiteral("as regras da tabela %1 estão danificadas (%2): todo registro que "
                               "o programa gravar seria recusado")
                    .arg(sqlTable, error.sqliteText())};
    }
    tables::Statement rowids = probe.prepare(
        QStringLiteral("SELECT rowid FROM %1 WHERE rowid > ?1 ORDER BY rowid LIMIT %2")
            .arg(source)
            .arg(kBatch));
    tables::Statement highest = probe.prepare(QStringLiteral("SELECT max(rowid) FROM main.probe"));

    QStringList shown;
    qint64 broken = 0;
    for (qint64 after = 0;;) {
        qint64 last = after;
        try {
            batch->bindInt(1, after);
            batch->run();
            if (highest.step() && !highest.columnIsNull(0)) last = highest.columnInt(0);
            highest.reset();
        } catch (const tables::TableError& error) {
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
                    if (++broken <= kShown)
                        shown << QStringLiteral("registro %1: %2")
                                     .arg(last)
                                     .arg(refused.sqliteText());
                }
            }
            rowids.reset();
        }
        if (last == after) break;
        probe.execute(QStringLiteral("DELETE FROM main.probe"));
        after = last;
    }
    if (broken == 0) return {};
    const QString breaking =
        broken == 1
            ? QStringLiteral("1 registro viola as regras da tabela %1, e gravá-lo").arg(sqlTable)
            : QStringLiteral("%1 registros violam as regras da tabela %2, e gravá-los")
                  .arg(QString::number(broken), sqlTable);
    return {breaking + QStringLiteral(" de novo falharia: ") + errorList(shown, broken)};
}

}  // namespace collection
