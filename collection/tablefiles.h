#pragma once

#include <QByteArray>
#include <QString>
#include <memory>
#include <vector>

#include "data/catalogue.h"
#include "platform/files/filehold.h"
#include "platform/tables/connection.h"
#include "platform/tables/filecheck.h"
#include "platform/tables/tableerror.h"
#include "scratchcopy.h"

// The four table files of a folder, as the commands of the tables' tool and the program's own
// restore find, hold and open them.
namespace collection {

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

// What is done with the files: they are read (backup, export, the backup a restore brings
// back) or changed (import, restore).
enum class Use { Read, Write };

// Finds, holds and inspects the four files of the working folder, as the program does before it
// opens them; returns the faults that make any of them unfit for `use`, one or more per file
// that is, each in the user's words naming the file (with a maintainer's detail where there is
// one), none when all four may be used. Reading holds each file shared, writing exclusively,
// for as long as `files` lives, so that the program cannot start on them meanwhile and a file
// the program holds is refused as in use. A write a crash interrupted is undone first, as the
// program would undo it; where the folder cannot be written, a reader reads a private copy
// instead (also to read a log there). A read-only file or folder is a fault only for
// `Use::Write`. `folder` is the working folder unless named.
std::vector<tables::TableError> openCollection(Use use, std::vector<TableFile>& files,
                                               const QByteArray& folder = {});

}  // namespace collection
