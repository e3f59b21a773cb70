/*
 * These tests exercise the table engine's text search: how text is folded into a search form, how
 * FindText and CountText answer over fixture records, and whether the search structure still
 * agrees with the records after single edits, deletions, bulk rewrites, AppendRecords and a failed
 * commit. Agreement is counted by search::disagreements on a separate read-only connection.
 * Because the open table holds the file, the helper closes the table first and reopens it
 * afterwards. File inspection must accept the structure's objects as the program's own and must
 * refuse a trigger that was changed by hand. The faultvfs layer is installed once, so that
 * FailingWrites can later make a commit fail.
 */
#include <sqlite3.h>

#include <QtTest>
#include <limits>

#include "platform/tables/collation.h"
#include "platform/tables/connection.h"
#include "platform/tables/filecheck.h"
#include "platform/tables/searchstructure.h"
#include "platform/tables/tableerror.h"
#include "support/faultvfs.h"
#include "tablefixture.h"

// The search structure: the search form of a text, what FindText finds, that the file keeps the
// structure in step with every kind of write, and that the file check knows it as the program's.
class Search : public QObject {
    Q_OBJECT
  private slots:
    // Installed once for the whole run, before any file opens, so that a later FailingWrites scope
    // can make writes fail.
    void initTestCase() { faultvfs::install(); }
    void searchForm_data();
    void searchForm();
    void findText_data();
    void findText();
    void moreThanTheLimit();
    void everyWriteKeepsTheStructure();
    void appendRecordsAsAppendAndPost_data();
    void appendRecordsAsAppendAndPost();
    void structureKnownAsTheProgramsOwn();
    void failedWritesLeaveItConsistent();
    void aRecordChangedPastTheStructureIsSeen();
};

namespace {
// The same two columns are used for AddSearch, SearchPresent, the file expectation and
// createStatements, so all of them describe one structure.
const QStringList kFields = {QStringLiteral("Nome"), QStringLiteral("Cidade")};

// Moves the table to each bookmark in turn and leaves it on the last one. Names come back in the
// order of the bookmarks given, not sorted.
QStringList names(tables::Table& table, const std::vector<tables::Table::Bookmark>& records) {
    QStringList found;
    for (auto record : records) {
        table.GotoBookmark(record);
        found << table.FieldByName(QStringLiteral("nome")).AsString();
    }
    return found;
}

// Compared on a connection of its own, with the table closed (it holds the file exclusively)
// and opened again.
std::int64_t disagreements(tables::Table& table, const QString& path) {
    table.Close();
    std::int64_t count = -1;
    {
        tables::Connection db(QFile::encodeName(path), QStringLiteral("Pessoas.db"),
                              tables::Connection::Mode::ReadOnly);
        count = tables::search::disagreements(db, QStringLiteral("Pessoas"));
    }
    table.Open();
    return count;
}
}  // namespace

// Each row pairs a text with its expected search form: lower case, Latin accents removed, ß
// written as "ss", control characters and tabs dropped, and letters outside Latin lowered but
// kept.
void Search::searchForm_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("form");
    QTest::newRow("accents and case") << "JOÃO Coração"
                                      << "joao coracao";
    QTest::newRow("cedilla and tilde n") << "Çanção Ñandu"
                                         << "cancao nandu";
    QTest::newRow("plain ascii") << "Rock & Roll 2"
                                 << "rock & roll 2";
    QTest::newRow("sharp s folds to ss") << "Straße"
                                         << "strasse";
    // The literal is split so that the "b" after \x01 is not read as another hex digit; "\x01b"
    // would be a single character.
    QTest::newRow("controls dropped") << QString(
                                             "a\x01"
                                             "b\tc")
                                      << "abc";
    QTest::newRow("outside latin kept") << "Ωμέγα 東京"
                                        << "ωμεγα 東京";
}

void Search::searchForm() {
    QFETCH(QString, text);
    QFETCH(QString, form);
    QCOMPARE(tables::searchText(text), form);
}

