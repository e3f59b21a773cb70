// Start-up over damaged, foreign and unwritable table files: the first file that fails is
// reported in words that name it and say what is wrong, the tables after it stay closed, and a
// file that fails is left byte for byte as it was.
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>
#include <functional>

#include "data/catalogue.h"
#include "data/datamodule.h"
#include "platform/tables/collation.h"
#include "platform/tables/commitscheduler.h"
#include "platform/tables/tableerror.h"
#include "platform/tables/tablefile.h"
#include "support/collectionfolder.h"
#include "support/sqlfile.h"

namespace {

// A TableError from the SQL becomes a test failure. QFAIL returns only from this helper, so a
// damage lambda that calls it goes on, but the failure is recorded and the row fails.
void runSql(const QString& path, const char* sql) {
    try {
        sqlfile::run(path, QLatin1String(sql), true);
    } catch (const tables::TableError& error) {
        QFAIL(qPrintable(error.detail()));
    }
}

// Truncate replaces the whole content, so an empty array leaves a file of 0 bytes, as the "empty"
// row needs.
void writeBytes(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // A short write would leave a different damage than the row names, so every byte must be
    // written.
    QCOMPARE(file.write(bytes), bytes.size());
}

// Every entry of the folder whose name begins with `prefix` (any letter case), with a hash of
// its bytes.
QMap<QString, QByteArray> snapshot(const QString& prefix) {
    // Keyed by name, so comparing two snapshots also shows a file that appeared or vanished, such
    // as a log created beside CD.db.
    QMap<QString, QByteArray> files;
    for (const QString& name : QDir::current().entryList(QDir::Files | QDir::Hidden)) {
        // Matching any letter case on the prefix makes "CD.db" also catch "CD.db-wal", "CD.db-shm"
        // and "CD.db-journal".
        if (!name.startsWith(prefix, Qt::CaseInsensitive)) continue;
        QFile file(name);
        // An entry that cannot be opened still counts, under a fixed marker instead of a hash, so
        // its presence is compared too.
        if (file.open(QIODevice::ReadOnly))
            files.insert(name, QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha1));
        else
            files.insert(name, "unreadable");
    }
    return files;
}

// The CD file of another collection holding `records` CDs, with one more committed into its log,
// and its log copied (as a crash would leave it) to `logCopy`.
void copyLogOfAnotherCollection(const QString& logCopy, int records = 0) {
    // The other collection lives in its own temporary folder, outside the current one, and is
    // removed when this function returns.
    QTemporaryDir other;
    const catalogue::TableEntry& entry = catalogue::tableEntry(QStringLiteral("CD"));
    tables::createTableFile(other.filePath(entry.fileName), entry.name, entry.fieldDefs());
    // The recursive query inserts `records` rows numbered from 1. For example, 3000 gives "Disco
    // 1" to "Disco 3000", making the other file far larger than the one under test.
    if (records > 0)
        sqlfile::run(
            other.filePath(entry.fileName),
            QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n "
                           "WHERE i < %1) INSERT INTO CD (Titulo, Artista, Numero) "
                           "SELECT 'Disco ' || i, 'Artista ' || i, '1' FROM n")
                .arg(records));
    // Opened exclusively, like the module's own tables, before appending one more row.
    tables::Table table;
    table.SetTableName(other.filePath(entry.fileName));
    table.SetExclusive(true);
    table.Open();
    table.Append();
    table.FieldByName(catalogue::cd::Titulo).SetAsString(QStringLiteral("De outra coleção"));
    table.Post();
    // Committing puts the new row into the -wal log beside the other file.
    tables::commitAll();
    // The copy is taken while the table is still open, before Close, so the log holds the
    // committed row as a crash would leave it.
    QVERIFY(QFile::copy(other.filePath(entry.fileName + QStringLiteral("-wal")), logCopy));
    table.Close();
}

using Damage = std::function<void()>;

// A pipe, a folder or a link to a device put at `name`, in place of whatever was there.
Damage pipeAt(const char* name) {
    // The lambda keeps only the pointer, so `name` must outlive it; every caller passes a string
    // literal. The result of unlink is ignored, so a name with nothing there is fine.
    return [name] {
        ::unlink(name);
        // A QVERIFY failure here returns from the lambda only, and the row is then marked failed.
        QVERIFY(::mkfifo(name, 0644) == 0);
    };
}
Damage folderAt(const char* name) {
    return [name] {
        ::unlink(name);
        QVERIFY(::mkdir(name, 0755) == 0);
    };
}
Damage deviceAt(const char* name) {
    return [name] {
        ::unlink(name);
        // A symbolic link to /dev/null stands in a device without needing the rights that mknod
        // would.
        QVERIFY(::symlink("/dev/null", name) == 0);
    };
}

}  // namespace

