#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "connection.h"
#include "filecheck.h"
#include "platform/files/filehold.h"
#include "writelog.h"

namespace tables {

// A column of the SQL table as the file declares it.
struct ColumnInfo {
    QString name;
    QString declaredType;
};

// A secondary index as the file holds it: its key columns, each with its collation.
struct IndexInfo {
    QString name;
    QStringList columns;
    QStringList collations;
    bool unique = false;
};

// A table object on a shared file, told when the file's open transaction was rolled back (a full
// disk, a failed commit), so that it can drop what it read of the records that vanished.
class FileUser {
  public:
    virtual ~FileUser() = default;
    virtual void fileRolledBack() = 0;
};

// One open table file, shared by every table object of this process that names it: one SQLite
// connection (so a second table object sees the first one's writes at once, and an exclusive
// lock does not keep out the program's own objects), one statement cache, one write
// generation that tells every object when what it read ahead is stale, and the transaction
// that gathers writes until the event loop next waits.
class SharedFile : public FailureListener {
  public:
    // Opens the file or joins the connection already open on it. A file not yet open is first
    // held (files::FileHold: exclusively for an exclusive user, shared otherwise), so that a
    // second copy of the program or a command of the tables' tool meets the hold whatever else
    // this process does with the file; a write that a crash interrupted is rolled back, as SQLite
    // itself would; and the file is inspected without writing anything (see inspectTableFile):
    // one that fails is reported in the user's words and left exactly as it was. An exclusive
    // user also takes SQLite's exclusive lock at once. A file made for narrower text fields
    // than `expected.fields` (an older version's) is then widened, once, in one transaction
    // that keeps every record: a crash leaves it as it was, and the next open widens it.
    // `path` is the file's name as bytes.
    static std::shared_ptr<SharedFile> acquire(const QByteArray& path, const QString& label,
                                               bool exclusive, const FileExpectation& expected);
    ~SharedFile() override;

    const Connection& connection() const { return db_; }
    const QString& label() const { return label_; }
    const QString& sqlTable() const { return sqlTable_; }
    const std::vector<ColumnInfo>& columns() const { return columns_; }

    // A cached prepared statement; the lease resets it when it goes out of scope, so that no
    // half-stepped statement keeps a read snapshot open.
    class Lease {
      public:
        explicit Lease(Statement& statement) : statement_(statement) {}
        ~Lease() { statement_.reset(); }
        Lease(const Lease&) = delete;
        Lease& operator=(const Lease&) = delete;
        Statement* operator->() const { return &statement_; }
        Statement& operator*() const { return statement_; }

      private:
        Statement& statement_;
    };
    Lease statement(const QString& sql);

    // Every write goes through here: it opens the gathering transaction if none is open.
    void beginWrite();
    // The generation changes on every write through any table object on this file.
    std::uint64_t generation() const { return generation_; }
    void wrote() { ++generation_; }
    // Commits the gathering transaction. When that fails, the transaction is rolled back (if
    // SQLite has not done so itself) and settled before the error is raised: every read-ahead
    // and count is stale, the users are told, and the next write starts a new transaction.
    void commit();
    // The two halves of commit(), for an action over several files: every file first writes
    // its part out (`writeOut`: a full disk still refuses the action then) and only then do
    // they commit.
    void prepareCommit(bool writeOut = true);
    void finishCommit();

    // What an action's record notes of the file: where it is, its identity and how many commits
    // it held before the open transaction, and the transaction's writes.
    const QByteArray& path() const { return path_; }
    QString fileId();
    std::int64_t committedCount();
    const WriteLog& writes() const { return log_; }
    // Gives the file an action's writes again, in a transaction of their own, after its commit
    // failed and the other files of the action committed.
    void redo(std::uint32_t action, const std::string& writes);
    // Marks the file, in its open transaction, as holding the action numbered `action`.
    void markAction(std::uint32_t action);
    bool inTransaction() const { return inTransaction_; }
    // Rolls the gathering transaction back, for a write that could not be undone by itself; a
    // rollback that fails too is written to the standard error.
    void abandon() { rollBackTransaction(); }
    // Runs a command of this file's (pragma, DDL, savepoint), settling a rolled-back transaction
    // when it fails.
    void run(const QString& sql);

    void addUser(FileUser* user);
    void removeUser(FileUser* user);
    // FailureListener: a statement on this connection failed; SQLite may have rolled back.
    void statementFailed() override;

    // The number of rows, counted once and then kept up to date by the engine's own writes;
    // counted again when another connection has changed the file.
    int recordCount();
    void countChanged(int delta);

    const std::map<QString, IndexInfo>& indexes() const { return indexes_; }  // lower-case keys
    void reloadIndexes();

    void addExclusiveUser();
    void releaseExclusiveUser() { --exclusiveUsers_; }

  private:
    SharedFile() = default;
    void open(const FileReport& report, bool exclusive, const FileExpectation& expected);
    void widenTextColumns(const FileExpectation& expected);
    void rollBackTransaction();
    std::optional<FileStamp> readLiveStamp();
    void settleStamp(const std::optional<FileStamp>& live);
    void loadSchema(const QString& tableName);
    std::int64_t dataVersion();
    void rolledBack();

    files::FileHold hold_;
    Connection db_;  // closed before the hold is let go: see FileHold
    WriteLog log_;   // the writes of the open transaction
    QByteArray path_;
    QByteArray key_;
    QString label_;
    QString sqlTable_;
    std::vector<ColumnInfo> columns_;
    std::map<QString, IndexInfo> indexes_;
    QHash<QString, std::shared_ptr<Statement>> statements_;
    std::uint64_t generation_ = 0;
    bool inTransaction_ = false;
    int exclusiveUsers_ = 0;
    std::optional<int> count_;
    std::int64_t countVersion_ = -1;
    std::vector<FileUser*> users_;
    bool stamped_ = false;
};

// Commits every open transaction now (the event loop does it by itself before it waits).
void commitAll();

}  // namespace tables
