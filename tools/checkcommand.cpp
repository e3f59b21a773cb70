// check DIR: says whether each table file is one the program can open and use, and what the
// program will do to it at its next start, without changing anything in the folder.
#include <QFile>

#include "commandfiles.h"
#include "console.h"
#include "platform/tables/tablefile.h"

namespace tablestool {

int checkCommand(const QByteArray& folderPath) {
    if (!enterFolder(folderPath)) return kUsage;
    qsizetype problems = 0;
    for (const catalogue::TableEntry& table : catalogue::tableEntries()) {
        const QByteArray path = tables::findTableFileBytes(table.fileName);
        const QString label = QFile::decodeName(path);
        const TableCheck result = checkTableFile(table, path, label);
        for (const QString& notice : result.notices) printOut(notice);
        for (const QString& problem : result.problems) printErr(problem);
        if (result.inspected) printOut(result.summary(label));
        problems += result.problems.size();
    }
    if (problems == 0) {
        printOut(QStringLiteral("OK"));
        return kSuccess;
    }
    printErr(problems == 1 ? QStringLiteral("1 problema")
                           : QStringLiteral("%1 problemas").arg(problems));
    return kProblems;
}

}  // namespace tablestool
