#include "filecheck.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUuid>
#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cstring>

namespace tables {

namespace filemessages {

QString missing(const QString& label, const QString& folder) {
    return QStringLiteral("%1: o arquivo não foi encontrado na pasta %2").arg(label, folder);
}
QString inUse(const QString& label) {
    return QStringLiteral("%1: o arquivo está em uso por outra cópia do programa ou por outro "
                          "programa")
        .arg(label);
}
QString damaged(const QString& label, const QString& why) {
    return QStringLiteral("%1: o arquivo está danificado (%2)").arg(label, why);
}
QString notTableFile(const QString& label) {
    return QStringLiteral("%1: não é um arquivo de tabela deste programa").arg(label);
}
QString foreignSchema(const QString& label, const QString& tableName) {
    return QStringLiteral("%1: não é um arquivo de tabela deste programa (não tem a tabela %2)")
        .arg(label, tableName);
}
QString missingColumns(const QString& label, const QString& tableName, const QStringList& columns) {
    return columns.size() == 1
               ? QStringLiteral("%1: falta o campo %2 na tabela %3")
                     .arg(label, columns.front(), tableName)
               : QStringLiteral("%1: faltam os campos %2 na tabela %3")
                     .arg(label, columns.join(QStringLiteral(", ")), tableName);
}
QString foreignLog(const QString& label) {
    return QStringLiteral("%1: o arquivo de log %1-wal ao lado dele não pertence a ele (vem de "
                          "outra coleção); nada foi gravado: tire o %1-wal da pasta e tente de "
                          "novo")
        .arg(label);
}
QString unreadable(const QString& label, const QString& why) {
    return QStringLiteral("%1: o arquivo não pôde ser lido (%2)").arg(label, why);
}
QString staleCollator(const QString& label, const QString& fileVersion, const QString& ours) {
    return QStringLiteral("%1: os índices foram feitos com outra versão da ordem alfabética "
                          "(%2; a desta instalação é %3); o programa os refaz ao abrir")
        .arg(label, fileVersion, ours);
}

}  // namespace filemessages

QString createStampSql() {
    return QStringLiteral("CREATE TABLE %1 (file_id TEXT NOT NULL, collator TEXT NOT NULL, "
                          "commits INTEGER NOT NULL DEFAULT 0)")
        .arg(QLatin1String(kStampTable));
}

QString newFileId() { return QUuid::createUuid().toString(QUuid::WithoutBraces); }

QByteArray readOnlyUri(const QByteArray& path, bool immutable) {
    QByteArray uri = "file:" + path.toPercentEncoding("/");
    uri += immutable ? "?mode=ro&immutable=1" : "?mode=ro";
    return uri;
}

bool lockedByAnotherProcess(const QByteArray& path) {
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    // SQLite's exclusive lock is a write lock on its shared-lock byte range past the first GiB.
    constexpr off_t kSharedFirst = 0x40000000 + 2;
    constexpr off_t kSharedSize = 510;
    struct flock probe {};
    probe.l_type = F_RDLCK;
    probe.l_whence = SEEK_SET;
    probe.l_start = kSharedFirst;
    probe.l_len = kSharedSize;
    const bool locked = ::fcntl(fd, F_GETLK, &probe) == 0 && probe.l_type != F_UNLCK;
    ::close(fd);
    return locked;
}

namespace {

constexpr char kMagic[] = "SQLite format 3";  // and its NUL: 16 bytes

std::uint32_t bigEndian32(const unsigned char* p) {
    return (std::uint32_t(p[0]) << 24) | (std::uint32_t(p[1]) << 16) | (std::uint32_t(p[2]) << 8) |
           std::uint32_t(p[3]);
}

// A file with no write bit for its owner counts as read-only also for the superuser: whoever
// marked it so meant it.
bool writable(const QByteArray& path) {
    struct stat info {};
    if (::stat(path.constData(), &info) != 0) return false;
    return ::access(path.constData(), W_OK) == 0 && (info.st_mode & S_IWUSR) != 0;
}

QByteArray folderOf(const QByteArray& path) {
    const qsizetype slash = path.lastIndexOf('/');
    if (slash < 0) return QByteArrayLiteral(".");
    if (slash == 0) return QByteArrayLiteral("/");
    return path.left(slash);
}

QString displayFolder(const QByteArray& path) {
    return QDir::cleanPath(QDir::current().absoluteFilePath(QFile::decodeName(folderOf(path))));
}

class ReadOnlyConnection {
public:
    explicit ReadOnlyConnection(const QByteArray& path) {
        rc_ = sqlite3_open_v2(readOnlyUri(path, true).constData(), &db_,
                              SQLITE_OPEN_READONLY | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX,
                              nullptr);
        if (db_) sqlite3_extended_result_codes(db_, 1);
    }
    ~ReadOnlyConnection() { sqlite3_close(db_); }
    ReadOnlyConnection(const ReadOnlyConnection&) = delete;
    ReadOnlyConnection& operator=(const ReadOnlyConnection&) = delete;
    bool opened() const { return rc_ == SQLITE_OK; }
    sqlite3* db() const { return db_; }
    int errorCode() const { return db_ ? sqlite3_errcode(db_) & 0xff : SQLITE_NOMEM; }
    QString errorText() const {
        return QString::fromUtf8(db_ ? sqlite3_errmsg(db_) : "out of memory");
    }

