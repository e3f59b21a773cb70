// backup DIR and restore DIR BACKUP: a copy of the four table files beside them, and a copy
// brought back.
#include <sqlite3.h>
#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QStringList>

#include "console.h"
#include "data/collectionbackup.h"
#include "platform/tables/collation.h"
#include "platform/tables/databasecopy.h"
#include "platform/tables/filecheck.h"
#include "platform/tables/sqlitedb.h"
#include "platform/tables/tableerror.h"
#include "platform/tables/tablefile.h"
#include "readonlyview.h"
#include "tablefiles.h"

namespace tablestool {

namespace {

// Copies a table file through a read-only connection that leaves the folder as it was.
void copyThroughView(const TableFile& file, const QByteArray& target) {
    ReadOnlyView view(file.path, file.report.hasLog);
    if (!view.opened())
        throw tables::TableError(tables::filemessages::unreadable(file.label, view.errorText()));
    tables::copyDatabase(view.db(), target, file.label);
}

// Backs up the working folder's four files, inspected already.
QString backUp(const std::vector<TableFile>& files, const QString& spare = {}) {
    return collectionbackup::make(
        [&files](const catalogue::TableEntry& table, const QByteArray& target) {
            for (const TableFile& file : files)
                if (file.table == &table) copyThroughView(file, target);
        },
        QDateTime::currentDateTime(), spare);
}

bool exists(const QByteArray& path) {
    struct stat info {};
    return ::lstat(path.constData(), &info) == 0;
}

// The backup folder named on the command line: a folder, or the name of one of the backups
// under DIR/backup. Empty when it is neither.
QByteArray findBackup(const QByteArray& named, const QByteArray& absolute) {
    struct stat info {};
    if (::stat(absolute.constData(), &info) == 0 && S_ISDIR(info.st_mode)) return absolute;
    const QByteArray underBackup = QByteArray(collectionbackup::kFolder) + '/' + named;
    if (!named.contains('/') && ::stat(underBackup.constData(), &info) == 0 &&
        S_ISDIR(info.st_mode))
        return QFile::encodeName(QDir::current().absoluteFilePath(QFile::decodeName(underBackup)));
    return {};
}

// Every file of a backup must be whole before any is brought back.
bool checkBackupFile(const TableFile& file) {
    if (file.report.fault != tables::FileFault::None &&
        file.report.fault != tables::FileFault::ReadOnlyFile &&
        file.report.fault != tables::FileFault::ReadOnlyFolder) {
        printErr(file.report.message);
        return false;
    }
    ReadOnlyView view(file.path, file.report.hasLog);
    if (!view.opened()) {
        printErr(tables::filemessages::unreadable(file.label, view.errorText()));
        return false;
    }
    try {
        tables::Statement check(view.db(), QStringLiteral("PRAGMA quick_check(1)"), file.label);
        if (check.step() && check.columnString(0) != QLatin1String("ok")) {
            printErr(tables::filemessages::damaged(file.label, check.columnString(0)));
            return false;
        }
    } catch (const tables::TableError& error) {
        printErr(error.message());
        return false;
    }
    return true;
}

// Writes the backup's file over the table file `target` (made when missing) inside one
// transaction of the target's own, holding the target exclusively meanwhile.
void restoreFile(const TableFile& from, const QByteArray& target, const QString& label) {
    ReadOnlyView source(from.path, from.report.hasLog);
    if (!source.opened())
        throw tables::TableError(tables::filemessages::unreadable(from.label, source.errorText()));
    sqlite3* db = nullptr;
    const bool made = !exists(target);
    int rc = sqlite3_open_v2(
        target.constData(), &db,
        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_EXRESCODE,
        nullptr);
    try {
        if (rc != SQLITE_OK) tables::raiseSqliteError(db, label);
        tables::registerCollation(db);
        tables::execute(db, QStringLiteral("PRAGMA locking_mode=EXCLUSIVE"), label);
        tables::execute(db, QStringLiteral("PRAGMA synchronous=FULL"), label);
        // A rollback journal while the pages are replaced: the copy goes in as one transaction
        // whatever the pages' size.
        tables::execute(db, QStringLiteral("PRAGMA journal_mode=DELETE"), label);
        sqlite3_backup* backup = sqlite3_backup_init(db, "main", source.db(), "main");
        if (!backup) tables::raiseSqliteError(db, label);
        rc = sqlite3_backup_step(backup, -1);
        sqlite3_backup_finish(backup);
        if (rc != SQLITE_DONE)
            throw tables::TableError(
                label + QStringLiteral(": ") +
                tables::writeFailureText(rc, QString::fromUtf8(sqlite3_errstr(rc))));
        // As the table files are kept: a write-ahead log beside each.
        tables::execute(db, QStringLiteral("PRAGMA journal_mode=WAL"), label);
    } catch (...) {
        sqlite3_close(db);
        if (made) {
            for (const char* suffix : {"", "-journal", "-wal", "-shm"})
                QFile::remove(QFile::decodeName(target + suffix));
        }
        throw;
    }
    sqlite3_close(db);
}

}  // namespace

int backupCommand(const QByteArray& folder) {
    if (!enterFolder(folder)) return kUsage;
    std::vector<TableFile> files;
    if (!inspectCollection(Access::Read, QStringLiteral("no backup was made"), files))
        return kProblems;
    try {
        printOut(QStringLiteral("backup made in ") + backUp(files));
    } catch (const tables::TableError& error) {
        printErr(error.message());
        return kProblems;
    }
    return kSuccess;
}

int restoreCommand(const QByteArray& folder, const QByteArray& backupArgument) {
    const QByteArray named = absolutePath(backupArgument);
    if (!enterFolder(folder)) return kUsage;
    const QByteArray backupFolder = findBackup(backupArgument, named);
    if (backupFolder.isEmpty()) {
        printErr(QStringLiteral("sonorelo-tables: %1 is neither a folder nor one of the backups "
                                "in %2/backup")
                     .arg(QFile::decodeName(backupArgument), shownFolder()));
        return kUsage;
    }
    const QString refusal = QStringLiteral("sonorelo-tables: nothing was restored");

    // The backup's four files, whole, before anything is touched.
    std::vector<TableFile> sources;
    bool good = true;
    for (const catalogue::TableEntry& table : catalogue::tableEntries()) {
        const QByteArray path = QFile::encodeName(
            tables::findTableFile(QDir(QFile::decodeName(backupFolder)), table.fileName));
        sources.push_back(inspectTableFile(table, path));
        good = checkBackupFile(sources.back()) && good;
    }
    if (!good) {
        printErr(refusal);
        return kProblems;
    }

    // The collection's files: none may be held by the program; those present are backed up
    // first, so that the restore itself can be undone.
    std::vector<TableFile> present;
    bool anyPresent = false;
    for (const catalogue::TableEntry& table : catalogue::tableEntries()) {
        const QByteArray path = tables::findTableFileBytes(table.fileName);
        if (!exists(path)) continue;
        anyPresent = true;
        if (tables::lockedByAnotherProcess(path)) {
            printErr(tables::filemessages::inUse(QFile::decodeName(path)));
            good = false;
        }
    }
    if (!good) {
        printErr(refusal);
        return kProblems;
    }
    if (anyPresent) {
        if (!inspectCollection(Access::Read,
                               QStringLiteral("nothing was restored: the collection's files cannot "
                                              "be backed up first (see above); move them out of "
                                              "the folder to restore without that backup"),
                               present))
            return kProblems;
        try {
            const QString spare = QFileInfo(QFile::decodeName(backupFolder)).fileName();
            printOut(QStringLiteral("the collection as it was is backed up in ") +
                     backUp(present, spare));
        } catch (const tables::TableError& error) {
            printErr(error.message());
            printErr(refusal);
            return kProblems;
        }
    }

    QStringList restored;
    for (const TableFile& source : sources) {
        const QByteArray target = tables::findTableFileBytes(source.table->fileName);
        try {
            restoreFile(source, target, QFile::decodeName(target));
        } catch (const tables::TableError& error) {
            printErr(error.message());
            printErr(restored.isEmpty()
                         ? refusal
                         : QStringLiteral("sonorelo-tables: the restore stopped there; %1 %2 "
                                          "restored already; the collection as it was is in "
                                          "the backup named above")
                               .arg(restored.join(QStringLiteral(", ")),
                                    restored.size() == 1 ? QStringLiteral("was")
                                                         : QStringLiteral("were")));
            return kProblems;
        }
        restored << QFile::decodeName(target);
    }
    printOut(QStringLiteral("restored %1 from %2")
                 .arg(restored.join(QStringLiteral(", ")), QFile::decodeName(backupFolder)));
    return kSuccess;
}

}  // namespace tablestool
