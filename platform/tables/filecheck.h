#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>

namespace tables {

// What a table file must hold for a table object to use it.
struct FileExpectation {
    QString tableName;    // the SQL table, matched without regard to letter case
    QStringList columns;  // columns that must exist (the persistent fields); empty: any
};

// The stamp each table file carries in its one-row table `sonorelo_stamp`: the file's own
// identity, so that a log file beside it can be told to belong to it, and the version of the
// collator its indexes were built with.
struct FileStamp {
    QString fileId;
    QString collator;
};

enum class FileFault {
    None,
    Missing,
    NotRegular,
    Empty,
    InUse,
    NotTableFile,
    Truncated,
    Damaged,
    ForeignSchema,
    MissingColumns,
    ForeignObjects,
    ReadOnlyFile,
    ReadOnlyFolder,
    ForeignLog,
    Unreadable,
};

// What the inspection found. `message` is the user's words for the fault, naming the file.
struct FileReport {
    FileFault fault = FileFault::None;
    QString message;
    QString sqlTable;                // the table's name as the file spells it
    std::optional<FileStamp> stamp;  // as the file itself holds it, without its log
    bool hasLog = false;             // a log file with content lies beside it
    QStringList harmlessExtras;      // tables and plain indexes that are not the program's
};

// Examines a table file without writing to it or beside it (nothing is created, no lock is
// taken, a log file is left unread): is it there, is it a regular non-empty file, does another
// program hold it, is it an SQLite database whole to its last page, does it hold the expected
// table and columns and nothing that changes what writes do (triggers, views, unique or partial
// indexes), and may this program write to it and to its folder. The first fault found stops the
// inspection. `path` is the file's name as bytes, as the file system knows it.
FileReport inspectTableFile(const QByteArray& path, const QString& label,
                            const FileExpectation& expected);

// Whether another process holds the file with SQLite's exclusive lock.
bool lockedByAnotherProcess(const QByteArray& path);

// The user's words for each fault, naming the file (`label`).
namespace filemessages {
QString missing(const QString& label, const QString& folder);
QString inUse(const QString& label);
QString damaged(const QString& label, const QString& why);
QString notTableFile(const QString& label);
QString foreignSchema(const QString& label, const QString& tableName);
QString missingColumns(const QString& label, const QString& tableName, const QStringList& columns);
QString foreignLog(const QString& label);
QString unreadable(const QString& label, const QString& why);
QString staleCollator(const QString& label, const QString& fileVersion, const QString& ours);
}  // namespace filemessages

// The stamp table's name and the SQL that makes it.
inline constexpr const char* kStampTable = "sonorelo_stamp";
QString createStampSql();
// A new random file identity.
QString newFileId();

// The URI that opens `path` read-only; `immutable` also makes SQLite ignore locks and any log.
QByteArray readOnlyUri(const QByteArray& path, bool immutable);

}  // namespace tables