// Expected names follow the order in which findText adds its eight records. The cases cover three
// things. Two characters is the smallest search that finds anything ("j" finds nothing). The two
// fields are not joined, so "anacor" finds nothing. "Bcab Abca"/"Defgabc" holds the three-letter
// pieces abc, def and efg of "abcdefg" but never the whole text, so it is not found; its "bcab
// abca" does contain "cab abc".
void Search::findText_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("found");
    const QStringList joaos = {"João", "JOÃO", "Joãozinho"};
    QTest::newRow("no accent finds accents") << "joao" << joaos;
    QTest::newRow("upper case with accent") << "JOÃO" << joaos;
    QTest::newRow("inside a word") << "ozin" << QStringList{"Joãozinho"};
    QTest::newRow("the other field") << "coracao" << QStringList{"Ana", "Joãozinho"};
    QTest::newRow("cedilla as c") << "braganca" << QStringList{"Zé"};
    QTest::newRow("tilde n as n") << "nandu" << QStringList{"Ñandu"};
    QTest::newRow("two characters") << "ze" << QStringList{"Zé", "Ñandu"};
    // "ao" ends João and JOÃO, and it ends the city Coração for Ana; Joãozinho has it in its name.
    QTest::newRow("two characters that end a text")
        << "ao" << QStringList{"João", "JOÃO", "Ana", "Joãozinho"};
    QTest::newRow("two characters, whole text") << "zé" << QStringList{"Zé", "Ñandu"};
    QTest::newRow("one character finds nothing") << "j" << QStringList{};
    QTest::newRow("spaces around are ignored") << "  ana " << QStringList{"Ana"};
    QTest::newRow("across the two fields is no match") << "anacor" << QStringList{};
    QTest::newRow("no match") << "xyz" << QStringList{};
    QTest::newRow("a long text's cover there, not the whole text") << "abcdefg" << QStringList{};
    QTest::newRow("rare trigrams, then the whole text checked")
        << "cab abc" << QStringList{"Bcab Abca"};
    QTest::newRow("a quote in the text") << "d\"a" << QStringList{"D\"Arc"};
}

// The structure is added after the records already exist, so it is built over existing rows rather
// than updated by each Post.
void Search::findText() {
    QFETCH(QString, text);
    QFETCH(QStringList, found);
    TableFixture fixture;
    auto table = fixture.open();
    TableFixture::add(*table, {{"João", "Recife", ""},
                               {"JOÃO", "Natal", ""},
                               {"Ana", "Coração", "01/02/90"},
                               {"Joãozinho", "CORACAO", ""},
                               {"Zé", "Bragança", ""},
                               {"Ñandu", "Ze", ""},
                               {"D\"Arc", "", ""},
                               {"Bcab Abca", "Defgabc", ""}});
    table->AddSearch(kFields);
    const auto matches = table->FindText(text, 200);
    // The total counts every match, and the names are compared in order, not as a set.
    QCOMPARE(matches.total, int(found.size()));
    QCOMPARE(names(*table, matches.records), found);
}

// Records are added after AddSearch, so each Post must update the structure.
void Search::moreThanTheLimit() {
    TableFixture fixture;
    auto table = fixture.open(true, false);
    table->AddSearch(kFields);
    for (int i = 0; i < 250; ++i) {
        table->Append();
        table->FieldByName(QStringLiteral("nome")).SetAsString(QStringLiteral("Ana %1").arg(i));
        table->Post();
    }
    // The limit of 200 caps the records returned but not the total. The first and last returned
    // being Ana 0 and Ana 199 shows matches come in record order.
    const auto matches = table->FindText(QStringLiteral("an"), 200);
    QCOMPARE(matches.total, 250);
    QCOMPARE(int(matches.records.size()), 200);
    QCOMPARE(names(*table, {matches.records.front(), matches.records.back()}),
             (QStringList{"Ana 0", "Ana 199"}));
    // Counted in parts, as a window counts between keystrokes: the parts add up to the total.
    const auto last = table->LastBookmark();
    int parts = 0;
    // These are windows of 70 bookmarks up to LastBookmark; with rowids 1 to 250 that is 70, 70,
    // 70 and 40. Searching "AN" in capitals shows that counting folds case as well.
    for (tables::Table::Bookmark from = 1; from <= last; from += 70)
        parts += table->CountText(QStringLiteral("AN"), from, from + 69);
    QCOMPARE(parts, 250);
    // With the third argument false, up to five records are returned without counting, so total
    // stays 0.
    QCOMPARE(table->FindText(QStringLiteral("an"), 5, false).total, 0);
    QCOMPARE(int(table->FindText(QStringLiteral("an"), 5, false).records.size()), 5);
}

using Rows = QList<QStringList>;

