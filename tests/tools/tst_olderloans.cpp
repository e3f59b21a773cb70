// sonorelo-tables over a collection whose loans' file an older version made, when Telefone held
// 13 characters: check says the program widens it at its next start; import and restore leave
// it widened, with every record; create makes the wider table; CSV values follow the width.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include "data/catalogue.h"
#include "data/datamodule.h"
#include "platform/tables/tablefile.h"
#include "support/olderloans.h"
#include "support/sqlfile.h"
#include "toolprocess.h"

namespace {

const QString kLoans = QStringLiteral("Retirada.DB");
const QString kHeader =
    QStringLiteral("Data_Retirada,Responsavel,Telefone,Data_Entrega,Titulo,Artista\r\n");

QString widenedDefinition() {
    const catalogue::TableEntry& loans = catalogue::tableEntry(QStringLiteral("Retirada"));
    return tables::createTableSql(loans.name, loans.fieldDefs());
}

QString definition(const QString& folder) {
    return sqlfile::column(folder + QLatin1Char('/') + kLoans,
                           QStringLiteral("SELECT sql FROM sqlite_master WHERE type = 'table' "
                                          "AND name = 'Retirada'"))
        .value(0);
}

// Every record with its rowid, in the table's own order; quote() tells NULL from ''.
std::vector<QStringList> records(const QString& folder) {
    return sqlfile::rows(folder + QLatin1Char('/') + kLoans,
                         QStringLiteral("SELECT rowid, quote(Data_Retirada), quote(Responsavel), "
                                        "quote(Telefone), quote(Data_Entrega), quote(Titulo), "
                                        "quote(Artista) FROM Retirada"));
}

QStringList indexes(const QString& folder) {
    return sqlfile::column(folder + QLatin1Char('/') + kLoans,
                           QStringLiteral("SELECT sql FROM sqlite_master WHERE type = 'index' "
                                          "ORDER BY name"));
}

// A collection made by `create` in `folder`, its loans' file then replaced by an older
// version's holding `sql`.
void makeOlderCollection(const QString& folder, const QString& sql = olderloans::kRecords) {
    const Result created = runTool({QStringLiteral("create"), folder});
    QVERIFY2(created.exitCode == 0, qPrintable(report(created)));
    QVERIFY(QFile::remove(folder + QLatin1Char('/') + kLoans));
    olderloans::create(folder + QLatin1Char('/') + kLoans, sql);
}

bool writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

}  // namespace

class OlderLoans : public QObject {
    Q_OBJECT
  private slots:
    void createMakesTheWiderTable();
    void checkSaysTheProgramWidensTheFile();
    void importTakesFifteenCharactersAndRefusesSixteen_data();
    void importTakesFifteenCharactersAndRefusesSixteen();
    void restoreBringsAnOlderBackupBackWidened();
};

void OlderLoans::createMakesTheWiderTable() {
    QTemporaryDir dir;
    const Result created = runTool({QStringLiteral("create"), dir.path()});
    QVERIFY2(created.exitCode == 0, qPrintable(report(created)));
    QCOMPARE(definition(dir.path()), widenedDefinition());
    QVERIFY(widenedDefinition().contains(QLatin1String("\"Telefone\" VARCHAR(15)")));
}

// The older definition is no problem: check says what the program will do, and changes nothing;
// after the program's start the file has the new definition and check says nothing of it.
void OlderLoans::checkSaysTheProgramWidensTheFile() {
    QTemporaryDir dir;
    makeOlderCollection(dir.path());
    const QString notice = QStringLiteral(
        "Retirada.DB: o campo Telefone guarda até 13 caracteres; o programa o alarga para 15, "
        "sem perder nenhum registro, ao iniciar da próxima vez");
    const Snapshot before = snapshot(dir.path());
    const Result checked = runTool({QStringLiteral("check"), dir.path()});
    QVERIFY2(checked.exitCode == 0, qPrintable(report(checked)));
    QVERIFY2(checked.out.split(QLatin1Char('\n')).contains(notice), qPrintable(report(checked)));
    QCOMPARE(checked.err, QString());
    QVERIFY2(snapshot(dir.path()) == before, qPrintable(changes(before, snapshot(dir.path()))));

    const QString saved = QDir::currentPath();
    QDir::setCurrent(dir.path());
    {
        TDataModule1 module;
        module.DataModuleCreate();
    }
    QDir::setCurrent(saved);
    QCOMPARE(definition(dir.path()), widenedDefinition());
    const Result again = runTool({QStringLiteral("check"), dir.path()});
    QVERIFY2(again.exitCode == 0, qPrintable(report(again)));
    QVERIFY2(!again.out.contains(QLatin1String("Telefone")), qPrintable(report(again)));
}

