#pragma once

#include <QByteArray>
#include <QString>
#include <memory>
#include <vector>

#include "data/catalogue.h"
#include "platform/files/filehold.h"
#include "platform/tables/connection.h"
#include "platform/tables/filecheck.h"
#include "scratchcopy.h"

// The four table files of the working folder, as the commands that read or write all of them
// find, hold and open them.
namespace tablestool {

struct TableFile {
    const catalogue::TableEntry* table = nullptr;
    QByteArray path;  // as the folder spells it, in any letter case
    QString label;
    tables::FileReport report;
    files::FileHold hold;
    // Where the file is read when it cannot be read in place: a private copy.
    std::unique_ptr<ScratchCopy> copy;

    // The file as the program will see it, for reading only.
    tables::Connection openForReading() const;
};

// What a command does with the files: reads them (backup, export) or changes them (import,
// restore).
enum class Use { Read, Write };

// What a table file must hold for the program to use it.
tables::FileExpectation expectationOf(const catalogue::TableEntry& table);

// Finds, holds and inspects the four files of the working folder, as the program does before it
// opens them; returns false, after printing each fault followed by `refusal` ("nada foi
// exportado"), when any is not fit for `use`. Reading holds each file shared, writing
// exclusively, for as long as `files` lives, so that the program cannot start on them
// meanwhile and a file the program holds is refused as in use. A write a crash interrupted is
// undone first, as the program would undo it; where the folder cannot be written, a reader
// reads a private copy instead (also to read a log there). A read-only file or folder is a fault
// only for `Use::Write`.
// `folder` is the working folder unless named.
bool openCollection(Use use, const QString& refusal, std::vector<TableFile>& files,
                    const QByteArray& folder = {});

// The entries of the working folder that stand where a table file would go, whatever their
// letter case, each as "cd.DB (como CD.db)" where the case differs. Every kind of entry counts: a
// folder, a dangling link or a pipe of that name is in the way as much as a file.
QStringList tableFilesInTheWay();
// "CD.db já existe em /home/ana/cds" for those entries.
QString inTheWayText(const QStringList& inTheWay, const QString& folder);

// A path named on the command line, made absolute against the folder the tool was started in,
// so that it still names the same place once the tool has entered the collection's folder.
QByteArray absolutePath(const QByteArray& path);

// Prints a failure on standard error: the user's words, and below them what a maintainer needs
// (the statement and SQLite's words) where there is such a detail.
void printFailure(const QString& prefix, const tables::TableError& error,
                  const QString& suffix = {});

}  // namespace tablestool
