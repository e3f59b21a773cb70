#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <vector>

#include "tablefiles.h"

namespace collection {

// What a refused or failed restore adds to its reason: "nada foi restaurado".
QString nothingRestored();

// Every file of a backup must be whole before any is brought back: checked as `check` checks a
// collection (see checkTableFile), but for objects that are not the program's, which are
// restored as they are. `sources` are the backup's files, opened for reading. Returns the
// problems found, each naming its file; none when the backup may be restored.
QStringList backupProblems(const std::vector<TableFile>& sources);

// Writes what the backup's four files hold over the collection's four files in one transaction
// across them, as import writes: the collection's files are attached to one connection and kept
// with a rollback journal meanwhile, so that SQLite commits them together through a super-journal
// and a failure or a crash leaves all four as they were. Each file then holds exactly the
// backup's tables (with the records' own identities, in their order) and indexes, built anew;
// afterwards the files go back to their logs and no journal is left beside them. A file of the
// collection that is missing is made. `sources` are the backup's files, opened for reading;
// `targets` the collection's, in the same order. Raises TableError in the user's words.
void restoreCollection(const std::vector<TableFile>& sources,
                       const std::vector<QByteArray>& targets);

}  // namespace collection
