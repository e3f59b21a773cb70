// demo DIR: the four table files, made as create makes them, holding the demo collection and
// the fourteen indexes, so that the program's first start on them goes straight to its frame.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDate>
#include <QDir>
#include <QFile>
#include <cerrno>
#include <cstdlib>

#include "collectionwriter.h"
#include "commandfiles.h"
#include "console.h"
#include "data/datamodule.h"
#include "democollection.h"
#include "platform/files/atomicfile.h"
#include "platform/files/filehold.h"
#include "platform/files/leftovers.h"
#include "platform/files/systemwords.h"
#include "platform/tables/sharedfile.h"
#include "platform/tables/tableerror.h"
#include "platform/tables/tablefile.h"

namespace tablestool {

namespace {

// The demo is made in a hidden folder of its own beside where it goes, and its files take
// their names there only once they are whole and pass the check.
constexpr char kWorkPrefix[] = ".sonorelo-demo-";

// Enters a folder for the length of a scope, and comes back to where it was.
class InFolder {
  public:
    explicit InFolder(const QByteArray& folder)
        : back_(::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
        if (back_ < 0 || ::chdir(folder.constData()) != 0)
            throw tables::TableError(files::failure(files::shownPath(folder), errno));
    }
    ~InFolder() {
        if (::fchdir(back_) != 0) std::abort();  // the folder the command works in is gone
        ::close(back_);
    }
    InFolder(const InFolder&) = delete;
    InFolder& operator=(const InFolder&) = delete;

  private:
    int back_;
};

// A demo folder that a killed run left behind is held by nobody; one held is another run's.
void removeAbandonedWork() {
    files::removeAbandoned({}, files::Leftover::Folder,
                           [](QByteArrayView name) { return name.startsWith(kWorkPrefix); });
}

void write(const std::vector<TableFile>& files, const democollection::Records& records) {
    CollectionWriter writer(files);
    const auto put = [&writer](catalogue::Name table, const std::vector<QStringList>& rows) {
        for (const QStringList& row : rows) writer.append(catalogue::tableEntry(table), row);
    };
    put(catalogue::artista::table, records.artists);
    put(catalogue::cd::table, records.cds);
    put(catalogue::retirada::table, records.loans);
    put(catalogue::musica::table, records.songs);
    writer.commit();
}

// The indexes and search structures as the program's index rebuild makes them, through the same
// table engine.
void addIndexes() {
    TDataModule1 module;
    module.DataModuleCreate();
    for (const catalogue::IndexEntry& index : catalogue::indexEntries()) module.addIndex(index);
    for (const catalogue::SearchEntry& search : catalogue::searchEntries())
        module.addSearch(search);
    tables::commitAll();
}

// The four files, made, filled and indexed in the working folder (the demo's own).
void make() {
    for (const catalogue::TableEntry& table : catalogue::tableEntries())
        tables::createTableFile(table.fileName, table.name, table.fieldDefs());
    std::vector<TableFile> files;
    if (!openCollection(Use::Write, QStringLiteral("os arquivos novos não puderam ser abertos"),
                        files))
        throw tables::TableError(
            QStringLiteral("os arquivos novos não puderam ser abertos (veja acima)"));
    write(files, democollection::make(QDate::currentDate()));
    files.clear();
    addIndexes();
}

// The files as `check` judges them: a demo is written only when they pass.
void verify() {
    QStringList problems;
    for (const catalogue::TableEntry& table : catalogue::tableEntries())
        problems << checkTableFile(table, table.fileName.toUtf8(), table.fileName).problems;
    if (!problems.isEmpty())
        throw tables::TableError(QStringLiteral("os arquivos criados não passam na verificação: ") +
                                 problems.join(QStringLiteral("; ")));
}

// Gives the four files their names in the working folder, none over a file that appeared
// meanwhile; should one fail, those named already go back. A file's log goes with it: where
// closing could not merge it (a disk nearly full), it still holds committed pages.
void moveIntoPlace(const QByteArray& work) {
    QByteArrayList moved;
    for (const catalogue::TableEntry& table : catalogue::tableEntries()) {
        const QByteArray file = QFile::encodeName(table.fileName);
        for (const QByteArray& name : {file + "-wal", file}) {
            struct stat info {};
            if (name != file && ::lstat((work + '/' + name).constData(), &info) != 0) continue;
            if (!files::giveName(work + '/' + name, name, true)) {
                const int error = errno;
                for (const QByteArray& done : moved) files::giveName(done, work + '/' + done, true);
                throw tables::TableError(files::failure(files::shownPath(name), error));
            }
            moved << name;
        }
    }
    files::syncFolder(".");
}

}  // namespace

int demoCommand(const QByteArray& folder) {
    // A new folder for the demo is made here, one level deep; its parent must exist.
    ::mkdir(folder.constData(), 0777);
    if (!enterFolder(folder)) return kUsage;
    const QString refusal = QStringLiteral("nenhuma demonstração foi gravada");
    const QStringList inTheWay = tableFilesInTheWay();
    if (!inTheWay.isEmpty()) {
        printErr(QStringLiteral("sonorelo-tables: ") + inTheWayText(inTheWay, shownFolder()) +
                 QStringLiteral("; ") + refusal);
        return kProblems;
    }
    removeAbandonedWork();
    QByteArray work = QByteArray(kWorkPrefix) + "XXXXXX";
    if (!::mkdtemp(work.data())) {
        printErr(QStringLiteral("sonorelo-tables: ") + files::failure(shownFolder(), errno) +
                 QStringLiteral("; ") + refusal);
        return kProblems;
    }
    bool written = false;
    {
        const files::FileHold busy = files::FileHold::take(work, files::FileHold::Kind::Exclusive);
        try {
            {
                const InFolder inWork(work);
                make();
                verify();
            }
            moveIntoPlace(work);
            written = true;
        } catch (const tables::TableError& error) {
            printFailure(QStringLiteral("sonorelo-tables: "), error,
                         QStringLiteral("; ") + refusal);
        }
    }
    QDir(QFile::decodeName(work)).removeRecursively();
    if (!written) return kProblems;
    printOut(QStringLiteral("coleção de demonstração gravada: %1 artistas, %2 CDs, %3 músicas, "
                            "%4 empréstimos (%5 deles atrasados)")
                 .arg(democollection::kArtists)
                 .arg(democollection::kCds)
                 .arg(democollection::kSongs)
                 .arg(democollection::kLoans)
                 .arg(democollection::kLate));
    return kSuccess;
}

}  // namespace tablestool