// Lets a std::function travel through a QTest data column.
Q_DECLARE_METATYPE(Damage)

class BadFiles : public QObject {
    Q_OBJECT
  private slots:
    void reportedAndLeftAsTheyWere_data();
    void reportedAndLeftAsTheyWere();
    void ownLogAfterACrashIsRecovered();
    void otherCollatorVersionDropsItsIndexes();
    void folderWhoseNameIsNotUtf8();
};

void BadFiles::reportedAndLeftAsTheyWere_data() {
    QTest::addColumn<Damage>("damage");
    QTest::addColumn<QString>("file");     // the file that fails
    // Only rows whose message holds "%1" get the current directory substituted into it.
    QTest::addColumn<QString>("message");  // "%1": the working directory

    const QString cd = QStringLiteral("CD.db");
    QTest::newRow("missing") << Damage([] { QFile::remove(QStringLiteral("CD.db")); }) << cd
                             << QStringLiteral("CD.db: o arquivo não foi encontrado na pasta %1");
    QTest::newRow("empty") << Damage([] { writeBytes(QStringLiteral("CD.db"), {}); }) << cd
                           << QStringLiteral(
                                  "CD.db: o arquivo está vazio (0 bytes); não é um "
                                  "arquivo de tabela");
    QTest::newRow("garbage") << Damage([] {
        writeBytes(QStringLiteral("CD.db"), QByteArray(5000, 'x'));
    }) << cd << QStringLiteral("CD.db: não é um arquivo de tabela deste programa");
    // Cutting the file to 8192 bytes while the message names 12288 as the full size requires the
    // prepared CD.db to be longer than 8192 bytes.
    QTest::newRow("truncated") << Damage([] {
        QVERIFY(QFile::resize(QStringLiteral("CD.db"), 8192));
    }) << cd
                               << QStringLiteral(
                                      "CD.db: o arquivo está danificado (cortado: tem 8192 bytes, "
                                      "deveria ter 12288)");
    // Removing the file first makes runSql create a fresh, valid SQL database that holds only an
    // unrelated table.
    QTest::newRow("foreign database")
        << Damage([] {
               QFile::remove(QStringLiteral("CD.db"));
               runSql(QStringLiteral("CD.db"), "CREATE TABLE Agenda (Nome TEXT)");
           })
        << cd
        << QStringLiteral(
               "CD.db: não é um arquivo de tabela deste programa (não tem a "
               "tabela CD)");
    // The five columns here leave out Aquisicao, which the CD table's persistent fields include.
    QTest::newRow("missing column") << Damage([] {
        QFile::remove(QStringLiteral("CD.db"));
        runSql(QStringLiteral("CD.db"),
               "CREATE TABLE CD (Titulo TEXT, Artista TEXT, Estilo TEXT, Retirada TEXT, "
               "Numero TEXT)");
    }) << cd << QStringLiteral("CD.db: falta o campo Aquisicao na tabela CD");
    // A unique index on Numero would reject a second CD with the same number, so it changes what a
    // write does.
    QTest::newRow("extra unique index")
        << Damage(
               [] { runSql(QStringLiteral("CD.db"), "CREATE UNIQUE INDEX unico ON CD (Numero)"); })
        << cd
        << QStringLiteral(
               "CD.db: o arquivo tem objetos que não são deste programa e "
               "mudariam o que ele grava (índice único unico)");
    // The trigger empties CD after every insert.
    QTest::newRow("trigger") << Damage([] {
        runSql(QStringLiteral("CD.db"),
               "CREATE TRIGGER apaga AFTER INSERT ON CD BEGIN DELETE FROM CD; END");
    }) << cd
                             << QStringLiteral(
                                    "CD.db: o arquivo tem objetos que não são deste programa e "
                                    "mudariam o que ele grava (gatilho apaga)");
    QTest::newRow("stale log of another collection")
        << Damage([] { copyLogOfAnotherCollection(QStringLiteral("CD.db-wal")); }) << cd
        << QStringLiteral(
               "CD.db: o arquivo de log CD.db-wal ao lado dele não pertence a "
               "ele (vem de outra coleção); nada foi gravado: tire o CD.db-wal "
               "da pasta e tente de novo");
    // Its log names pages this file never had: not a file cut short, whatever the sizes.
    QTest::newRow("stale log of another, larger collection")
        << Damage([] { copyLogOfAnotherCollection(QStringLiteral("CD.db-wal"), 3000); }) << cd
        << QStringLiteral(
               "CD.db: o arquivo de log CD.db-wal ao lado dele não pertence a "
               "ele (vem de outra coleção); nada foi gravado: tire o CD.db-wal "
               "da pasta e tente de novo");
    // Refused before anything is opened: a pipe would make the first open or read wait for ever.
    const QString notAFile = QStringLiteral(
        "CD.db: é %1, não um arquivo; o programa só abre arquivos comuns: ponha no lugar o "
        "arquivo de tabela CD.db");
    // Each of these three rows replaces CD.db itself; the three "beside it" rows that follow
    // replace only its log, its log's index or its journal.
    QTest::newRow("a pipe in place of the file")
        << pipeAt("CD.db") << cd << notAFile.arg(QStringLiteral("um pipe (FIFO)"));
    QTest::newRow("a folder in place of the file")
        << folderAt("CD.db") << cd << notAFile.arg(QStringLiteral("uma pasta"));
    QTest::newRow("a link to /dev/null in place of the file")
        << deviceAt("CD.db") << cd << notAFile.arg(QStringLiteral("um dispositivo (/dev/null)"));
    const QString besideIt = QStringLiteral(
        "CD.db: %1, ao lado dele, é %2, não um arquivo; nada foi lido nem gravado: tire o %1 da "
        "pasta e tente de novo");
    QTest::newRow("a pipe as its log")
        << pipeAt("CD.db-wal") << cd
        << besideIt.arg(QStringLiteral("CD.db-wal"), QStringLiteral("um pipe (FIFO)"));
    QTest::newRow("a folder as its log")
        << folderAt("CD.db-wal") << cd
        << besideIt.arg(QStringLiteral("CD.db-wal"), QStringLiteral("uma pasta"));
    QTest::newRow("a link to /dev/null as its log")
        << deviceAt("CD.db-wal") << cd
        << besideIt.arg(QStringLiteral("CD.db-wal"), QStringLiteral("um dispositivo (/dev/null)"));
    QTest::newRow("a pipe as its log's index")
        << pipeAt("CD.db-shm") << cd
        << besideIt.arg(QStringLiteral("CD.db-shm"), QStringLiteral("um pipe (FIFO)"));
    QTest::newRow("a pipe as its journal")
        << pipeAt("CD.db-journal") << cd
        << besideIt.arg(QStringLiteral("CD.db-journal"), QStringLiteral("um pipe (FIFO)"));
    // Only the file is made read-only; the folder stays writable.
    QTest::newRow("read-only file")
        << Damage([] { QVERIFY(::chmod("CD.db", 0444) == 0); }) << cd
        << QStringLiteral(
               "CD.db: o arquivo é somente leitura; o programa precisa gravar "
               "nele");
    // With the folder read-only, Artista.DB, the first table opened, is the one that fails, since
    // its log cannot be created.
    QTest::newRow("read-only folder")
        << Damage([] { QVERIFY(::chmod(".", 0555) == 0); }) << QStringLiteral("Artista.DB")
        << QStringLiteral(
               "Artista.DB: a pasta %1 é somente "
               "leitura; o programa precisa gravar nela "
               "o arquivo de log Artista.DB-wal");
}

