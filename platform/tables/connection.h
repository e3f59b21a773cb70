#pragma once

#include <QByteArray>
#include <QByteArrayList>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <vector>

#include "statement.h"

struct sqlite3;

namespace tables {

// A connection to one SQLite file: the one way the program, its tools and its tests open a table
// file. Every connection knows the program's collation, speaks SQLite's extended result codes
// and reports a failure in the user's words naming the file (see filemessages::fromSqlite).
class Connection {
  public:
    enum class Mode {
        // Reads and writes. Like any writer, SQLite rolls back an interrupted write it finds.
        ReadWrite,
        // Reads the file as committed, through its write-ahead log, and never writes to the file
        // or merges the log. SQLite needs the log's index (NAME-shm) for that: one that is there
        // is only read; one SQLite had to make is removed again on close.
        ReadOnly,
        // Reads the file alone as it lies on the disk: no lock taken, no log read, nothing made
        // beside it. For looking at a file before it is trusted.
        Snapshot,
        // A private database in memory (`path` is ignored).
        Memory,
    };

    Connection() = default;
    // Opens `path` (bytes, as the file system knows the name). A ReadWrite connection makes the
    // file when `create` is set. Raises TableError in the user's words when SQLite refuses.
    Connection(const QByteArray& path, const QString& label, Mode mode, bool create = false);
    ~Connection();
    Connection(Connection&& other) noexcept;
    Connection& operator=(Connection&& other) noexcept;
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    bool isOpen() const { return db_ != nullptr; }
    sqlite3* handle() const { return db_; }
    const QString& label() const { return label_; }
    Mode mode() const { return mode_; }

    // Attaches the file `path` under the schema name `schema`, opened as `mode` says (Memory is
    // not for attaching; ReadWrite makes the file when it is missing).
    void attach(const QByteArray& path, const QString& schema, Mode mode);

    // Runs SQL that returns no rows (pragmas, DDL, transaction control).
    void execute(const QString& sql) const;
    // Writes the pages an open write transaction has changed out of the cache into the file (its
    // log, in WAL mode) without committing: the writes that need the disk happen now, and the
    // commit that follows has little left to write.
    void flushCache() const;
    Statement prepare(const QString& sql, FailureListener* listener = nullptr) const {
        return Statement(*this, sql, listener);
    }
    // The first column of the first row of a query (0 when it gives none).
    std::int64_t queryInt(const QString& sql) const;
    // Every row of a query, each column as text (a NULL as a null QString), the parameters
    // bound in order.
    std::vector<QStringList> rows(const QString& sql, const QStringList& parameters = {}) const;

    // How long a statement waits for another connection's lock before it fails as busy.
    void setBusyTimeout(int milliseconds) const;
    // Whether a transaction is open (SQLite is not in autocommit).
    bool inTransaction() const;
    std::int64_t lastInsertRowid() const;
    int changes() const;
    // Whether closing the last connection on the file merges its log into it (SQLite's default);
    // off until a log is known to be the file's own.
    void setMergeLogOnClose(bool merge) const;
    // Rolls back the open transaction, if any. A rollback that fails is raised: the caller then
    // knows the file may still hold what it meant to undo.
    void rollback() const;

    // Closes the connection; raises when SQLite cannot close it (statements still open, say).
    void close();

  private:
    void closeQuietly();
    void removeMadeShm();
    // The URI that opens `path` as `mode` says, noting a log index SQLite will have to make.
    QByteArray uriFor(const QByteArray& path, Mode mode);

    sqlite3* db_ = nullptr;
    QString label_;
    Mode mode_ = Mode::ReadWrite;
    QByteArrayList madeShm_;  // the log indexes ReadOnly files had SQLite make
};

// A transaction, or a savepoint inside one, for the length of a scope. Ends rolled back unless
// committed; a rollback that fails is raised from rollback() and, from the destructor (which
// cannot raise), written to the standard error.
class Transaction {
  public:
    enum class Kind { Immediate, Exclusive, Savepoint };

    explicit Transaction(const Connection& connection, Kind kind = Kind::Immediate,
                         const QString& savepointName = QStringLiteral("sonorelo_step"));
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    void commit();
    void rollback();
    bool open() const { return open_; }

  private:
    const Connection& connection_;
    Kind kind_;
    QString name_;
    bool open_ = false;
};

class TableError;
// Writes a rollback that failed where nobody can be told (a destructor, a failure being raised
// already) to the standard error.
void writeRollbackFailure(const TableError& failure);

// The real path of a file, through any symbolic link, as SQLite uses it to find the file's log
// and journal; the path itself when it cannot be resolved (a file that does not exist yet).
QByteArray realFilePath(const QByteArray& path);

}  // namespace tables
