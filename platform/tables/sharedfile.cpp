#include "sharedfile.h"

#include <sqlite3.h>
#include <sys/stat.h>

#include <QFileInfo>
#include <QtDebug>
#include <algorithm>

#include "actionrecord.h"
#include "collation.h"
#include "commitscheduler.h"
#include "logfiles.h"
#include "platform/files/paths.h"
#include "platform/files/systemwords.h"
#include "tableerror.h"
#include "tablefile.h"
#include "tableinfo.h"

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
    return QByteArray::number(quint64(info.st_dev)) + ':' +
           QByteArray::number(quint64(info.st_ino));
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
    // A pipe or a device in place of the file or its log would make the first open or read
    // wait for ever: refused before anything is opened.
    if (const QString fault = notRegularFault(path, label); !fault.isEmpty())
        throw TableError(fault);
    files::FileHold hold = files::FileHold::take(
        path, exclusive ? files::FileHold::Kind::Exclusive : files::FileHold::Kind::Shared);
    if (hold.heldElsewhere()) throw TableError(filemessages::inUse(label));
    // Files an action left half written are completed first (actionrecord::finish), by whoever
    // opens the whole collection; one file alone is not read while they disagree.
    if (actionrecord::present(files::folderOf(path)))
        throw TableError(filemessages::unfinishedAction(label));
    // A write a crash interrupted is undone before the file is looked at, as the first writer
    // to open it would undo it anyway. Where the program may not write, the inspection says so.
    LookedAt already;
    already.kinds = true;
    if (hold.held()) {
        if (!logfiles::hasHotJournal(path)) {
            already.journal = true;
        } else if (!lockedByAnotherProcess(path)) {
            try {
                rollBackInterruptedWrite(path, label);
            } catch (const TableError&) {
                if (writableFile(path) && writableFolderOf(path)) throw;
            }
        }
    }
    const FileReport report = inspectTableFile(path, label, expected, already);
    if (report.fault != FileFault::None) throw TableError(report.message);

    std::shared_ptr<SharedFile> file(new SharedFile);
    file->hold_ = std::move(hold);
    file->path_ = path;
    file->key_ = key;
    file->label_ = label;
    file->open(report, exclusive, expected);
    registry().insert(key, file);
    return file;
}

void SharedFile::open(const FileReport& report, bool exclusive, const FileExpectation& expected) {
    db_ = Connection(path_, label_, Connection::Mode::ReadWrite);
    log_.attach(db_.handle());
    db_.setBusyTimeout(kBusyTimeoutMs);
    // Until the log beside the file is known to be its own, closing must not merge it in.
    db_.setMergeLogOnClose(false);
    if (exclusive) {
        run(QStringLiteral("PRAGMA locking_mode=EXCLUSIVE"));
        exclusiveUsers_ = 1;
    }
    // The first read takes the lock (and fails here if another program holds it) and reads
    // the log: the stamp as the log makes it must be the file's own.
    const std::optional<FileStamp> live = readLiveStamp();
    if (report.hasLog && report.stamp && (!live || live->fileId != report.stamp->fileId))
        throw TableError(filemessages::foreignLog(label_));
    db_.setMergeLogOnClose(true);

    // WAL with synchronous FULL: a committed transaction survives a crash or a power cut.
    run(QStringLiteral("PRAGMA journal_mode=WAL"));
    run(QStringLiteral("PRAGMA synchronous=FULL"));
    run(QStringLiteral("PRAGMA cache_size=-%1").arg(kPageCacheKiB));
    loadSchema(expected.tableName);
    settleStamp(live);
    widenTextColumns(expected);
    reloadIndexes();
}

// The table made again with its wider definition: every record keeps its rowid and values,
// every index is built again from its own definition, all in one transaction.
void SharedFile::widenTextColumns(const FileExpectation& expected) {
    std::vector<QStringList> declared;
    for (const ColumnInfo& column : columns_)
        declared.push_back({column.name, column.declaredType});
    const QString definition =
        widenedTableSql(db_, QStringLiteral("main"), sqlTable_, declared, expected.fields);
    if (definition.isEmpty()) return;
    beginWrite();
    try {
        redefineTable(db_, QStringLiteral("main"), sqlTable_, definition);
    } catch (...) {
        rollBackTransaction();
        throw;
    }
    wrote();
    commit();
    loadSchema(expected.tableName);
}

