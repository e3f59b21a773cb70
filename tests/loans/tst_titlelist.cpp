// The checkout's title list through the artist index against the loop that walks every CD: on
// the same tables of cases both must list the same titles in the same order and leave the CD
// table in the same place.
#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

#include "data/catalogue.h"
#include "data/datamodule.h"
#include "loans/titlelist.h"
#include "platform/tables/commitscheduler.h"
#include "platform/tables/tablefile.h"
#include "support/collection.h"
#include "support/collectionfolder.h"

namespace {

using Rows = QList<QStringList>;  // artista, titulo, retirada

// What one listing leaves behind: the titles returned, plus the CD table's index name, Eof and Bof
// flags and the current record's fields joined by "|"; two runs are equal only when all five
// match.
struct Outcome {
    QStringList titles;
    QString indexName;
    bool eof = false;
    bool bof = false;
    QString current;
    bool operator==(const Outcome& o) const {
        return titles == o.titles && indexName == o.indexName && eof == o.eof && bof == o.bof &&
               current == o.current;
    }
};

// QCOMPARE finds this overload by argument lookup to print both outcomes when they differ; the
// text is copied with qstrdup because QtTest releases the returned string itself.
char* toString(const Outcome& o) {
    QString text;
    QDebug(&text) << o.titles << o.indexName << "eof" << o.eof << "bof" << o.bof << o.current;
    return qstrdup(text.toUtf8().constData());
}

}  // namespace

class TitleListTest : public QObject {
    Q_OBJECT
  private slots:
    void fastPathListsWhatTheWalkLists_data();
    void fastPathListsWhatTheWalkLists();
};

// Each row gives the CD rows to store, the index the table is on when titles are listed, the
// artist asked for and the titles the walk must return.
void TitleListTest::fastPathListsWhatTheWalkLists_data() {
    QTest::addColumn<Rows>("cds");
    QTest::addColumn<QString>("walkIndex");
    QTest::addColumn<QString>("artist");
    QTest::addColumn<QStringList>("expected");

    // One table shared by most rows: artists differing only in case or accent, flags "S", "n" and
    // "", and the title "Elis" stored three times.
    const Rows mixed = {
        {"Elis", "Falso Brilhante", "N"},
        {"elis", "Elis", "N"},
        {"Elis", "Elis", "S"},
        {"Elis", "Em Pleno Verão", "N"},
        {"Chico", "Construção", "N"},
        {"Elis", "elis", "N"},
        {"Elis", "Elis", "N"},
        {"Élis", "Transversal", "N"},
        {"Elis", "Aquarela", "n"},
        {"Elis", "Atrás da Porta", ""},
        {"Elis", "Água", "N"},
        {"Elis", "Elis", "N"},
    };
    // Exact case only; flags "n" and "" never; equal titles in the order stored; accents ordered
    // as the indexes order them.
    QTest::newRow("one artist among others")
        << mixed << "ititulo"
        << "Elis"
        << QStringList{"Água", "elis", "Elis", "Elis", "Em Pleno Verão", "Falso Brilhante"};
    // Only the row stored with the exact lowercase artist matches, so a single title comes back.
    QTest::newRow("another case of the name") << mixed << "ititulo"
                                              << "elis" << QStringList{"Elis"};
    // The same list as under ititulo: the index the walk uses does not change what is listed or
    // its order.
    QTest::newRow("after a loan, on the other index")
        << mixed << "iartista_titulo"
        << "Elis"
        << QStringList{"Água", "elis", "Elis", "Elis", "Em Pleno Verão", "Falso Brilhante"};
    QTest::newRow("an accented capital") << mixed << "ititulo"
                                         << "Élis" << QStringList{"Transversal"};
    // An empty artist still matches the row whose artist is empty.
    QTest::newRow("no artist shown")
        << Rows(mixed) + Rows{{"", "Sem Dono", "N"}} << "iartista_titulo"
        << "" << QStringList{"Sem Dono"};
    QTest::newRow("an artist with no CD") << mixed << "ititulo"
                                          << "Gal" << QStringList{};
    // The artist has rows, but with flag "S" none of them is listed.
    QTest::newRow("every CD lent")
        << Rows{{"Gal", "Fa-Tal", "S"}, {"Gal", "Índia", "S"}} << "ititulo"
        << "Gal" << QStringList{};
    QTest::newRow("an empty table") << Rows{} << "ititulo"
                                    << "Gal" << QStringList{};
    QTest::newRow("one CD") << Rows{{"Gal", "Índia", "N"}} << "iartista_titulo"
                            << "Gal" << QStringList{"Índia"};
}

void TitleListTest::fastPathListsWhatTheWalkLists() {
    QFETCH(Rows, cds);
    QFETCH(QString, walkIndex);
    QFETCH(QString, artist);
    QFETCH(QStringList, expected);

    // Each row makes a fresh temporary folder current before the table files are created, so no
    // row sees another's data.
    QTemporaryDir dir;
    QDir::setCurrent(dir.path());
    createTableFiles();
    TDataModule1 module;
    module.DataModuleCreate();
    // Every catalogue index is added before the rows are stored, so both runs can switch to
    // inumero and to the row's walk index.
    for (const catalogue::IndexEntry& index : catalogue::indexEntries()) module.addIndex(index);
    store({{}, cds, {}, {}}, module);

    // Each run first moves the table to inumero and its first record, so the fast path starts
    // exactly where the walk started and cannot profit from where the walk left the table.
    const auto run = [&](bool fast) {
        // Another window left the table elsewhere, on another index.
        module.CD->SetIndexName(catalogue::index::inumero);
        module.CD->First();
        Outcome o;
        o.titles = fast ? titlelist::availableTitles(*module.CD, walkIndex, artist)
                        : titlelist::availableTitlesByWalk(*module.CD, walkIndex, artist);
        o.indexName = module.CD->IndexName();
        o.eof = module.CD->Eof();
        o.bof = module.CD->Bof();
        QStringList fields;
        for (tables::Field* field : module.CD->Fields()) fields << field->AsString();
        o.current = fields.join(QLatin1Char('|'));
        return o;
    };
    // The walk runs first and is checked against expected; the fast path must then match it in
    // titles and in the table's final state.
    const Outcome walked = run(false);
    QCOMPARE(walked.titles, expected);
    QCOMPARE(run(true), walked);
    // Called while the temporary folder still exists, before dir goes out of scope.
    tables::commitAll();
}

// No window is opened here, so the test runs without a GUI application.
QTEST_GUILESS_MAIN(TitleListTest)
#include "tst_titlelist.moc"
