// One user action over several table files, done through the code the windows run (the
// register's cascades, the lent flag, the song import), in a process that ends at a chosen write
// as a kill would: SONORELO_CRASH_AFTER_WRITES=N ends it just before its write N + 1 through
// SQLite, counted from the action's first write (opening the files is not counted), with exit
// status faultvfs::kCrashed. Without the variable it runs through and prints on standard error
// how many writes the action made.
//
//   actioncrash_child DIR ACTION
#include <QCoreApplication>
#include <QDir>
#include <cstdio>
#include <cstdlib>

#include "data/catalogue.h"
#include "data/datamodule.h"
#include "loans/cdflag.h"
#include "musicimport/collectionimport.h"
#include "platform/tables/commitscheduler.h"
#include "platform/tables/tableerror.h"
#include "registers/cascade.h"
#include "support/faultvfs.h"

namespace {

using namespace catalogue;

// The artist register's record of `name`, current.
void goToArtist(const QString& name) {
    tables::Table& artists = *DataModule1->Artista;
    artists.SetIndexName(index::iartista);
    if (!artists.FindKey({name})) throw tables::TableError(QStringLiteral("no artist ") + name);
}

// What each action does, as its window does it.
void act(const QString& action) {
    tables::Table& artists = *DataModule1->Artista;
    if (action == QLatin1String("delete-artist")) {
        goToArtist(QStringLiteral("Elis"));
        artists.Delete();
        cascade::remove(*DataModule1->CD, cascade::artistRecords(index::ititulo, "Elis"));
        cascade::remove(*DataModule1->Musica, cascade::artistRecords(index::imusica, "Elis"));
    } else if (action == QLatin1String("rename-artist")) {
        goToArtist(QStringLiteral("Elis"));
        artists.Edit();
        artists.FieldByName(artista::Artista).SetAsString(QStringLiteral("Elis Regina"));
        artists.Post();
        cascade::rewrite(*DataModule1->CD,
                         cascade::artistRenamed(index::ititulo, "Elis", "Elis Regina"));
        cascade::rewrite(*DataModule1->Musica,
                         cascade::artistRenamed(index::imusica, "Elis", "Elis Regina"));
    } else if (action == QLatin1String("retitle-cd")) {
        tables::Table& cds = *DataModule1->CD;
        cds.SetIndexName(index::iartista_titulo);
        if (!cds.FindKey({QStringLiteral("Elis"), QStringLiteral("Elis")}))
            throw tables::TableError(QStringLiteral("no CD"));
        cds.Edit();
        cds.FieldByName(cd::Titulo).SetAsString(QStringLiteral("Elis, 1972"));
        cds.Post();
        cascade::rewrite(*DataModule1->Musica,
                         cascade::songsRetitled("Elis", "Elis", QStringLiteral("Elis, 1972")));
    } else if (action == QLatin1String("checkout")) {
        tables::Table& loans = *DataModule1->Retirada;
        loans.Append();
        loans.FieldByName(retirada::Artista).SetAsString(QStringLiteral("Elis"));
        loans.FieldByName(retirada::Titulo).SetAsString(QStringLiteral("Falso Brilhante"));
        loans.FieldByName(retirada::Responsavel).SetAsString(QStringLiteral("Bia"));
        loans.FieldByName(retirada::Data_Retirada).SetAsString(QStringLiteral("01/02/24"));
        loans.Post();
        loans.Append();
        cdflag::setLentFlag(QStringLiteral("Elis"), QStringLiteral("Falso Brilhante"),
                            QStringLiteral("S"));
        loans.Cancel();
    } else if (action == QLatin1String("return")) {
        tables::Table& loans = *DataModule1->Retirada;
        loans.First();
        const QString artist = loans.FieldByName(retirada::Artista).AsString();
        const QString title = loans.FieldByName(retirada::Titulo).AsString();
        loans.Delete();
        cdflag::setLentFlag(artist, title, QStringLiteral("N"));
    } else if (action == QLatin1String("import-songs")) {
        musicimport::CdProposal newArtist;
        newArtist.artist = QStringLiteral("Nara Leão");
        newArtist.title = QStringLiteral("Opinião");
        newArtist.songs = {QStringLiteral("Carcará"), QStringLiteral("Opinião")};
        musicimport::CdProposal known;
        known.artist = QStringLiteral("Gal");
        known.title = QStringLiteral("Fa-Tal");
        known.songs = {QStringLiteral("Vapor Barato"), QStringLiteral("Pérola Negra")};
        std::vector<musicimport::CdProposal> cds{newArtist, known};
        musicimport::CollectionImport import(false);
        import.markExisting(cds);
        import.run(cds);
    } else {
        throw tables::TableError(QStringLiteral("no such action: ") + action);
    }
    tables::commitAll();
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc != 3 || !QDir::setCurrent(QString::fromLocal8Bit(argv[1]))) {
        std::fprintf(stderr, "usage: actioncrash_child DIR ACTION\n");
        return 2;
    }
    faultvfs::install();
    try {
        TDataModule1 module;
        DataModule1 = &module;
        module.DataModuleCreate();
        tables::commitAll();
        const char* writes = std::getenv("SONORELO_CRASH_AFTER_WRITES");
        // Counted down from a number past any run, the writes made are known at the end.
        constexpr int kUncounted = 1 << 30;
        faultvfs::crashAfterWrites(writes ? std::atoi(writes) : kUncounted);
        act(QString::fromLocal8Bit(argv[2]));
        if (!writes)
            std::fprintf(stderr, "writes: %d\n", kUncounted - faultvfs::state().writesBeforeCrash);
        DataModule1 = nullptr;
    } catch (const tables::TableError& error) {
        std::fprintf(stderr, "actioncrash_child: %s\n", qPrintable(error.message()));
        return 1;
    }
    return 0;
}
