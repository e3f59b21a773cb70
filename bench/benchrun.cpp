/*
 * Implements the shared benchmark plumbing. It parses the command line into Options, makes a
 * scratch temporary folder on first use for copies of the collection, and provides raw-SQLite
 * helpers over the catalogue's tables. parse must succeed before Scratch or the helpers run,
 * because they read options.collection. openBaseline opens one connection per catalogue table.
 * createIndexes, dropIndexes and indexSql each walk the catalogue's table, index and search
 * entries, and run or read SQL on those connections.
 */
#include "benchrun.h"

#include <QFileInfo>
#include <cstdio>
#include <stdexcept>
#include <vector>

#include "bench/collectionfiles.h"
#include "bench/figures.h"
#include "bench/rawsqlite.h"
#include "data/catalogue.h"
#include "platform/tables/searchstructure.h"
#include "platform/tables/statement.h"

namespace benchrun {

// Answers nullopt when the run should go on, and otherwise the exit status: 0 for help, 2 for a
// malformed line, 1 for a folder without all its table files. Fields of options not named on the
// line keep the values they came in with.
std::optional<int> parse(const QStringList& args, Options& options, const char* usage) {
    QString dirName;
    for (qsizetype i = 1; i < args.size(); ++i) {
        const QString& arg = args[i];
        // Takes the next argument as a positive integer. A missing next argument, a non-number, or
        // zero and below all count as bad. For example `--reps 0` writes 0 into reps and makes
        // parse answer 2.
        const auto number = [&](int& into) {
            bool ok = false;
            into = i + 1 < args.size() ? args[++i].toInt(&ok) : 0;
            return ok && into > 0;
        };
        if (arg == QLatin1String("-h") || arg == QLatin1String("--help")) {
            std::fputs(usage, stderr);
            return 0;
        }
        // The final else catches several cases: a flag that needs a value but comes last, a second
        // positional argument, and any unknown dash option. All of them make ok false.
        bool ok = true;
        if (arg == QLatin1String("--reps"))
            ok = number(options.reps);
        else if (arg == QLatin1String("--index-reps"))
            ok = number(options.indexReps);
        else if (arg == QLatin1String("--only") && i + 1 < args.size())
            options.only = args[++i];
        else if (arg == QLatin1String("--scratch") && i + 1 < args.size())
            options.scratchParent = args[++i];
        else if (!arg.startsWith(QLatin1Char('-')) && dirName.isEmpty())
            dirName = arg;
        else
            ok = false;
        if (!ok) {
            std::fputs(usage, stderr);
            return 2;
        }
    }
    if (dirName.isEmpty()) {
        std::fputs(usage, stderr);
        return 2;
    }
    // Made absolute so that Scratch can take the collection's parent folder even when DIR was
    // given as a relative path.
    options.collection = QDir(QFileInfo(dirName).absoluteFilePath());
    // presentTableFiles lists only the files it finds, so a folder missing any catalogue table
    // gives a smaller count and fails here.
    if (collectionfiles::presentTableFiles(options.collection).size() !=
        qsizetype(catalogue::tableEntries().size())) {
        std::fprintf(stderr,
                     "%s does not hold the four table files; make it with sonorelo-generate\n",
                     qPrintable(options.collection.absolutePath()));
        return 1;
    }
    return std::nullopt;
}

// The temporary folder is made on the first call and reused afterwards, and each name becomes a
// subfolder of it. mkpath also succeeds when the subfolder already exists. QTemporaryDir removes
// the whole tree when dir_ is destroyed.
QDir Scratch::folder(const QString& name) {
    if (!dir_) {
        // Without --scratch, the folder goes beside the collection, in the parent of its absolute
        // path. QTemporaryDir replaces the trailing XXXXXX with a unique string.
        const QString parent = options_.scratchParent.isEmpty()
                                   ? QFileInfo(options_.collection.absolutePath()).absolutePath()
                                   : options_.scratchParent;
        dir_ = std::make_unique<QTemporaryDir>(parent + QLatin1Char('/') + QLatin1String(prefix_) +
                                               QStringLiteral("-XXXXXX"));
        if (!dir_->isValid())
            throw std::runtime_error("cannot make a scratch folder in " + parent.toStdString());
    }
    QDir dir(dir_->path());
    if (!dir.mkpath(name)) throw std::runtime_error("cannot make " + name.toStdString());
    return QDir(dir.absoluteFilePath(name));
}

// Copies each catalogue table file, and its -wal file when present, into the subfolder.
// QFile::copy does not overwrite, so an existing target makes this throw.
QDir Scratch::copyOfCollection(const QString& name) {
    const QDir dir = folder(name);
    collectionfiles::copyTableFiles(options_.collection, dir);
    return dir;
}

std::unique_ptr<rawsql::Db> openBaseline(const QDir& dir, const catalogue::TableEntry& table) {
    auto db = std::make_unique<rawsql::Db>(collectionfiles::tablePath(dir, table));
    db->programPragmas();
    db->readSchema();
    return db;
}

// Keyed by table name, which is how createIndexes finds the connection for each index's table.
std::map<QString, std::unique_ptr<rawsql::Db>> openBaseline(const QDir& dir) {
    std::map<QString, std::unique_ptr<rawsql::Db>> dbs;
    for (const catalogue::TableEntry& table : catalogue::tableEntries())
        dbs[table.name] = openBaseline(dir, table);
    return dbs;
}

std::vector<QString> searchSql(const QString& table, bool dropFirst) {
    std::vector<QString> sql;
    for (const catalogue::SearchEntry& search : catalogue::searchEntries()) {
        if (search.table != table) continue;
        if (dropFirst)
            for (const QString& drop : tables::search::dropStatements(table)) sql.push_back(drop);
        for (const QString& create : tables::search::createStatements(table, search.fields))
            sql.push_back(create);
        sql.push_back(tables::search::rebuildStatement(table));
    }
    return sql;
}

// All SQL is built and all connections are opened before the clock starts, so only execution and
// the commits are timed. sql[i] matches indexEntries()[i] because both come from the same sequence
// in the same order.
double createIndexes(const QDir& dir, bool dropFirst, bool withSearch) {
    auto dbs = openBaseline(dir);
    std::vector<QString> sql;
    for (const catalogue::IndexEntry& index : catalogue::indexEntries())
        sql.push_back(collectionfiles::createIndexSql(index));
    const figures::Clock::time_point start = figures::Clock::now();
    std::map<QString, bool> begun;
    for (size_t i = 0; i < sql.size(); ++i) {
        const catalogue::IndexEntry& index = catalogue::indexEntries()[i];
        rawsql::Db& db = *dbs.at(index.table);
        // The transaction of a table begins at its first index; std::map operator[] yields false
        // for a table not yet seen.
        if (!begun[index.table]) {
            db.exec("BEGIN IMMEDIATE");
            begun[index.table] = true;
        }
        if (dropFirst)
            db.exec(QStringLiteral("DROP INDEX IF EXISTS ") + tables::quotedIdentifier(index.name));
        db.exec(sql[i]);
    }
    if (withSearch)
        for (const catalogue::SearchEntry& search : catalogue::searchEntries())
            for (const QString& statement : searchSql(search.table, dropFirst))
                dbs.at(search.table)->exec(statement);
    // Commits only the connections whose transaction was begun.
    for (auto& [table, db] : dbs)
        if (begun[table]) db->exec("COMMIT");
    return figures::msSince(start);
}

// Each table gets its own connection, closed at the end of the loop body. The drops run without
// BEGIN, so each one is committed as it runs.
void dropIndexes(const QDir& dir) {
    for (const catalogue::TableEntry& table : catalogue::tableEntries()) {
        rawsql::Db db(collectionfiles::tablePath(dir, table));
        db.programPragmas();
        for (const catalogue::IndexEntry& index : catalogue::indexEntries())
            if (index.table == table.name)
                db.exec(QStringLiteral("DROP INDEX IF EXISTS ") +
                        tables::quotedIdentifier(index.name));
        for (const QString& drop : tables::search::dropStatements(table.name)) db.exec(drop);
    }
}

// Keys are the table name, a dot and the index name, for example "CD." followed by the index name,
// so equal index names in two files stay apart.
std::map<QString, QString> indexSql(const QDir& dir) {
    std::map<QString, QString> result;
    for (const catalogue::TableEntry& table : catalogue::tableEntries()) {
        rawsql::Db db(collectionfiles::tablePath(dir, table));
        rawsql::Stmt list(db, "SELECT name, sql FROM sqlite_master WHERE type = 'index'");
        while (list.step()) result[table.name + QLatin1Char('.') + list.qtext(0)] = list.qtext(1);
    }
    return result;
}

}  // namespace benchrun
