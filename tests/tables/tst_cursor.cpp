// Orders, keyed search and reading ahead: what a walk with First/Next sees.
#include <map>

#include "platform/tables/cursorsql.h"
#include "platform/tables/tableerror.h"
#include "support/sqlfile.h"
#include "tablefixture.h"

using tables::Table;

// Each test builds its own TableFixture, so every case starts from an empty Pessoas.db opened
// exclusively with the inome, inome_cidade and inascimento indexes.
class Cursor : public QObject {
    Q_OBJECT
  private slots:
    void noIndexMeansInsertionOrder();
    void insertionOrderSurvivesVacuum();
    void equalKeysFollowInsertionOrder();
    void indexSwitchKeepsRecord();
    void findKey_data();
    void findKey();
    void findKeyNotFoundKeepsRecord();
    void priorAndLast();
    void nullDatesOrderFirstBothWays();
    void longWalkAcrossBatches();
    void writesThroughAnotherObjectReachTheWalk();
    void ownWritesDuringWalk();
    void addIndexReplacesAndKeepsOrder();
    void cursorQueriesUseTheIndex();
    void datesCountedByTheFileOnlyWhereChecked();
    void bookmarks();
    void writingRecordsNotedByBookmark();
};

void Cursor::noIndexMeansInsertionOrder() {
    TableFixture fixture;
    auto table = fixture.open();
    TableFixture::add(*table, {{"Caio", "", ""}, {"Ana", "", ""}, {"Bia", "", ""}});
    QCOMPARE(TableFixture::walk(*table), names("Caio,Ana,Bia"));
    table->SetIndexName(QStringLiteral("inome"));
    QCOMPARE(TableFixture::walk(*table), names("Ana,Bia,Caio"));
    // An empty index name goes back to insertion order, not to the last index used.
    table->SetIndexName(QString());
    QCOMPARE(TableFixture::walk(*table), names("Caio,Ana,Bia"));
}

void Cursor::insertionOrderSurvivesVacuum() {
    TableFixture fixture;
    auto table = fixture.open();
    TableFixture::add(*table,
                      {{"E", "", ""}, {"D", "", ""}, {"C", "", ""}, {"B", "", ""}, {"A", "", ""}});
    // First is on E; after it is deleted the current record is D, so Next moves to C, the second
    // one deleted.
    table->First();
    table->Delete();  // E
    table->Next();
    table->Delete();  // C
    TableFixture::add(*table, {{"F", "", ""}});
    // The table is closed first because its exclusive lock would keep the VACUUM's connection out;
    // VACUUM may rebuild the file, and after reopening the walk must still give the survivors and
    // then F, in insertion order.
    table->Close();
    sqlfile::run(fixture.path(), QStringLiteral("VACUUM"));
    table->Open();
    QCOMPARE(TableFixture::walk(*table), names("D,B,A,F"));
}

void Cursor::equalKeysFollowInsertionOrder() {
    TableFixture fixture;
    auto table = fixture.open();
    TableFixture::add(*table, {{"maria", "3", ""},
                               {"Ana", "1", ""},
                               {"MARIA", "1", ""},
                               {"Maria", "2", ""},
                               {"Zé", "", ""}});
    // inome ignores case, so maria, MARIA and Maria are equal keys and keep their insertion order
    // between Ana and Zé.
    table->SetIndexName(QStringLiteral("inome"));
    QCOMPARE(TableFixture::walk(*table), names("Ana,maria,MARIA,Maria,Zé"));
    // inome_cidade breaks the tie on Cidade: MARIA 1, Maria 2, maria 3, with Ana (1) first and Zé
    // (empty) last, giving 1,1,2,3,empty.
    table->SetIndexName(QStringLiteral("inome_cidade"));
    QStringList cities;
    table->First();
    while (!table->Eof()) {
        cities << table->FieldByName(QStringLiteral("cidade")).AsString();
        table->Next();
    }
    QCOMPARE(cities, (QStringList{"1", "1", "2", "3", ""}));
}

