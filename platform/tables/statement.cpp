/*
 * Prepares statements on a Connection and turns failures into TableError, with the user's words
 * from filemessages and a technical detail. It also records write statements, with their bound
 * values, in the connection's WriteLog. The constructor decides once whether the statement is
 * logged. Each bind then keeps a copy of its value, and the first successful step of a run hands
 * the text and values to the log. reset drops the kept values along with the bindings, so each run
 * records only its own values. storedText decodes stored UTF-8 and drops a leading byte-order
 * mark.
 */
#include "statement.h"

#include <sqlite3.h>

#include <QStringDecoder>
#include <utility>

#include "connection.h"
#include "filemessages.h"
#include "tableerror.h"

namespace tables {

namespace {

// Enough of a statement and its values to find the fault, not a megabyte of one value.
constexpr qsizetype kDetailLength = 2000;

// A 5000-character statement becomes its first 2000 characters followed by an ellipsis.
QString shortened(const QString& text) {
    return text.size() <= kDetailLength ? text : text.left(kDetailLength) + QStringLiteral("…");
}

}  // namespace

Statement::Statement(const Connection& connection, const QString& sql, FailureListener* listener)
    : db_(connection.handle()), sql_(sql), label_(connection.label()), listener_(listener) {
    const QByteArray text = sql.toUtf8();
    const int rc = sqlite3_prepare_v3(db_, text.constData(), int(text.size()),
                                      SQLITE_PREPARE_PERSISTENT, &stmt_, nullptr);
    if (rc != SQLITE_OK) fail(rc, QString::fromUtf8(sqlite3_errmsg(db_)), sql_);
    // The decision is made from the text as SQLite prepared it and from whether SQLite calls the
    // statement read-only. The UTF-8 text is kept only when the statement is logged.
    logged_ = stmt_ && isLoggedStatement(sqlite3_sql(stmt_), sqlite3_stmt_readonly(stmt_) != 0);
    if (logged_) text_ = text;
}

Statement::~Statement() {
    if (stmt_) sqlite3_finalize(stmt_);
}

Statement::Statement(Statement&& other) noexcept
    : db_(other.db_),
      stmt_(std::exchange(other.stmt_, nullptr)),
      sql_(std::move(other.sql_)),
      label_(std::move(other.label_)),
      listener_(other.listener_),
      logged_(other.logged_),
      text_(std::move(other.text_)),
      values_(std::move(other.values_)) {}

Statement& Statement::operator=(Statement&& other) noexcept {
    if (this != &other) {
        if (stmt_) sqlite3_finalize(stmt_);
        db_ = other.db_;
        stmt_ = std::exchange(other.stmt_, nullptr);
        sql_ = std::move(other.sql_);
        label_ = std::move(other.label_);
        listener_ = other.listener_;
        logged_ = other.logged_;
        text_ = std::move(other.text_);
        values_ = std::move(other.values_);
    }
    return *this;
}

void Statement::fail(int code, const QString& sqliteText, const QString& statementText) const {
    // The first argument is the user's message. The detail joins the label, SQLite's text, the
    // numeric result code and the shortened statement.
    throw TableError(filemessages::fromSqlite(db_, label_, code),
                     QStringLiteral("%1: %2 (SQLite %3) in: %4")
                         .arg(label_, sqliteText)
                         .arg(code)
                         .arg(shortened(statementText)),
                     code, sqliteText);
}

void Statement::bound(int rc) {
    // A failed bind is raised with the unexpanded SQL, since nothing has run yet.
    if (rc != SQLITE_OK) fail(rc, QString::fromUtf8(sqlite3_errmsg(db_)), sql_);
}

void Statement::keep(int index, BoundValue value) {
    // Index 0 or below is ignored, as is any bind while logging is off. Parameters are numbered
    // from 1 and stored from 0, and gaps are filled with empty values: binding index 3 first grows
    // the vector to three entries and sets the third.
    if (index < 1 || !WriteLog::logging()) return;
    if (values_.size() < size_t(index)) values_.resize(size_t(index));
    values_[size_t(index) - 1] = std::move(value);
}

void Statement::reset() {
    sqlite3_reset(stmt_);
    sqlite3_clear_bindings(stmt_);
    // Without this, a later run could log values from an earlier one.
    values_.clear();
}

void Statement::bindText(int index, std::string_view utf8) {
    bound(sqlite3_bind_text(stmt_, index, utf8.data(), int(utf8.size()), SQLITE_TRANSIENT));
    // The bytes are copied into a std::string because the view may not outlive the call.
    if (logged_) keep(index, {BoundValue::Kind::Text, 0, std::string(utf8)});
}

void Statement::bindText(int index, const QString& text) {
    const QByteArray utf8 = text.toUtf8();
    bindText(index, std::string_view(utf8.constData(), size_t(utf8.size())));
}

void Statement::bindNull(int index) {
    bound(sqlite3_bind_null(stmt_, index));
    // An empty BoundValue stands for the NULL.
    if (logged_) keep(index, {});
}

void Statement::bindInt(int index, std::int64_t value) {
    bound(sqlite3_bind_int64(stmt_, index, value));
    if (logged_) keep(index, {BoundValue::Kind::Integer, value, {}});
}

bool Statement::step() {
    // A step on a statement not under way starts a new run of it; a write is recorded once per
    // run, when it has not failed.
    const bool starts = logged_ && WriteLog::logging() && !sqlite3_stmt_busy(stmt_);
    const int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW || rc == SQLITE_DONE) {
        if (starts)
            if (WriteLog* log = WriteLog::of(db_)) log->record(text_, values_);
        return rc == SQLITE_ROW;
    }
    // Keep the words and the statement with its values before reset replaces them.
    const QString text = QString::fromUtf8(sqlite3_errmsg(db_));
    QString expanded = sql_;
    // sqlite3_expanded_sql can return null; the plain SQL is then used as the detail.
    if (char* withValues = sqlite3_expanded_sql(stmt_)) {
        expanded = QString::fromUtf8(withValues);
        sqlite3_free(withValues);
    }
    sqlite3_reset(stmt_);
    if (listener_) listener_->statementFailed();
    // fail never returns, so the function ends here without a return value.
    fail(rc, text, expanded);
}

void Statement::run() {
    while (step()) {
    }
    // Only sqlite3_reset runs here, so the bindings and kept values stay. Running again with them
    // records the same values again.
    sqlite3_reset(stmt_);
}

int Statement::columnCount() const { return sqlite3_column_count(stmt_); }

bool Statement::columnIsNull(int column) const {
    return sqlite3_column_type(stmt_, column) == SQLITE_NULL;
}

std::int64_t Statement::columnInt(int column) const { return sqlite3_column_int64(stmt_, column); }

std::string_view Statement::columnText(int column) const {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, column));
    if (!text) return {};
    return {text, size_t(sqlite3_column_bytes(stmt_, column))};
}

// Goes through storedText, so a stored byte-order mark does not reach the caller.
QString Statement::columnString(int column) const { return storedText(columnText(column)); }

QString storedText(std::string_view utf8) {
    // Without a leading UTF-8 byte-order mark, the text is decoded as is. With one,
    // ConvertInitialBom drops the mark, so the mark followed by "abc" gives "abc".
    if (utf8.substr(0, 3) != std::string_view("\xEF\xBB\xBF"))
        return QString::fromUtf8(utf8.data(), qsizetype(utf8.size()));
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::ConvertInitialBom);
    return decoder.decode(QByteArrayView(utf8.data(), qsizetype(utf8.size())));
}

}  // namespace tables
