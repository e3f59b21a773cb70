#include "collectionrestore.h"

#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QRegularExpression>

#include "platform/tables/collation.h"
#include "platform/tables/searchstructure.h"
#include "platform/tables/tableerror.h"
#include "platform/tables/tablefile.h"
#include "tablecheck.h"

namespace collection {

namespace {

QString schemaOf(const char* prefix, size_t i) {
    return QStringLiteral("%1%2").arg(QLatin1String(prefix)).arg(i);
}

// SQLite keeps an object's definition as "CREATE TABLE name …" or "CREATE [UNIQUE] INDEX name
// ON …": the same definition in another schema names the schema before the object's name.
QString inSchema(const QString& sql, const QString& schema) {
    static const QRegularExpression head(QStringLiteral("^CREATE (UNIQUE )?(TABLE|INDEX) "));
    const QRegularExpressionMatch match = head.match(sql);
    if (!match.hasMatch()) return {};
    return sql.left(match.capturedEnd()) + tables::quotedIdentifier(schema) + QLatin1Char('.') +
           sql.mid(match.capturedEnd());
}

struct Object {
    QString type;
    QString name;
    QString sql;
};

std::vector<Object> objectsOf(const tables::Connection& db, const QString& schema) {
    tables::Statement list = db.prepare(
        QStringLiteral("SELECT type, name, sql FROM %1.sqlite_master WHERE type IN ('table', "
                       "'index') AND sql IS NOT NULL AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\' "
                       "ORDER BY rowid")
            .arg(tables::quotedIdentifier(schema)));
    std::vector<Object> objects;
    while (list.step())
        objects.push_back({list.columnString(0), list.columnString(1), list.columnString(2)});
    return objects;
}

// Copies a table's records, each keeping its identity (rowid) and so its place in the table's
// own order, where the table has one.
void copyRecords(const tables::Connection& db, const QString& from, const QString& to,
                 const QString& table) {
    QStringList columns;
    tables::Statement info =
        db.prepare(QStringLiteral("SELECT name FROM pragma_table_info(?1, ?2) ORDER BY cid"));
    info.bindText(1, table);
    info.bindText(2, from);
    while (info.step()) columns << tables::quotedIdentifier(info.columnString(0));
    tables::Statement kind = db.prepare(
        QStringLiteral("SELECT wr FROM pragma_table_list WHERE schema = ?1 AND name = ?2"));
    kind.bindText(1, from);
    kind.bindText(2, table);
    const bool withRowid = !(kind.step() && kind.columnInt(0) != 0);
    const QString list =
        (withRowid ? QStringLiteral("rowid, ") : QString()) + columns.join(QStringLiteral(", "));
    const QString name = tables::quotedIdentifier(table);
    db.execute(QStringLiteral("INSERT INTO %1.%2 (%3) SELECT %3 FROM %4.%2%5")
                   .arg(tables::quotedIdentifier(to), name, list, tables::quotedIdentifier(from),
                        withRowid ? QStringLiteral(" ORDER BY rowid") : QString()));
}

void replaceContent(const tables::Connection& db, const QString& from, const QString& to,
                    const catalogue::TableEntry& table) {
    // The search structure is not copied: it is made anew over the restored records, as this
    // version makes it, after the indexes.
    for (const QString& drop : tables::search::dropStatements(table.name, to)) db.execute(drop);
    const auto own = [&](const Object& object) {
        return tables::search::isStructureObject(table.name, object.name);
    };
    for (const Object& object : objectsOf(db, to))
        if (object.type == QLatin1String("table") && !own(object))
            db.execute(
                QStringLiteral("DROP TABLE %1.%2")
                    .arg(tables::quotedIdentifier(to), tables::quotedIdentifier(object.name)));
    const std::vector<Object> objects = objectsOf(db, from);
    // The tables, their records, then the indexes: an index built once over all the records is
    // quicker than one kept up record by record.
    for (const Object& object : objects) {
        if (object.type != QLatin1String("table") || own(object)) continue;
        // A backup from before a field was widened comes back with the field's present width.
        const QString widened =
            object.name.compare(table.name, Qt::CaseInsensitive) == 0
                ? tables::widenedTableSql(db, from, object.name, table.fieldDefs())
                : QString();
        db.execute(inSchema(widened.isEmpty() ? object.sql : widened, to));
        copyRecords(db, from, to, object.name);
    }
    for (const Object& object : objects)
        if (object.type == QLatin1String("index")) db.execute(inSchema(object.sql, to));
    for (const catalogue::SearchEntry& search : catalogue::searchEntries()) {
        if (search.table.compare(table.name, Qt::CaseInsensitive) != 0) continue;
        for (const QString& create :
             tables::search::createStatements(table.name, search.fields, to))
            db.execute(create);
        db.execute(tables::search::rebuildStatement(table.name, to));
    }
    // The indexes were built now, with this installation's collator.
    tables::Statement stamped = db.prepare(
        QStringLiteral("SELECT count(*) FROM %1.sqlite_master WHERE type = 'table' AND name = ?1")
            .arg(tables::quotedIdentifier(to)));
    stamped.bindText(1, QString::fromLatin1(tables::kStampTable));
    if (stamped.step() && stamped.columnInt(0) > 0) {
        tables::Statement update =
            db.prepare(QStringLiteral("UPDATE %1.sonorelo_stamp SET collator = ?1")
                           .arg(tables::quotedIdentifier(to)));
        update.bindText(1, tables::collatorVersion());
        update.run();
    }
}

bool exists(const QByteArray& path) {
    struct stat info {};
    return ::lstat(path.constData(), &info) == 0;
}

}  // namespace

QString nothingRestored() { return QStringLiteral("nada foi restaurado"); }

QStringList backupProblems(const std::vector<TableFile>& sources) {
    QStringList problems;
    for (const TableFile& source : sources)
        problems << checkTableFile(*source.table, source.path, source.label).problems;
    return problems;
}

void restoreCollection(const std::vector<TableFile>& sources,
                       const std::vector<QByteArray>& targets) {
    std::vector<QByteArray> made;
    for (const QByteArray& target : targets)
        if (!exists(target)) made.push_back(target);
    try {
        // The first file of the collection is the main database: a super-journal needs one on
        // disk.
        tables::Connection db(targets.front(), QFile::decodeName(targets.front()),
                              tables::Connection::Mode::ReadWrite, true);
        std::vector<QString> schemas;
        for (size_t i = 0; i < targets.size(); ++i) {
            const QString schema = i == 0 ? QStringLiteral("main") : schemaOf("t", i);
            if (i > 0) db.attach(targets[i], schema, tables::Connection::Mode::ReadWrite);
            db.execute(QStringLiteral("PRAGMA %1.journal_mode=DELETE").arg(schema));
            db.execute(QStringLiteral("PRAGMA %1.synchronous=FULL").arg(schema));
            schemas.push_back(schema);
        }
        for (size_t i = 0; i < sources.size(); ++i) {
            const TableFile& source = sources[i];
            const QByteArray from = source.copy ? source.copy->path() : source.path;
            db.attach(from, schemaOf("b", i),
                      source.copy || source.report.hasLog ? tables::Connection::Mode::ReadOnly
                                                          : tables::Connection::Mode::Snapshot);
        }
        {
            tables::Transaction restore(db);
            for (size_t i = 0; i < sources.size(); ++i)
                replaceContent(db, schemaOf("b", i), schemas[i], *sources[i].table);
            restore.commit();
        }
        // As the program keeps its files: a write-ahead log beside each (the program sets it
        // itself at its next start should this fail).
        for (const QString& schema : schemas) {
            try {
                db.execute(QStringLiteral("PRAGMA %1.journal_mode=WAL").arg(schema));
            } catch (const tables::TableError& error) {
                tables::writeDetail(error);
            }
        }
        db.close();
    } catch (...) {
        // Files this restore made hold nothing of the collection.
        for (const QByteArray& path : made)
            for (const char* suffix : {"", "-journal", "-wal", "-shm"})
                ::unlink((path + suffix).constData());
        throw;
    }
}

}  // namespace collection
