#pragma once

#include <QDir>
#include <QString>
#include <QTemporaryDir>
#include <map>
#include <memory>
#include <optional>

#include "bench/rawsqlite.h"
#include "data/catalogue.h"

// What the two benchmark programs share: their command line, the choice of figures by name, a
// scratch folder beside the collection for the copies that figures change, and the indexes of
// a folder's files.
namespace benchrun {

struct Options {
    QDir collection;
    QString scratchParent;
    int reps = 5;
    int indexReps = 1;
    QString only;

    // Whether the figure of that name was asked for (all are unless --only says otherwise).
    bool wanted(const char* name) const {
        return only.isEmpty() || QString::fromLatin1(name).contains(only, Qt::CaseInsensitive);
    }
};

// Reads `[--reps N] [--index-reps N] [--only TEXT] [--scratch DIR] DIR` into `options`, whose
// values stand as defaults; checks that DIR holds the four table files. When the line is wrong
// or asks for help, prints `usage` and answers the exit status.
std::optional<int> parse(const QStringList& args, Options& options, const char* usage);

// The copies that figures change, in one folder beside the collection removed at the end.
class Scratch {
  public:
    Scratch(const Options& options, const char* prefix) : options_(options), prefix_(prefix) {}

    // A new empty folder of that name.
    QDir folder(const QString& name);
    // A new folder of that name holding a copy of the collection's four files.
    QDir copyOfCollection(const QString& name);

  private:
    const Options& options_;
    const char* prefix_;
    std::unique_ptr<QTemporaryDir> dir_;
};

// A baseline connection as the engine opens one: the collation, the same pragmas, the schema
// read that takes the lock; and one to each of the four files of a folder, by table name.
std::unique_ptr<rawsql::Db> openBaseline(const QDir& dir, const catalogue::TableEntry& table);
std::map<QString, std::unique_ptr<rawsql::Db>> openBaseline(const QDir& dir);

// Raw SQLite making the fourteen indexes in `dir`, one transaction per file begun at its first
// index, each index dropped first with `dropFirst`; answers the milliseconds from the first
// statement to the last commit.
// With `withSearch`, each file's search structure too, after its indexes, as the program's rebuild
// makes it.
double createIndexes(const QDir& dir, bool dropFirst, bool withSearch = true);

// Drops the fourteen indexes and the search structures of the files in `dir`, committed: a
// collection as an older version left it.
void dropIndexes(const QDir& dir);

// The statements that make a table's search structure, from the records (none for a table
// without one), each object dropped first with `dropFirst`.
std::vector<QString> searchSql(const QString& table, bool dropFirst);

// The CREATE INDEX statements of a folder's files, index by index.
std::map<QString, QString> indexSql(const QDir& dir);

}  // namespace benchrun
