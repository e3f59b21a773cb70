#include "filecheck.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QUuid>
#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>

#include "connection.h"
#include "logfiles.h"
#include "platform/files/filekind.h"
#include "platform/files/paths.h"
#include "platform/files/systemwords.h"
#include "searchstructure.h"
#include "tableerror.h"
#include "tableinfo.h"

namespace tables {

QString createStampSql() {
    return QStringLiteral(
               "CREATE TABLE %1 (file_id TEXT NOT NULL, collator TEXT NOT NULL, "
               "commits INTEGER NOT NULL DEFAULT 0)")
        .arg(QLatin1String(kStampTable));
}

QString newFileId() { return QUuid::createUuid().toString(QUuid::WithoutBraces); }

bool lockedByAnotherProcess(const QByteArray& path) {
    const int fd = files::openRegular(path, O_RDONLY);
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

bool writable(const QByteArray& path) {
    struct stat info {};
    if (::stat(path.constData(), &info) != 0) return false;
    return ::access(path.constData(), W_OK) == 0 && (info.st_mode & S_IWUSR) != 0;
}

QString displayFolder(const QByteArray& path) {
    return QDir::cleanPath(
        QDir::current().absoluteFilePath(QFile::decodeName(files::folderOf(path))));
}

class Inspection {
  public:
    Inspection(const QByteArray& path, const QString& label, const FileExpectation& expected,
               LookedAt already)
        : path_(path), label_(label), expected_(expected), already_(already) {}

    FileReport run() {
        if (checkFile() && checkJournal() && checkHeader() && checkSchema()) checkWritable();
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
        if (!already_.kinds) {
            if (const QString fault = notRegularFault(path_, label_); !fault.isEmpty())
                return fail(FileFault::NotRegular, fault);
        }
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

    // Until an interrupted write is rolled back the file holds some of its pages: nothing read
    // from it now says what the file is.
    bool checkJournal() {
        if (already_.journal || !logfiles::hasHotJournal(path_)) return true;
        return fail(FileFault::InterruptedWrite, filemessages::interruptedWrite(label_));
    }

    bool checkHeader() {
        std::array<unsigned char, 100> header{};
        const int fd = files::openRegular(path_, O_RDONLY);
        if (fd < 0) return fail(FileFault::Unreadable, files::failure(label_, errno));
        const ssize_t got = ::read(fd, header.data(), header.size());
        const int readError = errno;
        ::close(fd);
        if (got < 0) return fail(FileFault::Unreadable, files::failure(label_, readError));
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

        // The file as SQLite will read it: its own pages, and the pages its log holds committed
        // (a crash while the log was being merged leaves the file shorter than its header says,
        // its last pages still in the log).
        const logfiles::WalContent wal = logfiles::readWal(path_);
        report_.hasLog = wal.present;
        const bool walCounts = wal.pageSize == pageSize && wal.pagesAfterCommit != 0;
        report_.logHasCommits = walCounts;
        const std::uint32_t headerPages = bigEndian32(&header[28]);
        const bool headerValid =
            headerPages != 0 && bigEndian32(&header[24]) == bigEndian32(&header[92]);
        const std::uint32_t pages = walCounts ? wal.pagesAfterCommit : headerPages;
        const qint64 wholePages = size_ / pageSize;
        if (walCounts || headerValid) {
            // A file whole to the size its own header gives can lack pages only in a log that
            // is not its own (one of another, larger collection): its own log holds every page
            // the file grew by.
            const bool wholeAlone = headerValid && wholePages >= qint64(headerPages);
            for (qint64 page = wholePages + 1; page <= qint64(pages); ++page) {
                if (walCounts && wal.holds(std::uint32_t(page))) continue;
                if (walCounts && wholeAlone)
                    return fail(FileFault::ForeignLog, filemessages::foreignLog(label_));
                return fail(FileFault::Truncated,
                            filemessages::damaged(
                                label_, QStringLiteral("cortado: tem %1 bytes, deveria ter %2")
                                            .arg(qint64(size_))
                                            .arg(qint64(pages) * pageSize)));
            }
            // Bytes past the last page are never read: a notice, not damage.
            const qint64 used = qint64(pages) * pageSize;
            if (size_ > used && !walCounts)
                report_.notices << QStringLiteral(
                                       "%1: tem %2 bytes depois da última página, que "
                                       "o programa não lê")
                                       .arg(label_)
                                       .arg(size_ - used);
        } else if (size_ % pageSize != 0) {
            // A header that does not say the size (an old writer): the file must end on a page.
            return fail(FileFault::Truncated,
                        filemessages::damaged(
                            label_, QStringLiteral("cortado: tem %1 bytes, deveria ter %2")
                                        .arg(qint64(size_))
                                        .arg(size_ - size_ % pageSize + pageSize)));
        }
        return true;
    }

    bool sqliteFault(const TableError& error) {
        const int code = error.primaryCode();
        if (code == SQLITE_NOTADB)
            return fail(FileFault::NotTableFile, filemessages::notTableFile(label_));
        if (code == SQLITE_CORRUPT) return fail(FileFault::Damaged, filemessages::damaged(label_));
        if (code == SQLITE_BUSY || code == SQLITE_LOCKED)
            return fail(FileFault::InUse, filemessages::inUse(label_));
        return fail(FileFault::Unreadable, error.message());
    }

    // The schema as the program will read it: through the file's own log when the log holds
    // committed pages, since the file alone may then be half merged (a crash while the log was
    // being merged). Reading through the log needs the log's index beside the file, made there
    // for the time of the reading where it is missing; where it cannot be made, only the file
    // alone can be judged.
    bool checkSchema() {
        const bool throughLog = report_.logHasCommits && logfiles::logReadableInPlace(path_);
        try {
            const Connection db(
                path_, label_,
                throughLog ? Connection::Mode::ReadOnly : Connection::Mode::Snapshot);
            if (!checkSchema(db)) return false;
        } catch (const TableError& error) {
            return sqliteFault(error);
        }
        if (throughLog) readOwnStamp();
        return true;
    }

    // The stamp as the file itself holds it, without its log, which tells a log of another
    // collection from its own; unknown when the file alone cannot be read, half merged.
    void readOwnStamp() {
        report_.stamp.reset();
        try {
            const Connection db(path_, label_, Connection::Mode::Snapshot);
            if (db.rows(QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = 'table' AND "
                                       "name = 'sonorelo_stamp'"))
                    .empty())
                return;
            const auto stamp =
                db.rows(QStringLiteral("SELECT file_id, collator FROM sonorelo_stamp LIMIT 1"));
            if (!stamp.empty()) report_.stamp = FileStamp{stamp[0].value(0), stamp[0].value(1)};
        } catch (const TableError&) {
        }
    }

    bool checkSchema(const Connection& db) {
        QStringList refused;
        bool hasStamp = false;
        const std::vector<QStringList> schema =
            db.rows(QStringLiteral("SELECT type, name, sql FROM sqlite_master"));
        QString table;
        for (const QStringList& object : schema)
            if (object.value(0) == QLatin1String("table") &&
                object.value(1).compare(expected_.tableName, Qt::CaseInsensitive) == 0)
                table = object.value(1);
        // The search structure is the program's own when every object of it is exactly as the
        // program makes it; then its triggers and view are known, and its tables no extras.
        const bool ownSearch = !table.isEmpty() && search::coveredColumns(table, schema);
        for (const QStringList& object : schema) {
            const QString& type = object.value(0);
            const QString& name = object.value(1);
            if (!table.isEmpty() && search::isStructureObject(table, name)) {
                // What is left of a structure that is not whole is harmless unless it writes:
                // the start-up rebuild replaces it.
                if (!ownSearch && type == QLatin1String("trigger"))
                    refused << QStringLiteral("gatilho %1").arg(name);
                else if (!ownSearch && type != QLatin1String("index"))
                    report_.harmlessExtras << name;
                continue;
            }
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

        const std::vector<ColumnRow> columns = tableColumns(db, report_.sqlTable);
        QStringList missing;
        for (const QString& wanted : expected_.columns) {
            bool found = false;
            for (const ColumnRow& column : columns)
                found = found || column.name.compare(wanted, Qt::CaseInsensitive) == 0;
            if (!found) missing << wanted;
        }
        if (!missing.isEmpty())
            return fail(FileFault::MissingColumns,
                        filemessages::missingColumns(label_, report_.sqlTable, missing));

        // Indexes that would refuse equal records, leave records out, or that no cursor can
        // walk (a key that is an expression).
        const std::vector<IndexRow> indexes = tableIndexes(db, report_.sqlTable);
        for (const IndexRow& index : indexes) {
            const bool expression = std::any_of(index.keys.begin(), index.keys.end(),
                                                [](const KeyRow& key) { return key.cid < 0; });
            if (index.unique)
                refused << QStringLiteral("índice único %1").arg(index.name);
            else if (index.partial)
                refused << QStringLiteral("índice parcial %1").arg(index.name);
            else if (expression)
                refused << QStringLiteral("índice de expressão %1").arg(index.name);
        }
        if (!refused.isEmpty())
            return fail(FileFault::ForeignObjects,
                        QStringLiteral("%1: o arquivo tem objetos que não são deste programa e "
                                       "mudariam o que ele grava (%2)")
                            .arg(label_, refused.join(QStringLiteral(", "))));
        if (expected_.ownIndexes) {
            const SchemaJudgement judged =
                judgeSchema(db, report_.sqlTable, label_, {expected_.fields, *expected_.ownIndexes},
                            columns, indexes);
            if (!judged.problems.isEmpty())
                return fail(FileFault::OtherSchema, judged.problems.join(QLatin1Char('\n')));
        }

        if (hasStamp) {
            const auto stamp =
                db.rows(QStringLiteral("SELECT file_id, collator FROM sonorelo_stamp LIMIT 1"));
            if (!stamp.empty()) report_.stamp = FileStamp{stamp[0].value(0), stamp[0].value(1)};
        }
        return true;
    }

    bool checkWritable() {
        if (!writableFile(path_))
            return fail(FileFault::ReadOnlyFile, filemessages::readOnlyFile(label_));
        if (!writableFolderOf(path_))
            return fail(FileFault::ReadOnlyFolder,
                        filemessages::readOnlyFolder(label_, displayFolder(realFilePath(path_))));
        return true;
    }

    QByteArray path_;
    QString label_;
    const FileExpectation& expected_;
    LookedAt already_;
    FileReport report_;
    qint64 size_ = 0;
};

}  // namespace

bool writableFile(const QByteArray& path) { return writable(path); }

QString notRegularFault(const QByteArray& path, const QString& label) {
    if (const QString kind = files::otherKindWords(path); !kind.isEmpty())
        return filemessages::notRegular(label, kind);
    const QByteArray real = realFilePath(path);
    for (const char* suffix : {"-wal", "-shm", "-journal"}) {
        if (const QString kind = files::otherKindWords(real + suffix); !kind.isEmpty())
            return filemessages::notRegularBeside(label, label + QLatin1String(suffix), kind);
    }
    return {};
}

bool writableFolderOf(const QByteArray& path) {
    // The log goes beside the file's real path, through any symbolic link.
    const QByteArray folder = files::folderOf(realFilePath(path));
    return writable(folder) && ::access(folder.constData(), X_OK) == 0;
}

void rollBackInterruptedWrite(const QByteArray& path, const QString& label) {
    // The first read of a connection that may write rolls the journal back.
    Connection db(path, label, Connection::Mode::ReadWrite);
    db.queryInt(QStringLiteral("SELECT count(*) FROM sqlite_master"));
    db.close();
}

FileReport inspectTableFile(const QByteArray& path, const QString& label,
                            const FileExpectation& expected) {
    return Inspection(path, label, expected, {}).run();
}

FileReport inspectTableFile(const QByteArray& path, const QString& label,
                            const FileExpectation& expected, LookedAt already) {
    return Inspection(path, label, expected, already).run();
}

}  // namespace tables
