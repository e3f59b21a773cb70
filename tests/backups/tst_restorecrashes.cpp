// A kill at any moment of the program's own restore, from the click on "Restaurar" to the end of
// the program: a test build of the program (restoringprogram.cpp) ends its process at a chosen
// write, as a kill would, for every write in turn. Whatever the moment, the collection passes the
// check of `sonorelo-tables check` (its own code, run here) without being changed by it, the
// program opens it, and its four files hold together either every record they held before or
// every record of the backup: never some of each.
#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

#include "app/appfixture.h"
#include "collection/tablecheck.h"
#include "common/errorreport.h"
#include "data/collectionbackup.h"
#include "platform/tables/logfiles.h"
#include "platform/tables/tableerror.h"
#include "platform/tables/tablefile.h"
#include "support/collection.h"
#include "support/faultvfs.h"
#include "support/foldercopy.h"
#include "support/workingdirectory.h"
#include "tools/toolprocess.h"

namespace {

// Small, so that a run is short: what the backup holds, and what came after it.
const Collection kBackedUp = {{"Ana", "Bia"},
                              {{"Ana", "Um"}, {"Bia", "Dois"}},
                              {{"Ana", "Um", "Faixa 1"}, {"Bia", "Dois", "Faixa 1"}},
                              {{"Ana", "Um"}}};
const Collection kAfter = {
    {"Caio"}, {{"Caio", "Três"}}, {{"Caio", "Três", "Faixa 1"}}, {{"Bia", "Dois"}}};

// The test build of the program on `folder` restoring `backup`, ended at write `writes` + 1
// from the click; a negative `writes` runs it through.
Result runRestoring(const QString& folder, const QString& backup, int writes) {
    return runProgram(QStringLiteral(RESTORING_PROGRAM_PATH), {folder, backup}, writes);
}

// Whether a write of any of the four files was cut short, its journal left beside it.
bool interrupted(const QString& folder) {
    for (const catalogue::TableEntry& table : catalogue::tableEntries())
        if (tables::logfiles::hasHotJournal(
                tables::findTableFileBytes(table.fileName, QFile::encodeName(folder))))
            return true;
    return false;
}

// The problems `sonorelo-tables check` finds in the folder's four files.
QStringList checkProblems(const QString& folder) {
    QStringList problems;
    for (const catalogue::TableEntry& table : catalogue::tableEntries()) {
        const QByteArray path =
            tables::findTableFileBytes(table.fileName, QFile::encodeName(folder));
        problems << collection::checkTableFile(table, path, QFile::decodeName(path)).problems;
    }
    return problems;
}

// Every record of the four tables as the program opens the folder, each as its table's name and
// its fields joined by "|"; empty when a table does not open.
QStringList records(const QString& folder) {
    WorkingDirectory here(folder);
    TDataModule1 module;
    try {
        module.DataModuleCreate();
    } catch (const tables::TableError& error) {
        qWarning("%s", qPrintable(error.message()));
        return {};
    }
    QStringList all;
    for (tables::Table* table : {module.Artista, module.CD, module.Retirada, module.Musica}) {
        for (table->First(); !table->Eof(); table->Next()) {
            QStringList fields;
            for (tables::Field* field : table->Fields()) fields << field->AsString();
            all << table->objectName() + QLatin1Char(':') + fields.join(QLatin1Char('|'));
        }
    }
    return all;
}

}  // namespace

class RestoreCrashes : public QObject {
    Q_OBJECT
  private slots:
    void killedAtAnyWrite();
};

void RestoreCrashes::killedAtAnyWrite() {
    QTemporaryDir scratch;
    QVERIFY(scratch.isValid());
    // The collection with its one backup, and its records since, as the program leaves them.
    const QString base = scratch.filePath(QStringLiteral("base"));
    QString backup;
    {
        QVERIFY(QDir().mkpath(base));
        WorkingDirectory here(base);
        createTableFiles();
        RunningProgram program;
        QVERIFY(waitUntil([] { return RunningProgram::children().isEmpty(); }));  // the rebuild
        store(kBackedUp);
        tables::commitAll();
        backup = QFileInfo(collectionbackup::makeFromProgram()).fileName();
        store(kAfter);
        tables::commitAll();
    }
    const QStringList before = records(base);

    const QString measure = scratch.filePath(QStringLiteral("measure"));
    copyFolder(base, measure);
    const Result through = runRestoring(measure, backup, -1);
    QVERIFY2(through.exitCode == 0 && through.err.contains(QStringLiteral(" restaurada;")),
             qPrintable(report(through)));
    const int writes = writesMade(through);
    QVERIFY(writes > 0);
    const QStringList after = records(measure);
    QCOMPARE(after.size(), 7);
    QCOMPARE(before.size(), 11);

    int sawBefore = 0, sawAfter = 0, sawInterrupted = 0;
    for (int n = 0; n <= writes; ++n) {
        const QString moment = QStringLiteral("killed at write %1 of %2:\n").arg(n + 1).arg(writes);
        const QString dir = scratch.filePath(QStringLiteral("crash-%1").arg(n));
        copyFolder(base, dir);
        const Result crashed = runRestoring(dir, backup, n);
        QVERIFY2(crashed.exitCode == (n < writes ? faultvfs::kCrashed : 0),
                 qPrintable(moment + report(crashed)));
        sawInterrupted += interrupted(dir) ? 1 : 0;
        const Snapshot left = snapshot(dir);
        const QStringList problems = checkProblems(dir);
        QVERIFY2(problems.isEmpty(), qPrintable(moment + problems.join(QLatin1Char('\n'))));
        QVERIFY2(snapshot(dir) == left, qPrintable(moment + changes(left, snapshot(dir))));
        const QStringList found = records(dir);
        QVERIFY2(found == before || found == after,
                 qPrintable(moment + found.join(QLatin1Char('\n'))));
        (found == before ? sawBefore : sawAfter)++;
        QDir(dir).removeRecursively();
    }
    // The sweep went through the restore's transaction, its journals on the disk, and through
    // its commit: states of both kinds were left.
    QVERIFY(sawInterrupted > 0);
    QVERIFY(sawBefore > 0 && sawAfter > 0);
}

int main(int argc, char** argv) {
    faultvfs::install();
    // Reading the states left needs no wait for the disk either (see faultvfs::skipSyncs).
    faultvfs::skipSyncs();
    common::Application app(argc, argv);
    RestoreCrashes test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_restorecrashes.moc"
