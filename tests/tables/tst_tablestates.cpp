// The table object's states and results: settling, posting, cancelling, deleting, counting.
#include <functional>

#include "platform/tables/tableerror.h"
#include "support/sqlfile.h"
#include "tablefixture.h"

using tables::Table;
using tables::TableError;
using tables::TableState;

// Registers std::function<void(Table&)> with the meta-type system so that Step can be a test
// column.
Q_DECLARE_METATYPE(std::function<void(tables::Table&)>)

using Step = std::function<void(Table&)>;

class TableStates : public QObject {
    Q_OBJECT
  private slots:
    // Each operation that settles first: a changed edit or insert is stored, an untouched one
    // dropped.
    void settling_data();
    void settling();
    void deleteRightAfterAppendDeletesNothing();
    void editOnEmptyTableInserts();
    void nextPastEndThenDelete();
    void deleteMakesFollowingRecordCurrent();
    void cancelInsertReturnsToPreviousRecord();
    void recordCountDuringInsert();
    void widthCutCountsCharacters_data();
    void widthCutCountsCharacters();
    void fieldLookupIgnoresCase();
    void errorTexts_data();
    void errorTexts();
    void datesStoredAsIsoAndShownShort();
    void postWithoutChangesStillWrites();
    void editRereadsRecordChangedByAnotherObject();
};

// Crosses eight triggers with edit or insert and with changed or untouched, giving 32 rows named
// like "Next insert changed".
void TableStates::settling_data() {
    QTest::addColumn<bool>("inserting");
    QTest::addColumn<bool>("changed");
    QTest::addColumn<Step>("trigger");

    // Every trigger must settle the pending edit or insert before it acts: stored if a field was
    // changed, dropped if not, with the table left browsing.
    const std::vector<std::pair<const char*, Step>> triggers = {
        {"First", [](Table& t) { t.First(); }},
        {"Next", [](Table& t) { t.Next(); }},
        {"IndexName", [](Table& t) { t.SetIndexName(QStringLiteral("inome")); }},
        {"FindKey",
         [](Table& t) {
             t.SetIndexName(QStringLiteral("inome"));
             // FindKey needs an active index and otherwise throws "No index currently active", so
             // the index is set first.
             t.FindKey({QStringLiteral("ana")});
         }},
        {"SetKey+Post",
         [](Table& t) {
             t.SetKey();
             // SetKey settles the pending record and enters key entry; Post must then leave the
             // table browsing, as settling checks.
             t.Post();
         }},
        {"AddIndex",
         [](Table& t) {
             t.AddIndex(QStringLiteral("icidade"), QStringLiteral("cidade"),
                        tables::IndexOption::CaseInsensitive);
         }},
        {"Append",
         [](Table& t) {
             t.Append();
             // Append settles the pending record and Cancel then drops the new blank one, so only
             // the settling shows.
             t.Cancel();
         }},
        {"CheckBrowseMode", [](Table& t) { t.CheckBrowseMode(); }},
    };
    for (const auto& [name, step] : triggers) {
        for (bool inserting : {false, true})
            for (bool changed : {false, true})
                QTest::addRow("%s %s %s", name, inserting ? "insert" : "edit",
                              changed ? "changed" : "untouched")
                    << inserting << changed << step;
    }
}

void TableStates::settling() {
    QFETCH(bool, inserting);
    QFETCH(bool, changed);
    QFETCH(Step, trigger);
    TableFixture fixture;
    auto table = fixture.open();
    TableFixture::add(*table, {{"Ana", "Rio", ""}, {"Bia", "Recife", ""}});
    // Edit acts on the current record, so making Ana current is what puts the change into the
    // first row, "Rio".
    table->First();

    if (inserting)
        table->Append();
    else
        table->Edit();
    QCOMPARE(table->State(), inserting ? TableState::Insert : TableState::Edit);
    if (changed) table->FieldByName(QStringLiteral("cidade")).SetAsString(QStringLiteral("Belém"));
    // Modified turns true only once a field is written, so untouched rows start with it false.
    QCOMPARE(table->Modified(), changed);

    trigger(*table);

    QCOMPARE(table->State(), TableState::Browse);
    // The count grows only for a changed insert, 2 + 1 = 3. An untouched insert is dropped, and an
    // edit adds nothing.
    QCOMPARE(table->RecordCount(), 2 + (inserting && changed ? 1 : 0));
    // An empty index name walks the records in stored order, where an appended record comes last.
    table->SetIndexName(QString());
    QStringList cities;
    table->First();
    while (!table->Eof()) {
        cities << table->FieldByName(QStringLiteral("cidade")).AsString();
        table->Next();
    }
    QStringList expected{QStringLiteral("Rio"), QStringLiteral("Recife")};
    if (changed && inserting) expected << QStringLiteral("Belém");
    // A changed edit replaces the first city, Ana's.
    if (changed && !inserting) expected[0] = QStringLiteral("Belém");
    QCOMPARE(cities, expected);
}

