#include "tablefile.h"

#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <dirent.h>
#include <sqlite3.h>
#include <sys/stat.h>

#include "collation.h"
#include "filecheck.h"
#include "sqlitedb.h"
#include "tableerror.h"

namespace tables {

QString findTableFile(const QDir& dir, const QString& name) {
    const QFileInfo given(dir, name);
    if (given.exists()) return given.absoluteFilePath();
    const QDir folder = given.absoluteDir();
    for (const QString& entry :
         folder.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot))
        if (entry.compare(given.fileName(), Qt::CaseInsensitive) == 0)
            return folder.absoluteFilePath(entry);
    return given.absoluteFilePath();
}

QByteArray findTableFileBytes(const QString& name) {
    if (QDir::isAbsolutePath(name)) return QFile::encodeName(findTableFile(QDir::root(), name));
    const QByteArray wanted = QFile::encodeName(name);
    struct stat info {};
    if (::stat(wanted.constData(), &info) == 0) return wanted;
    const qsizetype slash = wanted.lastIndexOf('/');
    const QByteArray folder = slash < 0 ? QByteArrayLiteral(".") : wanted.left(slash);
    const QString base = QFile::decodeName(slash < 0 ? wanted : wanted.mid(slash + 1));
    QByteArray found = wanted;
    if (DIR* dir = ::opendir(folder.constData())) {
        while (const dirent* entry = ::readdir(dir)) {
            if (QFile::decodeName(entry->d_name).compare(base, Qt::CaseInsensitive) == 0) {
                found = slash < 0 ? QByteArray(entry->d_name) : folder + '/' + entry->d_name;
                break;
            }
        }
        ::closedir(dir);
    }
    return found;
}

QString createTableSql(const QString& tableName, const std::vector<FieldDef>& fields) {
    QStringList columns;
    for (const FieldDef& field : fields) {
        const QString name = quotedIdentifier(field.name);
        if (field.type == FieldType::Date) {
            columns << name + QStringLiteral(" DATE CHECK (") + name + QStringLiteral(" IS NULL OR ") +
                           name +
                           QStringLiteral(" GLOB '[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9]')");
        } else {
            columns << name + QStringLiteral(" VARCHAR(%1) NOT NULL DEFAULT '' CHECK (length(")
                                  .arg(field.width) +
                           name + QStringLiteral(") <= %1)").arg(field.width);
        }
    }
    return QStringLiteral("CREATE TABLE ") + quotedIdentifier(tableName) + QStringLiteral(" (") +
           columns.join(QStringLiteral(", ")) + QStringLiteral(")");
}

void createTableFile(const QString& path, const QString& tableName,
                     const std::vector<FieldDef>& fields) {
    const QString label = QFileInfo(path).fileName();
    const QFileInfo info(path);
    if (QFileInfo(findTableFile(info.absoluteDir(), info.fileName())).exists())
        throw TableError(label + QStringLiteral(": the file exists"));
    // Made new and empty first: a file that appears meanwhile is never overwritten.
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        throw TableError(label + QStringLiteral(": ") + file.errorString());
    file.close();
    sqlite3* db = nullptr;
    const int rc =
        sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
    try {
        if (rc != SQLITE_OK) raiseSqliteError(db, label);
        execute(db, QStringLiteral("PRAGMA journal_mode=WAL"), label);
        execute(db, QStringLiteral("BEGIN"), label);
        execute(db, createTableSql(tableName, fields), label);
        // The stamp: this file's identity and the collator its indexes will be built with.
        execute(db, createStampSql(), label);
        Statement stamp(db,
                        QStringLiteral("INSERT INTO sonorelo_stamp (file_id, collator) "
                                       "VALUES (?1, ?2)"),
                        label);
        stamp.bindText(1, newFileId());
        stamp.bindText(2, collatorVersion());
        stamp.run();
        execute(db, QStringLiteral("COMMIT"), label);
    } catch (...) {
        sqlite3_close(db);
        QFile::remove(path);
        QFile::remove(path + QStringLiteral("-wal"));
        QFile::remove(path + QStringLiteral("-shm"));
        throw;
    }
    sqlite3_close(db);
}

}  // namespace tables
