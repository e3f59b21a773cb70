// One judgement of a table file: what `check` finds in a file's schema and objects, the program's
// opening finds too and says in the same words; damage that only a full read finds, `check`
// names in Portuguese with what mends it, and that mend, done through the program, leaves a file
// that `check` passes.
#include <QDir>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>
#include <functional>

#include "data/catalogue.h"
#include "data/datamodule.h"
#include "platform/tables/sharedfile.h"
#include "platform/tables/table.h"
#include "platform/tables/tableerror.h"
#include "support/collection.h"
#include "support/sqlfile.h"
#include "support/workingdirectory.h"
#include "toolprocess.h"

namespace {

// A fresh collection made by the tool, with `sql` run on one of its files.
bool damagedCollection(const QString& folder, const QString& file, const QString& sql) {
    if (runTool({QStringLiteral("create"), folder}).exitCode != 0) return false;
    sqlfile::run(QDir(folder).filePath(file), sql);
    return true;
}

// The problems `check` printed about `file`: its lines on standard error that name it.
QStringList checkProblems(const Result& check, const QString& file) {
    QStringList lines;
    for (const QString& line : check.err.split(QLatin1Char('\n')))
        if (line.startsWith(file + QStringLiteral(": "))) lines << line;
    return lines;
}

// SQLite's own words, which `check` keeps to the maintainer's lines ("  (…)").
bool speaksEnglish(const QString& line) {
    static const QRegularExpression english(
        QStringLiteral("constraint failed|missing from index|no such|Page \\d|wrong # of"));
    return english.match(line).hasMatch();
}

using Mend = std::function<void(TDataModule1&)>;

// The index rebuild as "Manutenção" makes it: every index of the table dropped and built again.
Mend rebuildIndexesOf(const QString& table) {
    return [table](TDataModule1& module) {
        for (const catalogue::IndexEntry& index : catalogue::indexEntries())
            if (index.table == table) module.addIndex(index);
    };
}

// The CDs' table on its second record (in the table's own order, the order of insertion), the
// one the fixtures below break.
void goToRecord2(TDataModule1& module) {
    module.CD->First();
    module.CD->Next();
    QCOMPARE(module.CDArtista->AsString(), QStringLiteral("Bia"));
}

}  // namespace

Q_DECLARE_METATYPE(Mend)

class OneJudgement : public QObject {
    Q_OBJECT

  private slots:
    void schemaIsJudgedAlikeByCheckAndTheOpening_data();
    void schemaIsJudgedAlikeByCheckAndTheOpening();
    void fullReadDamageIsNamedWithItsMend_data();
    void fullReadDamageIsNamedWithItsMend();
};

void OneJudgement::schemaIsJudgedAlikeByCheckAndTheOpening_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QStringList>("words");  // each line check and the opening both say
    QTest::newRow("extra table with its index")
        << QStringLiteral("Musica.db")
        << QStringLiteral(
               "CREATE TABLE Letras (Musica VARCHAR(40), Letra TEXT);"
               "CREATE INDEX iletra ON Letras (Letra)")
        << QStringList{QStringLiteral("Musica.db: a tabela Letras não é deste programa"),
                       QStringLiteral("Musica.db: o índice iletra da tabela Letras não é deste "
                                      "programa")};
    QTest::newRow("extra index")
        << QStringLiteral("CD.db")
        << QStringLiteral("CREATE INDEX iestilo ON CD (Estilo COLLATE PTBR)")
        << QStringList{QStringLiteral("CD.db: o índice iestilo da tabela CD não é deste "
                                      "programa")};
    QTest::newRow("extra column") << QStringLiteral("Artista.DB")
                                  << QStringLiteral("ALTER TABLE Artista ADD COLUMN Pais TEXT")
                                  << QStringList{QStringLiteral(
                                         "Artista.DB: a tabela Artista tem a coluna inesperada "
                                         "Pais")};
    QTest::newRow("own index in binary order")
        << QStringLiteral("Artista.DB")
        << QStringLiteral("CREATE INDEX iartista ON Artista (Artista)")
        << QStringList{QStringLiteral(
               "Artista.DB: o índice iartista tem uma definição errada: chaves (Artista BINARY), "
               "deveriam ser (Artista PTBR)")};
    QTest::newRow("date column declared as text")
        << QStringLiteral("CD.db")
        << QStringLiteral(
               "DROP TABLE CD; CREATE TABLE CD (Titulo VARCHAR(40), Aquisicao TEXT, "
               "Artista VARCHAR(40), Estilo VARCHAR(20), Retirada VARCHAR(1), "
               "Numero VARCHAR(3))")
        << QStringList{QStringLiteral("CD.db: tabela CD: Aquisicao é TEXT, deveria ser DATE")};
    QTest::newRow("trigger") << QStringLiteral("Artista.DB")
                             << QStringLiteral(
                                    "CREATE TRIGGER tconta AFTER INSERT ON Artista BEGIN "
                                    "UPDATE sonorelo_stamp SET commits = commits + 1; END")
                             << QStringList{QStringLiteral(
                                    "Artista.DB: o arquivo tem objetos que não são deste "
                                    "programa e mudariam o que ele grava (gatilho tconta)")};
}

