/*
 * Gives the commands their shared handling of the collection's files: opening the four table files
 * with each fault printed, finding entries that already hold a table file's name, wording that
 * finding, and printing a failure with its detail. openCollection returns true only when
 * collection::openCollection reports no fault. absolutePath must be applied to command-line paths
 * before enterFolder changes the working directory.
 */
#include "commandfiles.h"

#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <climits>

#include "console.h"
#include "platform/tables/tablefile.h"

namespace tablestool {

bool openCollection(Use use, const QString& refusal, std::vector<TableFile>& files,
                    const QByteArray& folder) {
    const std::vector<tables::TableError> faults = collection::openCollection(use, files, folder);
    // Each fault is printed with an empty prefix, and the single refusal line comes after all of
    // them.
    for (const tables::TableError& fault : faults) printFailure({}, fault);
    if (!faults.empty()) printErr(QStringLiteral("sonorelo-tables: ") + refusal);
    return faults.empty();
}

QStringList tableFilesInTheWay() {
    QStringList inTheWay;
    for (const catalogue::TableEntry& table : catalogue::tableEntries()) {
        const QByteArray entry = tables::findTableFileBytes(table.fileName);
        struct stat info {};
        // lstat does not follow links, so a dangling link still counts as in the way.
        if (::lstat(entry.constData(), &info) != 0) continue;
        const QString shown = QFile::decodeName(entry);
        inTheWay << (shown == table.fileName
                         ? shown
                         : QStringLiteral("%1 (como %2)").arg(shown, table.fileName));
    }
    return inTheWay;
}

QString inTheWayText(const QStringList& inTheWay, const QString& folder) {
    return QStringLiteral("%1 %2 em %3")
        .arg(inTheWay.join(QStringLiteral(", ")),
             inTheWay.size() == 1 ? QStringLiteral("já existe") : QStringLiteral("já existem"),
             folder);
}

QByteArray absolutePath(const QByteArray& path) {
    if (path.startsWith('/')) return path;
    char here[PATH_MAX];
    // When getcwd fails, for example on a longer path than PATH_MAX, the path comes back unchanged
    // and still relative.
    if (!::getcwd(here, sizeof here)) return path;
    return QByteArray(here) + '/' + path;
}

void printFailure(const QString& prefix, const tables::TableError& error, const QString& suffix) {
    printErr(prefix + error.message() + suffix);
    if (!error.detail().isEmpty())
        printErr(QStringLiteral("  (") + error.detail() + QLatin1Char(')'));
}

}  // namespace tablestool
