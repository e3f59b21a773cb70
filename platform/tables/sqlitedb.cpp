/*
 * Wraps SQLite's C calls so that every failure becomes a TableError carrying SQLite's message,
 * prefixed by the file label when there is one, with the SQL text as detail. Statement owns one
 * prepared statement; it can be moved but not copied, and it is finalized on destruction. A failed
 * step tells the FailureListener before it throws, so the connection's owner can learn whether
 * SQLite rolled back. execute runs whole commands through sqlite3_exec.
 */
#include "sqlitedb.h"

#include <sqlite3.h>

#include <utility>

#include "tableerror.h"

namespace tables {

void raiseSqliteError(sqlite3* db, const QString& fileLabel, const QString& sql) {
    // A null handle gives the text "out of memory" in place of a connection's message.
    const QString text = QString::fromUtf8(db ? sqlite3_errmsg(db) : "out of memory");
    throw TableError(fileLabel.isEmpty() ? text : fileLabel + QStringLiteral(": ") + text, sql);
}

void execute(sqlite3* db, const QString& sql, const QString& fileLabel) {
    char* error = nullptr;
    const int rc = sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, &error);
    if (rc != SQLITE_OK) {
        // sqlite3_exec's own message is freed unread; the text comes from sqlite3_errmsg on the
        // connection instead.
        sqlite3_free(error);
        raiseSqliteError(db, fileLabel, sql);
    }
}

Statement::Statement(sqlite3* db, const QString& sql, const QString& fileLabel,
                     FailureListener* listener)
    : db_(db), sql_(sql), fileLabel_(fileLabel), listener_(listener) {
    const QByteArray text = sql.toUtf8();
    // SQLITE_PREPARE_PERSISTENT tells SQLite the statement will be kept and reused. On failure the
    // constructor throws, so no half-made Statement exists.
    if (sqlite3_prepare_v3(db, text.constData(), int(text.size()), SQLITE_PREPARE_PERSISTENT,
                           &stmt_, nullptr) != SQLITE_OK)
        fail();
}

Statement::~Statement() {
    if (stmt_) sqlite3_finalize(stmt_);
}

Statement::Statement(Statement&& other) noexcept
    : db_(other.db_),
      stmt_(std::exchange(other.stmt_, nullptr)),
      sql_(std::move(other.sql_)),
      fileLabel_(std::move(other.fileLabel_)),
      listener_(other.listener_) {}

Statement& Statement::operator=(Statement&& other) noexcept {
    if (this != &other) {
        // The statement held so far is finalized before taking the other's, or it would leak.
        if (stmt_) sqlite3_finalize(stmt_);
        db_ = other.db_;
        stmt_ = std::exchange(other.stmt_, nullptr);
        sql_ = std::move(other.sql_);
        fileLabel_ = std::move(other.fileLabel_);
        listener_ = other.listener_;
    }
    return *this;
}

void Statement::fail() const { raiseSqliteError(db_, fileLabel_, sql_); }

void Statement::reset() {
    // Clearing the bindings as well means a parameter left unbound on the next run reads as NULL
    // rather than the old value.
    sqlite3_reset(stmt_);
    sqlite3_clear_bindings(stmt_);
}

void Statement::bindText(int index, std::string_view utf8) {
    // SQLITE_TRANSIENT makes SQLite copy the bytes at once. The view therefore need only live for
    // this call, which the QString overload relies on because its QByteArray dies on return.
    if (sqlite3_bind_text(stmt_, index, utf8.data(), int(utf8.size()), SQLITE_TRANSIENT) !=
        SQLITE_OK)
        fail();
}

void Statement::bindText(int index, const QString& text) {
    const QByteArray utf8 = text.toUtf8();
    bindText(index, std::string_view(utf8.constData(), size_t(utf8.size())));
}

void Statement::bindNull(int index) {
    if (sqlite3_bind_null(stmt_, index) != SQLITE_OK) fail();
}

void Statement::bindInt(int index, std::int64_t value) {
    if (sqlite3_bind_int64(stmt_, index, value) != SQLITE_OK) fail();
}

bool Statement::step() {
    const int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    // Keep the error text before reset replaces it.
    const QString text = QString::fromUtf8(sqlite3_errmsg(db_));
    sqlite3_reset(stmt_);
    // The listener is told after the reset, so the owner checks the transaction state while this
    // statement is no longer running.
    if (listener_) listener_->statementFailed();
    throw TableError(fileLabel_.isEmpty() ? text : fileLabel_ + QStringLiteral(": ") + text, sql_);
}

void Statement::run() {
    // Any rows the statement returns are stepped over and dropped.
    while (step()) {
    }
    sqlite3_reset(stmt_);
}

int Statement::columnCount() const { return sqlite3_column_count(stmt_); }

bool Statement::columnIsNull(int column) const {
    return sqlite3_column_type(stmt_, column) == SQLITE_NULL;
}

std::int64_t Statement::columnInt(int column) const { return sqlite3_column_int64(stmt_, column); }

std::string_view Statement::columnText(int column) const {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, column));
    // A NULL column gives a null pointer and so an empty view, the same as empty text;
    // columnIsNull tells the two apart. The view lasts only until the next step or reset.
    if (!text) return {};
    return {text, size_t(sqlite3_column_bytes(stmt_, column))};
}

QString Statement::columnString(int column) const {
    const std::string_view text = columnText(column);
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

}  // namespace tables