// lastRowid is the rowid where a record "x" is placed before the appends, and sameRowids says
// whether both ways must agree on rowids. The mixed rows hold empty fields, quotes, a backslash, a
// tab, non-Latin text, JSON-like text and a leap day.
void Search::appendRecordsAsAppendAndPost_data() {
    QTest::addColumn<std::int64_t>("lastRowid");  // a record put there first, then deleted
    QTest::addColumn<Rows>("rows");
    QTest::addColumn<bool>("sameRowids");  // past the largest rowid SQLite picks at random
    const Rows mixed = {{"João", "Recife", "01/02/90"},
                        {"", "", ""},
                        {"D\"Arc \\x", "tab\there", "29/02/00"},
                        {"Ñandu longo demais", "Ωμέγα 東京", ""},
                        {"[1,\"a\"]", "{\"k\": 2}", "31/12/99"}};
    QTest::newRow("empty table") << std::int64_t(0) << mixed << true;
    // Rowid 40 is placed and then deleted, which leaves 2 as the largest, so both ways start again
    // at rowid 3.
    QTest::newRow("after deleted last records") << std::int64_t(40) << mixed << true;
    QTest::newRow("one record") << std::int64_t(0) << Rows{{"Zé", "Bragança", ""}} << true;
    // Here "x" stays at max−6, so the five rows take max−5 up to max exactly. At max−3 only three
    // rows fit, and the last two get rowids that SQLite picks at random.
    QTest::newRow("ending at the largest rowid")
        << std::numeric_limits<std::int64_t>::max() - 6 << mixed << true;
    QTest::newRow("past the largest rowid")
        << std::numeric_limits<std::int64_t>::max() - 3 << mixed << false;
}

// The one statement of AppendRecords writes what appending and posting each row writes: the
// same records under the same rowids, found by the same texts, the search structure in step.
void Search::appendRecordsAsAppendAndPost() {
    QFETCH(std::int64_t, lastRowid);
    QFETCH(Rows, rows);
    QFETCH(bool, sameRowids);
    // The texts reach the quote, the backslash, CJK, the tilde, the brackets and "re", which also
    // matches the fixture's Recife.
    const QStringList texts = {"joao", "d\"a", "\\x", "東京", "nandu", "[1", "k\"", "re"};
    struct Result {
        std::vector<tables::Table::Bookmark> rowids;
        QList<QStringList> records;
        QList<QStringList> found;
        std::int64_t disagreements = -1;
        bool deletedAgain = true;
    };
    // Each run builds a fresh file, so both ways start from the same two records and the same
    // placed rowid.
    const auto run = [&](bool inOneCall) -> Result {
        Result result;
        TableFixture fixture;
        auto table = fixture.open();
        table->AddSearch(kFields);
        TableFixture::add(*table, {{"Ana", "Natal", ""}, {"Bia", "Recife", ""}});
        if (lastRowid > 0) {
            {
                // The table is closed so that the separate connection can write; the insert puts
                // "x" at the chosen rowid without going through the table.
                table->Close();
                tables::Connection db(QFile::encodeName(fixture.path()),
                                      QStringLiteral("Pessoas.db"),
                                      tables::Connection::Mode::ReadWrite);
                db.execute(QStringLiteral("INSERT INTO Pessoas (rowid, Nome) VALUES (%1, 'x')")
                               .arg(lastRowid));
            }
            table->Open();
            table->SetIndexName(QStringLiteral("inome"));
            // Only small rowids are deleted again. At the largest ones "x" stays, so that the rows
            // that follow start from max−6 or max−3.
            if (lastRowid < 1000) {  // deleted again, so that its rowid is free once more
                result.deletedAgain = table->FindKey({QStringLiteral("x")});
                if (result.deletedAgain) table->Delete();
            }
        }
        if (inOneCall) {
            std::vector<QStringList> given(rows.begin(), rows.end());
            // The returned rowids are compared with the bookmarks that the Append/Post loop reads
            // after each Post.
            result.rowids = table->AppendRecords(given);
        } else {
            for (const QStringList& row : rows) {
                table->Append();
                for (int f = 0; f < row.size(); ++f)
                    table->FieldByName(TableFixture::fields()[size_t(f)].name).SetAsString(row[f]);
                table->Post();
                result.rowids.push_back(*table->GetBookmark());
            }
        }
        table->CommitWrites();
        // The first three entries are whole columns in table order. They are followed by one entry
        // per returned rowid, which proves each rowid points to its own row; a failed GotoBookmark
        // leaves that entry empty.
        for (const auto& def : TableFixture::fields())
            result.records << table->FieldValues(def.name);
        for (tables::Table::Bookmark rowid : result.rowids) {  // each answered rowid is its row's
            QStringList record;
            if (table->GotoBookmark(rowid))
                for (const auto& def : TableFixture::fields())
                    record << table->FieldByName(def.name).AsString();
            result.records << record;
        }
        for (const QString& text : texts) {
            QStringList found = names(*table, table->FindText(text, 200).records);
            // Sorted because match order follows rowids, which differ between the ways when SQLite
            // picks them at random.
            found.sort();
            result.found << found;
        }
        result.disagreements = disagreements(*table, fixture.path());
        return result;
    };
    const Result one = run(true);
    const Result loop = run(false);
    QVERIFY(one.deletedAgain && loop.deletedAgain);
    if (sameRowids) {
        QCOMPARE(one.rowids, loop.rowids);
        QCOMPARE(one.records, loop.records);
    } else {
        QCOMPARE(one.rowids.size(), loop.rowids.size());
        // Past the largest rowid, the entries per returned rowid must still match one for one. The
        // three whole columns hold the same values, but in a random rowid order, so they are
        // compared sorted.
        QCOMPARE(one.records.mid(3), loop.records.mid(3));
        for (int f = 0; f < 3; ++f) {
            QStringList a = one.records[f], b = loop.records[f];
            a.sort();
            b.sort();
            QCOMPARE(a, b);
        }
    }
    QCOMPARE(one.found, loop.found);
    QCOMPARE(one.disagreements, 0);
    QCOMPARE(loop.disagreements, 0);
}

