#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>

#include "data/catalogue.h"

namespace collection {

// What checking one table file found: its problems (what keeps the program from using it, or
// would make its writes fail), its notices (what the program settles by itself at its next
// start, or what is harmless), and, when they could be read, its record count and the state of
// each of the catalogue's indexes of its table ("iartista presente", "ititulo ausente").
struct TableCheck {
    bool inspected = false;  // the file passed the program's inspection and was read
    QStringList problems;
    QStringList notices;
    // SQLite's own words behind some problems, for whoever looks into them (standard error).
    QStringList details;
    std::optional<qint64> records;
    QStringList indexStates;
    // The search structure of a table that has one: "presente", "ausente" (the program builds
    // it) or "ERRADA"; empty for the others.
    QString searchState;

    // The summary line: "CD.db: 250 registros; índices: iartista presente, …".
    QString summary(const QString& label) const;
};

// Checks the table file at `path` (in the working folder, `label` naming it in messages)
// without changing anything of the folder: a file another copy of the program holds is in use;
// otherwise it looks at it as the program will see it (through its own log;
// a write a crash interrupted is undone on a private copy, never on the file), inspects it as
// the program does before it opens it, and then checks its integrity, its columns, the
// objects that are not the program's, its table's CHECK constraints (which SQLite does not
// enforce on a file it only reads, so a record breaking them, or a damaged rule, would pass
// unseen until a write fails) and its indexes.
TableCheck checkTableFile(const catalogue::TableEntry& table, const QByteArray& path,
                          const QString& label);

}  // namespace collection