void OneJudgement::schemaIsJudgedAlikeByCheckAndTheOpening() {
    QFETCH(QString, file);
    QFETCH(QString, sql);
    QFETCH(QStringList, words);
    QTemporaryDir dir;
    QVERIFY(damagedCollection(dir.path(), file, sql));

    const Result check = runTool({QStringLiteral("check"), dir.path()});
    QVERIFY2(check.exitCode == 1, qPrintable(report(check)));
    QCOMPARE(checkProblems(check, file), words);

    const Snapshot before = snapshot(dir.path());
    QCOMPARE(openingMessage(dir.path()), words.join(QLatin1Char('\n')));
    // Refused before anything was written.
    QCOMPARE(changes(before, snapshot(dir.path())), QString());
}

void OneJudgement::fullReadDamageIsNamedWithItsMend_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("words");  // a pattern for check's one problem
    QTest::addColumn<Mend>("mend");      // what the words say to do, done through the program
    // Entries built in binary order under an index declared in the program's collation: a
    // lookup misses most of them, which only the integrity check can see.
    QTest::newRow("index out of step with its records")
        << QStringLiteral("Artista.DB")
        << QStringLiteral(
               "INSERT INTO Artista VALUES ('Zeca'), ('ana'), ('Bia'), ('caio'), ('Dora'), "
               "('élcio');"
               "CREATE INDEX iartista ON Artista (Artista COLLATE BINARY);"
               "PRAGMA writable_schema = ON;"
               "UPDATE sqlite_master SET sql = 'CREATE INDEX iartista ON Artista "
               "(Artista COLLATE PTBR)' WHERE name = 'iartista';")
        << QStringLiteral(
               "^Artista\\.DB: o índice iartista não tem (o registro \\d|\\d registros: \\d(, "
               "\\d)*); a Manutenção \\(menu Opções\\) o refaz$")
        << rebuildIndexesOf(QStringLiteral("Artista"));
    const QString ignoringRules = QStringLiteral(
        "PRAGMA ignore_check_constraints = ON;"
        "INSERT INTO CD VALUES ('Bom', NULL, 'Ana', '', 'N', '1');");
    QTest::newRow("a date that breaks its field's rule")
        << QStringLiteral("CD.db")
        << ignoringRules + QStringLiteral(
                               "INSERT INTO CD VALUES ('Tom', '2013m05-15', 'Bia', '', "
                               "'N', '2');")
        << QRegularExpression::escape(QStringLiteral(
               "CD.db: 1 registro viola as regras da tabela CD, e gravá-lo de novo falharia; "
               "corrija-o: registro 2 (Artista «Bia», Titulo «Tom»): o campo Aquisicao tem "
               "«2013m05-15»"))
        << Mend([](TDataModule1& module) {
               goToRecord2(module);
               module.CD->Edit();
               module.CDAquisicao->Clear();
               module.CD->Post();
           });
    QTest::newRow("a title wider than its field")
        << QStringLiteral("CD.db")
        << ignoringRules + QStringLiteral(
                               "INSERT INTO CD VALUES ('%1', NULL, 'Bia', '', 'N', "
                               "'2');")
                               .arg(QString(45, QLatin1Char('y')))
        << QRegularExpression::escape(
               QStringLiteral("CD.db: 1 registro viola as regras da tabela CD, e gravá-lo de "
                              "novo falharia; corrija-o: registro 2 (Artista «Bia», Titulo "
                              "«yyyyyyyyyyyyyyyyyyyy…»): o campo Titulo tem um texto de 45 "
                              "caracteres"))
        << Mend([](TDataModule1& module) {
               goToRecord2(module);
               module.CD->Edit();
               module.CDTitulo->SetAsString(QStringLiteral("Tom"));
               module.CD->Post();
           });
}

void OneJudgement::fullReadDamageIsNamedWithItsMend() {
    QFETCH(QString, file);
    QFETCH(QString, sql);
    QFETCH(QString, words);
    QFETCH(Mend, mend);
    QTemporaryDir dir;
    QVERIFY(damagedCollection(dir.path(), file, sql));

    const Result check = runTool({QStringLiteral("check"), dir.path()});
    QVERIFY2(check.exitCode == 1, qPrintable(report(check)));
    const QStringList problems = checkProblems(check, file);
    QVERIFY2(problems.size() == 1 && QRegularExpression(words).match(problems[0]).hasMatch(),
             qPrintable(words + QLatin1Char('\n') + report(check)));
    // SQLite's own words only on the maintainer's lines.
    for (const QString& line : check.out.split(QLatin1Char('\n')) + problems)
        QVERIFY2(!speaksEnglish(line), qPrintable(line));
    QVERIFY2(check.err.contains(QStringLiteral("\n  (") + file), qPrintable(report(check)));

    // The opening cannot see it without reading every record, and opens the file; what the
    // words say to do, done there, mends it.
    {
        WorkingDirectory cwd(dir.path());
        TDataModule1 module;
        module.DataModuleCreate();
        mend(module);
        tables::commitAll();
    }
    const Result after = runTool({QStringLiteral("check"), dir.path()});
    QVERIFY2(after.exitCode == 0, qPrintable(report(after)));
}

QTEST_GUILESS_MAIN(OneJudgement)
#include "tst_onejudgement.moc"
