// Program start: the creation order, the start-up index check, a table held by another program.
#include <fcntl.h>
#include <unistd.h>

#include <QProcess>

#include "appfixture.h"
#include "common/errorreport.h"
#include "data/catalogue.h"
#include "data/indexaform.h"
#include "platform/tables/commitscheduler.h"
#include "support/collection.h"
#include "support/eventloop.h"
#include "support/faultvfs.h"
#include "support/sqlfile.h"

class Startup : public QObject {
    Q_OBJECT
  private slots:
    void creationOrder();
    void firstStartBuildsTheIndexes();
    void oneMissingIndexRebuildsAll();
    void tableHeldByAnotherProgram();
    void holdOutlivesADescriptorClosedElsewhere();
    void failedCommitShowsOneBoxAndTheProgramGoesOn();
    void indexesOfAnotherCollatorAreRebuilt();
};

void Startup::creationOrder() {
    CollectionFolder folder;
    RunningProgram program(false);
    QVERIFY(FormPrincipal);
    QVERIFY(DataModule1);
    QVERIFY(!FormPrincipal->isVisible());
    QCOMPARE(QCoreApplication::applicationName(), QStringLiteral("Sonorelo"));
    QCOMPARE(Program::helpFile(), QStringLiteral("sonor95.hlp"));
    for (tables::Table* table :
         {DataModule1->Artista, DataModule1->CD, DataModule1->Retirada, DataModule1->Musica})
        QVERIFY(table->Active());
    Program::showMainForm();
    QVERIFY(FormPrincipal->isMaximized());
}

void Startup::firstStartBuildsTheIndexes() {
    CollectionFolder folder;
    {
        RunningProgram program(false);
        Program::showMainForm();
        QVERIFY(RunningProgram::child<Tindexaform>());
        QVERIFY(FormPrincipal->Manuteno1->isEnabled());  // not disabled on this path
        QVERIFY(waitUntil([] { return RunningProgram::children().isEmpty(); }));
        QVERIFY(!DataModule1->firstMissingIndex());
        QVERIFY(FormPrincipal->Manuteno1->isEnabled());
    }
    {
        RunningProgram program;  // all present: no child window
        QVERIFY(loopCameRound());
        QVERIFY(RunningProgram::children().isEmpty());
    }
}

void Startup::oneMissingIndexRebuildsAll() {
    CollectionFolder folder;
    {
        RunningProgram program;
        QVERIFY(waitUntil([] { return RunningProgram::children().isEmpty(); }));
    }
    // Drop an index of the songs and one of the loans, as a lost index file would.
    for (const char* sql : {"DROP INDEX imusica", "DROP INDEX ititulo"}) {
        const char* file = QByteArray(sql).contains("imusica") ? "Musica.db" : "Retirada.DB";
        sqlfile::run(QLatin1String(file), QLatin1String(sql));
    }
    RunningProgram program(false);
    Program::showMainForm();
    auto* rebuild = RunningProgram::child<Tindexaform>();
    QVERIFY(rebuild);
    QSignalSpy steps(rebuild->findChild<QProgressBar*>(QStringLiteral("ProgressBar1")),
                     &QProgressBar::valueChanged);
    QVERIFY(waitUntil([] { return RunningProgram::children().isEmpty(); }));
    QCOMPARE(steps.size(), 14);
    QVERIFY(!DataModule1->firstMissingIndex());
}

void Startup::tableHeldByAnotherProgram() {
    CollectionFolder folder;
    QProcess holder;
    holder.start(QStringLiteral(CHILD_PATH),
                 {QStringLiteral("hold"), folder.path(), QStringLiteral("Artista.DB")});
    QVERIFY(holder.waitForReadyRead(10000));
    QCOMPARE(holder.readLine().trimmed(), QByteArray("ready"));

    BoxAnswerer answerer;
    {
        RunningProgram program;
        QCOMPARE(answerer.texts(),
                 QStringList{QStringLiteral("Artista.DB: o arquivo está em uso por outra cópia do "
                                            "programa ou por outro programa.")});
        QCOMPARE(answerer.seen().value(0).caption, QStringLiteral("Sonorelo"));
        for (tables::Table* table :
             {DataModule1->Artista, DataModule1->CD, DataModule1->Retirada, DataModule1->Musica})
            QVERIFY(!table->Active());
        QVERIFY(RunningProgram::children().isEmpty());  // the check leaves closed tables out
        QVERIFY(FormPrincipal->isVisible());

        // Later operations on the closed tables report it; the program goes on.
        FormPrincipal->Reinicializar1->trigger();  // Confirma answered with Enter: OK
        QVERIFY(waitUntil([&] { return answerer.seen().size() == 3; }));
        QCOMPARE(answerer.texts().last(),
                 QStringLiteral("Cannot perform this operation on a closed dataset."));
        QVERIFY(!FormPrincipal->Reinicializar1->isEnabled());
        QCOMPARE(RunningProgram::children().size(), 1);  // the window stays until closed
        RunningProgram::children().first()->close();
        QVERIFY(waitUntil([] { return RunningProgram::children().isEmpty(); }));
    }
    holder.write("quit\n");
    QVERIFY(holder.waitForFinished(10000));
}