// Delete during an insert cancels the unstored record instead of deleting a stored one, so Ana
// stays and the count stays 1.
void TableStates::deleteRightAfterAppendDeletesNothing() {
    TableFixture fixture;
    auto table = fixture.open();
    TableFixture::add(*table, {{"Ana", "Rio", ""}});
    table->Append();
    table->FieldByName(QStringLiteral("nome")).SetAsString(QStringLiteral("Novo"));
    table->Delete();
    QCOMPARE(table->State(), TableState::Browse);
    QCOMPARE(table->RecordCount(), 1);
    QCOMPARE(TableFixture::walk(*table), names("Ana"));
}

// On an empty table Edit has no record to edit and enters Insert instead, unmodified until a field
// is written; Post then stores the new record.
void TableStates::editOnEmptyTableInserts() {
    TableFixture fixture;
    auto table = fixture.open();
    table->Edit();
    QCOMPARE(table->State(), TableState::Insert);
    QVERIFY(!table->Modified());
    table->FieldByName(QStringLiteral("nome")).SetAsString(QStringLiteral("Primeiro"));
    table->Post();
    QCOMPARE(table->RecordCount(), 1);
}

void TableStates::nextPastEndThenDelete() {
    TableFixture fixture;
    auto table = fixture.open();
    TableFixture::add(*table, {{"Ana", "", ""}, {"Bia", "", ""}, {"Caio", "", ""}});
    table->SetIndexName(QStringLiteral("inome"));
    table->First();
    table->Next();
    table->Next();
    QVERIFY(!table->Eof());
    // Next past the last record sets Eof but leaves Caio current, so Delete still has a record to
    // remove.
    table->Next();
    QVERIFY(table->Eof());
    QCOMPARE(table->FieldByName(QStringLiteral("nome")).AsString(), QStringLiteral("Caio"));
    table->Delete();
    // With no following record, Delete makes the previous one, Bia, current and clears Eof.
    QCOMPARE(table->FieldByName(QStringLiteral("nome")).AsString(), QStringLiteral("Bia"));
    QVERIFY(!table->Eof());
    QCOMPARE(TableFixture::walk(*table), names("Ana,Bia"));
}

void TableStates::deleteMakesFollowingRecordCurrent() {
    TableFixture fixture;
    auto table = fixture.open();
    TableFixture::add(*table, {{"Caio", "", ""}, {"Ana", "", ""}, {"Bia", "", ""}});
    // Under inome the order is Ana, Bia, Caio, whatever order they were added in, so First makes
    // Ana current.
    table->SetIndexName(QStringLiteral("inome"));
    table->First();
    table->Delete();  // Ana
    QCOMPARE(table->FieldByName(QStringLiteral("nome")).AsString(), QStringLiteral("Bia"));
    table->Edit();
    table->Delete();  // Bia, while being edited: deleted with its pending change
    QCOMPARE(table->State(), TableState::Browse);
    QCOMPARE(table->FieldByName(QStringLiteral("nome")).AsString(), QStringLiteral("Caio"));
    // Deleting the last record leaves the count at 0, Eof set, and every field reading as an empty
    // string.
    table->Delete();
    QCOMPARE(table->RecordCount(), 0);
    QVERIFY(table->Eof());
    QCOMPARE(table->FieldByName(QStringLiteral("nome")).AsString(), QString());
    try {
        // A further Delete on the empty table throws TableError; QFAIL runs only if the call
        // returns.
        table->Delete();
        QFAIL("Delete on an empty table must fail");
    } catch (const TableError& error) {
        QCOMPARE(error.message(),
                 QStringLiteral("Cannot perform this operation on an empty dataset"));
    }
}

void TableStates::cancelInsertReturnsToPreviousRecord() {
    TableFixture fixture;
    auto table = fixture.open();
    TableFixture::add(*table, {{"Ana", "", ""}, {"Bia", "", ""}});
    table->First();
    table->Append();
    // The appended record starts with empty fields.
    QCOMPARE(table->FieldByName(QStringLiteral("nome")).AsString(), QString());
    // Cancel returns to the record that was current before Append, Ana here rather than the end,
    // and Next goes on from there.
    table->Cancel();
    QCOMPARE(table->FieldByName(QStringLiteral("nome")).AsString(), QStringLiteral("Ana"));
    table->Next();
    QCOMPARE(table->FieldByName(QStringLiteral("nome")).AsString(), QStringLiteral("Bia"));
}

