#include "sharedfile.h"

#include <QFileInfo>
#include <QtDebug>
#include <sqlite3.h>
#include <sys/stat.h>

#include <algorithm>

#include "collation.h"
#include "commitscheduler.h"
#include "tableerror.h"

namespace tables {

namespace {

// Open files by their identity on this machine; a table object holds a strong reference while
// it is open.
QHash<QByteArray, std::weak_ptr<SharedFile>>& registry() {
    static QHash<QByteArray, std::weak_ptr<SharedFile>> files;
    return files;
}

constexpr int kBusyTimeoutMs = 100;
// Pages kept in memory per file: walks through an index jump about the table, and with
// SQLite's default of 2 MB they read the same pages from the system again and again. 8 MB per
// file (also the most an index build sorts in memory) keeps the program under 100 MB.
constexpr int kPageCacheKiB = 8192;

// The identity of a file on this machine (device and inode), whatever name reaches it.
QByteArray fileKey(const QByteArray& path) {
    struct stat info {};
    if (::stat(path.constData(), &info) != 0) return {};
    return QByteArray::number(quint64(info.st_dev)) + ':' + QByteArray::number(quint64(info.st_ino));
}

// SQLite's words for why the first read failed, in the user's words where the cause is known.
QString firstReadFailure(sqlite3* db, const QString& label) {
    const int code = sqlite3_errcode(db) & 0xff;
    const QString text = QString::fromUtf8(sqlite3_errmsg(db));
    if (code == SQLITE_BUSY || code == SQLITE_LOCKED) return filemessages::inUse(label);
    if (code == SQLITE_CORRUPT) return filemessages::damaged(label, text);
    if (code == SQLITE_NOTADB) return filemessages::notTableFile(label);
    return filemessages::unreadable(label, text);
}

}  // namespace

std::shared_ptr<SharedFile> SharedFile::acquire(const QByteArray& path, const QString& label,
                                                bool exclusive, const FileExpectation& expected) {
    const QByteArray key = fileKey(path);
    if (!key.isEmpty()) {
        if (auto existing = registry().value(key).lock()) {
            if (exclusive) existing->addExclusiveUser();
            return existing;
        }
    }
    const FileReport report = inspectTableFile(path, label, expected);
    if (report.fault != FileFault::None) throw TableError(report.message);

    std::shared_ptr<SharedFile> file(new SharedFile);
    file->path_ = path;
    file->key_ = key;
    file->label_ = label;
    file->open(report, exclusive, expected.tableName);
    registry().insert(key, file);
    return file;
}

void SharedFile::open(const FileReport& report, bool exclusive, const QString& tableName) {
    if (sqlite3_open_v2(path_.constData(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX,
                        nullptr) != SQLITE_OK)
        throw TableError(filemessages::unreadable(
            label_, QString::fromUtf8(db_ ? sqlite3_errmsg(db_) : "out of memory")));
    sqlite3_extended_result_codes(db_, 1);
    sqlite3_busy_timeout(db_, kBusyTimeoutMs);
    registerCollation(db_);
    // Until the log beside the file is known to be its own, closing must not merge it in.
    sqlite3_db_config(db_, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    if (exclusive) {
        run(QStringLiteral("PRAGMA locking_mode=EXCLUSIVE"));
        exclusiveUsers_ = 1;
    }
    // The first read takes the lock (and fails here if another program holds it) and reads
    // the log: the stamp as the log makes it must be the file's own.
    const std::optional<FileStamp> live = readLiveStamp();
    if (report.hasLog && report.stamp && (!live || live->fileId != report.stamp->fileId))
        throw TableError(filemessages::foreignLog(label_));
    sqlite3_db_config(db_, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);

    // WAL with synchronous FULL: a committed transaction survives a crash or a power cut.
    run(QStringLiteral("PRAGMA journal_mode=WAL"));
    run(QStringLiteral("PRAGMA synchronous=FULL"));
    run(QStringLiteral("PRAGMA cache_size=-%1").arg(kPageCacheKiB));
    loadSchema(tableName);
    settleStamp(live);
    reloadIndexes();
}

std::optional<FileStamp> SharedFile::readLiveStamp() {
    sqlite3_stmt* statement = nullptr;
    const int prepared =
        sqlite3_prepare_v2(db_, "SELECT count(*) FROM sqlite_master WHERE name = 'sonorelo_stamp'",
                           -1, &statement, nullptr);
    int rc = prepared == SQLITE_OK ? sqlite3_step(statement) : prepared;
    const bool hasStamp = rc == SQLITE_ROW && sqlite3_column_int(statement, 0) > 0;
    sqlite3_finalize(statement);
    if (rc != SQLITE_ROW) throw TableError(firstReadFailure(db_, label_));
    if (!hasStamp) return std::nullopt;
    Statement stamp(db_, QStringLiteral("SELECT file_id, collator FROM sonorelo_stamp LIMIT 1"),
                    label_);
    if (!stamp.step()) return std::nullopt;
    return FileStamp{stamp.columnString(0), stamp.columnString(1)};
}

// Gives a file from before stamps its stamp, and a file whose indexes were built by another
// version of the collator a clean slate: those indexes may be mis-ordered now, so they are
// dropped and count as missing, and the program's start-up check builds them again.
void SharedFile::settleStamp(const std::optional<FileStamp>& live) {
    const QString collator = collatorVersion();
    stamped_ = true;
    if (live && live->collator == collator) return;
    beginWrite();
    if (!live) {
        run(createStampSql());
        Statement insert(db_,
                         QStringLiteral("INSERT INTO sonorelo_stamp (file_id, collator) "
                                        "VALUES (?1, ?2)"),
                         label_, this);
        insert.bindText(1, newFileId());
        insert.bindText(2, collator);
        insert.run();
    } else {
        QStringList stale;
        Statement list(db_,
                       QStringLiteral("SELECT DISTINCT il.name FROM pragma_index_list(?1) AS il, "
                                      "pragma_index_xinfo(il.name) AS ix WHERE il.origin = 'c' "
                                      "AND ix.key = 1 AND ix.coll = ?2 COLLATE NOCASE"),
                       label_, this);
        list.bindText(1, sqlTable_);
        list.bindText(2, QString::fromLatin1(kCollationName));
        while (list.step()) stale << list.columnString(0);
        for (const QString& index : stale)
            run(QStringLiteral("DROP INDEX ") + quotedIdentifier(index));
        Statement update(db_, QStringLiteral("UPDATE sonorelo_stamp SET collator = ?1"), label_,
                         this);
        update.bindText(1, collator);
        update.run();
    }
    wrote();
    commit();
}

SharedFile::~SharedFile() {
    commitscheduler::forget(this);
    if (inTransaction_) {
        try {
            commit();
        } catch (const TableError& error) {
            commitscheduler::report(error);
        }
    }
    statements_.clear();
    if (db_) sqlite3_close(db_);
    if (registry().contains(key_) && registry().value(key_).expired()) registry().remove(key_);
}

void SharedFile::addUser(FileUser* user) { users_.push_back(user); }

void SharedFile::removeUser(FileUser* user) {
    users_.erase(std::remove(users_.begin(), users_.end(), user), users_.end());
}

void SharedFile::run(const QString& sql) {
    try {
        execute(db_, sql, label_);
    } catch (...) {
        statementFailed();
        throw;
    }
}

void SharedFile::statementFailed() {
    // A failed statement inside a transaction undoes only itself, unless SQLite had to roll the
    // whole transaction back (a full disk, an I/O error, no memory).
    if (inTransaction_ && sqlite3_get_autocommit(db_)) rolledBack();
}

void SharedFile::rolledBack() {
    inTransaction_ = false;
    commitscheduler::forget(this);
    wrote();
    count_.reset();
    for (FileUser* user : std::vector<FileUser*>(users_)) user->fileRolledBack();
}

void SharedFile::addExclusiveUser() {
    if (exclusiveUsers_++ == 0) {
        run(QStringLiteral("PRAGMA locking_mode=EXCLUSIVE"));
        // A write takes the lock now rather than at some later read.
        beginWrite();
        commit();
    }
}

void SharedFile::loadSchema(const QString& tableName) {
    Statement info(db_,
                   QStringLiteral("SELECT m.name, p.name, p.type FROM sqlite_master AS m, "
                                  "pragma_table_info(m.name) AS p WHERE m.type = 'table' AND "
                                  "m.name = ?1 COLLATE NOCASE ORDER BY p.cid"),
                   label_);
    info.bindText(1, tableName);
    columns_.clear();
    while (info.step()) {
        sqlTable_ = info.columnString(0);
        columns_.push_back({info.columnString(1), info.columnString(2)});
    }
    if (columns_.empty()) throw TableError(filemessages::foreignSchema(label_, tableName));
}

void SharedFile::reloadIndexes() {
    // Read whole before it replaces what was known, so that a failure changes nothing.
    std::map<QString, IndexInfo> indexes;
    Statement list(db_,
                   QStringLiteral("SELECT il.name, il.\"unique\", ix.name, ix.coll "
                                  "FROM pragma_index_list(?1) AS il, pragma_index_xinfo(il.name) AS ix "
                                  "WHERE il.origin = 'c' AND ix.key = 1 ORDER BY il.name, ix.seqno"),
                   label_);
    list.bindText(1, sqlTable_);
    while (list.step()) {
        IndexInfo& index = indexes[list.columnString(0).toLower()];
        index.name = list.columnString(0);
        index.unique = list.columnInt(1) != 0;
        index.columns << list.columnString(2);
        index.collations << list.columnString(3);
    }
    indexes_.swap(indexes);
}

SharedFile::Lease SharedFile::statement(const QString& sql) {
    auto it = statements_.find(sql);
    if (it == statements_.end())
        it = statements_.insert(sql, std::make_shared<Statement>(db_, sql, label_, this));
    return Lease(**it);
}

void SharedFile::beginWrite() {
    if (inTransaction_) return;
    run(QStringLiteral("BEGIN IMMEDIATE"));
    inTransaction_ = true;
    commitscheduler::schedule(this);
}

void SharedFile::commit() {
    if (!inTransaction_) return;
    try {
        // Every commit rewrites the stamp, so that a log file always carries its file's identity.
        if (stamped_) statement(QStringLiteral("UPDATE sonorelo_stamp SET commits = commits + 1"))->run();
        execute(db_, QStringLiteral("COMMIT"), label_);
    } catch (...) {
        if (!sqlite3_get_autocommit(db_)) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        if (inTransaction_) rolledBack();
        throw;
    }
    inTransaction_ = false;
    commitscheduler::forget(this);
}

std::int64_t SharedFile::dataVersion() {
    Lease version = statement(QStringLiteral("PRAGMA data_version"));
    version->step();
    return version->columnInt(0);
}

int SharedFile::recordCount() {
    const std::int64_t version = dataVersion();
    if (!count_ || version != countVersion_) {
        Lease count = statement(QStringLiteral("SELECT count(*) FROM ") + quotedIdentifier(sqlTable_));
        count->step();
        count_ = int(count->columnInt(0));
        countVersion_ = version;
    }
    return *count_;
}

void SharedFile::countChanged(int delta) {
    if (count_) *count_ += delta;
}

void commitAll() { commitscheduler::commitAll(); }

}  // namespace tables