// Each kind of write is made after AddSearch, and FindText is asked straight after each one.
void Search::everyWriteKeepsTheStructure() {
    TableFixture fixture;
    auto table = fixture.open();
    TableFixture::add(*table, {{"Maria", "Belém", ""}, {"Mário", "Belém", ""}});
    table->AddSearch(kFields);
    const auto find = [&](const char* text) {
        return names(*table, table->FindText(QString::fromUtf8(text), 200).records);
    };
    // "mari" finds Mário as well, because the accent is folded away.
    QCOMPARE(find("mari"), (QStringList{"Maria", "Mário"}));

    // One record changed, one added, one deleted, then the bulk paths.
    table->SetIndexName(QStringLiteral("inome"));
    QVERIFY(table->FindKey({QStringLiteral("Maria")}));
    table->Edit();
    table->FieldByName(QStringLiteral("nome")).SetAsString(QStringLiteral("Marta"));
    table->Post();
    QCOMPARE(find("mari"), QStringList{"Mário"});
    QCOMPARE(find("mart"), QStringList{"Marta"});
    TableFixture::add(*table, {{"Mariana", "Óbidos", ""}});
    QCOMPARE(find("mari"), (QStringList{"Mário", "Mariana"}));
    QVERIFY(table->FindKey({QStringLiteral("Mário")}));
    table->Delete();
    QCOMPARE(find("mari"), QStringList{"Mariana"});

    // Only Marta is still in Belém, because Mário was deleted; its bookmark feeds the bulk
    // rewrite.
    const auto all = table->FindText(QStringLiteral("be"), 200).records;  // Belém
    QCOMPARE(int(all.size()), 1);
    table->SetFieldOfRecords(all, table->FieldByName(QStringLiteral("cidade")),
                             QStringLiteral("Santarém"));
    QCOMPARE(find("santarem"), QStringList{"Marta"});
    // DeleteRecords is given the bookmarks FindText returns for Mariana's city, Óbidos.
    table->DeleteRecords(table->FindText(QStringLiteral("obidos"), 200).records);
    QCOMPARE(find("mariana"), QStringList{});
    QCOMPARE(disagreements(*table, fixture.path()), 0);

    // The structure is rebuilt as it was: the same answers, still in step.
    table->AddSearch(kFields);
    QCOMPARE(find("santarem"), QStringList{"Marta"});
    QCOMPARE(disagreements(*table, fixture.path()), 0);
}

