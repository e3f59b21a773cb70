#include "tablefile.h"

#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <sys/stat.h>

#include "collation.h"
#include "filecheck.h"
#include "connection.h"
#include "platform/files/systemwords.h"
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

QByteArray findTableFileBytes(const QString& name, const QByteArray& inFolder) {
    if (QDir::isAbsolutePath(name)) return QFile::encodeName(findTableFile(QDir::root(), name));
    const QByteArray wanted =
        inFolder.isEmpty() ? QFile::encodeName(name) : inFolder + '/' + QFile::encodeName(name);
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
        throw TableError(label + QStringLiteral(": o arquivo já existe"));
    // Made new and empty first: a file that appears meanwhile is never overwritten.
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC,
                          0666);
    if (fd < 0) throw TableError(files::failure(label, errno));
    ::close(fd);
    try {
        Connection db(QFile::encodeName(path), label, Connection::Mode::ReadWrite);
        db.execute(QStringLiteral("PRAGMA journal_mode=WAL"));
        Transaction creation(db);
        db.execute(createTableSql(tableName, fields));
        // The stamp: this file's identity and the collator its indexes will be built with.
        db.execute(createStampSql());
        {
            Statement stamp = db.prepare(
                QStringLiteral("INSERT INTO sonorelo_stamp (file_id, collator) VALUES (?1, ?2)"));
            stamp.bindText(1, newFileId());
            stamp.bindText(2, collatorVersion());
            stamp.run();
        }
        creation.commit();
        db.close();
    } catch (...) {
        QFile::remove(path);
        QFile::remove(path + QStringLiteral("-wal"));
        QFile::remove(path + QStringLiteral("-shm"));
        throw;
    }
}

}  // namespace tables
