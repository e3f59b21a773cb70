// The cascades' fast forms against the loops as the windows state them: on the same tables of
// cases both must change and delete the same records and leave the table in the same place.
#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

#include "data/catalogue.h"
#include "data/datamodule.h"
#include "platform/tables/commitscheduler.h"
#include "platform/tables/sharedfile.h"
#include "platform/tables/tablefile.h"
#include "registers/cascade.h"
#include "support/collection.h"
#include "support/collectionfolder.h"
#include "support/sqlfile.h"

// Checks that the fast forms of the cascades, cascade::rewrite and cascade::remove, leave a table
// exactly as the walking forms, rewriteByWalk and deleteByWalk, leave it. Each data row builds the
// same collection in two temporary folders with makeCollection, then runs the walking form in one
// folder and the fast form in the other through runIn. runIn captures an Outcome after each run:
// the index left in use, Eof and Bof, the current record's fields, the record count, and the table
// file's rows. The current directory is state that all of these share. The helpers change it and
// the test puts the saved one back before comparing. The metatype declaration lets a Cascade
// travel in a QTest data column.
Q_DECLARE_METATYPE(cascade::Cascade)

namespace {

using Rows = QList<QStringList>;

// A collection folder with the fourteen indexes and the given CDs (artist, title) and songs
// (artist, title, song).
void makeCollection(const QString& folder, const Rows& cds, const Rows& songs) {
    // createTableFiles and the data module take no folder, so the folder has to be the current
    // directory before they run.
    QDir::setCurrent(folder);
    createTableFiles();
    TDataModule1 module;
    module.DataModuleCreate();
    // Every index the catalogue lists is added before any record is stored, so both folders start
    // with the same indexes.
    for (const catalogue::IndexEntry& index : catalogue::indexEntries()) module.addIndex(index);
    store({{}, cds, songs, {}}, module);
    // Commits before the module is destroyed, so the files already hold the records when runIn
    // opens its own module.
    tables::commitAll();
}

// Every row of the table with its rowid, as the file holds it.
QStringList fileRows(const QString& file, const QString& table) {
    QStringList rows;
    // rowid is appended as the last column, and ordering by it makes the list independent of any
    // index. Two records that are equal in every field, such as the two Bia/Alto CDs, still give
    // distinct lines.
    for (const QStringList& row :
         sqlfile::rows(file, QStringLiteral("SELECT * , rowid FROM %1 ORDER BY rowid").arg(table)))
        rows << row.join(QLatin1Char('|'));
    return rows;
}

// Everything a cascade can leave behind, compared as a whole. operator== checks all six members,
// so QCOMPARE fails on any difference in position, count or file content.
struct Outcome {
    QString indexName;
    bool eof = false;
    bool bof = false;
    QString current;  // every field of the current record
    int count = 0;
    QStringList rows;
    bool operator==(const Outcome& o) const {
        return indexName == o.indexName && eof == o.eof && bof == o.bof && current == o.current &&
               count == o.count && rows == o.rows;
    }
};

QDebug operator<<(QDebug debug, const Outcome& o) {
    return debug << o.indexName << "eof" << o.eof << "bof" << o.bof << o.current << o.count
                 << o.rows;
}
// QCOMPARE prints an Outcome through this when the comparison fails. The qstrdup copy is handed to
// QTest, which frees it.
char* toString(const Outcome& o) {
    QString text;
    QDebug(&text) << o;
    return qstrdup(text.toUtf8().constData());
}

// Travels through the test data as an int and is cast back in the test.
enum class Kind { Rewrite, Delete };

Outcome runIn(const QString& folder, const QString& tableName, Kind kind, bool fast,
              const cascade::Cascade& c) {
    QDir::setCurrent(folder);
    Outcome outcome;
    {
        // The inner block ends the module's life before the file is read, so the rows reflect what
        // it committed.
        TDataModule1 module;
        module.DataModuleCreate();
        tables::Table* table = module.table(tableName);
        // Another window left the table somewhere else, on another index.
        table->SetIndexName(tableName == QLatin1String("CD") ? QStringLiteral("inumero")
                                                             : QStringLiteral("iartista"));
        // Both runs start from the same record, so any difference in the final position comes from
        // the form itself.
        table->First();
        if (kind == Kind::Rewrite)
            fast ? cascade::rewrite(*table, c) : cascade::rewriteByWalk(*table, c);
        else
            fast ? cascade::remove(*table, c) : cascade::deleteByWalk(*table, c);
        outcome.indexName = table->IndexName();
        outcome.eof = table->Eof();
        outcome.bof = table->Bof();
        QStringList fields;
        for (tables::Field* field : table->Fields()) fields << field->AsString();
        outcome.current = fields.join(QLatin1Char('|'));
        outcome.count = table->RecordCount();
        // Written inside the block so that fileRows, after the module is gone, sees the changes.
        tables::commitAll();
    }
    const catalogue::TableEntry& entry = catalogue::tableEntry(tableName);
    // The file name is relative, which is why the folder was made current at the start.
    outcome.rows = fileRows(entry.fileName, entry.name);
    return outcome;
}

// The same letters appear in several cases and with accents (ana, ANA, aNa, Ána), as a duplicate
// (Bia/Alto twice), inside a longer name (Anabel) and at both ends of title order (Alto, Zz). The
// small-table rows take a prefix of this list, so its order matters. With one record only
// ana/Zebra is left; with two, Bia/Alto is added.
const Rows kCds = {
    {"ana", "Zebra"},   {"Bia", "Alto"},  {"ANA", "Meio"}, {"Ána", "Meio"},
    {"Anabel", "Beta"}, {"ana", "alto"},  {"Bia", "Alto"}, {"Bia", "Baixo"},
    {"Caio", "Zebra"},  {"ana", "Zz"},    {"Bia", "Zz"},   {"aNa", "Zz"},
    {"Zé", "Alto"},     {"Élis", "Dois"}, {"élis", "Um"},  {"ÉLIS", "Tres"},
};
// Titles vary in case and accent against the CDs' (zebra, Zébra, ZEBRA, ALTO), and one song is
// stored twice, so the title cascade meets near matches next to exact ones.
const Rows kSongs = {
    {"ana", "Zebra", "Um"},  {"Bia", "Alto", "Dois"}, {"ANA", "Meio", "Um"},
    {"Ána", "Meio", "Três"}, {"ana", "zebra", "Dez"}, {"ana", "Zébra", "Onze"},
    {"Bia", "Alto", "Um"},   {"Bia", "Alto", "Um"},   {"Caio", "Zebra", "Zero"},
    {"aNa", "ZEBRA", "Oi"},  {"Bia", "ALTO", "Fim"},  {"Anabel", "Beta", "Um"},
    {"Élis", "Um", "A"},     {"élis", "Um", "B"},     {"élis", "UM", "C"},
};

}  // namespace

