#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

#include "fielddef.h"
#include "filemessages.h"
#include "schemacheck.h"

namespace tables {

// What a table file must hold for a table object to use it.
struct FileExpectation {
    QString tableName;    // the SQL table, matched without regard to letter case
    QStringList columns;  // columns that must exist (the persistent fields); empty: any
    // What the persistent fields hold: a file that the program opens for use and whose text
    // column is narrower than its field is widened then (see SharedFile::acquire).
    std::vector<FieldDef> fields;
    // The indexes the program makes on the table. When given, the file's schema is judged whole
    // against `fields` and them (see judgeSchema): a column, table or index that is not the
    // program's, or one of its own defined otherwise, is a fault (OtherSchema).
    std::optional<std::vector<IndexExpectation>> ownIndexes = std::nullopt;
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
    OtherSchema,
    ReadOnlyFile,
    ReadOnlyFolder,
    ForeignLog,
    InterruptedWrite,
    Unreadable,
};

// What the inspection found. `message` is the user's words for the fault, naming the file.
struct FileReport {
    FileFault fault = FileFault::None;
    QString message;
    QString sqlTable;                // the table's name as the file spells it
    std::optional<FileStamp> stamp;  // as the file itself holds it, without its log (unknown
                                     // when the file alone cannot be read, half merged)
    bool hasLog = false;             // a log file with content lies beside it
    bool logHasCommits = false;      // and it holds committed changes not merged yet
    QStringList harmlessExtras;      // tables and plain indexes that are not the program's
    QStringList notices;             // what is not right but harmless, in the user's words
};

// Examines a table file without writing to it or beside it (nothing is created, no lock is
// taken, the log's pages are only counted): is it there, is it a regular non-empty file, does
// another program hold it with SQLite's lock, is it an SQLite database whole to its last page
// (counting the committed pages its own log still holds), does it hold the expected table and
// columns and nothing that changes what writes do (triggers, views, unique or partial indexes),
// and may this program write to it and to its folder. The first fault found stops the
// inspection. A file whose write was interrupted is refused (InterruptedWrite): its content is
// torn until the journal is rolled back, which the caller does first where it may write. The
// caller holds the file (files::FileHold) while it inspects and uses it. `path` is the file's
// name as bytes, as the file system knows it.
FileReport inspectTableFile(const QByteArray& path, const QString& label,
                            const FileExpectation& expected);
// The same for a file whose caller has just found it and what lies beside it to be regular files
// (notRegularFault) and found no interrupted write to roll back (logfiles::hasHotJournal): those
// are not looked at again.
struct LookedAt {
    bool kinds = false;
    bool journal = false;
};
FileReport inspectTableFile(const QByteArray& path, const QString& label,
                            const FileExpectation& expected, LookedAt already);

// Why the file, or what SQLite keeps beside it (its log NAME-wal, the log's index NAME-shm, its
// journal NAME-journal), is not a regular file: a folder, a pipe, a device. Opening or reading
// any of them would wait for ever or fail without saying why, so nothing of the file is opened
// then. Empty when each is a regular file or absent.
QString notRegularFault(const QByteArray& path, const QString& label);

// Whether another process holds the file with SQLite's exclusive lock (a program that does not
// take the hold files::FileHold takes, the stock sqlite3 shell for instance).
bool lockedByAnotherProcess(const QByteArray& path);

// Whether this process may write to the file and to the folder its log goes in. A file or folder
// without its owner's write bit counts as read-only also for the superuser.
bool writableFile(const QByteArray& path);
bool writableFolderOf(const QByteArray& path);

// Rolls back the write that the hot journal beside the file records, as SQLite does for the
// first writer that opens the file, so that the file is read as it was before that write.
void rollBackInterruptedWrite(const QByteArray& path, const QString& label);

// The stamp table's name and the SQL that makes it.
inline constexpr const char* kStampTable = "sonorelo_stamp";
QString createStampSql();
// A new random file identity.
QString newFileId();

}  // namespace tables
