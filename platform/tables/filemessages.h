#pragma once

#include <QString>
#include <QStringList>

struct sqlite3;

// The user's words for what can be wrong with a table file, each naming the file (`label`), and
// the one translation of SQLite's result codes into them: the program, the tables' tool and the
// backups all say a full disk, a damaged file or a file in use the same way.
namespace tables::filemessages {

QString missing(const QString& label, const QString& folder);
QString inUse(const QString& label);
// "`label`: o arquivo está danificado (`why`)", without the parentheses when `why` is empty.
QString damaged(const QString& label, const QString& why = {});
QString notTableFile(const QString& label);
QString foreignSchema(const QString& label, const QString& tableName);
QString missingColumns(const QString& label, const QString& tableName, const QStringList& columns);
QString foreignLog(const QString& label);
// The file is `kind` ("uma pasta", "um pipe (FIFO)"), not a file.
QString notRegular(const QString& label, const QString& kind);
// `neighbour` ("CD.db-wal"), where SQLite keeps the file's log or journal, is `kind`.
QString notRegularBeside(const QString& label, const QString& neighbour, const QString& kind);
QString unreadable(const QString& label, const QString& why);
QString staleCollator(const QString& label, const QString& fileVersion, const QString& ours);
QString readOnlyFile(const QString& label);
QString readOnlyFolder(const QString& label, const QString& folder);
QString interruptedWrite(const QString& label);
// The file lies beside the record of an action that reached only some of the files.
QString unfinishedAction(const QString& label);

// What SQLite's result code `code` means for the file, in the user's words; SQLite's own text
// (`sqliteText`) is kept, in parentheses, only where no words say more. `systemError`, the errno
// value behind an I/O error or a failed open, tells a full disk (ENOSPC, EDQUOT, EFBIG) from
// other I/O errors.
QString fromSqlite(const QString& label, int code, const QString& sqliteText = {},
                   int systemError = 0);
// The same for a failure on the connection `db`, which knows the system's error; where that was
// lost, a disk with no room left where the file lies is a full disk too.
QString fromSqlite(sqlite3* db, const QString& label, int code);

}  // namespace tables::filemessages