void BadFiles::reportedAndLeftAsTheyWere() {
    QFETCH(Damage, damage);
    QFETCH(QString, file);
    QFETCH(QString, message);
    CollectionFolder folder;
    // The damage comes before the first snapshot, so the comparison shows only what the start
    // itself changed.
    damage();
    const auto before = snapshot(file);
    TDataModule1 module;
    QString raised;
    // If no TableError is raised, `raised` stays empty and the comparison with the message fails.
    try {
        module.DataModuleCreate();
    } catch (const tables::TableError& error) {
        raised = error.message();
    }
    const auto after = snapshot(file);
    ::chmod(".", 0755);
    QCOMPARE(raised,
             message.contains(QLatin1String("%1")) ? message.arg(QDir::currentPath()) : message);
    QCOMPARE(after, before);
    // The opening order holds: the tables before the failing one are open, it and those after
    // it closed.
    const bool artistaFailed = file == QLatin1String("Artista.DB");
    // The module opens Artista first and CD second. Artista is open unless it was the file that
    // failed, and every table from CD on stays closed in every row.
    QCOMPARE(module.Artista->Active(), !artistaFailed);
    QVERIFY(!module.CD->Active());
    QVERIFY(!module.Retirada->Active());
    QVERIFY(!module.Musica->Active());
}