    // Runs a query; false (with the error kept) when it fails.
    bool query(const char* sql, const QString& parameter, std::vector<QStringList>& rows) {
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(db_, sql, -1, &statement, nullptr) != SQLITE_OK) return false;
        const QByteArray bound = parameter.toUtf8();
        if (!parameter.isNull())
            sqlite3_bind_text(statement, 1, bound.constData(), int(bound.size()), SQLITE_STATIC);
        int rc;
        while ((rc = sqlite3_step(statement)) == SQLITE_ROW) {
            QStringList row;
            for (int c = 0; c < sqlite3_column_count(statement); ++c)
                row << QString::fromUtf8(
                    reinterpret_cast<const char*>(sqlite3_column_text(statement, c)));
            rows.push_back(row);
        }
        sqlite3_finalize(statement);
        return rc == SQLITE_DONE;
    }

private:
    sqlite3* db_ = nullptr;
    int rc_ = SQLITE_ERROR;
};

class Inspection {
public:
    Inspection(const QByteArray& path, const QString& label, const FileExpectation& expected)
        : path_(path), label_(label), expected_(expected) {}

    FileReport run() {
        if (!checkFile() || !checkHeader() || !checkSchema() || !checkWritable()) return report_;
        struct stat log {};
        const QByteArray logPath = path_ + "-wal";
        report_.hasLog = ::stat(logPath.constData(), &log) == 0 && log.st_size > 0;
        return report_;
    }

private:
    bool fail(FileFault fault, const QString& message) {
        report_.fault = fault;
        report_.message = message;
        return false;
    }

    bool checkFile() {
        struct stat info {};
        if (::stat(path_.constData(), &info) != 0)
            return fail(FileFault::Missing, filemessages::missing(label_, displayFolder(path_)));
        if (!S_ISREG(info.st_mode))
            return fail(FileFault::NotRegular,
                        QStringLiteral("%1: não é um arquivo comum (é uma pasta ou outro tipo de "
                                       "objeto)")
                            .arg(label_));
        size_ = info.st_size;
        if (size_ == 0)
            return fail(FileFault::Empty,
                        QStringLiteral("%1: o arquivo está vazio (0 bytes); não é um arquivo de "
                                       "tabela")
                            .arg(label_));
        if (lockedByAnotherProcess(path_))
            return fail(FileFault::InUse, filemessages::inUse(label_));
        return true;
    }

