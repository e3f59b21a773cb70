#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <functional>

#include "data/catalogue.h"

// Backups of the collection: the four table files copied into a folder of their own,
// backup/AAAA-MM-DD-HHMMSS beside them, the newest few kept. Everything here works on the
// working directory, the collection's folder, whose own name need not be UTF-8.
namespace collectionbackup {

inline constexpr int kKept = 5;
inline constexpr const char* kFolder = "backup";

// The name of a backup made at `when`: "2025-03-07-154210".
QString folderName(const QDateTime& when);
// Whether a folder under backup/ is one of the backups (another folder there is the user's).
bool isBackupName(const QString& name);
// The backups under backup/, oldest first.
QStringList backups();

// Copies one table's file into `target`, a new file (the program through its open table, the
// tool through a read-only connection); raises TableError naming the file and what went wrong.
using CopyOne = std::function<void(const catalogue::TableEntry& table, const QByteArray& target)>;

// Makes a new backup of the four table files, each under its catalogue name, and then removes
// the oldest backups beyond kKept, never `spare`. Returns the path of the backup made. The
// backup is made in a hidden provisional folder of its own and takes its name only once the four
// copies are whole, so a backup cut short is never taken for one; what a killed backup left is
// removed by the next. When it fails nothing is left of it and a TableError says where and why:
// "A cópia de segurança em DIR/backup não foi feita: CD.db: o disco está cheio".
QString make(const CopyOne& copy, const QDateTime& when = QDateTime::currentDateTime(),
             const QString& spare = {});

// Makes a backup (as make() does) of the four files the running program has open, through its
// own connections: each file is copied by a table object of its own that joins the connection
// the program holds on it, which the exclusive lock keeps open to the program alone, so that
// the copy settles no record a window has pending. A file the program could not open is opened
// for the copy, or the failure says why.
QString makeFromProgram(const QString& spare = {});

// What the program says once a backup is made: "Cópia de segurança feita em
// /home/ana/cds/backup/2026-12-13-154210".
QString madeSentence(const QString& path);

// Removes the oldest backups beyond kKept, except `spare`.
void prune(const QString& spare = {});

}  // namespace collectionbackup