void OlderLoans::importTakesFifteenCharactersAndRefusesSixteen_data() {
    QTest::addColumn<QString>("telephone");
    QTest::addColumn<bool>("taken");
    QTest::newRow("15, today's mobile number") << QStringLiteral("(11) 98765-4321") << true;
    QTest::newRow("15 with a letter outside Latin-1") << QStringLiteral("(11) 98765-432Ω") << true;
    QTest::newRow("16") << QStringLiteral("(11) 98765-43210") << false;
}

// Into an older file: a value the new width takes is imported, the file widened with it in one
// transaction; one beyond it refuses the whole import and leaves the collection as it was. The
// export then gives the value whole.
void OlderLoans::importTakesFifteenCharactersAndRefusesSixteen() {
    QFETCH(QString, telephone);
    QFETCH(bool, taken);
    QTemporaryDir dir;
    makeOlderCollection(dir.path());
    const std::vector<QStringList> before = records(dir.path());
    const QStringList indexesBefore = indexes(dir.path());
    const QString in = dir.filePath(QStringLiteral("in"));
    QVERIFY(QDir().mkpath(in));
    QVERIFY(writeFile(
        in + QStringLiteral("/Retirada.csv"),
        (kHeader + QStringLiteral("2024-03-01,Rui,%1,,Opinião,Nara\r\n").arg(telephone)).toUtf8()));
    const Snapshot collection = snapshot(dir.path());
    const Result imported = runTool({QStringLiteral("import"), dir.path(), in});
    if (!taken) {
        QVERIFY2(imported.exitCode == 1, qPrintable(report(imported)));
        QVERIFY2(imported.err.contains(QLatin1String("Telefone")) &&
                     imported.err.contains(QLatin1String("16")),
                 qPrintable(report(imported)));
        QVERIFY2(snapshot(dir.path()) == collection,
                 qPrintable(changes(collection, snapshot(dir.path()))));
        return;
    }
    QVERIFY2(imported.exitCode == 0, qPrintable(report(imported)));
    QCOMPARE(definition(dir.path()), widenedDefinition());
    std::vector<QStringList> after = records(dir.path());
    QCOMPARE(after.size(), before.size() + 1);
    QCOMPARE(after.back().value(3), QStringLiteral("'%1'").arg(telephone));
    after.pop_back();
    QCOMPARE(after, before);
    QCOMPARE(indexes(dir.path()), indexesBefore);

    const QString out = dir.filePath(QStringLiteral("out"));
    const Result exported = runTool({QStringLiteral("export"), dir.path(), out});
    QVERIFY2(exported.exitCode == 0, qPrintable(report(exported)));
    QVERIFY(QString::fromUtf8(readAll(out + QStringLiteral("/Retirada.csv")))
                .contains(QStringLiteral(",Rui,%1,").arg(telephone)));
}

// A backup an older version made comes back with the wider table and every record; so does the
// backup that the restore itself makes of an older collection, when it is restored in turn.
void OlderLoans::restoreBringsAnOlderBackupBackWidened() {
    QTemporaryDir backup, collection;
    makeOlderCollection(backup.path());
    makeOlderCollection(
        collection.path(),
        QStringLiteral("INSERT INTO Retirada (rowid, Responsavel, Telefone, Titulo, "
                       "Artista) VALUES (3, 'Rui', '(14)9355-7630', 'Opinião', "
                       "'Nara'); CREATE INDEX \"iartista\" ON \"Retirada\" "
                       "(\"Artista\" COLLATE PTBR)"));
    const std::vector<QStringList> backedUp = records(backup.path());
    const QStringList backedUpIndexes = indexes(backup.path());
    const std::vector<QStringList> replaced = records(collection.path());

    const Result restored = runTool({QStringLiteral("restore"), collection.path(), backup.path()});
    QVERIFY2(restored.exitCode == 0, qPrintable(report(restored)));
    QCOMPARE(definition(collection.path()), widenedDefinition());
    QCOMPARE(records(collection.path()), backedUp);
    QCOMPARE(indexes(collection.path()), backedUpIndexes);

    const QStringList made = QDir(collection.filePath(QStringLiteral("backup")))
                                 .entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    QCOMPARE(made.size(), 1);
    const Result back = runTool({QStringLiteral("restore"), collection.path(), made.front()});
    QVERIFY2(back.exitCode == 0, qPrintable(report(back)));
    QCOMPARE(definition(collection.path()), widenedDefinition());
    QCOMPARE(records(collection.path()), replaced);
}

QTEST_GUILESS_MAIN(OlderLoans)
#include "tst_olderloans.moc"
