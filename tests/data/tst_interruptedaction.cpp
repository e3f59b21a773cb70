// Records of an action over two files, left on the disk as a crash leaves them (or as nobody but
// a hand could), and what the program's start makes of each: it completes a record that belongs
// to the files and refuses, with words naming it and nothing written, one it cannot trust.
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QtTest>

#include "data/datamodule.h"
#include "data/interruptedaction.h"
#include "platform/tables/actionrecord.h"
#include "platform/tables/connection.h"
#include "platform/tables/tableerror.h"
#include "support/collection.h"
#include "support/collectionfolder.h"
#include "support/sqlfile.h"

namespace record = tables::actionrecord;
using tables::Connection;

namespace {

// What the files hold, as one line: the loans and the CD's lent flag.
QString held() {
    const QStringList loans = sqlfile::column(QStringLiteral("Retirada.DB"),
                                              QStringLiteral("SELECT Responsavel FROM Retirada"));
    const QStringList flags =
        sqlfile::column(QStringLiteral("CD.db"), QStringLiteral("SELECT Retirada FROM CD"));
    return QStringLiteral("loans [%1] flag %2").arg(loans.join(','), flags.join(','));
}

// One file's part of the action "lend the CD to Bia", written through a connection of its own
// that keeps its writes: its record's part, and the open transaction, committed or not.
struct FilePart {
    FilePart(const char* fileName, const QString& change, std::uint32_t number)
        : db(fileName, fileName, Mode()) {
        log.attach(db.handle());
        part.fileName = fileName;
        part.fileId =
            sqlfile::column(fileName, QStringLiteral("SELECT file_id FROM sonorelo_stamp"))
                .value(0);
        part.commitsBefore = sqlfile::number(fileName, QStringLiteral("SELECT commits FROM "
                                                                      "sonorelo_stamp"));
        db.execute(QStringLiteral("BEGIN IMMEDIATE"));
        tables::Statement write = db.prepare(change);
        write.run();
        db.prepare(QStringLiteral("UPDATE sonorelo_stamp SET commits = commits + 1")).run();
        record::mark(db, number);
        part.writes = log.bytes();
    }
    static Connection::Mode Mode() { return Connection::Mode::ReadWrite; }
    void end(bool commit) {
        db.execute(commit ? QStringLiteral("COMMIT") : QStringLiteral("ROLLBACK"));
        log.detach();
        db.close();
    }

    Connection db;
    tables::WriteLog log;
    record::Part part;
};

// How the record on the disk differs from the one the program writes.
enum class Spoilt { Not, CutShort, ByteChanged, OtherCollection, FileChangedSince, NotATable };

// The collection "Elis / Falso Brilhante", stamped by a first start, then the action's record
// written and `committed` of its two files (loans, CD) committed.
void leaveRecord(int committed, Spoilt spoilt) {
    {
        TDataModule1 module;
        module.DataModuleCreate();
        store({{"Elis"}, {{"Elis", "Falso Brilhante", "N", "1"}}, {}, {}}, module);
        tables::commitAll();
    }
    const std::uint32_t number = record::newNumber();
    FilePart loans("Retirada.DB",
                   QStringLiteral("INSERT INTO Retirada (Artista, Titulo, Data_Retirada, "
                                  "Responsavel, Telefone, Data_Entrega) VALUES ('Elis', 'Falso "
                                  "Brilhante', NULL, 'Bia', '', NULL)"),
                   number);
    FilePart cd("CD.db", QStringLiteral("UPDATE CD SET Retirada = 'S'"), number);
    record::Record action{number, {loans.part, cd.part}};
    if (spoilt == Spoilt::OtherCollection) action.parts[1].fileId = QStringLiteral("outra");
    if (spoilt == Spoilt::FileChangedSince) action.parts[1].commitsBefore -= 1;
    if (spoilt == Spoilt::NotATable) action.parts[1].fileName = "Capa.db";
    record::write({}, action);
    loans.end(committed >= 1);
    cd.end(committed >= 2);
    QFile file(QString::fromLatin1(record::kFileName));
    QVERIFY(file.open(QIODevice::ReadWrite));
    if (spoilt == Spoilt::CutShort) QVERIFY(file.resize(file.size() / 2));
    if (spoilt == Spoilt::ByteChanged) {
        QVERIFY(file.seek(40));
        QVERIFY(file.write("x", 1) == 1);
    }
}

// Every byte of the folder's files, to show that something changed nothing.
QByteArray folderDigest() {
    QCryptographicHash digest(QCryptographicHash::Sha1);
    for (const QString& name : QDir().entryList(QDir::Files | QDir::Hidden, QDir::Name)) {
        QFile file(name);
        if (!file.open(QIODevice::ReadOnly)) continue;
        digest.addData(name.toUtf8());
        digest.addData(file.readAll());
    }
    return digest.result();
}

struct Checked {
    int exitCode = -1;
    QString out, err;
};

Checked check() {
    QProcess tool;
    tool.start(QStringLiteral(TOOL_PATH), {QStringLiteral("check"), QStringLiteral(".")});
    Checked result;
    if (!tool.waitForFinished(60000)) return result;
    result.exitCode = tool.exitCode();
    result.out = QString::fromUtf8(tool.readAllStandardOutput());
    result.err = QString::fromUtf8(tool.readAllStandardError());
    return result;
}

}  // namespace

