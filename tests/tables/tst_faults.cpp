// The table engine under faults: a full disk, a failed commit, a failed commit at close, and
// operations that fail part way. Each failure is reported once, what was committed before
// stays, the table object is left as it was, and the next action commits.
#include <QAbstractEventDispatcher>
#include <QEventLoop>
#include <QTimer>
#include <functional>

#include "platform/tables/actionrecord.h"
#include "platform/tables/commitscheduler.h"
#include "platform/tables/sharedfile.h"
#include "platform/tables/tableerror.h"
#include "support/faultvfs.h"
#include "support/sqlfile.h"
#include "tablefixture.h"

using tables::Table;
using tables::TableError;
using tables::TableState;

Q_DECLARE_METATYPE(std::function<void(tables::Table&)>)

namespace {

// Collects what reaches the user through the engine's error handler. Like a message box, the
// handler runs an event loop of its own while it "shows" the error.
class Reports {
  public:
    Reports() {
        tables::commitscheduler::setErrorHandler([this](const TableError& error) {
            messages << error.message();
            // Open until its loop has waited for input once.
            QEventLoop box;
            QObject::connect(QAbstractEventDispatcher::instance(),
                             &QAbstractEventDispatcher::aboutToBlock, &box, &QEventLoop::quit,
                             Qt::SingleShotConnection);
            box.exec();
        });
    }
    ~Reports() { tables::commitscheduler::setErrorHandler(nullptr); }
    QStringList messages;
};

// The names in the file as another connection reads them: what was committed.
QStringList committedNames(const QString& path, const QString& table = QStringLiteral("Pessoas")) {
    return sqlfile::column(path, QStringLiteral("SELECT Nome FROM %1 ORDER BY rowid").arg(table));
}

// Lets the event loop wait once, which is when the engine commits: the loop ends as it is
// about to wait, after the engine's own handler of that moment.
void letTheLoopWait() {
    QEventLoop loop;
    QObject::connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock,
                     &loop, &QEventLoop::quit);
    loop.exec();
}

void limitPages(const QString& label, int extraPages) {
    // The table object's own connection: joining the open file returns it.
    auto file = tables::SharedFile::acquire("Pessoas.db", label, false,
                                            {QStringLiteral("Pessoas"), {}, {}});
    const qint64 pages = file->connection().queryInt(QStringLiteral("PRAGMA page_count"));
    file->connection().queryInt(
        QStringLiteral("PRAGMA max_page_count = %1").arg(pages + extraPages));
}

}  // namespace

class Faults : public QObject {
    Q_OBJECT
  private slots:
    void initTestCase() { faultvfs::install(); }
    void failedCommitReportedOnceAndSettled();
    void fullDiskKeepsTheTypedRecord();
    void failedCommitAtCloseIsReportedNotThrown();
    void fullDiskRefusesTheActionInEveryFile();
    void failedOperationLeavesTheTableAsItWas_data();
    void failedOperationLeavesTheTableAsItWas();
    void failedIndexChangeThenNextAndDelete();
    void failedIndexBuildKeepsTheOldIndex();
    void fullDiskDuringABulkRewrite();
    void damagedPageReportedInWords();
};

void Faults::failedCommitReportedOnceAndSettled() {
    TableFixture fixture;
    Reports reports;
    auto table = fixture.open(false);
    table->SetIndexName(QStringLiteral("inome"));
    TableFixture::add(*table, {{"Ana", "Rio", ""}});
    letTheLoopWait();
    QCOMPARE(committedNames(fixture.path()), QStringList{QStringLiteral("Ana")});

    {
        faultvfs::FailingWrites full;
        TableFixture::add(*table, {{"Bia", "Recife", ""}});
        QCOMPARE(table->FieldByName(QStringLiteral("nome")).AsString(), QStringLiteral("Bia"));
        // The commit fails when the loop waits; the report's own loop waits again and again,
        // and must not try to commit (or report) once more.
        letTheLoopWait();
        letTheLoopWait();
    }
    QCOMPARE(reports.messages.size(), 1);
    QVERIFY2(reports.messages.front().startsWith(QStringLiteral("Pessoas.db: ")),
             qPrintable(reports.messages.front()));

    // Settled: the record whose commit failed is gone from the table object too, the count is
    // read again, and the one committed before is intact.
    QCOMPARE(TableFixture::walk(*table), QStringList{QStringLiteral("Ana")});
    QCOMPARE(table->RecordCount(), 1);
    QCOMPARE(table->FieldByName(QStringLiteral("nome")).AsString(), QStringLiteral("Ana"));

    // The next action starts a new transaction and commits.
    TableFixture::add(*table, {{"Caio", "Natal", ""}});
    letTheLoopWait();
    QCOMPARE(reports.messages.size(), 1);
    QCOMPARE(committedNames(fixture.path()), names("Ana,Caio"));
}

