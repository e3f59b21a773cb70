#pragma once

#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

#include "data/catalogue.h"

// The backups under backup/ as the window lists them: when each was made, how much room it takes
// and how many records each of its four files holds. Read from the files alone, without taking
// any lock: a backup is single files with nothing beside them.
namespace backuplist {

struct Backup {
    QString name;  // its folder under backup/: "2026-12-13-154210"
    QString path;  // that folder, absolute
    QString when;  // "13/12/2026 15:42:10"; a second backup in the same second adds " (2)"
    // The records of each table, in catalogue order, once counted; none for a file that could
    // not be read.
    std::vector<std::optional<qint64>> records;
    bool counted = false;
    qint64 bytes = 0;
    // What keeps a file from being counted, naming it; empty when every file was.
    QStringList problems;

    std::optional<qint64> recordsOf(catalogue::Name table) const;
};

// The backups, newest first, their records not counted yet: a count reads a whole index of each
// file, which takes a moment on a large collection.
std::vector<Backup> read();

// Counts the records of each of the backup's files.
void count(Backup& backup);

// A size in the user's words: "1,2 MB".
QString shownSize(qint64 bytes);

}  // namespace backuplist
