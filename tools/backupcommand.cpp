// backup DIR and restore DIR BACKUP: a copy of the four table files beside them, and a copy
// brought back.
#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QStringList>

#include "commandfiles.h"
#include "console.h"
#include "data/collectionbackup.h"
#include "platform/files/systemwords.h"
#include "platform/tables/databasecopy.h"
#include "platform/tables/tableerror.h"
#include "platform/tables/tablefile.h"

namespace tablestool {

namespace {

// Backs up the working folder's four files, held and made readable already.
QString backUp(const std::vector<TableFile>& files, const QString& spare = {}) {
    return collectionbackup::make(
        [&files](const catalogue::TableEntry& table, const QByteArray& target) {
            for (const TableFile& file : files)
                if (file.table == &table) tables::copyDatabase(file.openForReading(), target);
        },
        QDateTime::currentDateTime(), spare);
}

bool exists(const QByteArray& path) {
    struct stat info {};
    return ::lstat(path.constData(), &info) == 0;
}

bool isFolder(const QByteArray& path) {
    struct stat info {};
    return ::stat(path.constData(), &info) == 0 && S_ISDIR(info.st_mode);
}

// The backup folder named on the command line: a folder, or the name of one of the backups
// under DIR/backup. Empty when it is neither.
QByteArray findBackup(const QByteArray& named, const QByteArray& absolute) {
    if (isFolder(absolute)) return absolute;
    const QByteArray underBackup = QByteArray(collectionbackup::kFolder) + '/' + named;
    if (!named.contains('/') && isFolder(underBackup)) return absolutePath(underBackup);
    return {};
}

}  // namespace

int backupCommand(const QByteArray& folder) {
    if (!enterFolder(folder)) return kUsage;
    std::vector<TableFile> files;
    if (!openCollection(Use::Read, QStringLiteral("nenhuma cópia de segurança foi feita"), files))
        return kProblems;
    try {
        printOut(QStringLiteral("cópia de segurança feita em ") + backUp(files));
    } catch (const tables::TableError& error) {
        printFailure({}, error);
        return kProblems;
    }
    return kSuccess;
}

int restoreCommand(const QByteArray& folder, const QByteArray& backupArgument) {
    const QByteArray named = absolutePath(backupArgument);
    if (!enterFolder(folder)) return kUsage;
    const QByteArray backupFolder = findBackup(backupArgument, named);
    if (backupFolder.isEmpty()) {
        printErr(QStringLiteral("sonorelo-tables: %1 não é uma pasta nem uma das cópias de "
                                "segurança em %2/backup")
                     .arg(files::shownPath(backupArgument), shownFolder()));
        return kUsage;
    }
    const QString refusal = collection::nothingRestored();

    // The backup's four files, whole, before anything is touched.
    std::vector<TableFile> sources;
    if (!openCollection(Use::Read, refusal, sources, backupFolder)) return kProblems;
    if (const QStringList problems = backupProblems(sources); !problems.isEmpty()) {
        for (const QString& problem : problems) printErr(problem);
        printErr(QStringLiteral("sonorelo-tables: ") + refusal);
        return kProblems;
    }

    // The collection's files, held exclusively from here on; those present are backed up first,
    // so that the restore itself can be undone.
    std::vector<QByteArray> targets;
    bool anyPresent = false;
    for (const catalogue::TableEntry& table : catalogue::tableEntries()) {
        targets.push_back(tables::findTableFileBytes(table.fileName));
        anyPresent = anyPresent || exists(targets.back());
    }
    std::vector<TableFile> present;
    if (anyPresent) {
        if (!openCollection(Use::Write,
                            QStringLiteral("os arquivos da coleção são copiados antes de serem "
                                           "substituídos, e estes não podem ser (veja acima); ") +
                                refusal,
                            present))
            return kProblems;
        try {
            const QString spare = QFileInfo(QFile::decodeName(backupFolder)).fileName();
            printOut(QStringLiteral("a coleção como estava foi copiada em ") +
                     backUp(present, spare));
        } catch (const tables::TableError& error) {
            printFailure(QStringLiteral("sonorelo-tables: "), error,
                         QStringLiteral("; ") + refusal);
            return kProblems;
        }
    }

    try {
        restoreCollection(sources, targets);
    } catch (const tables::TableError& error) {
        printFailure(QStringLiteral("sonorelo-tables: "), error, QStringLiteral("; ") + refusal);
        return kProblems;
    }
    QStringList restored;
    for (const QByteArray& target : targets) restored << files::shownPath(target);
    printOut(QStringLiteral("restaurados %1 a partir de %2")
                 .arg(restored.join(QStringLiteral(", ")), files::shownPath(backupFolder)));
    return kSuccess;
}

}  // namespace tablestool
