/*
 * Wraps a SQLite handle so that every open goes through one constructor. The constructor refuses
 * non-regular files, builds a URI suited to the mode, opens with fixed flags, turns on extended
 * codes, and registers the collation, closing the handle again on any failure. `execute` runs SQL
 * one statement at a time and records each finished write in the handle's write log. ReadOnly
 * connections remember the log-index files SQLite had to create and delete them when the handle
 * closes. `Transaction` begins in its constructor and rolls back in its destructor unless
 * committed, and it holds a reference, so its `Connection` must outlive it.
 */
#include "connection.h"

#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <iostream>
#include <utility>

#include "collation.h"
#include "filemessages.h"
#include "platform/files/filekind.h"
#include "systemerrors.h"
#include "tableerror.h"
#include "writelog.h"

namespace tables {

namespace {

// `lstat` counts a symbolic link itself, even a dangling one, as an existing entry.
bool entryExists(const QByteArray& path) {
    struct stat info {};
    return ::lstat(path.constData(), &info) == 0;
}

QByteArray uriOf(const QByteArray& path, const char* query) {
    // Percent-encoding everything but '/' keeps a '?', '#' or '%' in a file name from being read
    // as URI syntax: "/a b?c" becomes "file:/a%20b%3Fc".
    return "file:" + path.toPercentEncoding("/") + query;
}

[[noreturn]] void raise(sqlite3* db, int code, const QString& label, const QString& sql) {
    // Without a handle, only SQLite's generic text for the code is available.
    const QString text = QString::fromUtf8(db ? sqlite3_errmsg(db) : sqlite3_errstr(code));
    throw TableError(filemessages::fromSqlite(db, label, code),
                     QStringLiteral("%1: %2 (SQLite %3)%4")
                         .arg(label, text)
                         .arg(code)
                         .arg(sql.isEmpty() ? QString() : QStringLiteral(" in: ") + sql),
                     code, text);
}

// Anything but a regular file (or nothing, for a file to be made) is refused by name.
void refuseOtherKinds(const QByteArray& path, const QString& label) {
    // An empty description means a regular file or nothing at all, and both are accepted.
    if (const QString kind = files::otherKindWords(path); !kind.isEmpty())
        throw TableError(filemessages::notRegular(label, kind));
}

}  // namespace

void writeRollbackFailure(const TableError& failure) {
    std::cerr << "sonorelo: a rollback failed: " << failure.message().toStdString() << "\n  "
              << failure.detail().toStdString() << std::endl;
}

QByteArray realFilePath(const QByteArray& path) {
    char resolved[PATH_MAX];
    // On failure the `resolved` buffer is not used, and the path comes back unchanged.
    if (::realpath(path.constData(), resolved)) return QByteArray(resolved);
    return path;
}

QByteArray Connection::uriFor(const QByteArray& path, Mode mode) {
    switch (mode) {
        case Mode::ReadWrite:
            return uriOf(path, "");
        case Mode::ReadOnly: {
            // The index name comes from the resolved path, because SQLite places the index beside
            // the real file and not beside a link.
            const QByteArray shm = realFilePath(path) + "-shm";
            if (entryExists(shm)) return uriOf(path, "?mode=ro&readonly_shm=1");  // never written
            // Recorded so that `removeMadeShm` deletes it once the connection closes.
            madeShm_ << shm;
            return uriOf(path, "?mode=ro");
        }
        case Mode::Snapshot:
            // `immutable=1` makes SQLite take no locks and ignore any log, reading only the main
            // file.
            return uriOf(path, "?mode=ro&immutable=1");
        case Mode::Memory:
            break;
    }
    return QByteArrayLiteral(":memory:");
}

Connection::Connection(const QByteArray& path, const QString& label, Mode mode, bool create)
    : label_(label), mode_(mode) {
    // SQLite would wait for ever opening a pipe, and read a device as an empty database.
    if (mode != Mode::Memory) refuseOtherKinds(path, label);
    const QByteArray name = uriFor(path, mode);
    // `NOMUTEX` means one thread at a time uses the handle; `URI` makes the query parameters from
    // `uriFor` take effect.
    int flags = SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_EXRESCODE | SQLITE_OPEN_URI;
    switch (mode) {
        case Mode::ReadWrite:
            flags |= SQLITE_OPEN_READWRITE | (create ? SQLITE_OPEN_CREATE : 0);
            break;
        case Mode::ReadOnly:
        case Mode::Snapshot:
            flags |= SQLITE_OPEN_READONLY;
            break;
        case Mode::Memory:
            flags |= SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_MEMORY;
            break;
    }
    systemerrors::install();
    const int rc = sqlite3_open_v2(name.constData(), &db_, flags, nullptr);
    if (rc != SQLITE_OK) {
        // The message and the user's words are taken before `closeQuietly`, since they come from
        // the handle it releases.
        const QString text = QString::fromUtf8(db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(rc));
        const QString words = filemessages::fromSqlite(db_, label_, rc);
        closeQuietly();
        throw TableError(words,
                         QStringLiteral("%1: %2 (SQLite %3) opening %4")
                             .arg(label_, text)
                             .arg(rc)
                             .arg(QString::fromUtf8(name)),
                         rc);
    }
    sqlite3_extended_result_codes(db_, 1);
    // A connection that only reads never merges a log into the file.
    if (mode == Mode::ReadOnly || mode == Mode::Snapshot) setMergeLogOnClose(false);
    try {
        // Because a throwing constructor runs no destructor, the handle is closed here before the
        // error is rethrown.
        registerCollation(db_);
    } catch (...) {
        closeQuietly();
        throw;
    }
}

Connection::~Connection() { closeQuietly(); }

// The source is left with a null handle and an empty list, so only one object closes the handle
// and deletes the index files.
Connection::Connection(Connection&& other) noexcept
    : db_(std::exchange(other.db_, nullptr)),
      label_(std::move(other.label_)),
      mode_(other.mode_),
      madeShm_(std::move(other.madeShm_)) {}

Connection& Connection::operator=(Connection&& other) noexcept {
    if (this != &other) {
        // The handle already held is closed first, so it is not leaked.
        closeQuietly();
        db_ = std::exchange(other.db_, nullptr);
        label_ = std::move(other.label_);
        mode_ = other.mode_;
        madeShm_ = std::move(other.madeShm_);
    }
    return *this;
}

void Connection::attach(const QByteArray& path, const QString& schema, Mode mode) {
    refuseOtherKinds(path, label_);
    // The schema name is quoted into the SQL, while the URI is bound as a parameter, so no quoting
    // of the path is needed.
    Statement attach = prepare(QStringLiteral("ATTACH ?1 AS ") + quotedIdentifier(schema));
    const QByteArray uri = uriFor(path, mode);
    attach.bindText(1, std::string_view(uri.constData(), size_t(uri.size())));
    attach.run();
}

void Connection::flushCache() const {
    const int rc = sqlite3_db_cacheflush(db_);
    if (rc != SQLITE_OK) raise(db_, rc, label_, QStringLiteral("(writing the cache)"));
}

// Statement by statement, so that each write (a definition, a savepoint command) reaches the
// connection's write log as a statement of its own.
void Connection::execute(const QString& sql) const {
    const QByteArray text = sql.toUtf8();
    const char* next = text.constData();
    // The loop ends at the end of the text, where `tail` points at the terminator.
    while (next && *next) {
        sqlite3_stmt* statement = nullptr;
        const char* tail = nullptr;
        int rc = sqlite3_prepare_v2(db_, next, -1, &statement, &tail);
        if (rc != SQLITE_OK) raise(db_, sqlite3_extended_errcode(db_), label_, sql);
        next = tail;
        // For text that is only comments or whitespace, prepare succeeds with a null statement.
        if (!statement) continue;  // a comment or blanks
        do {
            rc = sqlite3_step(statement);
        } while (rc == SQLITE_ROW);
        if (rc == SQLITE_DONE) {
            WriteLog* log = WriteLog::of(db_);
            // Only statements that ran to completion are logged, and `isLoggedStatement` decides
            // from the SQL and the read-only flag; they are recorded with no parameters.
            if (log && isLoggedStatement(sqlite3_sql(statement), sqlite3_stmt_readonly(statement)))
                log->record(QByteArray(sqlite3_sql(statement)), {});
            sqlite3_finalize(statement);
            continue;
        }
        // The code is read before `sqlite3_finalize`, so the raised error names the failing step.
        const int code = sqlite3_extended_errcode(db_);
        sqlite3_finalize(statement);
        raise(db_, code, label_, sql);
    }
}

std::int64_t Connection::queryInt(const QString& sql) const {
    Statement statement(*this, sql);
    // A query with no row gives 0.
    return statement.step() ? statement.columnInt(0) : 0;
}

void Connection::setBusyTimeout(int milliseconds) const { sqlite3_busy_timeout(db_, milliseconds); }

std::vector<QStringList> Connection::rows(const QString& sql, const QStringList& parameters) const {
    Statement query(*this, sql);
    // SQLite numbers parameters from 1.
    for (qsizetype i = 0; i < parameters.size(); ++i) query.bindText(int(i) + 1, parameters[i]);
    std::vector<QStringList> result;
    while (query.step()) {
        QStringList row;
        for (int c = 0; c < query.columnCount(); ++c)
            row << (query.columnIsNull(c) ? QString() : query.columnString(c));
        result.push_back(row);
    }
    return result;
}

// A closed connection counts as having no open transaction.
bool Connection::inTransaction() const { return db_ && !sqlite3_get_autocommit(db_); }

std::int64_t Connection::lastInsertRowid() const { return sqlite3_last_insert_rowid(db_); }

int Connection::changes() const { return sqlite3_changes(db_); }

void Connection::setMergeLogOnClose(bool merge) const {
    // The option is SQLite's "no checkpoint on close", hence the inverted value.
    sqlite3_db_config(db_, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, merge ? 0 : 1, nullptr);
}

void Connection::rollback() const {
    // Without this test, a ROLLBACK outside a transaction would be raised as an error.
    if (!inTransaction()) return;
    execute(QStringLiteral("ROLLBACK"));
}

void Connection::close() {
    if (!db_) return;
    // When SQLite refuses, for instance with statements still open, `db_` stays set and the index
    // files stay, so a later close can try again.
    const int rc = sqlite3_close(db_);
    if (rc != SQLITE_OK) raise(db_, rc, label_, QStringLiteral("(closing)"));
    db_ = nullptr;
    removeMadeShm();
}

void Connection::closeQuietly() {
    if (!db_) return;
    // Statements still open are finalized by their owners; v2 lets the handle go once they are.
    sqlite3_close_v2(db_);
    // The handle is given up whether or not SQLite could release it at once.
    db_ = nullptr;
    removeMadeShm();
}

void Connection::removeMadeShm() {
    for (const QByteArray& shm : madeShm_)
        if (entryExists(shm)) ::unlink(shm.constData());
    madeShm_.clear();
}

Transaction::Transaction(const Connection& connection, Kind kind, const QString& savepointName)
    : connection_(connection), kind_(kind), name_(quotedIdentifier(savepointName)) {
    switch (kind_) {
        case Kind::Immediate:
            connection_.execute(QStringLiteral("BEGIN IMMEDIATE"));
            break;
        case Kind::Exclusive:
            connection_.execute(QStringLiteral("BEGIN EXCLUSIVE"));
            break;
        case Kind::Savepoint:
            connection_.execute(QStringLiteral("SAVEPOINT ") + name_);
            break;
    }
    // `open_` is set only after the BEGIN or SAVEPOINT succeeded.
    open_ = true;
}

Transaction::~Transaction() {
    if (!open_) return;
    try {
        rollback();
    } catch (const TableError& failure) {
        writeRollbackFailure(failure);
    }
}

void Transaction::commit() {
    if (!open_) return;
    if (kind_ == Kind::Savepoint) {
        // RELEASE folds the savepoint's changes into the enclosing transaction; they are not
        // durable yet.
        connection_.execute(QStringLiteral("RELEASE ") + name_);
        open_ = false;
        return;
    }
    try {
        connection_.execute(QStringLiteral("COMMIT"));
    } catch (...) {
        // A commit that fails may leave the transaction open (a busy file) or SQLite may have
        // rolled it back already (a full disk): either way nothing of it is kept.
        open_ = false;
        try {
            connection_.rollback();
        } catch (const TableError& failure) {
            writeRollbackFailure(failure);
        }
        throw;
    }
    open_ = false;
}

void Transaction::rollback() {
    if (!open_) return;
    // Cleared first, so a rollback that raises is not attempted again by the destructor.
    open_ = false;
    if (kind_ == Kind::Savepoint) {
        // A savepoint whose transaction SQLite already rolled back (a full disk) is gone.
        if (!connection_.inTransaction()) return;
        // ROLLBACK TO undoes the changes but leaves the savepoint open, so RELEASE must follow to
        // remove it.
        connection_.execute(QStringLiteral("ROLLBACK TO ") + name_);
        connection_.execute(QStringLiteral("RELEASE ") + name_);
        return;
    }
    connection_.rollback();
}

}  // namespace tables
