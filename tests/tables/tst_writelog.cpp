// The writes of a transaction, as a connection logs them, replayed on the file as it was before:
// the file then holds exactly what committing the transaction left, whatever wrote (the table
// object's edits, its bulk writes, an index made, a savepoint rolled back), however long the log.
#include <QFile>
#include <functional>

#include "platform/tables/commitscheduler.h"
#include "platform/tables/connection.h"
#include "platform/tables/sharedfile.h"
#include "platform/tables/writelog.h"
#include "tablefixture.h"

using tables::Connection;
using tables::Table;

namespace {

// Every row of the table and the file's schema, one line each.
QStringList contents(const QString& path) {
    const Connection db(QFile::encodeName(path), path, Connection::Mode::ReadOnly);
    QStringList lines;
    for (const QStringList& row :
         db.rows(QStringLiteral("SELECT rowid, Nome, Cidade, Nascimento FROM Pessoas ORDER BY "
                                "rowid")))
        lines << row.join(QLatin1Char('|'));
    for (const QStringList& row :
         db.rows(QStringLiteral("SELECT type, name, sql FROM sqlite_master ORDER BY name")))
        lines << row.join(QLatin1Char('|'));
    lines << db.rows(QStringLiteral("PRAGMA integrity_check"))[0][0];
    return lines;
}

using Work = std::function<void(Table&)>;

}  // namespace

Q_DECLARE_METATYPE(Work)

class WriteLogTest : public QObject {
    Q_OBJECT
  private slots:
    void replayLeavesWhatTheCommitLeft_data();
    void replayLeavesWhatTheCommitLeft();
};

void WriteLogTest::replayLeavesWhatTheCommitLeft_data() {
    QTest::addColumn<Work>("work");
    QTest::newRow("edits, inserts and deletes") << Work([](Table& t) {
        TableFixture::add(t, {{"Zé", "Rio", "01/02/03"}, {"Bia", "Natal", ""}});
        t.First();
        t.Edit();
        t.FieldByName(QStringLiteral("cidade")).SetAsString(QStringLiteral("Belém"));
        t.Post();
        t.Last();
        t.Delete();
        TableFixture::add(t, {{"Caio", "Recife", "29/02/00"}});
    });
    QTest::newRow("bulk, past the log's memory") << Work([](Table& t) {
        std::vector<QStringList> rows;
        for (int i = 0; i < 40000; ++i)
            rows.push_back(
                {QStringLiteral("N%1").arg(i), QStringLiteral("Cidade %1").arg(i % 7), QString()});
        const std::vector<Table::Bookmark> added = t.AppendRecords(rows);
        t.SetFieldOfRecords({added.begin(), added.begin() + 20000},
                            t.FieldByName(QStringLiteral("cidade")), QStringLiteral("Olinda"));
        t.DeleteRecords({added.begin() + 10000, added.end()});
    });
    QTest::newRow("an index made") << Work([](Table& t) {
        TableFixture::add(t, {{"Ana", "Rio", ""}});
        t.AddIndex(QStringLiteral("icidade"), QStringLiteral("cidade"),
                   tables::IndexOption::CaseInsensitive);
    });
}

void WriteLogTest::replayLeavesWhatTheCommitLeft() {
    QFETCH(Work, work);
    TableFixture fixture;
    auto table = fixture.open();
    TableFixture::add(*table, {{"Ana", "Rio", ""}, {"Rui", "Natal", "03/04/05"}});
    tables::commitAll();
    // The file as committed: the file itself and its log.
    const QString before = fixture.path(QStringLiteral("antes.db"));
    QVERIFY(QFile::copy(fixture.path(), before));
    if (QFile::exists(fixture.path() + QStringLiteral("-wal")))
        QVERIFY(
            QFile::copy(fixture.path() + QStringLiteral("-wal"), before + QStringLiteral("-wal")));

    work(*table);
    // A savepoint rolled back inside the same transaction takes its writes with it.
    auto file = tables::SharedFile::acquire(QFile::encodeName(fixture.path()),
                                            QStringLiteral("Pessoas.db"), true, {});
    {
        tables::Transaction step(file->connection(), tables::Transaction::Kind::Savepoint);
        file->connection().execute(QStringLiteral("DELETE FROM Pessoas"));
        step.rollback();
    }
    const std::string writes = file->writes().bytes();
    QVERIFY(!writes.empty());
    tables::commitAll();
    file.reset();
    table.reset();
    const QStringList committed = contents(fixture.path());

    {
        Connection db(QFile::encodeName(before), before, Connection::Mode::ReadWrite);
        tables::Transaction replayed(db);
        tables::replay(db, writes);
        replayed.commit();
        db.close();
    }
    QCOMPARE(contents(before), committed);
}

QTEST_GUILESS_MAIN(WriteLogTest)
#include "tst_writelog.moc"
