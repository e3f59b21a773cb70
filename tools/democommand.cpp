// demo DIR: the four table files, made as create makes them, holding the demo collection and
// the fourteen indexes, so that the program's first start on them goes straight to its frame.
#include <sys/stat.h>

#include <QDate>
#include <QFile>

#include "collectionwriter.h"
#include "console.h"
#include "data/datamodule.h"
#include "democollection.h"
#include "platform/tables/sharedfile.h"
#include "platform/tables/tableerror.h"
#include "tablefiles.h"

namespace tablestool {

namespace {

void write(const std::vector<TableFile>& files, const democollection::Records& records) {
    CollectionWriter writer(files);
    const auto put = [&writer](const char* table, const std::vector<QStringList>& rows) {
        for (const QStringList& row : rows)
            writer.append(catalogue::tableEntry(QLatin1String(table)), row);
    };
    put("Artista", records.artists);
    put("CD", records.cds);
    put("Retirada", records.loans);
    put("Musica", records.songs);
    writer.commit();
}

// The indexes as the program's index rebuild makes them, through the same table engine.
void addIndexes() {
    TDataModule1 module;
    module.DataModuleCreate();
    for (const catalogue::IndexEntry& index : catalogue::indexEntries()) module.addIndex(index);
    tables::commitAll();
}

// The files were made empty by this run: taking them back loses nothing.
void removeNewFiles() {
    for (const catalogue::TableEntry& table : catalogue::tableEntries())
        for (const char* suffix : {"", "-journal", "-wal", "-shm"})
            QFile::remove(table.fileName + QLatin1String(suffix));
}

}  // namespace

int demoCommand(const QByteArray& folder) {
    // A new folder for the demo is made here, one level deep; its parent must exist.
    ::mkdir(folder.constData(), 0777);
    const int created = createCommand(folder);
    if (created != kSuccess) return created;
    const QString refusal = QStringLiteral("no demo was written");
    std::vector<TableFile> files;
    if (!inspectCollection(Access::Write, refusal, files)) {
        removeNewFiles();
        return kProblems;
    }
    try {
        write(files, democollection::make(QDate::currentDate()));
        addIndexes();
    } catch (const tables::TableError& error) {
        removeNewFiles();
        printErr(QStringLiteral("sonorelo-tables: ") + error.message() + QStringLiteral("; ") +
                 refusal);
        return kProblems;
    }
    printOut(QStringLiteral("wrote the demo collection: %1 artists, %2 CDs, %3 songs, %4 loans "
                            "(%5 of them late)")
                 .arg(democollection::kArtists)
                 .arg(democollection::kCds)
                 .arg(democollection::kSongs)
                 .arg(democollection::kLoans)
                 .arg(democollection::kLate));
    return kSuccess;
}

}  // namespace tablestool