void Cursor::indexSwitchKeepsRecord() {
    TableFixture fixture;
    auto table = fixture.open();
    TableFixture::add(*table,
                      {{"Caio", "", ""}, {"Ana", "", ""}, {"Bia", "", ""}, {"Davi", "", ""}});
    table->First();
    table->Next();  // Ana, second in insertion order
    // Switching from insertion order to inome keeps the current record, Ana, and Next follows the
    // new order to Bia; switching back keeps Bia, whose successor in insertion order is Davi.
    table->SetIndexName(QStringLiteral("inome"));
    QCOMPARE(table->FieldByName(QStringLiteral("nome")).AsString(), QStringLiteral("Ana"));
    table->Next();
    QCOMPARE(table->FieldByName(QStringLiteral("nome")).AsString(), QStringLiteral("Bia"));
    table->SetIndexName(QString());
    table->Next();
    QCOMPARE(table->FieldByName(QStringLiteral("nome")).AsString(), QStringLiteral("Davi"));
}

void Cursor::findKey_data() {
    QTest::addColumn<QString>("index");
    QTest::addColumn<QStringList>("key");
    QTest::addColumn<bool>("found");
    QTest::addColumn<QString>("city");
    // JOÃO matches both João records without regard to case and lands on the first of them, the
    // one given city 1.
    QTest::newRow("small letters find capitals") << "inome" << QStringList{"JOÃO"} << true << "1";
    QTest::newRow("first of equal keys") << "inome" << QStringList{"joão"} << true << "1";
    // Accents count in the index, so joao finds neither João.
    QTest::newRow("accent matters") << "inome" << QStringList{"joao"} << false << "";
    QTest::newRow("accented capital equals small")
        << "inome" << QStringList{"ÉDSON"} << true << "7";
    // FindKey needs the whole field value: Jo is only a prefix of João and is not found.
    QTest::newRow("whole value only") << "inome" << QStringList{"Jo"} << false << "";
    QTest::newRow("two fields") << "inome_cidade" << QStringList{"joão", "2"} << true << "2";
    QTest::newRow("first field of two") << "inome_cidade" << QStringList{"João"} << true << "1";
    // An empty key finds the record with an empty name, the one in city 9.
    QTest::newRow("empty text finds empty") << "inome" << QStringList{""} << true << "9";
    // The date key 1/1/1990 finds Zeca, stored from the masked text " 1/ 1/1990".
    QTest::newRow("date") << "inascimento" << QStringList{"1/1/1990"} << true << "8";
}

void Cursor::findKey() {
    QFETCH(QString, index);
    QFETCH(QStringList, key);
    QFETCH(bool, found);
    QFETCH(QString, city);
    tables::ShortDateFormat::setProgramFormat(tables::ShortDateFormat{});
    TableFixture fixture;
    auto table = fixture.open();
    TableFixture::add(*table, {{"Ana", "0", ""},
                               {"João", "Rio", ""},
                               {"JOÃO", "Natal", ""},
                               {"édson", "7", ""},
                               {"Zeca", "8", " 1/ 1/1990"},
                               {"", "9", ""}});
    // Cities name the record a case expects: "1" the first João, "2" the one in Natal.
    table->First();
    // First is on Ana and Next on João, which gets city 1; the following Next settles that edit
    // before moving to JOÃO, which gets city 2 and is posted.
    table->Next();
    table->Edit();
    table->FieldByName(QStringLiteral("cidade")).SetAsString(QStringLiteral("1"));
    table->Next();
    table->Edit();
    table->FieldByName(QStringLiteral("cidade")).SetAsString(QStringLiteral("2"));
    table->Post();
    table->SetIndexName(index);
    table->First();
    QCOMPARE(table->FindKey(key), found);
    // On a hit the table must sit on the record found, not past the end.
    if (found) {
        QCOMPARE(table->FieldByName(QStringLiteral("cidade")).AsString(), city);
        QVERIFY(!table->Eof());
    }
}

void Cursor::findKeyNotFoundKeepsRecord() {
    TableFixture fixture;
    auto table = fixture.open();
    TableFixture::add(*table, {{"Ana", "", ""}, {"Bia", "", ""}, {"Caio", "", ""}});
    table->SetIndexName(QStringLiteral("inome"));
    table->First();
    table->Next();
    // A failed search leaves the table on Bia, and the walk carries on from there to Caio.
    QVERIFY(!table->FindKey({QStringLiteral("Nenhum")}));
    QCOMPARE(table->FieldByName(QStringLiteral("nome")).AsString(), QStringLiteral("Bia"));
    table->Next();
    QCOMPARE(table->FieldByName(QStringLiteral("nome")).AsString(), QStringLiteral("Caio"));
    try {
        // inome has one field, so two key values are an error, raised as TableError.
        table->FindKey({QStringLiteral("a"), QStringLiteral("b")});
        QFAIL("more values than keys must fail");
    } catch (const tables::TableError&) {
    }
}