std::optional<FileStamp> SharedFile::readLiveStamp() {
    bool hasStamp = false;
    try {
        hasStamp = db_.queryInt(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE name = "
                                               "'sonorelo_stamp'")) > 0;
    } catch (const TableError& error) {
        // The first read: the words for a file another program holds or that is not a table
        // file are the inspection's.
        switch (error.primaryCode()) {
            case SQLITE_BUSY:
            case SQLITE_LOCKED:
                throw TableError(filemessages::inUse(label_), error.detail(), error.sqliteCode());
            case SQLITE_CORRUPT:
            case SQLITE_NOTADB:
                throw;
            default: {
                QString why = error.message();
                if (why.startsWith(label_ + QStringLiteral(": "))) why.remove(0, label_.size() + 2);
                // A full disk (the log's index cannot be made) is said as everywhere else.
                if (why == files::kDiskFull) throw;
                throw TableError(filemessages::unreadable(label_, why), error.detail(),
                                 error.sqliteCode());
            }
        }
    }
    if (!hasStamp) return std::nullopt;
    Statement stamp =
        db_.prepare(QStringLiteral("SELECT file_id, collator FROM sonorelo_stamp LIMIT 1"));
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
        Statement insert = db_.prepare(QStringLiteral("INSERT INTO sonorelo_stamp (file_id, "
                                                      "collator) VALUES (?1, ?2)"),
                                       this);
        insert.bindText(1, newFileId());
        insert.bindText(2, collator);
        insert.run();
    } else {
        QStringList stale;
        Statement list =
            db_.prepare(QStringLiteral("SELECT DISTINCT il.name FROM pragma_index_list(?1) AS il, "
                                       "pragma_index_xinfo(il.name) AS ix WHERE il.origin = 'c' "
                                       "AND ix.key = 1 AND ix.coll = ?2 COLLATE NOCASE"),
                        this);
        list.bindText(1, sqlTable_);
        list.bindText(2, QString::fromLatin1(kCollationName));
        while (list.step()) stale << list.columnString(0);
        for (const QString& index : stale)
            run(QStringLiteral("DROP INDEX ") + quotedIdentifier(index));
        Statement update =
            db_.prepare(QStringLiteral("UPDATE sonorelo_stamp SET collator = ?1"), this);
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
    log_.detach();
    // The connection goes before the hold: closing the hold's descriptor would also let go of
    // SQLite's own locks on the file, were any left.
    try {
        db_.close();
    } catch (const TableError& error) {
        writeDetail(error);
    }
    hold_.release();
    if (registry().contains(key_) && registry().value(key_).expired()) registry().remove(key_);
}

void SharedFile::addUser(FileUser* user) { users_.push_back(user); }

void SharedFile::removeUser(FileUser* user) {
    users_.erase(std::remove(users_.begin(), users_.end(), user), users_.end());
}

void SharedFile::run(const QString& sql) {
    try {
        db_.execute(sql);
    } catch (...) {
        statementFailed();
        throw;
    }
}

void SharedFile::statementFailed() {
    // A failed statement inside a transaction undoes only itself, unless SQLite had to roll the
    // whole transaction back (a full disk, an I/O error, no memory).
    if (inTransaction_ && !db_.inTransaction()) rolledBack();
}

void SharedFile::rolledBack() {
    inTransaction_ = false;
    log_.clear();
    commitscheduler::forget(this);
    wrote();
    count_.reset();
    for (FileUser* user : std::vector<FileUser*>(users_)) user->fileRolledBack();
}

// A failed commit or write leaves nothing of the transaction: SQLite has rolled it back already
// (a full disk) or it is rolled back here. A rollback that fails too is written to the standard
// error; the failure being raised is the one the user is told.
void SharedFile::rollBackTransaction() {
    try {
        db_.rollback();
    } catch (const TableError& failure) {
        writeRollbackFailure(failure);
    }
    if (inTransaction_) rolledBack();
}

void SharedFile::addExclusiveUser() {
    if (exclusiveUsers_ == 0 && !hold_.makeExclusive())
        throw TableError(filemessages::inUse(label_));
    if (exclusiveUsers_++ == 0) {
        run(QStringLiteral("PRAGMA locking_mode=EXCLUSIVE"));
        // A write takes the lock now rather than at some later read.
        beginWrite();
        commit();
    }
}

