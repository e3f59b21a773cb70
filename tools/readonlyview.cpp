#include "readonlyview.h"

#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/tables/collation.h"
#include "platform/tables/filecheck.h"

namespace tablestool {

namespace {

bool entryExists(const QByteArray& path) {
    struct stat info {};
    return ::lstat(path.constData(), &info) == 0;
}

}  // namespace

ReadOnlyView::ReadOnlyView(const QByteArray& path, bool throughLog) {
    QByteArray uri = tables::readOnlyUri(path, !throughLog);
    if (throughLog) {
        const QByteArray shm = path + "-shm";
        if (entryExists(shm))
            uri += "&readonly_shm=1";  // someone else's: read it, never write it
        else
            madeShm_ = shm;
    }
    opened_ = sqlite3_open_v2(uri.constData(), &db_,
                              SQLITE_OPEN_READONLY | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX,
                              nullptr) == SQLITE_OK;
    if (!opened_) return;
    sqlite3_extended_result_codes(db_, 1);
    // A read-only connection cannot merge the log anyway; this says so to SQLite as well.
    sqlite3_db_config(db_, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    try {
        // Indexes over the program's collation cannot be read or verified without it.
        tables::registerCollation(db_);
    } catch (...) {
        sqlite3_close(db_);
        db_ = nullptr;
        throw;
    }
}

ReadOnlyView::~ReadOnlyView() {
    sqlite3_close(db_);
    if (!madeShm_.isEmpty() && entryExists(madeShm_)) ::unlink(madeShm_.constData());
}

QString ReadOnlyView::errorText() const {
    return QString::fromUtf8(db_ ? sqlite3_errmsg(db_) : "out of memory");
}

}  // namespace tablestool
