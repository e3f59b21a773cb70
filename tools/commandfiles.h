#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <vector>

#include "collection/collectionrestore.h"
#include "collection/tablecheck.h"
#include "collection/tablefiles.h"
#include "platform/tables/tableerror.h"

// The collection's files as the commands use them: found, held and checked as the program's own
// restore does (collection/), with what goes wrong printed on the console.
namespace tablestool {

using collection::backupProblems;
using collection::checkTableFile;
using collection::restoreCollection;
using collection::TableCheck;
using collection::TableFile;
using collection::Use;

// Finds, holds and inspects the four files of the working folder (collection::openCollection);
// returns false, after printing each fault followed by `refusal` ("nada foi exportado"), when
// any is not fit for `use`. `folder` is the working folder unless named.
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
