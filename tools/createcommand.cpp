// create DIR: the installation step that makes the four empty table files.
#include <sys/stat.h>

#include <QFile>
#include <QStringList>
#include <optional>

#include "console.h"
#include "data/catalogue.h"
#include "platform/tables/tableerror.h"
#include "platform/tables/tablefile.h"

namespace tablestool {

namespace {

// The entry of the working folder that stands where the table file would go, whatever its
// letter case. Every kind of entry counts: a folder, a dangling link or a pipe of that name is
// in the way as much as a file.
std::optional<QString> entryInTheWay(const QString& fileName) {
    const QByteArray entry = tables::findTableFileBytes(fileName);
    struct stat info {};
    if (::lstat(entry.constData(), &info) != 0) return std::nullopt;
    return QFile::decodeName(entry);
}

}  // namespace

int createCommand(const QByteArray& folderPath) {
    if (!enterFolder(folderPath)) return kUsage;
    const QString folder = shownFolder();

    // Every name is looked at before anything is made, so that a refusal leaves the folder as
    // it was.
    QStringList inTheWay;
    for (const catalogue::TableEntry& table : catalogue::tableEntries()) {
        if (const std::optional<QString> entry = entryInTheWay(table.fileName)) {
            inTheWay << (entry->compare(table.fileName) == 0
                             ? *entry
                             : QStringLiteral("%1 (for %2)").arg(*entry, table.fileName));
        }
    }
    if (!inTheWay.isEmpty()) {
        printErr(QStringLiteral("sonorelo-tables: %1 %2 in %3; nothing was created")
                     .arg(inTheWay.join(QStringLiteral(", ")),
                          inTheWay.size() == 1 ? QStringLiteral("exists already")
                                               : QStringLiteral("exist already"),
                          folder));
        return kProblems;
    }

    // Bare names, made in the working folder: they reach it whatever its own name is.
    QStringList created;
    for (const catalogue::TableEntry& table : catalogue::tableEntries()) {
        try {
            tables::createTableFile(table.fileName, table.name, table.fieldDefs());
        } catch (const tables::TableError& error) {
            // All or nothing: the files this run made are empty, so taking them back loses
            // nothing and lets the next attempt start clean.
            for (const QString& done : created) QFile::remove(done);
            printErr(QStringLiteral("sonorelo-tables: ") + error.message() +
                     QStringLiteral("; nothing was created"));
            return kProblems;
        }
        created << table.fileName;
    }
    for (const QString& name : created)
        printOut(QStringLiteral("created ") + folder + QLatin1Char('/') + name);
    return kSuccess;
}

}  // namespace tablestool