void Cursor::priorAndLast() {
    TableFixture fixture;
    auto table = fixture.open();
    TableFixture::add(*table, {{"Caio", "", ""}, {"Ana", "", ""}, {"Bia", "", ""}});
    table->SetIndexName(QStringLiteral("inome"));
    table->Last();
    QCOMPARE(table->FieldByName(QStringLiteral("nome")).AsString(), QStringLiteral("Caio"));
    QVERIFY(!table->Eof());
    // Next from the last record sets Eof but keeps Caio current, so the Prior after it gives Bia.
    table->Next();
    QVERIFY(table->Eof());
    table->Prior();
    QCOMPARE(table->FieldByName(QStringLiteral("nome")).AsString(), QStringLiteral("Bia"));
    table->Prior();
    // The second Prior reaches Ana and the third finds nothing before it: Bof is set and Ana stays
    // current, so Next gives Bia.
    table->Prior();
    QVERIFY(table->Bof());
    QCOMPARE(table->FieldByName(QStringLiteral("nome")).AsString(), QStringLiteral("Ana"));
    table->Next();
    QCOMPARE(table->FieldByName(QStringLiteral("nome")).AsString(), QStringLiteral("Bia"));
}

void Cursor::nullDatesOrderFirstBothWays() {
    TableFixture fixture;
    auto table = fixture.open();
    TableFixture::add(*table, {{"B", "", "02/02/02"},
                               {"N1", "", ""},
                               {"A", "", "01/01/01"},
                               {"N2", "", ""},
                               {"C", "", "03/03/03"}});
    table->SetIndexName(QStringLiteral("inascimento"));
    // Records without a date sort before every date, N1 before N2 by insertion order.
    QCOMPARE(TableFixture::walk(*table), names("N1,N2,A,B,C"));
    QStringList backwards;
    table->Last();
    // Five Priors from Last read all five records backwards; the fifth, from N1, sets Bof.
    for (int i = 0; i < 5; ++i) {
        backwards << table->FieldByName(QStringLiteral("nome")).AsString();
        table->Prior();
    }
    QVERIFY(table->Bof());
    QCOMPARE(backwards, names("C,B,A,N2,N1"));
}

void Cursor::longWalkAcrossBatches() {
    TableFixture fixture;
    auto table = fixture.open();
    QStringList expected;
    for (int i = 0; i < 5000; ++i) {
        table->Append();
        // Names run from n4999 down to n0000 with four zero-padded digits, so text order equals
        // numeric order; prepending makes expected ascending, the opposite of insertion order.
        const QString name = QStringLiteral("n%1").arg(4999 - i, 4, 10, QLatin1Char('0'));
        table->FieldByName(QStringLiteral("nome")).SetAsString(name);
        table->Post();
        expected.prepend(name);
    }
    table->SetIndexName(QStringLiteral("inome"));
    QCOMPARE(TableFixture::walk(*table), expected);
}

void Cursor::writesThroughAnotherObjectReachTheWalk() {
    TableFixture fixture;
    auto walker = fixture.open();
    TableFixture::add(*walker, {{"A", "", ""}, {"C", "", ""}, {"E", "", ""}, {"G", "", ""}});
    auto other = std::make_unique<Table>();
    other->SetTableName(QStringLiteral("Pessoas.db"));
    other->Open();  // shared, next to the exclusive one
    walker->SetIndexName(QStringLiteral("inome"));
    walker->First();  // has read C, E, G ahead
    TableFixture::add(*other, {{"B", "", ""}});
    other->SetIndexName(QStringLiteral("inome"));
    QVERIFY(other->FindKey({QStringLiteral("E")}));
    other->Delete();
    // Although C, E and G were read ahead, the walk sees B inserted after A and skips the deleted
    // E: A, B, C, G.
    walker->Next();
    QCOMPARE(walker->FieldByName(QStringLiteral("nome")).AsString(), QStringLiteral("B"));
    walker->Next();
    QCOMPARE(walker->FieldByName(QStringLiteral("nome")).AsString(), QStringLiteral("C"));
    walker->Next();
    QCOMPARE(walker->FieldByName(QStringLiteral("nome")).AsString(), QStringLiteral("G"));
    QCOMPARE(other->RecordCount(), 4);
    QCOMPARE(walker->RecordCount(), 4);
}