// Anything else in the program that opens a table file and closes it again (a file dialog
// looking at the folder) releases SQLite's own locks on it, which belong to the process; the
// program's hold stays, and a second copy of the program or the tables' tool is still refused.
void Startup::holdOutlivesADescriptorClosedElsewhere() {
    CollectionFolder folder;
    RunningProgram program;
    QVERIFY(waitUntil([] { return RunningProgram::children().isEmpty(); }));
    for (const catalogue::TableEntry& table : catalogue::tableEntries())
        ::close(::open(QFile::encodeName(table.fileName).constData(), O_RDONLY));
    // The kernel's list of locks: this process's record locks are gone, its holds are not.
    QFile locks(QStringLiteral("/proc/locks"));
    QVERIFY(locks.open(QIODevice::ReadOnly));
    const QByteArray pid = QByteArray::number(qint64(::getpid()));
    int holds = 0, recordLocks = 0;
    for (const QByteArray& line : locks.readAll().split('\n')) {
        const QList<QByteArray> fields = line.simplified().split(' ');
        if (fields.size() < 5 || fields[4] != pid) continue;
        if (fields[1] == "FLOCK") ++holds;
        if (fields[1] == "POSIX") ++recordLocks;
    }
    QCOMPARE(holds, 4);
    QCOMPARE(recordLocks, 0);

    const QString inUse =
        QStringLiteral("o arquivo está em uso por outra cópia do programa ou por outro programa");
    for (const catalogue::TableEntry& table : catalogue::tableEntries()) {
        QProcess second;
        second.start(QStringLiteral(CHILD_PATH),
                     {QStringLiteral("hold"), folder.path(), table.fileName});
        QVERIFY(second.waitForFinished(10000));
        QCOMPARE(second.exitCode(), 1);
        QCOMPARE(QString::fromUtf8(second.readAllStandardOutput()).trimmed(),
                 QStringLiteral("error: %1: %2").arg(table.fileName, inUse));
    }
    QProcess tool;
    tool.start(QStringLiteral(TOOL_PATH), {QStringLiteral("backup"), folder.path()});
    QVERIFY(tool.waitForFinished(30000));
    QCOMPARE(tool.exitCode(), 1);
    const QString said = QString::fromUtf8(tool.readAllStandardError());
    for (const catalogue::TableEntry& table : catalogue::tableEntries())
        QVERIFY2(said.contains(table.fileName + QStringLiteral(": ") + inUse), qPrintable(said));
    QVERIFY(!QFileInfo::exists(QStringLiteral("backup")));

    // The program goes on writing its files.
    addRecord(DataModule1->Artista, {"artista"}, {"Ana"});
    tables::commitAll();
    QCOMPARE(DataModule1->Artista->RecordCount(), 1);
}

void Startup::failedCommitShowsOneBoxAndTheProgramGoesOn() {
    CollectionFolder folder;
    BoxAnswerer answerer;
    RunningProgram program;
    QVERIFY(waitUntil([] { return RunningProgram::children().isEmpty(); }));
    addRecord(DataModule1->Artista, {"artista"}, {"Ana"});
    QVERIFY(loopCameRound());  // committed
    {
        faultvfs::FailingWrites full;
        addRecord(DataModule1->Artista, {"artista"}, {"Bia"});
        QVERIFY(waitUntil([&] { return answerer.seen().size() == 1; }));
        // The box's own loop waited many times while it was open; nothing shows another.
        QVERIFY(loopCameRound());
    }
    QCOMPARE(answerer.seen().size(), 1);
    QCOMPARE(answerer.seen()[0].objectName, QStringLiteral("ErrorReport"));
    QCOMPARE(answerer.texts()[0], QStringLiteral("Artista.DB: o disco está cheio."));
    // What was committed before stays; the record whose commit failed is gone, and the table
    // object knows it.
    QCOMPARE(DataModule1->Artista->RecordCount(), 1);
    QCOMPARE(DataModule1->ArtistaArtista->AsString(), QStringLiteral("Ana"));
    // The program answers, and the next action commits.
    QVERIFY(FormPrincipal->Artista1->isEnabled());
    addRecord(DataModule1->Artista, {"artista"}, {"Caio"});
    QVERIFY(loopCameRound());
    QCOMPARE(answerer.seen().size(), 1);
    QCOMPARE(DataModule1->Artista->RecordCount(), 2);
}

void Startup::indexesOfAnotherCollatorAreRebuilt() {
    CollectionFolder folder;
    {
        RunningProgram program;
        QVERIFY(waitUntil([] { return RunningProgram::children().isEmpty(); }));
    }
    sqlfile::run(QStringLiteral("Musica.db"),
                 QStringLiteral("UPDATE sonorelo_stamp SET collator = '1.0.0.0'"));

    RunningProgram program(false);
    Program::showMainForm();
    QVERIFY(RunningProgram::child<Tindexaform>());  // as on a first start
    QVERIFY(waitUntil([] { return RunningProgram::children().isEmpty(); }));
    QVERIFY(!DataModule1->firstMissingIndex());
}

int main(int argc, char** argv) {
    faultvfs::install();
    common::Application app(argc, argv);
    Startup test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_startup.moc"
