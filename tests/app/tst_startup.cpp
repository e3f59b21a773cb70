// Program start: the creation order, the start-up index check, a table held by another program.
#include <QProcess>

#include "appfixture.h"
#include "common/errorreport.h"
#include "data/indexaform.h"
#include "support/faultvfs.h"
#include "support/sqlfile.h"

class Startup : public QObject {
    Q_OBJECT
private slots:
    void creationOrder();
    void firstStartBuildsTheIndexes();
    void oneMissingIndexRebuildsAll();
    void tableHeldByAnotherProgram();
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
    for (tables::Table* table : {DataModule1->Artista, DataModule1->CD, DataModule1->Retirada, DataModule1->Musica})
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
        QTest::qWait(50);
        QVERIFY(RunningProgram::children().isEmpty());
    }
}

void Startup::oneMissingIndexRebuildsAll() {
    CollectionFolder folder;
    { RunningProgram program; QVERIFY(waitUntil([] { return RunningProgram::children().isEmpty(); })); }
    // Drop an index of the songs and one of the loans, as a lost index file would.
    for (const char* sql : {"DROP INDEX imusica", "DROP INDEX ititulo"}) {
        const char* file = QByteArray(sql).contains("imusica") ? "Musica.db" : "Retirada.DB";
        sqlfile::run(QLatin1String(file), QLatin1String(sql));
    }
    RunningProgram program(false);
    Program::showMainForm();
    auto* rebuild = RunningProgram::child<Tindexaform>();
    QVERIFY(rebuild);
    QSignalSpy steps(rebuild->findChild<QProgressBar*>(QStringLiteral("ProgressBar1")), &QProgressBar::valueChanged);
    QVERIFY(waitUntil([] { return RunningProgram::children().isEmpty(); }));
    QCOMPARE(steps.size(), 14);
    QVERIFY(!DataModule1->firstMissingIndex());
}

void Startup::tableHeldByAnotherProgram() {
    CollectionFolder folder;
    QProcess holder;
    holder.start(QStringLiteral(CHILD_PATH), {QStringLiteral("hold"), folder.path(), QStringLiteral("Artista.DB")});
    QVERIFY(holder.waitForReadyRead(10000));
    QCOMPARE(holder.readLine().trimmed(), QByteArray("ready"));

    BoxAnswerer answerer;
    {
        RunningProgram program;
        QCOMPARE(answerer.texts(), QStringList{QStringLiteral("Artista.DB: o arquivo está em uso por outra cópia do programa ou por outro programa.")});
        QCOMPARE(answerer.seen().value(0).caption, QStringLiteral("Sonorelo"));
        for (tables::Table* table : {DataModule1->Artista, DataModule1->CD, DataModule1->Retirada, DataModule1->Musica})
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

void Startup::failedCommitShowsOneBoxAndTheProgramGoesOn() {
    CollectionFolder folder;
    BoxAnswerer answerer;
    RunningProgram program;
    QVERIFY(waitUntil([] { return RunningProgram::children().isEmpty(); }));
    addRecord(DataModule1->Artista, {{"artista", "Ana"}});
    QTest::qWait(20);
    {
        faultvfs::FailingWrites full;
        addRecord(DataModule1->Artista, {{"artista", "Bia"}});
        QVERIFY(waitUntil([&] { return answerer.seen().size() == 1; }));
        QTest::qWait(200);  // the box's own loop waited many times meanwhile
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
    addRecord(DataModule1->Artista, {{"artista", "Caio"}});
    QTest::qWait(50);
    QCOMPARE(answerer.seen().size(), 1);
    QCOMPARE(DataModule1->Artista->RecordCount(), 2);
}

void Startup::indexesOfAnotherCollatorAreRebuilt() {
    CollectionFolder folder;
    { RunningProgram program; QVERIFY(waitUntil([] { return RunningProgram::children().isEmpty(); })); }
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