Q_DECLARE_METATYPE(Spoilt)

class InterruptedActionTest : public QObject {
    Q_OBJECT
  private slots:
    void startCompletesOrRefuses_data();
    void startCompletesOrRefuses();
    void checkSaysWhatTheStartWillDo_data() { startCompletesOrRefuses_data(); }
    void checkSaysWhatTheStartWillDo();
};

void InterruptedActionTest::startCompletesOrRefuses_data() {
    QTest::addColumn<int>("committed");
    QTest::addColumn<Spoilt>("spoilt");
    QTest::addColumn<QString>("after");    // what the files hold after the start
    QTest::addColumn<QString>("refusal");  // the words of the refusal, when the start refuses
    const QString whole = QStringLiteral("loans [Bia] flag S");
    const QString none = QStringLiteral("loans [] flag N");
    const QString half = QStringLiteral("loans [Bia] flag N");
    QTest::newRow("crash before any commit") << 0 << Spoilt::Not << whole << QString();
    QTest::newRow("crash between the commits") << 1 << Spoilt::Not << whole << QString();
    QTest::newRow("crash before the record went") << 2 << Spoilt::Not << whole << QString();
    QTest::newRow("cut short") << 1 << Spoilt::CutShort << half
                               << "está danificado (está cortado: tem ";
    QTest::newRow("a byte changed")
        << 1 << Spoilt::ByteChanged << half
        << "está danificado (seu conteúdo não confere com sua soma de verificação)";
    QTest::newRow("of another collection")
        << 1 << Spoilt::OtherCollection << half
        << "não pertence a esta coleção (CD.db não é o arquivo em que a ação foi feita)";
    QTest::newRow("a file changed since")
        << 0 << Spoilt::FileChangedSince << none
        << "não corresponde a CD.db (o arquivo mudou depois dela)";
    QTest::newRow("naming no table of the collection")
        << 1 << Spoilt::NotATable << half
        << "não pertence a esta coleção (nomeia Capa.db, que não é uma das tabelas)";
}

void InterruptedActionTest::startCompletesOrRefuses() {
    QFETCH(int, committed);
    QFETCH(Spoilt, spoilt);
    QFETCH(QString, after);
    QFETCH(QString, refusal);
    CollectionFolder folder;
    leaveRecord(committed, spoilt);
    if (QTest::currentTestFailed()) return;

    {
        TDataModule1 module;
        QString failure;
        try {
            module.DataModuleCreate();
        } catch (const tables::TableError& error) {
            failure = error.message();
        }
        if (refusal.isEmpty()) {
            QCOMPARE(failure, QString());
            QVERIFY(module.Musica->Active());
            QVERIFY(!record::present({}));
        } else {
            QVERIFY2(failure.startsWith(QStringLiteral("sonorelo.acao: o registro de uma ação "
                                                       "interrompida ") +
                                        refusal) &&
                         failure.endsWith(QStringLiteral("; nada foi gravado: tire o sonorelo.acao "
                                                         "da pasta e tente de novo")),
                     qPrintable(failure));
            // Nothing opened, the record left for the user to look at.
            QVERIFY(!module.Artista->Active());
            QVERIFY(record::present({}));
        }
    }
    QCOMPARE(held(), after);
}

// `check` changes nothing, and says what the start will do: the files it completes, counted as
// they will be; or, for a record it cannot trust, the same refusal, as a problem.
void InterruptedActionTest::checkSaysWhatTheStartWillDo() {
    QFETCH(int, committed);
    QFETCH(Spoilt, spoilt);
    QFETCH(QString, refusal);
    CollectionFolder folder;
    leaveRecord(committed, spoilt);
    if (QTest::currentTestFailed()) return;
    const QByteArray before = folderDigest();
    const Checked result = check();
    QCOMPARE(folderDigest(), before);
    if (refusal.isEmpty()) {
        QCOMPARE(result.exitCode, 0);
        QVERIFY2(result.out.contains(
                     committed == 2   ? QStringLiteral("sonorelo.acao: a última ação chegou a "
                                                         "todos os arquivos")
                     : committed == 1 ? QStringLiteral("(falta em CD.db)")
                                      : QStringLiteral("(falta em Retirada.DB, CD.db)")),
                 qPrintable(result.out));
        // Counted as the start will leave them: the loan there.
        QVERIFY2(result.out.contains(QStringLiteral("Retirada.DB: 1 registro;")),
                 qPrintable(result.out));
    } else {
        QCOMPARE(result.exitCode, 1);
        QVERIFY2(result.err.contains(QStringLiteral("sonorelo.acao: o registro de uma ação "
                                                    "interrompida ") +
                                     refusal),
                 qPrintable(result.err));
    }
}

QTEST_MAIN(InterruptedActionTest)
#include "tst_interruptedaction.moc"