class CascadeTest : public QObject {
    Q_OBJECT
  private slots:
    void fastFormGivesWhatTheLoopGives_data();
    void fastFormGivesWhatTheLoopGives();
};

void CascadeTest::fastFormGivesWhatTheLoopGives_data() {
    QTest::addColumn<QString>("table");
    QTest::addColumn<int>("kind");
    QTest::addColumn<cascade::Cascade>("cascade");
    // The third column is read below through its match list. Its first match value tells the Nina
    // case apart.
    QTest::addColumn<int>("records");  // how many of the records below the tables hold; -1 all

    // Builds a cascade that matches one field, artista equal to old, and writes now into artista.
    // For deletes, now is empty.
    const auto artist = [](const char* walk, const char* key, const char* old, const char* now) {
        return cascade::Cascade{QLatin1String(walk),
                                QLatin1String(key),
                                {{QStringLiteral("artista"), QString::fromUtf8(old)}},
                                QStringLiteral("artista"),
                                QString::fromUtf8(now)};
    };
    // The kind column is declared int, so the enum values are stored as ints.
    const auto rewrite = int(Kind::Rewrite), remove = int(Kind::Delete);
    QTest::newRow("CD: rename to another name")
        << "CD" << rewrite << artist("ititulo", "iartista", "ana", "Zé Maria") << -1;
    QTest::newRow("CD: rename in letter case only")
        << "CD" << rewrite << artist("ititulo", "iartista", "ana", "Ana") << -1;
    QTest::newRow("CD: rename of an accented name")
        << "CD" << rewrite << artist("ititulo", "iartista", "Ána", "ana") << -1;
    // No CD has the artist Nina. The test relies on that to expect an unchanged file.
    QTest::newRow("CD: rename of a name nobody has")
        << "CD" << rewrite << artist("ititulo", "iartista", "Nina", "Ana") << -1;
    QTest::newRow("CD: an accented capital is not folded")
        << "CD" << rewrite << artist("ititulo", "iartista", "élis", "Elis Regina") << -1;
    QTest::newRow("CD: rename on an empty table")
        << "CD" << rewrite << artist("ititulo", "iartista", "ana", "Ana") << 0;
    QTest::newRow("CD: delete with consecutive titles")
        << "CD" << remove << artist("ititulo", "iartista", "Bia", "") << -1;
    QTest::newRow("CD: delete in folded case")
        << "CD" << remove << artist("ititulo", "iartista", "ANA", "") << -1;
    QTest::newRow("CD: delete the last in title order")
        << "CD" << remove << artist("ititulo", "iartista", "Zé", "") << -1;
    QTest::newRow("CD: delete on an empty table")
        << "CD" << remove << artist("ititulo", "iartista", "Bia", "") << 0;
    QTest::newRow("CD: rename on a table of one record")
        << "CD" << rewrite << artist("ititulo", "iartista", "ana", "Ana") << 1;
    QTest::newRow("CD: delete on a table of one record")
        << "CD" << remove << artist("ititulo", "iartista", "ana", "") << 1;
    // With two records, ana/Zebra and Bia/Alto, deleting ana leaves the single Bia record.
    QTest::newRow("CD: delete all but one record")
        << "CD" << remove << artist("ititulo", "iartista", "ana", "") << 2;
    QTest::newRow("Musica: rename")
        << "Musica" << rewrite << artist("imusica", "iartista", "ANA", "Anita") << -1;
    QTest::newRow("Musica: delete with consecutive songs")
        << "Musica" << remove << artist("imusica", "iartista", "bia", "") << -1;
    // Builds a cascade that matches both artista and titulo and rewrites titulo, walking imusica
    // and keyed on iartistatitulo.
    const auto title = [](const char* oldArtist, const char* oldTitle, const char* now) {
        return cascade::Cascade{QStringLiteral("imusica"),
                                QStringLiteral("iartistatitulo"),
                                {{QStringLiteral("artista"), QString::fromUtf8(oldArtist)},
                                 {QStringLiteral("titulo"), QString::fromUtf8(oldTitle)}},
                                QStringLiteral("titulo"),
                                QString::fromUtf8(now)};
    };
    QTest::newRow("Musica: delete keeps an accented capital")
        << "Musica" << remove << artist("imusica", "iartista", "ÉLIS", "") << -1;
    QTest::newRow("Musica: CD title of an accented-capital artist")
        << "Musica" << rewrite << title("élis", "um", "Dois") << -1;
    QTest::newRow("Musica: CD title to a new one")
        << "Musica" << rewrite << title("ana", "Zebra", "Asa") << -1;
    QTest::newRow("Musica: CD title unchanged rewrites the case")
        << "Musica" << rewrite << title("Bia", "alto", "Alto") << -1;
    QTest::newRow("Musica: CD title with an accent is another")
        << "Musica" << rewrite << title("Ána", "Meio", "Fim") << -1;
}

