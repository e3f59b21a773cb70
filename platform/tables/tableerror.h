#pragma once

#include <QString>
#include <stdexcept>

namespace tables {

// The one exception type of the table engine. Its message is what the user sees; the detail
// (the statement with its bound values, SQLite's own words) is for a maintainer, written to the
// standard error where the error is reported and never shown in a box. `sqliteCode` is SQLite's
// extended result code when SQLite failed, 0 otherwise.
class TableError : public std::runtime_error {
  public:
    explicit TableError(const QString& message, const QString& detail = {}, int sqliteCode = 0,
                        const QString& sqliteText = {})
        : std::runtime_error(message.toStdString()),
          message_(message),
          detail_(detail),
          sqliteCode_(sqliteCode),
          sqliteText_(sqliteText) {}

    const QString& message() const { return message_; }
    const QString& detail() const { return detail_; }
    int sqliteCode() const { return sqliteCode_; }
    int primaryCode() const { return sqliteCode_ & 0xff; }
    // SQLite's own words for the failure ("CHECK constraint failed: …"), for a maintainer.
    const QString& sqliteText() const { return sqliteText_; }

  private:
    QString message_;
    QString detail_;
    int sqliteCode_ = 0;
    QString sqliteText_;
};

// Writes what a maintainer needs of a reported error (its detail: the statement, SQLite's words)
// to the standard error, on an indented line of its own; nothing when the error has no detail.
void writeDetail(const TableError& error);

// The engine's own message texts, word for word as the windows expect them.
namespace messages {
inline const QString closedDataset =
    QStringLiteral("Cannot perform this operation on a closed dataset");
inline const QString openDataset =
    QStringLiteral("Cannot perform this operation on an open dataset");
inline const QString emptyDataset =
    QStringLiteral("Cannot perform this operation on an empty dataset");
inline const QString notEditing = QStringLiteral("Dataset not in edit or insert mode");
inline const QString fieldNotFound = QStringLiteral("Field '%1' not found");
inline const QString invalidDate = QStringLiteral("'%1' is not a valid date");
inline const QString indexNotFound = QStringLiteral("Index does not exist. Index: %1");
inline const QString noIndex = QStringLiteral("No index currently active");
inline const QString tooManyKeys = QStringLiteral("Too many key values for index %1");
inline const QString unsupportedIndexOption = QStringLiteral("Index option not supported: %1");
}  // namespace messages

}  // namespace tables
