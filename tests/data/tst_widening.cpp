// A loans' file made while Telefone held 13 characters: the program's first start widens it to
// 15 in one transaction that keeps every record (its rowid, its place in the table's order,
// every value) and every index; a crash at any moment of that start leaves the file as it was
// or wholly widened, and the next start finishes the job.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include "data/catalogue.h"
#include "data/datamodule.h"
#include "platform/tables/commitscheduler.h"
#include "platform/tables/tablefile.h"
#include "support/childprocess.h"
#include "support/collectionfolder.h"
#include "support/faultvfs.h"
#include "support/olderloans.h"
#include "support/sqlfile.h"

namespace {

const QString kLoans = QStringLiteral("Retirada.DB");

QString widenedDefinition() {
    const catalogue::TableEntry& loans = catalogue::tableEntry(QStringLiteral("Retirada"));
    return tables::createTableSql(loans.name, loans.fieldDefs());
}

QString definition(const QString& path) {
    return sqlfile::column(path, QStringLiteral("SELECT sql FROM sqlite_master WHERE type = "
                                                "'table' AND name = 'Retirada'"))
        .value(0);
}

// Every record with its rowid, in the table's own order; quote() tells NULL from ''.
std::vector<QStringList> records(const QString& path) {
    return sqlfile::rows(path, QStringLiteral("SELECT rowid, quote(Data_Retirada), "
                                              "quote(Responsavel), quote(Telefone), "
                                              "quote(Data_Entrega), quote(Titulo), quote(Artista) "
                                              "FROM Retirada"));
}

// The table's indexes as their definitions say them.
QStringList indexes(const QString& path) {
    return sqlfile::column(path, QStringLiteral("SELECT sql FROM sqlite_master WHERE type = "
                                                "'index' ORDER BY name"));
}

QString integrity(const QString& path) {
    return sqlfile::column(path, QStringLiteral("PRAGMA integrity_check")).join(QLatin1Char(';'));
}

// The four files of a fresh installation in `dir`, the loans' file an older version's.
void makeOlderCollection(const QString& dir) {
    const QString saved = QDir::currentPath();
    QDir::setCurrent(dir);
    createTableFiles();
    QFile::remove(kLoans);
    olderloans::create(kLoans, olderloans::kRecords);
    QDir::setCurrent(saved);
}

// The child ends at write `writes` + 1 (runs through, saying how many it made, when negative).
Result runChild(const QString& dir, int writes) {
    return runProgram(QStringLiteral(CHILD_PATH), {dir, QString::number(writes)});
}

// The program's start in this process, on the working directory.
void start() {
    TDataModule1 module;
    module.DataModuleCreate();
}

}  // namespace

class Widening : public QObject {
    Q_OBJECT
  private slots:
    void olderFileWidenedAtOpen();
    void crashWhileWideningLeavesOneOrTheOther();
};

void Widening::olderFileWidenedAtOpen() {
    CollectionFolder folder;
    QFile::remove(kLoans);
    olderloans::create(kLoans, olderloans::kRecords);
    const std::vector<QStringList> before = records(kLoans);
    const QStringList indexesBefore = indexes(kLoans);
    QCOMPARE(before.size(), size_t(5));
    QCOMPARE(indexesBefore.size(), 5);
    QCOMPARE(definition(kLoans), olderloans::kTable);
    {
        TDataModule1 module;
        module.DataModuleCreate();
        QCOMPARE(module.RetiradaTelefone->Size(), 15);
        // The table's own order is the records' order before.
        QCOMPARE(module.Retirada->RecordCount(), 5);
        QCOMPARE(module.RetiradaTelefone->AsString(), QStringLiteral("(14)9355-7630"));
        // Today's mobile numbers are stored whole; a longer text is cut at 15 as at any width.
        module.Retirada->Append();
        module.RetiradaTitulo->SetAsString(QStringLiteral("Opinião"));
        module.RetiradaTelefone->SetAsString(QStringLiteral("(11) 98765-4321"));
        module.Retirada->Post();
        module.Retirada->Append();
        module.RetiradaTitulo->SetAsString(QStringLiteral("Fa-Tal"));
        module.RetiradaTelefone->SetAsString(QStringLiteral("(11) 98765-43210"));
        module.Retirada->Post();
        tables::commitAll();
    }
    QCOMPARE(definition(kLoans), widenedDefinition());
    std::vector<QStringList> after = records(kLoans);
    QCOMPARE(after.size(), size_t(7));
    QCOMPARE(after.back().value(3), QStringLiteral("'(11) 98765-4321'"));
    QCOMPARE(after[5].value(3), QStringLiteral("'(11) 98765-4321'"));
    after.resize(before.size());
    QCOMPARE(after, before);
    QCOMPARE(indexes(kLoans), indexesBefore);
    QCOMPARE(integrity(kLoans), QStringLiteral("ok"));

    // Once widened, a start leaves the table's definition alone: the schema is not written again.
    const qint64 version = sqlfile::number(kLoans, QStringLiteral("PRAGMA schema_version"));
    start();
    QCOMPARE(sqlfile::number(kLoans, QStringLiteral("PRAGMA schema_version")), version);
}