void Cursor::ownWritesDuringWalk() {
    // The cascades: walk in one order, rewrite a field that is not in it, or delete and look
    // at the record that took the deleted one's place.
    TableFixture fixture;
    auto table = fixture.open();
    // i % 3 is zero for every third i, so 100 of the 300 records are alvo and 200 are outro.
    for (int i = 0; i < 300; ++i) TableFixture::add(*table, {{i % 3 ? "outro" : "alvo", "", ""}});
    // No record has a date, so inascimento orders all 300 as equal keys in insertion order;
    // editing Cidade, which is not in that index, must not make the walk skip or repeat a record.
    table->SetIndexName(QStringLiteral("inascimento"));
    table->First();
    int rewritten = 0;
    while (!table->Eof()) {
        if (table->FieldByName(QStringLiteral("nome")).AsString() == QStringLiteral("alvo")) {
            table->Edit();
            table->FieldByName(QStringLiteral("cidade")).SetAsString(QStringLiteral("feito"));
            ++rewritten;
        }
        // Next settles each edit; there is no Post in the loop.
        table->Next();
    }
    QCOMPARE(rewritten, 100);
    table->SetIndexName(QStringLiteral("inome"));
    table->First();
    int deleted = 0;
    while (!table->Eof()) {
        if (table->FieldByName(QStringLiteral("cidade")).AsString() == QStringLiteral("feito")) {
            // After Delete the current record is the one that took the deleted one's place, so the
            // loop does not call Next here.
            table->Delete();
            ++deleted;
            if (table->RecordCount() == 200 && deleted == 100) break;
        } else {
            table->Next();
        }
    }
    QCOMPARE(deleted, 100);
    QCOMPARE(table->RecordCount(), 200);
    QCOMPARE(TableFixture::walk(*table).count(QStringLiteral("outro")), 200);
}

void Cursor::addIndexReplacesAndKeepsOrder() {
    TableFixture fixture;
    auto table = fixture.open();
    TableFixture::add(*table, {{"b", "2", ""}, {"A", "1", ""}});
    table->SetIndexName(QStringLiteral("inome"));
    // Adding an index under a name already in use replaces it; IndexPresent finds it by the name
    // in capitals, and the walk keeps the case-insensitive order A, b.
    table->AddIndex(QStringLiteral("inome"), QStringLiteral("nome"),
                    tables::IndexOption::CaseInsensitive);
    QVERIFY(table->IndexPresent(QStringLiteral("INOME")));
    QCOMPARE(TableFixture::walk(*table), names("A,b"));
    // Without the case-insensitive option the order is by code point: capitals first.
    table->AddIndex(QStringLiteral("inome"), QStringLiteral("nome"), {});
    QCOMPARE(table->IndexDefinition(QStringLiteral("inome"))->collations, QStringList{"BINARY"});
    QVERIFY(!table->IndexPresent(QStringLiteral("inada")));
}

void Cursor::cursorQueriesUseTheIndex() {
    TableFixture fixture;
    auto table = fixture.open();
    // The exclusive lock keeps even this connection out: close the table, then look.
    table->Close();
    // The cursor queries order by Nome then Cidade with the PTBR collation, the same columns as
    // inome_cidade.
    tables::CursorSql sql(QStringLiteral("Pessoas"), QStringLiteral("Nome, Cidade, rowid"),
                          {{QStringLiteral("Nome"), QStringLiteral("PTBR"), false},
                           {QStringLiteral("Cidade"), QStringLiteral("PTBR"), false}});
    std::vector<tables::OrderedQuery> queries = sql.continuation(true, {false, false});
    for (const auto& q : sql.continuation(false, {false, false})) queries.push_back(q);
    queries.push_back(sql.first(false));
    queries.push_back(sql.first(true));
    queries.push_back(sql.findKey({false}));
    for (const auto& query : queries) {
        QString plan;
        for (const QStringList& step :
             sqlfile::rows(fixture.path(), QStringLiteral("EXPLAIN QUERY PLAN ") + query.sql))
            plan += step.value(3) + QStringLiteral("; ");
        QVERIFY2(plan.contains(QStringLiteral("inome_cidade")),
                 qPrintable(query.sql + " -> " + plan));
        // A TEMP B-TREE step would mean SQLite sorts the rows itself instead of reading them in
        // index order.
        QVERIFY2(!plan.contains(QStringLiteral("TEMP B-TREE")),
                 qPrintable(query.sql + " -> " + plan));
    }
}

