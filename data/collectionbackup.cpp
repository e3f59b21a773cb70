#include "collectionbackup.h"

#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <cerrno>
#include <cstring>

#include "platform/tables/tableerror.h"

namespace collectionbackup {

namespace {

const QString kProvisional = QStringLiteral(".parcial");

QString shown(const QByteArray& relative) {
    return QDir::current().absoluteFilePath(QFile::decodeName(relative));
}

// A folder without its owner's write bit is read-only also for the superuser: whoever marked
// it so meant it.
bool readOnlyFolder(const QByteArray& path) {
    struct stat info {};
    return ::stat(path.constData(), &info) == 0 && S_ISDIR(info.st_mode) &&
           ((info.st_mode & S_IWUSR) == 0 || ::access(path.constData(), W_OK) != 0);
}

QString folderFailure(const QByteArray& path, int error) {
    switch (error) {
        case ENOSPC:
            return QStringLiteral("o disco está cheio");
        case EACCES:
        case EPERM:
        case EROFS:
            return QStringLiteral("a pasta %1 é somente leitura").arg(shown(path));
        case EEXIST:
        case ENOTDIR:
            return QStringLiteral("%1 existe e não é uma pasta").arg(shown(path));
        default:
            return QStringLiteral("a pasta %1 não pôde ser criada (%2)")
                .arg(shown(path), QString::fromLocal8Bit(std::strerror(error)));
    }
}

// Makes the folder unless it is there; the reason in the user's words when it cannot.
QString makeFolder(const QByteArray& path) {
    struct stat info {};
    if (::stat(path.constData(), &info) == 0 && S_ISDIR(info.st_mode)) {
        if (readOnlyFolder(path)) return folderFailure(path, EACCES);
        return {};
    }
    const QByteArray parent = path.contains('/') ? path.left(path.lastIndexOf('/')) : ".";
    if (readOnlyFolder(parent)) return folderFailure(parent, EACCES);
    if (::mkdir(path.constData(), 0777) != 0) return folderFailure(path, errno);
    return {};
}

}  // namespace

QString folderName(const QDateTime& when) {
    return when.toString(QStringLiteral("yyyy-MM-dd-HHmmss"));
}

bool isBackupName(const QString& name) {
    static const QRegularExpression pattern(
        QStringLiteral("^\\d{4}-\\d{2}-\\d{2}-\\d{6}(-\\d+)?$"));
    return pattern.match(name).hasMatch();
}

QStringList backups() {
    QStringList names;
    for (const QString& name : QDir(QString::fromLatin1(kFolder))
                                   .entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name))
        if (isBackupName(name)) names << name;
    return names;
}

QString make(const CopyOne& copy, const QDateTime& when, const QString& spare) {
    const QByteArray root(kFolder);
    const auto failed = [&root](const QString& why) {
        return tables::TableError(
            QStringLiteral("A cópia de segurança em %1 não foi feita: %2").arg(shown(root), why));
    };
    if (const QString why = makeFolder(root); !why.isEmpty()) throw failed(why);

    // Two backups in the same second get the second one a number.
    QString name = folderName(when);
    for (int n = 2; QFileInfo::exists(QString::fromLatin1(kFolder) + QLatin1Char('/') + name); ++n)
        name = folderName(when) + QStringLiteral("-%1").arg(n);
    const QByteArray finished = root + '/' + QFile::encodeName(name);
    const QByteArray provisional = finished + QFile::encodeName(kProvisional);
    if (const QString why = makeFolder(provisional); !why.isEmpty()) throw failed(why);

    try {
        for (const catalogue::TableEntry& table : catalogue::tableEntries())
            copy(table, provisional + '/' + QFile::encodeName(table.fileName));
        if (::rename(provisional.constData(), finished.constData()) != 0)
            throw tables::TableError(folderFailure(finished, errno));
    } catch (const tables::TableError& error) {
        QDir(QFile::decodeName(provisional)).removeRecursively();
        throw failed(error.message());
    } catch (...) {
        QDir(QFile::decodeName(provisional)).removeRecursively();
        throw;
    }
    prune(spare.isEmpty() ? name : spare);
    return shown(finished);
}

void prune(const QString& spare) {
    QStringList all = backups();
    all.removeAll(spare);
    // One place is the spare's when it is among the backups.
    const int keep = backups().contains(spare) ? kKept - 1 : kKept;
    while (all.size() > keep)
        QDir(QString::fromLatin1(kFolder) + QLatin1Char('/') + all.takeFirst()).removeRecursively();
}

}  // namespace collectionbackup
