// An action over several table files, ended as a kill would end it at each of its writes in turn
// (a child process, tests/data/actioncrash_child.cpp), then the program's start on the folder:
// every file then holds the whole action or none of it, the same in all files, and every file is
// whole, its search structure in step with its records.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include "data/catalogue.h"
#include "data/datamodule.h"
#include "platform/tables/actionrecord.h"
#include "platform/tables/connection.h"
#include "platform/tables/searchstructure.h"
#include "platform/tables/tableerror.h"
#include "support/childprocess.h"
#include "support/collection.h"
#include "support/collectionfolder.h"
#include "support/faultvfs.h"
#include "support/workingdirectory.h"

namespace {

// Artists, CDs with songs and one loan, indexed as the program indexes them.
const Collection kShelf = {{"Elis", "Gal", "Tom"},
                           {{"Elis", "Falso Brilhante", "N", "1"},
                            {"Elis", "Elis", "N", "2"},
                            {"Gal", "Índia", "S", "3"},
                            {"Tom", "Wave", "N", "4"},
                            {"elis", "Transversal", "N", "5"}},
                           {{"Elis", "Falso Brilhante", "Como Nossos Pais"},
                            {"Elis", "Falso Brilhante", "Fascinação"},
                            {"Elis", "Elis", "Atrás da Porta"},
                            {"Elis", "Elis", "Bala com Bala"},
                            {"Gal", "Índia", "Índia"},
                            {"Tom", "Wave", "Wave"},
                            {"elis", "Transversal", "Cais"}},
                           {{"Gal", "Índia", "01/02/24", "Ana", "5555", "15/02/24"}}};

// Every record of the four files, in their own order, one line each.
QStringList contents(const QString& folder) {
    QStringList lines;
    for (const catalogue::TableEntry& table : catalogue::tableEntries()) {
        const tables::Connection db(QFile::encodeName(folder + '/' + table.fileName),
                                    table.fileName, tables::Connection::Mode::ReadOnly);
        for (const QStringList& row :
             db.rows(QStringLiteral("SELECT * FROM %1 ORDER BY rowid").arg(table.name)))
            lines << table.name + ": " + row.join(QLatin1Char('|'));
    }
    return lines;
}

// What is wrong with the files beyond their records: SQLite's own check, the search structures.
QStringList faults(const QString& folder) {
    QStringList found;
    for (const catalogue::TableEntry& table : catalogue::tableEntries()) {
        const tables::Connection db(QFile::encodeName(folder + '/' + table.fileName),
                                    table.fileName, tables::Connection::Mode::ReadOnly);
        const QString integrity = db.rows(QStringLiteral("PRAGMA integrity_check"))[0][0];
        if (integrity != QLatin1String("ok")) found << table.fileName + ": " + integrity;
        for (const catalogue::SearchEntry& search : catalogue::searchEntries())
            if (search.table == table.name && tables::search::disagreements(db, table.name) != 0)
                found << table.fileName + ": the search structure disagrees with the records";
    }
    return found;
}

// The action done in a process of its own, ended at write `writes` + 1 (run through when
// negative).
Result runChild(const QString& folder, const QString& action, int writes) {
    return runProgram(QStringLiteral(CHILD_PATH), {folder, action}, writes);
}

}  // namespace

class ActionCrashes : public QObject {
    Q_OBJECT
  private slots:
    void initTestCase();
    void everyFileHoldsAllOrNone_data();
    void everyFileHoldsAllOrNone();

  private:
    // A copy of the prepared collection in a folder of its own.
    QString freshCopy(const QString& name);

    QTemporaryDir scratch_;
    QString prepared_;
};

void ActionCrashes::initTestCase() {
    prepared_ = scratch_.filePath(QStringLiteral("prepared"));
    QVERIFY(QDir().mkpath(prepared_));
    makeIndexedCollection(prepared_, kShelf);
}

QString ActionCrashes::freshCopy(const QString& name) {
    const QString folder = scratch_.filePath(name);
    QDir(folder).removeRecursively();
    QDir().mkpath(folder);
    for (const catalogue::TableEntry& table : catalogue::tableEntries())
        QFile::copy(prepared_ + '/' + table.fileName, folder + '/' + table.fileName);
    return folder;
}

void ActionCrashes::everyFileHoldsAllOrNone_data() {
    QTest::addColumn<QString>("action");
    for (const char* action :
         {"delete-artist", "rename-artist", "retitle-cd", "checkout", "return", "import-songs"})
        QTest::newRow(action) << action;
}

void ActionCrashes::everyFileHoldsAllOrNone() {
    QFETCH(QString, action);
    const QStringList before = contents(prepared_);
    const QString whole = freshCopy(QStringLiteral("whole"));
    const Result through = runChild(whole, action, -1);
    const int writes = writesMade(through);
    QVERIFY2(writes > 0, qPrintable(through.err));
    const QStringList after = contents(whole);
    QVERIFY(after != before);

    int none = 0, all = 0, completedByTheStart = 0;
    for (int n = 0; n < writes; ++n) {
        const QString folder = freshCopy(QStringLiteral("run-%1").arg(n));
        const Result crashed = runChild(folder, action, n);
        QVERIFY2(crashed.exitCode == faultvfs::kCrashed,
                 qPrintable(QStringLiteral("write %1: %2").arg(n).arg(crashed.err)));
        const bool recorded = tables::actionrecord::present(QFile::encodeName(folder));
        QCOMPARE(openingMessage(folder), QString());
        QVERIFY(!tables::actionrecord::present(QFile::encodeName(folder)));
        const QStringList now = contents(folder);
        QVERIFY2(now == before || now == after,
                 qPrintable(QStringLiteral("crash at write %1 left the files neither before nor "
                                           "after the action")
                                .arg(n)));
        QCOMPARE(faults(folder), QStringList());
        (now == after ? all : none) += 1;
        if (recorded) ++completedByTheStart;
        QDir(folder).removeRecursively();
    }
    qInfo("%s: %d writes; %d crashes left it undone, %d done (%d of them by the start)",
          qPrintable(action), writes, none, all, completedByTheStart);
    QVERIFY(none > 0);
    QVERIFY(completedByTheStart > 0);
}

QTEST_GUILESS_MAIN(ActionCrashes)
#include "tst_actioncrashes.moc"