void TableStates::recordCountDuringInsert() {
    TableFixture fixture;
    auto table = fixture.open();
    TableFixture::add(*table, {{"Ana", "", ""}, {"Bia", "", ""}});
    table->Append();
    table->FieldByName(QStringLiteral("nome")).SetAsString(QStringLiteral("Caio"));
    // The unposted insert is not counted until Post stores it.
    QCOMPARE(table->RecordCount(), 2);
    table->Post();
    QCOMPARE(table->RecordCount(), 3);
}

// The cut keeps ten characters counted as code points. 𝄞 is two UTF-16 units and each accented
// letter is two bytes in UTF-8, yet each counts once; text of exactly ten, as "São Paulo!", is
// kept whole.
void TableStates::widthCutCountsCharacters_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("stored");
    QTest::newRow("eleven letters")
        << QStringLiteral("Abcdefghijk") << QStringLiteral("Abcdefghij");
    QTest::newRow("accents count once")
        << QStringLiteral("ÁÉÍÓÚáéíóúç") << QStringLiteral("ÁÉÍÓÚáéíóú");
    QTest::newRow("outside the BMP")
        << QStringLiteral("𝄞𝄞𝄞𝄞𝄞𝄞𝄞𝄞𝄞𝄞𝄞") << QStringLiteral("𝄞𝄞𝄞𝄞𝄞𝄞𝄞𝄞𝄞𝄞");
    QTest::newRow("exactly the width")
        << QStringLiteral("São Paulo!") << QStringLiteral("São Paulo!");
    QTest::newRow("cyrillic kept") << QStringLiteral("Чайковский") << QStringLiteral("Чайковский");
    // Not a byte-order mark inside a stored text: read back whole.
    QTest::newRow("U+FEFF first") << QStringLiteral("\uFEFFAna") << QStringLiteral("\uFEFFAna");
}

void TableStates::widthCutCountsCharacters() {
    QFETCH(QString, typed);
    QFETCH(QString, stored);
    TableFixture fixture;
    auto table = fixture.open();
    table->Append();
    table->FieldByName(QStringLiteral("nome")).SetAsString(typed);
    // The value is cut as soon as it is set, before Post.
    QCOMPARE(table->FieldByName(QStringLiteral("nome")).AsString(), stored);
    table->Post();
    // Closing and reopening reads the record back from the file, so the second compare checks what
    // was stored, not the edit buffer.
    table->Close();
    table->Open();
    QCOMPARE(table->FieldByName(QStringLiteral("nome")).AsString(), stored);
}

void TableStates::fieldLookupIgnoresCase() {
    TableFixture fixture;
    auto table = fixture.open();
    // Comparing the addresses returned by FieldByName shows that every spelling of the name
    // reaches the same Field object.
    tables::Field* field = &table->FieldByName(QStringLiteral("Nome"));
    QCOMPARE(&table->FieldByName(QStringLiteral("NOME")), field);
    QCOMPARE(&table->FieldByName(QStringLiteral("nome")), field);
    try {
        table->FieldByName(QStringLiteral("Telefone"));
        QFAIL("an unknown field must fail");
    } catch (const TableError& error) {
        // The message quotes the name as it was asked for.
        QCOMPARE(error.message(), QStringLiteral("Field 'Telefone' not found"));
    }
}