// The file counts a date column's days before a day only where the program's check keeps the
// column to 'YYYY-MM-DD': a column without it may hold "2020/01/01", which a reading of each
// value takes for a day but which sorts after every '2020-' text.
void Cursor::datesCountedByTheFileOnlyWhereChecked() {
    TableFixture fixture;
    auto table = fixture.open();
    TableFixture::add(*table, {{"Ana", "Rio", "09/03/26"},
                               {"Bia", "Rio", "10/03/26"},
                               {"Caio", "Rio", ""},
                               {"Davi", "Rio", "31/12/25"}});
    // The two-digit years read as 2026 and 2025: before 10 March 2026 come 9 March 2026 and 31
    // December 2025, so 2; the empty date of Caio is not counted.
    QCOMPARE(table->CountDatesBefore(QStringLiteral("nascimento"), QDate(2026, 3, 10)),
             std::optional<int>(2));
    // The field name is matched without regard to case; taking in 10 March makes 3.
    QCOMPARE(table->CountDatesBefore(QStringLiteral("NASCIMENTO"), QDate(2026, 3, 11)),
             std::optional<int>(3));
    // An unknown field raises TableError rather than giving a count.
    QVERIFY_THROWS_EXCEPTION(tables::TableError,
                             table->CountDatesBefore(QStringLiteral("idade"), QDate(2026, 3, 10)));
    table->Close();

    // Soltas has a DATE column with no check on its format and holds "2020/01/01".
    sqlfile::run(
        fixture.path(QStringLiteral("Soltas.db")),
        QStringLiteral("CREATE TABLE \"Soltas\" (\"Nome\" VARCHAR(10) NOT NULL DEFAULT '', "
                       "\"Nascimento\" DATE); INSERT INTO \"Soltas\" VALUES ('Eva', "
                       "'2020/01/01')"),
        true);
    tables::Table unchecked;
    unchecked.SetTableName(QStringLiteral("Soltas.db"));
    unchecked.Open();
    // Without the check the file cannot count dates, so the answer is nullopt, not a number.
    QCOMPARE(unchecked.CountDatesBefore(QStringLiteral("Nascimento"), QDate(2021, 1, 1)),
             std::nullopt);
}

void Cursor::bookmarks() {
    TableFixture fixture;
    auto table = fixture.open();
    TableFixture::add(*table, {{"Caio", "", ""}, {"Ana", "", ""}, {"Bia", "", ""}});
    table->SetIndexName(QStringLiteral("inome"));
    QVERIFY(table->FindKey({QStringLiteral("caio")}));
    const auto caio = table->GetBookmark();
    // GetBookmark gives an optional; it has a value only while the table is on a stored record, as
    // the Append at the end shows.
    QVERIFY(caio);
    table->First();
    // Going to a bookmark settles a pending change and lands on the record in the current
    // order: the walk goes on from there.
    table->Edit();
    table->FieldByName(QStringLiteral("nome")).SetAsString(QStringLiteral("Ana Maria"));
    // GotoBookmark posts Ana Maria, so the inome order is Ana Maria, Bia, Caio, and Prior from
    // Caio gives Bia.
    QVERIFY(table->GotoBookmark(*caio));
    QCOMPARE(table->State(), tables::TableState::Browse);
    QCOMPARE(table->FieldByName(QStringLiteral("nome")).AsString(), QStringLiteral("Caio"));
    table->Prior();
    QCOMPARE(table->FieldByName(QStringLiteral("nome")).AsString(), QStringLiteral("Bia"));
    table->Next();
    table->Next();
    QVERIFY(table->Eof());
    // A deleted record's bookmark leads nowhere, and nothing moves.
    table->Delete();
    // The Delete above removed Caio, still current at Eof, and left Bia current.
    QCOMPARE(table->FieldByName(QStringLiteral("nome")).AsString(), QStringLiteral("Bia"));
    QVERIFY(!table->GotoBookmark(*caio));
    QCOMPARE(table->FieldByName(QStringLiteral("nome")).AsString(), QStringLiteral("Bia"));
    table->Append();
    // A record being appended is not stored yet, so it has no bookmark.
    QVERIFY(!table->GetBookmark());
}

