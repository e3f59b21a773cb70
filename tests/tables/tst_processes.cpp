// Two processes on one table file: the exclusive lock, and a crash in the middle of posting.
#include <QProcess>
#include <QRandomGenerator>
#include <QSet>

#include "platform/tables/tableerror.h"
#include "support/sqlfile.h"
#include "tablefixture.h"

#ifndef CHILD_PATH
#error "CHILD_PATH names the helper process"
#endif

// Drives the CHILD_PATH helper as a second process through its standard input and output: "hold"
// keeps the file open and answers "ready", "post" writes records, and "quit" ends it.
class Processes : public QObject {
    Q_OBJECT
  private slots:
    void secondProcessCannotOpen();
    void crashKeepsEveryCommittedPost();

  private:
    // Waits in steps of up to ten seconds until a whole line has arrived. If the child goes silent
    // it returns an empty string, so the QCOMPARE against the expected word fails instead of
    // hanging.
    static QString readLine(QProcess& process) {
        while (!process.canReadLine())
            if (!process.waitForReadyRead(10000)) return {};
        return QString::fromUtf8(process.readLine()).trimmed();
    }
};

void Processes::secondProcessCannotOpen() {
    TableFixture fixture;
    fixture.open()->Close();  // adds the indexes, then lets go of the file
    QProcess holder;
    holder.start(QStringLiteral(CHILD_PATH),
                 {QStringLiteral("hold"), fixture.dir(), QStringLiteral("Pessoas.db")});
    // Only after "ready" does the child hold the file, so the opens below must meet the lock and
    // not race it.
    QCOMPARE(readLine(holder), QStringLiteral("ready"));

    // Both a shared and an exclusive open are refused with the same message while the other
    // process holds the file. The message repeats the name as it was given ("pessoas.DB").
    for (bool exclusive : {true, false}) {
        tables::Table table;
        table.SetTableName(QStringLiteral("pessoas.DB"));
        table.SetExclusive(exclusive);
        try {
            table.Open();
            QFAIL("the file is held by another process");
        } catch (const tables::TableError& error) {
            QCOMPARE(error.message(), QStringLiteral("pessoas.DB: o arquivo está em uso por outra "
                                                     "cópia do programa ou por outro programa"));
        }
        QVERIFY(!table.Active());
        // After a failed Open the table is left closed, so RecordCount throws the closed-dataset
        // error instead of answering from a half-opened state.
        try {
            table.RecordCount();
            QFAIL("a table that failed to open stays closed");
        } catch (const tables::TableError& error) {
            QCOMPARE(error.message(),
                     QStringLiteral("Cannot perform this operation on a closed dataset"));
        }
    }

    // The holder is unaffected and goes on writing.
    holder.write("post\n");
    // "posted 1" is the holder's first record, since the file was empty when it opened it.
    QCOMPARE(readLine(holder), QStringLiteral("posted 1"));
    holder.write("quit\n");
    QVERIFY(holder.waitForFinished(10000));
    QCOMPARE(holder.exitCode(), 0);

    // Opened once the holder has quit; a count of 1 shows its post was committed.
    auto table = fixture.open(true, false);
    QCOMPARE(table->RecordCount(), 1);
}

void Processes::crashKeepsEveryCommittedPost() {
    for (int run = 0; run < 6; ++run) {
        TableFixture fixture;
        fixture.open()->Close();
        QProcess poster;
        poster.start(QStringLiteral(CHILD_PATH),
                     {QStringLiteral("post"), fixture.dir(), QStringLiteral("Pessoas.db")});
        QVERIFY(poster.waitForStarted());
        // Killed after a random number of reported posts, while it goes on posting.
        const int posts = 1 + int(QRandomGenerator::global()->bounded(100));
        QByteArray output;
        QVERIFY(QTest::qWaitFor(
            [&] {
                output += poster.readAllStandardOutput();
                return output.count('\n') >= posts;
            },
            30000));
        poster.kill();  // SIGKILL
        QVERIFY(poster.waitForFinished(10000));
        // Lines the child wrote before it was killed may still be in the pipe; they count as
        // reported too.
        output += poster.readAllStandardOutput();
        QSet<int> reported;
        for (const QByteArray& line : output.split('\n'))
            if (!line.trimmed().isEmpty()) reported.insert(line.trimmed().toInt());
        QVERIFY2(!reported.isEmpty(), "the child reported no post before it was killed");

        // Opened read-write, so that SQLite can deal with whatever the killed process left behind
        // before the check runs.
        QCOMPARE(sqlfile::column(fixture.path(), QStringLiteral("PRAGMA integrity_check"),
                                 sqlfile::Mode::ReadWrite),
                 QStringList{QStringLiteral("ok")});
        QSet<int> stored;
        for (const QString& name :
             sqlfile::column(fixture.path(), QStringLiteral("SELECT Nome FROM Pessoas")))
            stored.insert(name.mid(1).toInt());

        // Every line the child printed stands for a committed post, so each must be in the file.
        QVERIFY2(stored.contains(reported),
                 qPrintable(QStringLiteral("run %1: %2 reported, %3 stored")
                                .arg(run)
                                .arg(reported.size())
                                .arg(stored.size())));
        // Posts are sequential: what is stored is r0 … rN without a gap.
        for (int i = 0; i < stored.size(); ++i) QVERIFY(stored.contains(i));
    }
}

QTEST_GUILESS_MAIN(Processes)
#include "tst_processes.moc"