void Faults::fullDiskKeepsTheTypedRecord() {
    TableFixture fixture;
    Reports reports;
    auto table = fixture.open(false);
    TableFixture::add(*table, {{"Ana", "Rio", ""}});
    tables::commitAll();
    limitPages(QStringLiteral("Pessoas.db"), 0);

    // Posts until the file cannot grow: the failing Post raises (SQLite rolls its transaction
    // back), and the table is still inserting with what was typed, so nothing the user typed is
    // lost.
    QString failure;
    int posted = 0;
    for (int i = 0; i < 2000 && failure.isEmpty(); ++i) {
        table->Append();
        table->FieldByName(QStringLiteral("nome")).SetAsString(QStringLiteral("N%1").arg(i));
        try {
            table->Post();
            tables::commitAll();  // one user action each
            ++posted;
        } catch (const TableError& error) {
            failure = error.message();
        }
    }
    QCOMPARE(failure, QStringLiteral("Pessoas.db: o disco está cheio"));
    QCOMPARE(table->State(), TableState::Insert);
    QCOMPARE(table->FieldByName(QStringLiteral("nome")).AsString(),
             QStringLiteral("N%1").arg(posted));

    // Room again: the same Post now stores it, and everything commits.
    limitPages(QStringLiteral("Pessoas.db"), 1000);
    table->Post();
    tables::commitAll();
    QCOMPARE(committedNames(fixture.path()).size(), posted + 2);
    QCOMPARE(reports.messages, QStringList());
}

void Faults::failedCommitAtCloseIsReportedNotThrown() {
    TableFixture fixture;
    Reports reports;
    auto table = fixture.open();
    TableFixture::add(*table, {{"Ana", "Rio", ""}});
    tables::commitAll();
    TableFixture::add(*table, {{"Bia", "Recife", ""}});
    {
        faultvfs::FailingWrites ioError(SQLITE_IOERR_WRITE);
        table->Close();  // must not throw
    }
    QVERIFY(!table->Active());
    QCOMPARE(reports.messages.size(), 1);
    QVERIFY(reports.messages.front().startsWith(QStringLiteral("Pessoas.db: ")));
    QCOMPARE(committedNames(fixture.path()), QStringList{QStringLiteral("Ana")});
    // The file opens again, whole.
    table->Open();
    QCOMPARE(TableFixture::walk(*table), QStringList{QStringLiteral("Ana")});
}

// One action over two files meets a full disk: neither file keeps it, the failure is told once,
// no record of the action is left, and both files take the next action.
void Faults::fullDiskRefusesTheActionInEveryFile() {
    TableFixture fixture;
    tables::createTableFile(fixture.path(QStringLiteral("Outra.db")), QStringLiteral("Outra"),
                            TableFixture::fields());
    auto first = fixture.open(false);
    auto second = std::make_unique<Table>();
    second->SetTableName(QStringLiteral("Outra.db"));
    second->Open();
    TableFixture::add(*first, {{"Ana", "Rio", ""}});
    TableFixture::add(*second, {{"Bia", "Recife", ""}});
    QString failure;
    {
        faultvfs::FailingWrites full;
        try {
            tables::commitAll();
        } catch (const TableError& error) {
            failure = error.message();
        }
    }
    QCOMPARE(failure.split(QLatin1Char('\n')).size(), 1);
    QVERIFY2(failure.startsWith(QStringLiteral("Pessoas.db: ")), qPrintable(failure));
    QVERIFY(!tables::actionrecord::present(QFile::encodeName(fixture.dir())));
    QCOMPARE(committedNames(fixture.path()), QStringList());
    QCOMPARE(committedNames(fixture.path(QStringLiteral("Outra.db")), QStringLiteral("Outra")),
             QStringList());
    // Both settled: nothing is pending, and both take new writes.
    tables::commitAll();
    TableFixture::add(*first, {{"Caio", "Natal", ""}});
    TableFixture::add(*second, {{"Davi", "Belém", ""}});
    tables::commitAll();
    QCOMPARE(committedNames(fixture.path()), QStringList{QStringLiteral("Caio")});
    QCOMPARE(committedNames(fixture.path(QStringLiteral("Outra.db")), QStringLiteral("Outra")),
             QStringList{QStringLiteral("Davi")});
}

