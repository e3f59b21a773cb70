#include "databasecopy.h"

#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include "tableerror.h"

namespace tables {

QString writeFailureText(int sqliteCode, const QString& sqliteText) {
    switch (sqliteCode & 0xff) {
        case SQLITE_FULL:
            return QStringLiteral("o disco está cheio");
        case SQLITE_READONLY:
        case SQLITE_PERM:
        case SQLITE_CANTOPEN:
            return QStringLiteral("não foi possível gravar no disco (%1)").arg(sqliteText);
        case SQLITE_IOERR:
            return QStringLiteral("erro de leitura ou gravação no disco (%1)").arg(sqliteText);
        default:
            return sqliteText;
    }
}

namespace {

// Removes the copy and what SQLite may have left beside it.
void removeCopy(const QByteArray& target) {
    for (const char* suffix : {"", "-journal", "-wal", "-shm"})
        ::unlink((target + suffix).constData());
}

}  // namespace

void copyDatabase(sqlite3* source, const QByteArray& target, const QString& label) {
    struct stat info {};
    if (::lstat(target.constData(), &info) == 0)
        throw TableError(
            label + QStringLiteral(": a cópia %1 já existe").arg(QString::fromLocal8Bit(target)));
    sqlite3* copy = nullptr;
    int rc = sqlite3_open_v2(
        target.constData(), &copy,
        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_EXRESCODE,
        nullptr);
    const auto fail = [&](int code, sqlite3* db) {
        const QString why =
            writeFailureText(code, QString::fromUtf8(db ? sqlite3_errmsg(db) : "out of memory"));
        sqlite3_close(copy);
        removeCopy(target);
        throw TableError(label + QStringLiteral(": ") + why);
    };
    if (rc != SQLITE_OK) fail(rc, copy);
    // Every page reaches the disk before the copy counts as made.
    sqlite3_exec(copy, "PRAGMA synchronous=FULL", nullptr, nullptr, nullptr);

    sqlite3_backup* backup = sqlite3_backup_init(copy, "main", source, "main");
    if (!backup) fail(sqlite3_errcode(copy), copy);
    rc = sqlite3_backup_step(backup, -1);
    sqlite3_backup_finish(backup);
    if (rc != SQLITE_DONE) {
        // The step's own code says more than the connection's (a full disk on either side).
        fail(rc == SQLITE_OK ? sqlite3_errcode(copy) : rc,
             (rc & 0xff) == SQLITE_BUSY || (rc & 0xff) == SQLITE_LOCKED ? source : copy);
    }
    // The pages carry the source's write-ahead-log mode; a copy kept aside is one file.
    rc = sqlite3_exec(copy, "PRAGMA journal_mode=DELETE", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) fail(rc, copy);
    rc = sqlite3_close(copy);
    copy = nullptr;
    if (rc != SQLITE_OK) fail(rc, nullptr);
}

}  // namespace tables
