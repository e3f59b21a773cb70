// create DIR: the installation step that makes the four empty table files.
#include <sys/stat.h>

#include <QFile>
#include <QStringList>

#include "commandfiles.h"
#include "console.h"
#include "data/catalogue.h"
#include "platform/tables/tableerror.h"
#include "platform/tables/tablefile.h"

namespace tablestool {

int createCommand(const QByteArray& folderPath) {
    if (!enterFolder(folderPath)) return kUsage;
    const QString folder = shownFolder();

    // Every name is looked at before anything is made, so that a refusal leaves the folder as
    // it was.
    const QStringList inTheWay = tableFilesInTheWay();
    if (!inTheWay.isEmpty()) {
        printErr(QStringLiteral("sonorelo-tables: ") + inTheWayText(inTheWay, folder) +
                 QStringLiteral("; nada foi criado"));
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
                     QStringLiteral("; nada foi criado"));
            return kProblems;
        }
        created << table.fileName;
    }
    for (const QString& name : created)
        printOut(QStringLiteral("criado ") + folder + QLatin1Char('/') + name);
    return kSuccess;
}

}  // namespace tablestool
