// check DIR: says whether each table file is one the program can open and use, and what the
// program will do to it at its next start (an action a crash cut between the files included),
// without changing anything in the folder.
#include <QFile>
#include <memory>
#include <optional>

#include "collection/scratchcopy.h"
#include "commandfiles.h"
#include "console.h"
#include "data/interruptedaction.h"
#include "platform/tables/actionrecord.h"
#include "platform/tables/tablefile.h"

namespace tablestool {

int checkCommand(const QByteArray& folderPath) {
    if (!enterFolder(folderPath)) return kUsage;
    qsizetype problems = 0;
    // An action a crash cut between the files: those that lack it are checked as the program's
    // start will leave them, from private copies given its writes.
    std::optional<tables::actionrecord::Found> action;
    if (tables::actionrecord::present({})) {
        try {
            action = tables::actionrecord::examine({}, interruptedaction::expectations());
            printOut(tables::actionrecord::notice(*action));
        } catch (const tables::TableError& error) {
            printErr(error.message());
            ++problems;
        }
    }
    for (const catalogue::TableEntry& table : catalogue::tableEntries()) {
        const QByteArray path = tables::findTableFileBytes(table.fileName);
        const QString label = QFile::decodeName(path);
        std::unique_ptr<collection::ScratchCopy> completed;
        if (const tables::actionrecord::Part* part =
                action ? tables::actionrecord::lacking(*action, path) : nullptr) {
            try {
                completed = std::make_unique<collection::ScratchCopy>(path, label);
                completed->settle();
                tables::actionrecord::applyTo(completed->path(), label, action->record.number,
                                              *part);
            } catch (const tables::TableError& error) {
                printErr(error.message());
                ++problems;
                continue;
            }
        }
        const TableCheck result =
            checkTableFile(table, completed ? completed->path() : path, label);
        for (const QString& notice : result.notices) printOut(notice);
        for (const QString& problem : result.problems) printErr(problem);
        for (const QString& detail : result.details)
            printErr(QStringLiteral("  (") + detail + QLatin1Char(')'));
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