// Rewriting and deleting records noted by bookmark write what going to each and editing or
// deleting it writes; the table object and another one on the file see the file as it now is.
void Cursor::writingRecordsNotedByBookmark() {
    TableFixture fixture;
    auto table = fixture.open();
    // other opens the same file without exclusive access and without adding indexes, and walks to
    // Bia before any write.
    auto other = fixture.open(false, false);
    TableFixture::add(*table, {{"Ana", "Rio", ""},
                               {"Bia", "Natal", ""},
                               {"Caio", "Rio", ""},
                               {"Davi", "Recife", ""},
                               {"Eva", "Rio", ""}});
    table->SetIndexName(QStringLiteral("inome"));
    other->SetIndexName(QStringLiteral("inome"));
    other->First();
    other->Next();
    // Bookmarks are kept by name so the later calls can pick records in any order.
    std::map<QString, Table::Bookmark> marks;
    for (table->First(); !table->Eof(); table->Next())
        marks[table->FieldByName(QStringLiteral("nome")).AsString()] = *table->GetBookmark();

    // A pending edit is settled first; a text is cut to the field's width; a record given twice
    // is written once; the current record shows what it now holds.
    QVERIFY(table->GotoBookmark(marks["Caio"]));
    table->Edit();
    table->FieldByName(QStringLiteral("cidade")).SetAsString(QStringLiteral("Olinda"));
    // The pending Olinda is posted first, the value is cut to ten characters, and Caio, given
    // twice, is written once: Ana, Caio and Eva end with the cut value.
    table->SetFieldOfRecords({marks["Eva"], marks["Caio"], marks["Ana"], marks["Caio"]},
                             table->FieldByName(QStringLiteral("cidade")),
                             QStringLiteral("São Luís do Maranhão"));
    QCOMPARE(table->State(), tables::TableState::Browse);
    QCOMPARE(table->FieldByName(QStringLiteral("nome")).AsString(), QStringLiteral("Caio"));
    QCOMPARE(table->FieldByName(QStringLiteral("cidade")).AsString(), QStringLiteral("São Luís d"));
    // The other object's walk on from Bia, read ahead before the writes, reads the file again.
    QStringList cities;
    for (; !other->Eof(); other->Next())
        cities << other->FieldByName(QStringLiteral("cidade")).AsString();
    // The walk from Bia reads Bia, Caio, Davi and Eva, so the cities show Caio and Eva rewritten
    // and Davi untouched.
    QCOMPARE(cities, names("Natal,São Luís d,Recife,São Luís d"));

    // Deleting the current record among others leaves the table on its first record; a record
    // gone already is skipped; the count follows.
    QCOMPARE(table->RecordCount(), 5);
    // Caio is current and deleted, so the table moves to its first record in inome order, Bia,
    // since Ana is gone too.
    table->DeleteRecords({marks["Caio"], marks["Ana"]});
    QCOMPARE(table->FieldByName(QStringLiteral("nome")).AsString(), QStringLiteral("Bia"));
    QCOMPARE(table->RecordCount(), 3);
    QVERIFY(table->GotoBookmark(marks["Davi"]));
    // Ana is gone already and skipped; Davi is not in the list, so it stays current and two
    // records remain.
    table->DeleteRecords({marks["Ana"], marks["Eva"]});
    QCOMPARE(table->FieldByName(QStringLiteral("nome")).AsString(), QStringLiteral("Davi"));
    QCOMPARE(table->RecordCount(), 2);
    QCOMPARE(TableFixture::walk(*other), names("Bia,Davi"));
    table->DeleteRecords({marks["Bia"], marks["Davi"]});
    QVERIFY(table->Eof());
    QVERIFY(table->IsEmpty());

    // A field of another table object is refused before anything is written.
    TableFixture::add(*table, {{"Ana", "Rio", ""}});
    // The field belongs to other, so TableError is raised and the city of Ana stays Rio.
    QVERIFY_THROWS_EXCEPTION(tables::TableError,
                             table->SetFieldOfRecords({*table->GetBookmark()},
                                                      other->FieldByName(QStringLiteral("cidade")),
                                                      QStringLiteral("Natal")));
    QCOMPARE(table->FieldByName(QStringLiteral("cidade")).AsString(), QStringLiteral("Rio"));
}

QTEST_GUILESS_MAIN(Cursor)
#include "tst_cursor.moc"
