#pragma once

#include <QByteArray>
#include <QString>

struct sqlite3;

namespace tables {

// Copies the database open on `source` (as committed) into a new file `target`, page by page
// with SQLite's online backup, so that a file held with an exclusive lock can be copied through
// its holder's own connection. The copy is a single file in rollback-journal mode, synced to
// disk, with nothing beside it. Refuses a target that exists. On failure the partial copy is
// removed and a TableError says, in the user's words, what went wrong with which file:
// "`label`: <why>".
void copyDatabase(sqlite3* source, const QByteArray& target, const QString& label);

// The user's words for why writing a file failed, from SQLite's result code (a full disk, a
// read-only place, an I/O error), or SQLite's own words for anything else.
QString writeFailureText(int sqliteCode, const QString& sqliteText);

}  // namespace tables
