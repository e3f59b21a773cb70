#pragma once

#include <QByteArray>
#include <QString>
#include <vector>

#include "data/catalogue.h"
#include "platform/tables/filecheck.h"

// The four table files of the working folder, as the commands that read or write all of them
// find them.
namespace tablestool {

struct TableFile {
    const catalogue::TableEntry* table = nullptr;
    QByteArray path;  // as the folder spells it, in any letter case
    QString label;
    tables::FileReport report;
};

enum class Access { Read, Write };

// What a table file must hold for the program to use it.
tables::FileExpectation expectationOf(const catalogue::TableEntry& table);

// Inspects one table file as the program does before it opens it (see inspectTableFile).
TableFile inspectTableFile(const catalogue::TableEntry& table, const QByteArray& path);

// Inspects the four files of the working folder; prints each fault, followed by `refusal`
// ("nothing was exported"), and returns nothing when there is one. A read-only file or folder
// is a fault only for `Access::Write`.
bool inspectCollection(Access access, const QString& refusal, std::vector<TableFile>& files);

// A path named on the command line, made absolute against the folder the tool was started in,
// so that it still names the same place once the tool has entered the collection's folder.
QByteArray absolutePath(const QByteArray& path);

}  // namespace tablestool
