#include "collectionbackup.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/files/atomicfile.h"
#include "platform/files/filehold.h"
#include "platform/files/leftovers.h"
#include "platform/files/paths.h"
#include "platform/tables/table.h"
#include "platform/tables/tableerror.h"

namespace collectionbackup {

namespace {

// A backup being made lies in a hidden folder of its own, unique to the run and held by it
// meanwhile, and takes its name only once the four copies are whole.
constexpr char kProvisionalPrefix[] = ".parcial-";
// How an earlier version named it.
constexpr char kOldProvisionalSuffix[] = ".parcial";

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

// Provisional folders a killed backup left behind: held by nobody, unlike one being made.
void removeAbandoned(const QByteArray& root) {
    files::removeAbandoned(root, files::Leftover::Folder, [](QByteArrayView name) {
        return name.startsWith(kProvisionalPrefix) || name.endsWith(kOldProvisionalSuffix);
    });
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
    removeAbandoned(root);

    QByteArray provisional = root + '/' + kProvisionalPrefix + "XXXXXX";
    if (!::mkdtemp(provisional.data())) throw failed(folderFailure(root, errno));
    // The permissions a folder of the user's gets, not the private ones of a temporary folder.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    ::chmod(provisional.constData(), 0777 & ~mask);
    const files::FileHold beingMade =
        files::FileHold::take(provisional, files::FileHold::Kind::Exclusive);
    QString name;
    QByteArray finished;
    try {
        for (const catalogue::TableEntry& table : catalogue::tableEntries())
            copy(table, provisional + '/' + QFile::encodeName(table.fileName));
        files::syncFolder(provisional);
        // Two backups in the same second get the later one a number; the name is taken in one
        // step, so that two backups made at once never take the same.
        for (int n = 1;; ++n) {
            name = n == 1 ? folderName(when) : folderName(when) + QStringLiteral("-%1").arg(n);
            finished = root + '/' + QFile::encodeName(name);
            if (files::giveName(provisional, finished, true)) break;
            if (errno != EEXIST && errno != ENOTEMPTY)
                throw tables::TableError(folderFailure(finished, errno));
        }
        files::syncFolder(root);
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

QString makeFromProgram(const QString& spare) {
    return make(
        [](const catalogue::TableEntry& table, const QByteArray& target) {
            tables::Table file;
            file.SetTableName(table.fileName);
            file.SetExclusive(false);
            file.Open();
            file.CopyFileTo(target);
            file.Close();
        },
        QDateTime::currentDateTime(), spare);
}

QString madeSentence(const QString& path) {
    return QStringLiteral("Cópia de segurança feita em %1").arg(path);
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