using Step = std::function<void(Table&)>;

void Faults::failedOperationLeavesTheTableAsItWas_data() {
    QTest::addColumn<Step>("failing");
    QTest::newRow("unknown index")
        << Step([](Table& t) { t.SetIndexName(QStringLiteral("nada")); });
    QTest::newRow("FindKey with a bad date") << Step([](Table& t) {
        t.SetIndexName(QStringLiteral("inascimento"));
        t.FindKey({QStringLiteral("99/99/99")});
    });
    QTest::newRow("FindKey with too many keys") << Step([](Table& t) {
        t.FindKey({QStringLiteral("a"), QStringLiteral("b")});
    });
    QTest::newRow("AddIndex over an unknown field") << Step([](Table& t) {
        t.AddIndex(QStringLiteral("inome"), QStringLiteral("apelido"),
                   tables::IndexOption::CaseInsensitive);
    });
    QTest::newRow("AddIndex unique over equal names") << Step([](Table& t) {
        t.AddIndex(QStringLiteral("inome"), QStringLiteral("nome"),
                   tables::IndexOption::CaseInsensitive | tables::IndexOption::Unique);
    });
}

void Faults::failedOperationLeavesTheTableAsItWas() {
    QFETCH(Step, failing);
    TableFixture fixture;
    auto table = fixture.open();
    TableFixture::add(*table, {{"Caio", "Natal", ""},
                               {"ana", "Rio", "01/02/90"},
                               {"Bia", "Recife", ""},
                               {"Ana", "Belém", "03/04/91"}});
    table->SetIndexName(QStringLiteral("inome"));
    QVERIFY(table->FindKey({QStringLiteral("bia")}));
    const QString index = table->IndexName();
    try {
        failing(*table);
        QFAIL("the operation was expected to fail");
    } catch (const TableError&) {
    }
    // The current record, the order and the walk from it are those of before. (A step that
    // selects another index before it fails has changed the order on purpose: go back.)
    QCOMPARE(table->FieldByName(QStringLiteral("nome")).AsString(), QStringLiteral("Bia"));
    if (table->IndexName() != index) table->SetIndexName(index);
    table->Next();
    QCOMPARE(table->FieldByName(QStringLiteral("nome")).AsString(), QStringLiteral("Caio"));
    QCOMPARE(TableFixture::walk(*table), names("ana,Ana,Bia,Caio"));
    QVERIFY(table->IndexPresent(QStringLiteral("inome")));
}

void Faults::failedIndexChangeThenNextAndDelete() {
    TableFixture fixture;
    auto table = fixture.open();
    TableFixture::add(*table, {{"Caio", "Natal", ""}, {"Ana", "Rio", ""}, {"Bia", "Recife", ""}});
    table->SetIndexName(QStringLiteral("inome"));
    table->First();
    QVERIFY_THROWS_EXCEPTION(TableError, table->SetIndexName(QStringLiteral("nada")));
    QCOMPARE(table->IndexName(), QStringLiteral("inome"));
    table->Next();
    QCOMPARE(table->FieldByName(QStringLiteral("nome")).AsString(), QStringLiteral("Bia"));
    table->Delete();
    QCOMPARE(table->FieldByName(QStringLiteral("nome")).AsString(), QStringLiteral("Caio"));
    QCOMPARE(TableFixture::walk(*table), names("Ana,Caio"));
}

