#pragma once

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <string_view>
#include <vector>

#include "writelog.h"

struct sqlite3;
struct sqlite3_stmt;

namespace tables {

class Connection;

// Told when a statement on a connection fails, so that the owner of the connection can learn
// whether SQLite rolled the transaction back.
class FailureListener {
  public:
    virtual ~FailureListener() = default;
    virtual void statementFailed() = 0;
};

// A prepared statement: the one place where the program binds values and steps. A failure
// raises a TableError whose message is the user's words naming the file, and whose detail is the
// statement with the values bound to it and SQLite's own words, for a maintainer.
class Statement {
  public:
    Statement() = default;
    Statement(const Connection& connection, const QString& sql,
              FailureListener* listener = nullptr);
    ~Statement();
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    Statement(Statement&& other) noexcept;
    Statement& operator=(Statement&& other) noexcept;

    void reset();
    void bindText(int index, std::string_view utf8);
    void bindText(int index, const QString& text);
    void bindNull(int index);
    void bindInt(int index, std::int64_t value);

    // Steps once: true when a row is available, false when done.
    bool step();
    // Steps to the end, for statements that return no rows.
    void run();

    int columnCount() const;
    bool columnIsNull(int column) const;
    std::int64_t columnInt(int column) const;
    std::string_view columnText(int column) const;
    QString columnString(int column) const;

    const QString& sql() const { return sql_; }

  private:
    [[noreturn]] void fail(int code, const QString& sqliteText, const QString& statementText) const;
    void bound(int rc);
    // A write (or savepoint command) keeps its values, for its connection's write log.
    void keep(int index, BoundValue value);

    sqlite3* db_ = nullptr;
    sqlite3_stmt* stmt_ = nullptr;
    QString sql_;
    QString label_;
    FailureListener* listener_ = nullptr;
    bool logged_ = false;  // a statement a write log records (see isLoggedStatement)
    QByteArray text_;      // the statement's text, for the write log
    std::vector<BoundValue> values_;
};

// A stored text as the program shows it: every character kept, a U+FEFF at its start included
// (QString::fromUtf8 drops one there, taking it for a byte-order mark).
QString storedText(std::string_view utf8);

// An SQL identifier in double quotes, for names that come from a file or a caller.
inline QString quotedIdentifier(const QString& identifier) {
    return QLatin1Char('"') +
           QString(identifier).replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
}

}  // namespace tables