void SharedFile::loadSchema(const QString& tableName) {
    QString name;
    {
        Statement table = db_.prepare(QStringLiteral(
            "SELECT name FROM sqlite_master WHERE type = 'table' AND name = ?1 COLLATE NOCASE"));
        table.bindText(1, tableName);
        if (table.step()) name = table.columnString(0);
    }
    columns_.clear();
    if (!name.isEmpty()) {
        for (const ColumnRow& column : tableColumns(db_, name))
            columns_.push_back({column.name, column.type});
    }
    if (columns_.empty()) throw TableError(filemessages::foreignSchema(label_, tableName));
    sqlTable_ = name;
}

void SharedFile::reloadIndexes() {
    // Read whole before it replaces what was known, so that a failure changes nothing.
    std::map<QString, IndexInfo> indexes;
    for (const IndexRow& row : tableIndexes(db_, sqlTable_)) {
        if (row.origin != QLatin1String("c") || row.keys.empty()) continue;
        IndexInfo& index = indexes[row.name.toLower()];
        index.name = row.name;
        index.unique = row.unique;
        for (const KeyRow& key : row.keys) {
            index.columns << key.column;
            index.collations << key.collation;
        }
    }
    indexes_.swap(indexes);
}

SharedFile::Lease SharedFile::statement(const QString& sql) {
    auto it = statements_.find(sql);
    if (it == statements_.end())
        it = statements_.insert(sql, std::make_shared<Statement>(db_, sql, this));
    return Lease(**it);
}

void SharedFile::beginWrite() {
    if (inTransaction_) return;
    if (!commitscheduler::unfinishedAction().isEmpty())
        throw TableError(label_ + QStringLiteral(": nada pode ser gravado até que a última ação "
                                                 "seja completada, da próxima vez que a coleção "
                                                 "for aberta; feche o programa e abra-o de novo"));
    run(QStringLiteral("BEGIN IMMEDIATE"));
    log_.clear();
    inTransaction_ = true;
    commitscheduler::schedule(this);
}

void SharedFile::commit() {
    prepareCommit(false);
    finishCommit();
}

void SharedFile::prepareCommit(bool writeOut) {
    if (!inTransaction_) return;
    try {
        // Every commit rewrites the stamp, so that a log file always carries its file's identity
        // and an action's record can tell whether the file holds the action.
        if (stamped_)
            statement(QStringLiteral("UPDATE sonorelo_stamp SET commits = commits + 1"))->run();
        if (writeOut) db_.flushCache();
    } catch (...) {
        rollBackTransaction();
        throw;
    }
}

void SharedFile::finishCommit() {
    if (!inTransaction_) return;
    try {
        db_.execute(QStringLiteral("COMMIT"));
    } catch (...) {
        rollBackTransaction();
        throw;
    }
    inTransaction_ = false;
    log_.clear();
    commitscheduler::forget(this);
}

void SharedFile::markAction(std::uint32_t action) {
    try {
        actionrecord::mark(db_, action);
    } catch (...) {
        rollBackTransaction();
        throw;
    }
}

void SharedFile::redo(std::uint32_t action, const std::string& writes) {
    beginWrite();
    try {
        replay(db_, writes);
        actionrecord::mark(db_, action);
    } catch (...) {
        rollBackTransaction();
        throw;
    }
    finishCommit();
    // What was read of the file before is stale, as after a rollback.
    wrote();
    count_.reset();
    for (FileUser* user : std::vector<FileUser*>(users_)) user->fileRolledBack();
}

QString SharedFile::fileId() {
    Lease id = statement(QStringLiteral("SELECT file_id FROM sonorelo_stamp LIMIT 1"));
    return id->step() ? id->columnString(0) : QString();
}

std::int64_t SharedFile::committedCount() {
    Lease count = statement(QStringLiteral("SELECT commits FROM sonorelo_stamp LIMIT 1"));
    return count->step() ? count->columnInt(0) : -1;
}

std::int64_t SharedFile::dataVersion() {
    Lease version = statement(QStringLiteral("PRAGMA data_version"));
    version->step();
    return version->columnInt(0);
}

int SharedFile::recordCount() {
    const std::int64_t version = dataVersion();
    if (!count_ || version != countVersion_) {
        Lease count =
            statement(QStringLiteral("SELECT count(*) FROM ") + quotedIdentifier(sqlTable_));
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
