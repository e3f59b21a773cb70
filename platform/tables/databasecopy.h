#pragma once

#include <QByteArray>

namespace tables {

class Connection;

// Copies the database open on `source` (as committed) into a new file `target`, page by page
// with SQLite's online backup, so that a file held with an exclusive lock can be copied through
// its holder's own connection. The copy is a single file in rollback-journal mode, synced to
// disk, with nothing beside it. Refuses a target that exists. On failure the partial copy is
// removed and a TableError says, in the user's words, what went wrong with which file (the
// source's label): "CD.db: o disco está cheio".
void copyDatabase(const Connection& source, const QByteArray& target);

// Copies every page of `source` over the database open on `target` in one transaction of the
// target's (SQLite's online backup), which then holds what the source holds. A failure rolls the
// target back and is raised in the user's words.
void copyPages(const Connection& source, const Connection& target);

}  // namespace tables