void Faults::failedIndexBuildKeepsTheOldIndex() {
    TableFixture fixture;
    auto table = fixture.open();
    for (int i = 0; i < 2000; ++i) {
        table->Append();
        table->FieldByName(QStringLiteral("nome")).SetAsString(QStringLiteral("N%1").arg(i, 9));
        table->FieldByName(QStringLiteral("cidade")).SetAsString(QStringLiteral("C%1").arg(i, 9));
        table->Post();
    }
    tables::commitAll();
    table->SetIndexName(QStringLiteral("inome"));
    // The wider index needs more pages than dropping the old one frees.
    limitPages(QStringLiteral("Pessoas.db"), 0);
    QVERIFY_THROWS_EXCEPTION(TableError, table->AddIndex(QStringLiteral("inome"),
                                                         QStringLiteral("nome;cidade;nascimento"),
                                                         tables::IndexOption::CaseInsensitive));
    limitPages(QStringLiteral("Pessoas.db"), 100000);
    const auto index = table->IndexDefinition(QStringLiteral("inome"));
    QVERIFY(index);
    QCOMPARE(index->columns, QStringList{QStringLiteral("Nome")});
    QCOMPARE(TableFixture::walk(*table).size(), 2000);
    tables::commitAll();
}

// A rewrite of many records that runs out of room stops with the file's error; the table walks
// on, and once there is room the records are rewritten and committed.
void Faults::fullDiskDuringABulkRewrite() {
    TableFixture fixture;
    auto table = fixture.open();
    for (int i = 0; i < 2000; ++i) {
        table->Append();
        table->FieldByName(QStringLiteral("nome")).SetAsString(QStringLiteral("N%1").arg(i));
        table->Post();
    }
    tables::commitAll();
    std::vector<Table::Bookmark> all;
    for (table->First(); !table->Eof(); table->Next()) all.push_back(*table->GetBookmark());
    table->SetIndexName(QStringLiteral("inome"));
    table->First();
    limitPages(QStringLiteral("Pessoas.db"), 0);
    try {
        table->SetFieldOfRecords(all, table->FieldByName(QStringLiteral("cidade")),
                                 QStringLiteral("Vitória da Conquista"));
        QFAIL("the rewrite was expected to run out of room");
    } catch (const TableError& error) {
        QVERIFY2(error.message().startsWith(QStringLiteral("Pessoas.db: ")),
                 qPrintable(error.message()));
    }
    QCOMPARE(table->FieldByName(QStringLiteral("nome")).AsString(), QStringLiteral("N0"));
    QCOMPARE(TableFixture::walk(*table).size(), 2000);
    limitPages(QStringLiteral("Pessoas.db"), 100000);
    table->SetFieldOfRecords(all, table->FieldByName(QStringLiteral("cidade")),
                             QStringLiteral("Vitória da Conquista"));
    tables::commitAll();
    int rewritten = 0;
    for (table->First(); !table->Eof(); table->Next())
        rewritten +=
            table->FieldByName(QStringLiteral("cidade")).AsString() == QStringLiteral("Vitória da");
    QCOMPARE(rewritten, 2000);
    table->Close();
    QCOMPARE(committedNames(fixture.path()).size(), 2000);
}

// A page damaged after the file was opened without fault (the inspection reads the header and
// the schema, not every page): the walk that meets it says so in the user's words, as `check`
// does, not in SQLite's.
void Faults::damagedPageReportedInWords() {
    TableFixture fixture;
    {
        auto table = fixture.open();
        table->Close();
    }
    sqlfile::run(fixture.path(),
                 QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n "
                                "WHERE i < 2000) INSERT INTO Pessoas SELECT 'N' || i, 'C', NULL "
                                "FROM n"));
    const qint64 root = sqlfile::number(
        fixture.path(), QStringLiteral("SELECT rootpage FROM sqlite_master WHERE name = 'inome'"));
    const qint64 pageSize = sqlfile::number(fixture.path(), QStringLiteral("PRAGMA page_size"));
    {
        QFile file(fixture.path());
        QVERIFY(file.open(QIODevice::ReadWrite));
        QVERIFY(file.seek((root - 1) * pageSize));
        QCOMPARE(file.write(QByteArray(int(pageSize), '\x55')), pageSize);
    }
    auto table = fixture.open(true, false);
    QString said;
    try {
        table->SetIndexName(QStringLiteral("inome"));
        table->First();
    } catch (const TableError& error) {
        said = error.message();
    }
    QCOMPARE(said, QStringLiteral("Pessoas.db: o arquivo está danificado"));
}

QTEST_GUILESS_MAIN(Faults)
#include "tst_faults.moc"
