/*
 * Lists and measures the backup folders. read turns each folder name into a Backup with its
 * absolute path, its shown date and the summed size of its table files. count later opens each
 * table file as a snapshot to fill records in catalogue order. recordsOf finds a table by that
 * same order, so records must stay aligned with the catalogue's table entries.
 */
#include "backuplist.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>

#include "data/collectionbackup.h"
#include "platform/tables/connection.h"
#include "platform/tables/statement.h"
#include "platform/tables/tableerror.h"
#include "platform/tables/tablefile.h"

namespace backuplist {

namespace {

// "2026-12-13-154210-2" as "13/12/2026 15:42:10 (2)".
QString shownWhen(const QString& name) {
    const QDateTime made =
        QDateTime::fromString(name.left(17), QStringLiteral("yyyy-MM-dd-HHmmss"));
    QString when = made.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
    // A name longer than the 17-character stamp carries a separator and a counter; mid(18) skips
    // the separator, so "-2" becomes " (2)".
    if (name.size() > 17) when += QStringLiteral(" (%1)").arg(name.mid(18));
    return when;
}

Backup readOne(const QString& name) {
    Backup backup;
    backup.name = name;
    backup.path = QDir::current().absoluteFilePath(QString::fromLatin1(collectionbackup::kFolder) +
                                                   QLatin1Char('/') + name);
    backup.when = shownWhen(name);
    const QByteArray folder = QFile::encodeName(backup.path);
    // A table file that does not exist adds nothing, since QFileInfo reports its size as 0.
    for (const catalogue::TableEntry& table : catalogue::tableEntries())
        backup.bytes +=
            QFileInfo(QFile::decodeName(tables::findTableFileBytes(table.fileName, folder))).size();
    return backup;
}

}  // namespace

void count(Backup& backup) {
    // Cleared first, so counting the same backup again does not append a second set.
    backup.records.clear();
    backup.problems.clear();
    const QByteArray folder = QFile::encodeName(backup.path);
    for (const catalogue::TableEntry& table : catalogue::tableEntries()) {
        const QByteArray path = tables::findTableFileBytes(table.fileName, folder);
        try {
            // As the file lies on the disk: no lock, nothing made beside it.
            const tables::Connection file(path, QFile::decodeName(path),
                                          tables::Connection::Mode::Snapshot);
            backup.records.push_back(file.queryInt(QStringLiteral("SELECT count(*) FROM ") +
                                                   tables::quotedIdentifier(table.name)));
        } catch (const tables::TableError& error) {
            // The empty slot keeps index i matched to the i-th catalogue table, so recordsOf still
            // finds the later ones.
            backup.records.push_back(std::nullopt);
            backup.problems << error.message();
        }
    }
    backup.counted = true;
}

std::optional<qint64> Backup::recordsOf(catalogue::Name table) const {
    const std::vector<catalogue::TableEntry>& entries = catalogue::tableEntries();
    // Before count has run, records is empty and every table gives nullopt.
    for (size_t i = 0; i < entries.size() && i < records.size(); ++i)
        if (entries[i].name == table) return records[i];
    return std::nullopt;
}

std::vector<Backup> read() {
    std::vector<Backup> found;
    const QStringList names = collectionbackup::backups();
    // The names are taken from last to first.
    for (auto name = names.crbegin(); name != names.crend(); ++name)
        found.push_back(readOne(*name));
    return found;
}

QString shownSize(qint64 bytes) {
    return QLocale(QLocale::Portuguese, QLocale::Brazil)
        .formattedDataSize(bytes, 1, QLocale::DataSizeSIFormat);
}

}  // namespace backuplist