// The start is ended at each of its writes in turn, as a kill or a power cut would end it.
void Widening::crashWhileWideningLeavesOneOrTheOther() {
    QTemporaryDir scratch;
    const QString original = scratch.filePath(QStringLiteral("original"));
    QVERIFY(QDir().mkpath(original));
    makeOlderCollection(original);
    const std::vector<QStringList> before = records(original + QLatin1Char('/') + kLoans);
    const QStringList indexesBefore = indexes(original + QLatin1Char('/') + kLoans);

    const auto copyOriginal = [&](const QString& to) {
        QVERIFY(QDir().mkpath(to));
        for (const QString& name : QDir(original).entryList(QDir::Files))
            QVERIFY(QFile::copy(original + QLatin1Char('/') + name, to + QLatin1Char('/') + name));
    };
    const QString counted = scratch.filePath(QStringLiteral("counted"));
    copyOriginal(counted);
    const Result run = runChild(counted, -1);
    QCOMPARE(run.exitCode, 0);
    const QRegularExpressionMatch match =
        QRegularExpression(QStringLiteral("writes: (\\d+)")).match(run.out);
    QVERIFY2(match.hasMatch(), qPrintable(run.out));
    const int writes = match.captured(1).toInt();
    QVERIFY(writes > 0);
    QCOMPARE(definition(counted + QLatin1Char('/') + kLoans), widenedDefinition());

    int leftOlder = 0, leftWidened = 0;
    for (int n = 0; n < writes; ++n) {
        const QString dir = scratch.filePath(QStringLiteral("crash%1").arg(n));
        copyOriginal(dir);
        const QString loans = dir + QLatin1Char('/') + kLoans;
        const QByteArray step = QByteArray("crash at write ") + QByteArray::number(n + 1);
        QVERIFY2(runChild(dir, n).exitCode == faultvfs::kCrashed, step.constData());
        // As the crash left it: one definition or the other, every record, every index.
        const QString left = definition(loans);
        QVERIFY2(left == olderloans::kTable || left == widenedDefinition(), step.constData());
        (left == olderloans::kTable ? leftOlder : leftWidened)++;
        QVERIFY2(records(loans) == before, step.constData());
        QVERIFY2(indexes(loans) == indexesBefore, step.constData());
        QVERIFY2(integrity(loans) == QLatin1String("ok"), step.constData());
        // The next start finishes the job.
        const QString saved = QDir::currentPath();
        QDir::setCurrent(dir);
        start();
        QDir::setCurrent(saved);
        QVERIFY2(definition(loans) == widenedDefinition(), step.constData());
        QVERIFY2(records(loans) == before, step.constData());
        QVERIFY2(indexes(loans) == indexesBefore, step.constData());
        QVERIFY2(integrity(loans) == QLatin1String("ok"), step.constData());
    }
    // The crashes fell both before and after the widening's commit.
    QVERIFY(leftOlder > 0);
    QVERIFY(leftWidened > 0);
}

QTEST_GUILESS_MAIN(Widening)
#include "tst_widening.moc"