void Search::structureKnownAsTheProgramsOwn() {
    TableFixture fixture;
    {
        auto table = fixture.open();
        // Before AddSearch there is no structure, so FindText throws rather than returning
        // nothing.
        QVERIFY(!table->SearchPresent(kFields));
        QVERIFY_THROWS_EXCEPTION(tables::TableError, table->FindText(QStringLiteral("abc"), 1));
        table->AddSearch(kFields);
        QVERIFY(table->SearchPresent(kFields));
        // SearchPresent recognises only the exact field list; a subset of it is not the same
        // structure.
        QVERIFY(!table->SearchPresent({QStringLiteral("Nome")}));
        table->Close();
    }
    const QByteArray path = QFile::encodeName(fixture.path());
    tables::FileExpectation expected{QStringLiteral("Pessoas"), kFields, TableFixture::fields()};
    tables::FileReport report =
        tables::inspectTableFile(path, QStringLiteral("Pessoas.db"), expected);
    QCOMPARE(report.fault, tables::FileFault::None);
    // The structure's tables and triggers must not be reported as extras in the file.
    QVERIFY2(report.harmlessExtras.isEmpty(), qPrintable(report.harmlessExtras.join(',')));

    // A trigger of the structure changed by hand is not the program's: the file is refused,
    // naming it, and nothing is written.
    {
        tables::Connection db(path, QStringLiteral("Pessoas.db"),
                              tables::Connection::Mode::ReadWrite);
        // The trigger is dropped and recreated under the same name with another body, so only its
        // definition gives the change away.
        db.execute(QStringLiteral("DROP TRIGGER \"Pessoas_busca_apaga\""));
        db.execute(
            QStringLiteral("CREATE TRIGGER \"Pessoas_busca_apaga\" AFTER DELETE ON "
                           "\"Pessoas\" BEGIN SELECT 1; END"));
    }
    report = tables::inspectTableFile(path, QStringLiteral("Pessoas.db"), expected);
    QCOMPARE(report.fault, tables::FileFault::ForeignObjects);
    QVERIFY2(report.message.contains(QStringLiteral("Pessoas_busca_apaga")),
             qPrintable(report.message));
}

void Search::failedWritesLeaveItConsistent() {
    TableFixture fixture;
    auto table = fixture.open();
    TableFixture::add(*table, {{"Pedro", "Porto", ""}});
    table->AddSearch(kFields);
    tables::commitAll();
    {
        // The disk fills while the gathered writes commit: all of them are rolled back, the
        // records and the structure together.
        faultvfs::FailingWrites full;
        TableFixture::add(*table, {{"Paula", "Porto Alegre", ""}, {"Paulo", "Pelotas", ""}});
        // FailingWrites is active while commitAll runs, so the gathered writes fail there and the
        // error is thrown.
        QVERIFY_THROWS_EXCEPTION(tables::TableError, tables::commitAll());
    }
    // After the rollback, "paul" finds nothing and "porto" finds only Pedro, because Porto Alegre
    // went with the rest.
    QCOMPARE(table->FindText(QStringLiteral("paul"), 10).total, 0);
    QCOMPARE(table->FindText(QStringLiteral("porto"), 10).total, 1);
    QCOMPARE(disagreements(*table, fixture.path()), 0);
}

void Search::aRecordChangedPastTheStructureIsSeen() {
    TableFixture fixture;
    {
        auto table = fixture.open();
        TableFixture::add(*table, {{"Lia", "Lages", ""}, {"Rui", "Rio", ""}});
        table->AddSearch(kFields);
        table->Close();
    }
    // Writes that go around the triggers, as a hand-made change in another tool could.
    tables::Connection db(QFile::encodeName(fixture.path()), QStringLiteral("Pessoas.db"),
                          tables::Connection::Mode::ReadWrite);
    // Before any tampering, the structure agrees with the records.
    QCOMPARE(tables::search::disagreements(db, QStringLiteral("Pessoas")), 0);
    // The first three drop statements remove what mirrors writes, so the UPDATE below is not
    // copied into the structure. Running the create statements from the third on puts those
    // objects back without rebuilding the content, which leaves Lajes out of step.
    for (const QString& drop : tables::search::dropStatements(QStringLiteral("Pessoas")).mid(0, 3))
        db.execute(drop);
    db.execute(QStringLiteral("UPDATE \"Pessoas\" SET \"Cidade\" = 'Lajes' WHERE rowid = 1"));
    const QStringList create = tables::search::createStatements(QStringLiteral("Pessoas"), kFields);
    for (const QString& trigger : create.mid(2)) db.execute(trigger);
    QVERIFY(tables::search::disagreements(db, QStringLiteral("Pessoas")) > 0);
}

QTEST_GUILESS_MAIN(Search)
#include "tst_search.moc"
