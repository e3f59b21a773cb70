#pragma once

#include <QByteArray>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

struct sqlite3;

namespace tables {

class Connection;

// A value bound to a statement, kept as SQLite stores it.
struct BoundValue {
    enum class Kind : char { Null = 'N', Integer = 'I', Text = 'T' };
    Kind kind = Kind::Null;
    std::int64_t integer = 0;
    std::string text;
};

// Every write a connection made in its open transaction, in order: each statement that changed
// the file (or a savepoint command, which decides what of them stays), with the values bound to
// it. Replayed on the file as it was before the transaction, it leaves exactly what committing
// the transaction left: nothing the writes depend on is outside them (a new record's identity
// comes from the records already there, and those are the same).
//
// A connection gets one by attach(); statements and commands find it through their connection
// and record themselves once they have run without failing.
class WriteLog {
  public:
    WriteLog() = default;
    ~WriteLog();
    WriteLog(const WriteLog&) = delete;
    WriteLog& operator=(const WriteLog&) = delete;

    // Records the writes made through `db` from now on, until detach() or destruction.
    void attach(sqlite3* db);
    void detach();
    // The log of the connection `db`, or null (always while logging is off).
    static WriteLog* of(sqlite3* db);
    // On unless a benchmark turns it off, to measure what keeping the logs costs.
    static bool logging() { return logging_; }
    static void setLogging(bool on) { logging_ = on; }

    void record(const QByteArray& sql, const std::vector<BoundValue>& values);
    void clear();
    bool empty() const { return statements_ == 0; }
    int statements() const { return statements_; }

    // The writes in the form replay() reads: each statement's text once, then references to it.
    // A long log (a bulk delete of every record) goes to a private temporary file past its first
    // megabytes, so that it costs no memory worth the name; these read it back.
    std::uint64_t size() const { return spilled_ + bytes_.size(); }
    // Hands the bytes over in order, in pieces; false when the temporary file cannot be read.
    bool readInto(const std::function<void(const char* data, size_t size)>& sink) const;
    // All of them at once (for a replay in this process).
    std::string bytes() const;

  private:
    void spill();

    static inline bool logging_ = true;
    sqlite3* db_ = nullptr;
    std::string bytes_;
    std::FILE* spill_ = nullptr;
    std::uint64_t spilled_ = 0;
    std::vector<QByteArray> texts_;
    int statements_ = 0;
};

// Whether a statement is one a write log keeps: it changes the file, or it is a savepoint
// command. Transaction control and pragmas are not kept.
bool isLoggedStatement(const char* sql, bool readOnly);

// Runs the writes of a log's bytes on `db`, in its open transaction. Raises TableError when the
// bytes are not a log or a statement fails; the caller rolls the transaction back.
void replay(const Connection& db, const std::string& bytes);

}  // namespace tables
