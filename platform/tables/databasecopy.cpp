#include "databasecopy.h"

#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include "connection.h"
#include "filemessages.h"
#include "platform/files/systemwords.h"
#include "tableerror.h"

namespace tables {

namespace {

// Removes the copy and what SQLite may have left beside it.
void removeCopy(const QByteArray& target) {
    for (const char* suffix : {"", "-journal", "-wal", "-shm"})
        ::unlink((target + suffix).constData());
}

}  // namespace

void copyPages(const Connection& source, const Connection& target) {
    sqlite3_backup* backup = sqlite3_backup_init(target.handle(), "main", source.handle(), "main");
    if (!backup) {
        const int code = sqlite3_extended_errcode(target.handle());
        throw TableError(filemessages::fromSqlite(target.handle(), target.label(), code),
                         QString::fromUtf8(sqlite3_errmsg(target.handle())), code);
    }
    const int step = sqlite3_backup_step(backup, -1);
    const int finish = sqlite3_backup_finish(backup);
    if (step == SQLITE_DONE && finish == SQLITE_OK) return;
    // The step's own code says more than the connection's (a full disk on either side); a lock
    // or a read that failed is the source's.
    const int code = step != SQLITE_DONE ? step : finish;
    const int primary = code & 0xff;
    const Connection& side = primary == SQLITE_BUSY || primary == SQLITE_LOCKED ||
                                     primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB
                                 ? source
                                 : target;
    throw TableError(
        filemessages::fromSqlite(side.handle(), side.label(), code),
        QStringLiteral("copying %1 onto %2: %3 (SQLite %4)")
            .arg(source.label(), target.label(), QString::fromUtf8(sqlite3_errstr(code)))
            .arg(code),
        code);
}

void copyDatabase(const Connection& source, const QByteArray& target) {
    const QString& label = source.label();
    struct stat info {};
    if (::lstat(target.constData(), &info) == 0)
        throw TableError(label +
                         QStringLiteral(": a cópia %1 já existe").arg(files::shownPath(target)));
    try {
        Connection copy(target, label, Connection::Mode::ReadWrite, true);
        // Every page reaches the disk before the copy counts as made.
        copy.execute(QStringLiteral("PRAGMA synchronous=FULL"));
        copyPages(source, copy);
        // The pages carry the source's write-ahead-log mode; a copy kept aside is one file.
        copy.execute(QStringLiteral("PRAGMA journal_mode=DELETE"));
        copy.close();
    } catch (...) {
        removeCopy(target);
        throw;
    }
}

}  // namespace tables