    bool checkHeader() {
        std::array<unsigned char, 100> header{};
        const int fd = ::open(path_.constData(), O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            return fail(FileFault::Unreadable,
                        filemessages::unreadable(label_, QString::fromLocal8Bit(strerror(errno))));
        const ssize_t got = ::read(fd, header.data(), header.size());
        ::close(fd);
        if (got < 0)
            return fail(FileFault::Unreadable,
                        filemessages::unreadable(label_, QString::fromLocal8Bit(strerror(errno))));
        const size_t prefix = std::min(size_t(got), sizeof kMagic);
        if (std::memcmp(header.data(), kMagic, prefix) != 0)
            return fail(FileFault::NotTableFile, filemessages::notTableFile(label_));
        if (size_t(got) < header.size())
            return fail(FileFault::Truncated,
                        filemessages::damaged(
                            label_, QStringLiteral("cortado: tem só %1 bytes").arg(qint64(size_))));
        std::uint32_t pageSize = (std::uint32_t(header[16]) << 8) | header[17];
        if (pageSize == 1) pageSize = 65536;
        if (pageSize < 512 || pageSize > 65536 || (pageSize & (pageSize - 1)) != 0)
            return fail(FileFault::Damaged,
                        filemessages::damaged(label_, QStringLiteral("cabeçalho inválido")));
        const std::uint32_t pages = bigEndian32(&header[28]);
        const bool pagesValid = pages != 0 && bigEndian32(&header[24]) == bigEndian32(&header[92]);
        const qint64 expectedSize = qint64(pages) * pageSize;
        if (size_ % pageSize != 0 || (pagesValid && size_ < expectedSize))
            return fail(FileFault::Truncated,
                        filemessages::damaged(label_,
                                              QStringLiteral("cortado: tem %1 bytes, deveria ter %2")
                                                  .arg(qint64(size_))
                                                  .arg(pagesValid ? expectedSize
                                                                  : size_ - size_ % pageSize)));
        return true;
    }

    bool sqliteFault(ReadOnlyConnection& db) {
        const int code = db.errorCode();
        if (code == SQLITE_NOTADB) return fail(FileFault::NotTableFile, filemessages::notTableFile(label_));
        if (code == SQLITE_CORRUPT) return fail(FileFault::Damaged, filemessages::damaged(label_, db.errorText()));
        if (code == SQLITE_BUSY || code == SQLITE_LOCKED)
            return fail(FileFault::InUse, filemessages::inUse(label_));
        return fail(FileFault::Unreadable, filemessages::unreadable(label_, db.errorText()));
    }

    bool checkSchema() {
        ReadOnlyConnection db(path_);
        if (!db.opened()) return sqliteFault(db);
        std::vector<QStringList> objects;
        if (!db.query("SELECT type, name, tbl_name FROM sqlite_master", {}, objects))
            return sqliteFault(db);

        QStringList refused;
        bool hasStamp = false;
        for (const QStringList& object : objects) {
            const QString& type = object.value(0);
            const QString& name = object.value(1);
            if (type == QLatin1String("table")) {
                if (name.compare(expected_.tableName, Qt::CaseInsensitive) == 0)
                    report_.sqlTable = name;
                else if (name == QLatin1String(kStampTable))
                    hasStamp = true;
                else if (!name.startsWith(QLatin1String("sqlite_")))
                    report_.harmlessExtras << name;
            } else if (type == QLatin1String("trigger")) {
                refused << QStringLiteral("gatilho %1").arg(name);
            } else if (type == QLatin1String("view")) {
                refused << QStringLiteral("visão %1").arg(name);
            }
        }
        if (report_.sqlTable.isEmpty())
            return fail(FileFault::ForeignSchema,
                        filemessages::foreignSchema(label_, expected_.tableName));

        std::vector<QStringList> columns;
        if (!db.query("SELECT name FROM pragma_table_info(?1)", report_.sqlTable, columns))
            return sqliteFault(db);
        QStringList missing;
        for (const QString& wanted : expected_.columns) {
            bool found = false;
            for (const QStringList& column : columns)
                found = found || column.value(0).compare(wanted, Qt::CaseInsensitive) == 0;
            if (!found) missing << wanted;
        }
        if (!missing.isEmpty())
            return fail(FileFault::MissingColumns,
                        filemessages::missingColumns(label_, report_.sqlTable, missing));

        // Indexes that would refuse equal records, leave records out, or that no cursor can
        // walk (a key that is an expression).
        std::vector<QStringList> indexes;
        if (!db.query("SELECT il.name, il.\"unique\", il.partial, "
                      "(SELECT count(*) FROM pragma_index_xinfo(il.name) AS x "
                      "WHERE x.key = 1 AND x.cid < 0) FROM pragma_index_list(?1) AS il",
                      report_.sqlTable, indexes))
            return sqliteFault(db);
        for (const QStringList& index : indexes) {
            if (index.value(1) == QLatin1String("1"))
                refused << QStringLiteral("índice único %1").arg(index.value(0));
            else if (index.value(2) == QLatin1String("1"))
                refused << QStringLiteral("índice parcial %1").arg(index.value(0));
            else if (index.value(3) != QLatin1String("0"))
                refused << QStringLiteral("índice de expressão %1").arg(index.value(0));
        }
        if (!refused.isEmpty())
            return fail(FileFault::ForeignObjects,
                        QStringLiteral("%1: o arquivo tem objetos que não são deste programa e "
                                       "mudariam o que ele grava (%2)")
                            .arg(label_, refused.join(QStringLiteral(", "))));

        if (hasStamp) {
            std::vector<QStringList> stamp;
            if (!db.query("SELECT file_id, collator FROM sonorelo_stamp LIMIT 1", {}, stamp))
                return sqliteFault(db);
            if (!stamp.empty()) report_.stamp = FileStamp{stamp[0].value(0), stamp[0].value(1)};
        }
        return true;
    }

    bool checkWritable() {
        if (!writable(path_))
            return fail(FileFault::ReadOnlyFile,
                        QStringLiteral("%1: o arquivo é somente leitura; o programa precisa "
                                       "gravar nele")
                            .arg(label_));
        const QByteArray folder = folderOf(path_);
        if (!writable(folder) || ::access(folder.constData(), X_OK) != 0)
            return fail(FileFault::ReadOnlyFolder,
                        QStringLiteral("%1: a pasta %2 é somente leitura; o programa precisa "
                                       "gravar nela o arquivo de log %1-wal")
                            .arg(label_, displayFolder(path_)));
        return true;
    }

    QByteArray path_;
    QString label_;
    const FileExpectation& expected_;
    FileReport report_;
    qint64 size_ = 0;
};

}  // namespace

FileReport inspectTableFile(const QByteArray& path, const QString& label,
                            const FileExpectation& expected) {
    return Inspection(path, label, expected).run();
}

}  // namespace tables