// Eleven operations must fail on a closed table with one message. The other rows run on the open
// table, which is browsing unless the step changes that.
void TableStates::errorTexts_data() {
    QTest::addColumn<bool>("closeFirst");
    QTest::addColumn<Step>("operation");
    QTest::addColumn<QString>("message");
    const QString closed = QStringLiteral("Cannot perform this operation on a closed dataset");
    const std::vector<std::pair<const char*, Step>> onClosed = {
        {"First", [](Table& t) { t.First(); }},
        {"Next", [](Table& t) { t.Next(); }},
        {"Append", [](Table& t) { t.Append(); }},
        {"Edit", [](Table& t) { t.Edit(); }},
        {"Post", [](Table& t) { t.Post(); }},
        {"Delete", [](Table& t) { t.Delete(); }},
        {"RecordCount", [](Table& t) { t.RecordCount(); }},
        {"IndexName", [](Table& t) { t.SetIndexName(QStringLiteral("inome")); }},
        {"FindKey", [](Table& t) { t.FindKey({QStringLiteral("x")}); }},
        {"SetKey", [](Table& t) { t.SetKey(); }},
        {"CheckBrowseMode", [](Table& t) { t.CheckBrowseMode(); }},
    };
    for (const auto& [name, step] : onClosed)
        QTest::addRow("closed %s", name) << true << step << closed;
    QTest::newRow("write while browsing") << false << Step([](Table& t) {
        t.FieldByName(QStringLiteral("nome")).SetAsString(QStringLiteral("x"));
    }) << QStringLiteral("Dataset not in edit or insert mode");
    QTest::newRow("write in key entry") << false << Step([](Table& t) {
        // Key entry from SetKey is not edit or insert mode either, so writing a field still
        // throws.
        t.SetKey();
        t.FieldByName(QStringLiteral("nome")).SetAsString(QStringLiteral("x"));
    }) << QStringLiteral("Dataset not in edit or insert mode");
    QTest::newRow("no such date") << false << Step([](Table& t) {
        t.Append();
        // Date text that the short-date conversion refuses, such as 31 February or a blank year,
        // throws with the text quoted as typed, blanks included.
        t.FieldByName(QStringLiteral("nascimento")).SetAsString(QStringLiteral("31/02/97"));
    }) << QStringLiteral("'31/02/97' is not a valid date");
    QTest::newRow("year left blank") << false << Step([](Table& t) {
        t.Append();
        t.FieldByName(QStringLiteral("nascimento")).SetAsString(QStringLiteral("12/03/  "));
    }) << QStringLiteral("'12/03/  ' is not a valid date");
    QTest::newRow("unknown index")
        << false << Step([](Table& t) { t.SetIndexName(QStringLiteral("inada")); })
        << QStringLiteral("Index does not exist. Index: inada");
    QTest::newRow("FindKey without index")
        << false << Step([](Table& t) { t.FindKey({QStringLiteral("x")}); })
        << QStringLiteral("No index currently active");
}

void TableStates::errorTexts() {
    QFETCH(bool, closeFirst);
    QFETCH(Step, operation);
    QFETCH(QString, message);
    TableFixture fixture;
    auto table = fixture.open();
    // One record is added so that the operations have a record to act on; closeFirst then closes
    // the table before the step runs.
    TableFixture::add(*table, {{"Ana", "", ""}});
    if (closeFirst) table->Close();
    try {
        operation(*table);
        QFAIL("the operation must fail");
    } catch (const TableError& error) {
        QCOMPARE(error.message(), message);
    }
}

void TableStates::datesStoredAsIsoAndShownShort() {
    TableFixture fixture;
    auto table = fixture.open();
    // The two-digit "97" takes today's century; the blank mask and the empty text are both stored
    // as NULL.
    TableFixture::add(*table, {{"Ana", "", "05/11/97"}, {"Bia", "", "  /  /  "}, {"Caio", "", ""}});
    // The table is closed before the file is read directly, and reopened after.
    table->Close();
    // quote() tells SQL NULL apart from stored text, printing NULL bare and text in single quotes.
    const QStringList stored = sqlfile::column(
        fixture.path(), QStringLiteral("SELECT quote(Nascimento) FROM Pessoas ORDER BY rowid"));
    // The century is today's: the test runs in the 2000s.
    QCOMPARE(stored, (QStringList{QStringLiteral("'2097-11-05'"), QStringLiteral("NULL"),
                                  QStringLiteral("NULL")}));
    table->Open();
    // The ISO date reads back in the short format, two digits each, and a NULL date reads back as
    // an empty string.
    QCOMPARE(table->FieldByName(QStringLiteral("nascimento")).AsString(),
             QStringLiteral("05/11/97"));
    table->Next();
    QCOMPARE(table->FieldByName(QStringLiteral("nascimento")).AsString(), QString());
}

// Unlike settling an untouched insert, Post stores the appended record even when no field was
// written, leaving its fields empty.
void TableStates::postWithoutChangesStillWrites() {
    TableFixture fixture;
    auto table = fixture.open();
    table->Append();
    table->Post();
    QCOMPARE(table->RecordCount(), 1);
    QCOMPARE(table->FieldByName(QStringLiteral("nome")).AsString(), QString());
}

// Two Table objects share the file. Edit on the first rereads its current record, so it sees the
// city the second posted, Natal, not the Rio it had read.
void TableStates::editRereadsRecordChangedByAnotherObject() {
    TableFixture fixture;
    auto first = fixture.open();
    TableFixture::add(*first, {{"Ana", "Rio", ""}});
    auto second = std::make_unique<Table>();
    // The table name is given in capitals and still reaches the record the first object added.
    second->SetTableName(QStringLiteral("PESSOAS.DB"));
    second->Open();
    second->Edit();
    second->FieldByName(QStringLiteral("cidade")).SetAsString(QStringLiteral("Natal"));
    second->Post();
    first->Edit();
    QCOMPARE(first->FieldByName(QStringLiteral("cidade")).AsString(), QStringLiteral("Natal"));
    // Cancel ends the edit without writing.
    first->Cancel();
}

QTEST_GUILESS_MAIN(TableStates)
#include "tst_tablestates.moc"