void CascadeTest::fastFormGivesWhatTheLoopGives() {
    QFETCH(QString, table);
    QFETCH(int, kind);
    QFETCH(cascade::Cascade, cascade);
    QFETCH(int, records);
    // Restored before the first QCOMPARE, because a failing QCOMPARE returns at once and the
    // temporary folders are removed when they leave scope.
    const QString saved = QDir::currentPath();
    // Two separate folders, so the fast run never sees the walking run's changes.
    QTemporaryDir byWalk, fast;
    // For example, records 2 keeps the first two CDs and the first two songs, while -1 keeps both
    // lists whole.
    const Rows cds = records < 0 ? kCds : kCds.mid(0, records);
    const Rows songs = records < 0 ? kSongs : kSongs.mid(0, records);
    makeCollection(byWalk.path(), cds, songs);
    makeCollection(fast.path(), cds, songs);
    const catalogue::TableEntry& entry = catalogue::tableEntry(table);
    // Read before either run, through a full path, because the current directory is still the fast
    // folder that makeCollection left.
    const QStringList before = fileRows(byWalk.filePath(entry.fileName), entry.name);
    // The walking form gives the expected outcome and the fast form must match it field for field.
    const Outcome expected = runIn(byWalk.path(), table, Kind(kind), false, cascade);
    const Outcome actual = runIn(fast.path(), table, Kind(kind), true, cascade);
    QDir::setCurrent(saved);
    QCOMPARE(actual, expected);
    // Each case acts on some records, but for those that find none.
    const bool findsNone = records == 0 || cascade.match.front().value == QLatin1String("Nina");
    QCOMPARE(expected.rows == before, findsNone);
}

QTEST_GUILESS_MAIN(CascadeTest)
#include "tst_cascade.moc"