void BadFiles::ownLogAfterACrashIsRecovered() {
    CollectionFolder folder;
    // The folder that receives the files as a crash leaves them.
    QTemporaryDir crashed;
    {
        TDataModule1 module;
        module.DataModuleCreate();
        module.CD->Append();
        module.CDTitulo->SetAsString(QStringLiteral("Salvo antes da queda"));
        module.CD->Post();
        tables::commitAll();
        // What a crash leaves: the file and its log, not yet merged.
        for (const QString& name : {QStringLiteral("CD.db"), QStringLiteral("CD.db-wal")})
            QVERIFY(QFile::copy(name, crashed.filePath(name)));
    }
    // The other tables are copied unchanged, so the start finds a whole collection in which only
    // CD needs its log.
    for (const catalogue::TableEntry& entry : catalogue::tableEntries())
        if (entry.name != QLatin1String("CD"))
            QVERIFY(QFile::copy(entry.fileName, crashed.filePath(entry.fileName)));
    QDir::setCurrent(crashed.path());
    TDataModule1 module;
    module.DataModuleCreate();
    QVERIFY(module.Musica->Active());
    // One record, with the title written before the copy, shows that the start read the copied
    // log.
    QCOMPARE(module.CD->RecordCount(), 1);
    QCOMPARE(module.CDTitulo->AsString(), QStringLiteral("Salvo antes da queda"));
}

void BadFiles::otherCollatorVersionDropsItsIndexes() {
    CollectionFolder folder;
    {
        TDataModule1 module;
        module.DataModuleCreate();
        // All catalogue indexes are built first, so anything found missing later comes from the
        // stamp change alone.
        for (const catalogue::IndexEntry& index : catalogue::indexEntries()) module.addIndex(index);
        QVERIFY(!module.firstMissingIndex());
    }
    // The collator recorded in CD.db's stamp is changed and nothing else; the other files keep
    // theirs.
    runSql(QStringLiteral("CD.db"), "UPDATE sonorelo_stamp SET collator = '1.0.0.0'");
    TDataModule1 module;
    module.DataModuleCreate();
    // The CD indexes may be mis-ordered under this collator: they count as missing, so the
    // start-up check rebuilds them; the other files keep theirs.
    const auto missing = module.firstMissingIndex();
    QVERIFY(missing);
    QCOMPARE(missing->table, QStringLiteral("CD"));
    for (const char* name : {"iartista", "iartista_titulo", "ititulo", "inumero"})
        QVERIFY(!module.CD->IndexPresent(QLatin1String(name)));
    QVERIFY(module.Musica->IndexPresent(QStringLiteral("imusica")));
    // Adding every index again, as the rebuild does, brings the CD indexes back.
    for (const catalogue::IndexEntry& index : catalogue::indexEntries()) module.addIndex(index);
    QVERIFY(!module.firstMissingIndex());
}

void BadFiles::folderWhoseNameIsNotUtf8() {
    QTemporaryDir parent;
    // The name's bytes are appended raw. They are not valid UTF-8, so the folder must be made and
    // entered through byte-level calls rather than QDir.
    const QByteArray name = QFile::encodeName(parent.path()) + "/cole\xe7\xe3o";  // Latin-1
    QVERIFY(::mkdir(name.constData(), 0755) == 0);
    const QString saved = QDir::currentPath();
    QVERIFY(::chdir(name.constData()) == 0);
    // Tables are created with names relative to the folder just entered.
    for (const catalogue::TableEntry& entry : catalogue::tableEntries())
        tables::createTableFile(entry.fileName, entry.name, entry.fieldDefs());
    {
        TDataModule1 module;
        module.DataModuleCreate();
        QVERIFY(module.Musica->Active());
        module.Artista->Append();
        module.ArtistaArtista->SetAsString(QStringLiteral("Ná"));
        module.Artista->Post();
        tables::commitAll();
        QCOMPARE(module.Artista->RecordCount(), 1);
    }
    // QTemporaryDir cannot name this folder to remove it: empty it here.
    if (DIR* dir = ::opendir(".")) {
        while (const dirent* entry = ::readdir(dir))
            if (entry->d_name[0] != '.') ::unlink(entry->d_name);
        ::closedir(dir);
    }
    // The test returns to the saved folder before removing this one.
    QDir::setCurrent(saved);
    QVERIFY(::rmdir(name.constData()) == 0);
}

QTEST_GUILESS_MAIN(BadFiles)
#include "tst_badfiles.moc"
