// sonorelo-tables' commands over a whole collection: backup and restore, CSV export and import,
// the demo collection. Run as a user runs them, a separate process, except where the disk must
// fill up at a chosen moment.
#include <sys/stat.h>

#include <QDate>
#include <QDir>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

#include "data/catalogue.h"
#include "data/collectionbackup.h"
#include "data/datamodule.h"
#include "platform/files/filehold.h"
#include "platform/tables/collation.h"
#include "platform/tables/filecheck.h"
#include "support/faultvfs.h"
#include "support/sqlfile.h"
#include "toolprocess.h"
#include "tools/console.h"

namespace {

// One answer of an SQL query on a table file, every column of every row joined by "|", rows
// by newlines; read by a connection that knows the program's collation.
QString query(const QString& path, const QString& sql) {
    // Each row's columns are joined by "|" and rows by newlines, so two rows ("1", "text") and
    // ("0", "text") give "1|text\n0|text"; a query with no rows gives an empty string.
    QStringList rows;
    for (const QStringList& row : sqlfile::rows(path, sql, sqlfile::Mode::ReadWrite))
        rows << row.join(QLatin1Char('|'));
    return rows.join(QLatin1Char('\n'));
}

// The record counts of the four tables, in catalogue order.
QString counts(const QString& folder) {
    // One `SELECT count(*)` per table file, joined by spaces in catalogue order, so the demo
    // collection reads "40 250 12 3000".
    QStringList all;
    for (const catalogue::TableEntry& table : catalogue::tableEntries())
        all << query(QDir(folder).filePath(table.fileName),
                     QStringLiteral("SELECT count(*) FROM ") + table.name);
    return all.join(QLatin1Char(' '));
}

// True only when the file opens and every byte is written; an existing file is truncated first.
bool writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           file.write(bytes) == bytes.size();
}

// Writes the four CSV files of the tables into `folder`, each its header row followed by the
// records given for it, in catalogue order.
void writeCsvFiles(const QString& folder, const QList<QByteArray>& records) {
    // `records.value(t)` gives an empty array past the end of the list, so a table with no records
    // given gets only its header row. Each header is the catalogue's field names joined by commas
    // and ended by "\r\n".
    const auto& tables = catalogue::tableEntries();
    for (size_t t = 0; t < tables.size(); ++t) {
        QStringList header;
        for (const catalogue::FieldEntry& field : tables[t].fields) header << field.def.name;
        writeFile(QDir(folder).filePath(tables[t].name + QStringLiteral(".csv")),
                  header.join(QLatin1Char(',')).toUtf8() + "\r\n" + records.value(qsizetype(t)));
    }
}

// The four CSV files of an export, by name.
std::map<QString, QByteArray> csvFiles(const QString& folder) {
    // Keyed by file name in a std::map, so two exports compare equal only when they have the same
    // names with the same bytes.
    std::map<QString, QByteArray> files;
    for (const QString& name : QDir(folder).entryList({QStringLiteral("*.csv")}, QDir::Files))
        files[name] = readAll(QDir(folder).filePath(name));
    return files;
}

// Restores the working directory, which the commands run in process change.
class KeepWorkingDirectory {
  public:
    // The saved path is taken when the object is constructed, so it is the directory current at
    // the start of the enclosing scope.
    ~KeepWorkingDirectory() { QDir::setCurrent(saved_); }

  private:
    QString saved_ = QDir::currentPath();
};

}  // namespace

// All folders live under `scratch_`; `run` and `demo` start the tool as a separate process, while
// a few tests call the tool's commands or the backup code in this process.
class TestCollectionTool : public QObject {
    Q_OBJECT

    QTemporaryDir scratch_;

    // A new folder under the scratch folder.
    QString folder(const QString& name) {
        // mkpath also creates missing parents and succeeds on an existing folder, so a repeated
        // name gives back the same folder.
        const QString path = scratch_.filePath(name);
        QDir().mkpath(path);
        return path;
    }
    // On a mismatch the tool's exit code, stdout and stderr are printed first, so the failing
    // QVERIFY that follows has that context.
    bool run(const QStringList& arguments, int expected = 0) {
        const Result result = runTool(arguments);
        if (result.exitCode != expected) qWarning("%s", qPrintable(report(result)));
        return result.exitCode == expected;
    }
    // The path is not created beforehand; the demo command is given it. An empty string means the
    // command failed, and callers check for that.
    QString demo(const QString& name) {
        const QString path = scratch_.filePath(name);
        return run({QStringLiteral("demo"), path}) ? path : QString();
    }

  private slots:
    // The fault layer is installed once, before any test that uses faultvfs::FailingWrites in this
    // process.
    void initTestCase() {
        QVERIFY(scratch_.isValid());
        faultvfs::install();
    }
    void demoIsASmallRealisticCollection();
    void csvRoundTrip();
    void csvValuesThatNeedCare();
    void badCsvIsRefusedWhole_data();
    void badCsvIsRefusedWhole();
    void importIsAllOrNothingWhenTheDiskFills();
    void backupThenRestoreGivesTheSameRecords();
    void restoreIsRefused_data();
    void restoreIsRefused();
    void newestFiveBackupsKept();
    void backupTakesThePlaceOfOneCutShort();
    void twoBackupsInOneSecond();
};

void TestCollectionTool::demoIsASmallRealisticCollection() {
    const QString dir = demo(QStringLiteral("demo"));
    QVERIFY(!dir.isEmpty());
    // One count per table in catalogue order: artists, CDs, loans, songs.
    QCOMPARE(counts(dir), QStringLiteral("40 250 12 3000"));
    // Besides its exit code, `check` must report nothing as "ausente" on a freshly made demo.
    const Result check = runTool({QStringLiteral("check"), dir});
    QVERIFY2(check.exitCode == 0 && !check.out.contains(QStringLiteral("ausente")),
             qPrintable(report(check)));
    // Every CD has its artist; every song its CD; each loan's CD exists, marked lent, and only
    // those are; some loans are past their return date, none was lent in the future; no two
    // CDs share an artist and title or a number.
    const QDir d(dir);
    const QString cd = d.filePath(QStringLiteral("CD.db"));
    // CD.db is the main file and the other three are attached read-only as schemas a, r and m, so
    // one statement can join across files.
    tables::Connection db(QFile::encodeName(cd), cd, tables::Connection::Mode::ReadOnly);
    for (const auto& [file, schema] :
         {std::pair{"Artista.DB", "a"}, {"Retirada.DB", "r"}, {"Musica.db", "m"}})
        db.attach(QFile::encodeName(d.filePath(QLatin1String(file))), QLatin1String(schema),
                  tables::Connection::Mode::ReadOnly);
    // Only the first row is read, its columns joined by "|"; a query with no rows gives an empty
    // string.
    const auto one = [&db](const QString& sql) {
        tables::Statement statement = db.prepare(sql);
        QStringList row;
        if (statement.step())
            for (int c = 0; c < statement.columnCount(); ++c) row << statement.columnString(c);
        return row.join(QLatin1Char('|'));
    };
    // Dates are compared as ISO text, which orders the same as the dates. "12|4|0|12" means all 12
    // loans join a CD marked lent, 4 are past their return date, none was lent after today, and
    // exactly 12 CDs are marked 'S'. Together with the last query's uniqueness, this means each
    // loan matches one CD.
    const QString joined =
        QStringLiteral(
            "SELECT count(*), sum(Data_Entrega < '%1'), sum(Data_Retirada > '%1'), "
            "(SELECT count(*) FROM CD WHERE Retirada = 'S') FROM r.Retirada l JOIN CD c "
            "ON c.Artista = l.Artista AND c.Titulo = l.Titulo AND c.Retirada = 'S'")
            .arg(QDate::currentDate().toString(Qt::ISODate));
    QCOMPARE(one(joined), QStringLiteral("12|4|0|12"));
    QCOMPARE(one(QStringLiteral("SELECT count(*) FROM CD WHERE Artista NOT IN "
                                "(SELECT Artista FROM a.Artista)")),
             QStringLiteral("0"));
    QCOMPARE(one(QStringLiteral("SELECT count(*) FROM m.Musica s WHERE NOT EXISTS (SELECT 1 "
                                "FROM CD c WHERE c.Artista = s.Artista AND c.Titulo = s.Titulo)")),
             QStringLiteral("0"));
    // 250 distinct artist-title pairs and 250 distinct numbers among the 250 CDs that `counts`
    // found mean none repeats.
    QCOMPARE(one(QStringLiteral("SELECT count(DISTINCT Artista || '|' || Titulo), "
                                "count(DISTINCT Numero) FROM CD")),
             QStringLiteral("250|250"));
}

// The demo is exported, imported into an empty collection and exported again; the two exports must
// match byte for byte.
void TestCollectionTool::csvRoundTrip() {
    const QString source = demo(QStringLiteral("roundtrip-demo"));
    QVERIFY(!source.isEmpty());
    const QString first = scratch_.filePath(QStringLiteral("roundtrip-first"));
    const QString second = scratch_.filePath(QStringLiteral("roundtrip-second"));
    const QString fresh = folder(QStringLiteral("roundtrip-fresh"));
    QVERIFY(run({QStringLiteral("export"), source, first}));
    QVERIFY(run({QStringLiteral("create"), fresh}));
    QVERIFY(run({QStringLiteral("import"), fresh, first}));
    QVERIFY(run({QStringLiteral("export"), fresh, second}));
    const auto before = csvFiles(first);
    // One CSV per table; the map comparison then covers names and bytes.
    QCOMPARE(before.size(), size_t(4));
    QVERIFY(before == csvFiles(second));
    // Header columns follow the catalogue's field order.
    QVERIFY(before.at(QStringLiteral("CD.csv"))
                .startsWith("Titulo,Aquisicao,Artista,Estilo,Retirada,Numero\r\n"));
    // An export refuses to overwrite what is there.
    const Snapshot kept = snapshot(second);
    const Result again = runTool({QStringLiteral("export"), fresh, second});
    QCOMPARE(again.exitCode, 1);
    QVERIFY2(again.err.contains(QLatin1String("nada foi exportado")), qPrintable(report(again)));
    QCOMPARE(snapshot(second), kept);
}

void TestCollectionTool::csvValuesThatNeedCare() {
    // Commas, doubled quotes, a U+FEFF after a doubled quote and one that begins a value, an
    // empty artist (a record of one empty field is written `""`), accents, and 40 characters of
    // which one needs two UTF-16 units: all come back exactly, written as export writes them.
    const QByteArray fortyWithAnEmoji =
        QString(QString(39, QChar(0x00E9)) + QString::fromUcs4(U"\U0001F3B5")).toUtf8();
    const QByteArray artists =
        "Artista\r\n"
        "\"Vírgula, e \"\"aspas\"\"\"\r\n"
        "\"\"\"\xEF\xBB\xBF"
        "Marca\"\r\n"
        "\xEF\xBB\xBF"
        "Inicial\r\n"
        "\"\"\r\n" +
        fortyWithAnEmoji + "\r\n";
    // The first CD has no date and a number "001"; the second has a date and an empty artist,
    // style and number. Exporting must give these bytes back, so "001" and the empty fields keep
    // their form.
    const QByteArray cds =
        "Titulo,Aquisicao,Artista,Estilo,Retirada,Numero\r\n"
        "Sem data,,Vírgula,MPB,N,001\r\n"
        "Com data,2000-02-29,,,S,\r\n";
    const QString in = folder(QStringLiteral("care-in"));
    QVERIFY(writeFile(in + QStringLiteral("/Artista.csv"), artists));
    QVERIFY(writeFile(in + QStringLiteral("/CD.csv"), cds));
    const QString fresh = folder(QStringLiteral("care-fresh"));
    QVERIFY(run({QStringLiteral("create"), fresh}));
    QVERIFY(run({QStringLiteral("import"), fresh, in}));
    // "1|text\n0|text": the empty date is stored as NULL, and the empty artist is stored as text,
    // not NULL.
    QCOMPARE(query(fresh + QStringLiteral("/CD.db"),
                   QStringLiteral("SELECT Aquisicao IS NULL, typeof(Artista) FROM CD")),
             QStringLiteral("1|text\n0|text"));
    const QString out = scratch_.filePath(QStringLiteral("care-out"));
    QVERIFY(run({QStringLiteral("export"), fresh, out}));
    // The record of one empty field has to come back written as `""`, and the quoting of the other
    // values as it was read.
    QCOMPARE(readAll(out + QStringLiteral("/Artista.csv")), artists);
    QCOMPARE(readAll(out + QStringLiteral("/CD.csv")), cds);

    // A spreadsheet's own way of saving: a byte-order mark, bare line feeds, and a blank line
    // at the end.
    const QString lf = folder(QStringLiteral("care-lf"));
    // QByteArray::replace changes `saved` in place; `artists` keeps its "\r\n" line ends.
    QByteArray saved = artists;
    QVERIFY(writeFile(lf + QStringLiteral("/Artista.csv"),
                      "\xEF\xBB\xBF" + saved.replace("\r\n", "\n") + "\n"));
    const QString fresh2 = folder(QStringLiteral("care-fresh2"));
    QVERIFY(run({QStringLiteral("create"), fresh2}));
    QVERIFY(run({QStringLiteral("import"), fresh2, lf}));
    // The byte-order mark before the header is dropped, while the U+FEFF that starts the third
    // value is kept. The final blank line adds no record, so the fifth value is the 40-character
    // name.
    QCOMPARE(query(fresh2 + QStringLiteral("/Artista.DB"),
                   QStringLiteral("SELECT group_concat(Artista, '|') FROM Artista")),
             QStringLiteral("Vírgula, e \"aspas\"|\"\uFEFFMarca|\uFEFFInicial||") +
                 QString::fromUtf8(fortyWithAnEmoji));
}

void TestCollectionTool::badCsvIsRefusedWhole_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("place");
    QTest::addColumn<QString>("why");
    const QByteArray cdHeader = "Titulo,Aquisicao,Artista,Estilo,Retirada,Numero\r\n";
    QTest::newRow("wrong header") << "CD.csv"
                                  << QByteArray("Titulo,Data,Artista,Estilo,Retirada,Numero\r\n")
                                  << "CD.csv, linha 1, coluna 2"
                                  << "o cabeçalho tem 'Data'";
    QTest::newRow("header short") << "Musica.csv" << QByteArray("Artista,Titulo\r\n")
                                  << "Musica.csv, linha 1, coluna 3"
                                  << "falta o campo Musica";
    QTest::newRow("empty file") << "Musica.csv" << QByteArray() << "Musica.csv, linha 1, coluna 1"
                                << "o arquivo está vazio";
    QTest::newRow("41 characters")
        << "CD.csv"
        << cdHeader + "Ok,,A,,N,1\r\nX," + "2001-01-01," + QByteArray(41, 'a') + ",,N,2\r\n"
        << "CD.csv, linha 3, coluna 3"
        << "Artista: 41 caracteres, o campo aceita no máximo 40";
    QTest::newRow("date not AAAA-MM-DD") << "CD.csv" << cdHeader + "T,31/12/1999,A,,N,1\r\n"
                                         << "CD.csv, linha 2, coluna 2"
                                         << "'31/12/1999' não é uma data escrita AAAA-MM-DD";
    QTest::newRow("no such day") << "CD.csv" << cdHeader + "T,2023-02-29,A,,N,1\r\n"
                                 << "CD.csv, linha 2, coluna 2"
                                 << "'2023-02-29' não é uma data do calendário";
    QTest::newRow("stray quote") << "Musica.csv"
                                 << QByteArray("Artista,Titulo,Musica\r\nA,T,Canção \"boa\"\r\n")
                                 << "Musica.csv, linha 2, coluna 3"
                                 << "aspas dentro de um campo";
    QTest::newRow("text after quotes")
        << "Musica.csv" << QByteArray("Artista,Titulo,Musica\r\nA,\"T\"x,M\r\n")
        << "Musica.csv, linha 2, coluna 2"
        << "depois das aspas que fecham";
    QTest::newRow("quote never closed")
        << "Musica.csv" << QByteArray("Artista,Titulo,Musica\r\nA,T,M\r\nB,\"T,M\r\n")
        << "Musica.csv, linha 3, coluna 2"
        << "não é fechado";
    QTest::newRow("Latin-1 byte")
        << "Musica.csv" << QByteArray("Artista,Titulo,Musica\r\nA,T,M\r\n\r\nA,T,Can\xE7\xE3o\r\n")
        << "Musica.csv, linha 4, coluna 3"
        << "o byte 0xE7 não é texto UTF-8";
    QTest::newRow("byte on a second line")
        << "Musica.csv" << QByteArray("Artista,Titulo,Musica\r\nA,T,\"um\r\ndois \xFF\"\r\n")
        << "Musica.csv, linha 3, coluna 3"
        << "o byte 0xFF";
    QTest::newRow("control character")
        << "Musica.csv" << QByteArray("Artista,Titulo,Musica\r\n\r\nA,T,Can") + '\0' + "ção\r\n"
        << "Musica.csv, linha 3, coluna 3"
        << "Musica: o caractere 4 é o caractere de controle U+0000";
    QTest::newRow("lent flag")
        << "CD.csv" << cdHeader + "T,,A,,X,1\r\n"
        << "CD.csv, linha 2, coluna 5"
        << "'X' não é uma marca de empréstimo: use S (emprestado) ou N (disponível)";
    QTest::newRow("field missing") << "Musica.csv" << QByteArray("Artista,Titulo,Musica\r\nA,T\r\n")
                                   << "Musica.csv, linha 2, coluna 3"
                                   << "a linha tem 2 campos, a tabela 3";
}

void TestCollectionTool::badCsvIsRefusedWhole() {
    QFETCH(QString, file);
    QFETCH(QByteArray, content);
    QFETCH(QString, place);
    QFETCH(QString, why);
    // Spaces in the row's tag become dashes, so each data row gets its own input and target
    // folders.
    const QString tag =
        QString::fromLatin1(QTest::currentDataTag()).replace(QLatin1Char(' '), QLatin1Char('-'));
    const QString in = folder(QStringLiteral("bad-in-") + tag);
    // A good file beside the bad one: it is not imported either.
    QVERIFY(writeFile(in + QStringLiteral("/Artista.csv"), "Artista\r\nBoa\r\n"));
    QVERIFY(writeFile(in + QLatin1Char('/') + file, content));
    const QString target = folder(QStringLiteral("bad-target-") + tag);
    QVERIFY(run({QStringLiteral("create"), target}));
    // The snapshot is taken after `create`, so it holds the empty collection's files as they are.
    const Snapshot before = snapshot(target);

    const Result result = runTool({QStringLiteral("import"), target, in});
    QCOMPARE(result.exitCode, 1);
    // The place must be followed by ": " and the reason, and the message must end with "nada foi
    // importado".
    QVERIFY2(result.err.contains(place + QStringLiteral(": ")), qPrintable(report(result)));
    QVERIFY2(result.err.contains(why), qPrintable(report(result)));
    QVERIFY2(result.err.trimmed().endsWith(QLatin1String("nada foi importado")),
             qPrintable(report(result)));
    // An equal snapshot means no file of the target was added, removed, rewritten or changed in
    // mode.
    QVERIFY2(snapshot(target) == before, qPrintable(changes(before, snapshot(target))));
}

void TestCollectionTool::importIsAllOrNothingWhenTheDiskFills() {
    // The disk fills after 0, 1, 2, … writes, until the import goes through: each failed
    // attempt leaves the four tables as they were, one record of the user's in each.
    const QString in = folder(QStringLiteral("full-csv"));
    // The four lists follow catalogue order: 2 artists, 2 CDs, 1 loan and 3 songs. Added to the
    // one record of each that `one` imports first, a complete import gives "3 3 2 4".
    writeCsvFiles(in, {"Ana\r\nBia\r\n", "Um,2001-02-03,Ana,MPB,S,1\r\nDois,,Bia,,N,2\r\n",
                       "2024-01-02,Zé,,2024-02-01,Um,Ana\r\n",
                       "Ana,Um,Primeira\r\nAna,Um,Segunda\r\nBia,Dois,Só\r\n"});
    const QString one = folder(QStringLiteral("full-one"));
    writeCsvFiles(one,
                  {"Minha\r\n", "Meu,,Minha,,N,1\r\n", ",Eu,,,Meu,Minha\r\n", "Minha,Meu,Uma\r\n"});
    int failures = 0;
    // Each attempt uses a new target, so a failed attempt never carries over into the next one.
    for (int writes = 0;; ++writes) {
        QVERIFY2(writes < 2000, "the import never went through");
        const QString target = folder(QStringLiteral("full-target-%1").arg(writes));
        QVERIFY(run({QStringLiteral("create"), target}));
        // The single records are imported by the tool process, outside the fault, so only the
        // second import runs on the filling disk.
        QVERIFY(run({QStringLiteral("import"), target, one}));
        int code = 0;
        {
            KeepWorkingDirectory keep;
            // The fault and the saved working directory last only for this block, so the counts
            // below are read with writes working again.
            faultvfs::FailingWrites full(SQLITE_FULL, writes);
            // The command runs in this process, because the fault layer only acts on SQLite writes
            // made here.
            code = tablestool::importCommand(QFile::encodeName(target), QFile::encodeName(in));
        }
        const QString now = counts(target);
        if (code == tablestool::kSuccess) {
            QCOMPARE(now, QStringLiteral("3 3 2 4"));
            break;
        }
        ++failures;
        QVERIFY2(now == QLatin1String("1 1 1 1"),
                 qPrintable(QStringLiteral("after %1 writes: %2").arg(writes).arg(now)));
    }
    // More than ten refused attempts show the sweep met more than ten write points before the
    // import fitted.
    QVERIFY(failures > 10);
}

void TestCollectionTool::backupThenRestoreGivesTheSameRecords() {
    const QString dir = demo(QStringLiteral("restore-demo"));
    const QString original = scratch_.filePath(QStringLiteral("restore-original"));
    QVERIFY(run({QStringLiteral("export"), dir, original}));
    const Result backup = runTool({QStringLiteral("backup"), dir});
    QVERIFY2(backup.exitCode == 0, qPrintable(report(backup)));
    // The last space-separated word of stdout is taken as the new backup's folder.
    const QString made = backup.out.trimmed().section(QLatin1Char(' '), -1);
    QVERIFY2(QFileInfo(made).isDir() && QFileInfo(made).dir().dirName() == QLatin1String("backup"),
             qPrintable(report(backup)));

    // The collection changes after the backup: a new artist.
    const QString extra = folder(QStringLiteral("restore-extra"));
    QVERIFY(writeFile(extra + QStringLiteral("/Artista.csv"), "Artista\r\nDepois da cópia\r\n"));
    // One artist is added after the backup, so the restored records must lack it.
    QVERIFY(run({QStringLiteral("import"), dir, extra}));
    const QString changed = scratch_.filePath(QStringLiteral("restore-changed"));
    QVERIFY(run({QStringLiteral("export"), dir, changed}));

    // Restored by the backup's name: the records as they were; the collection as it was just
    // before is itself a backup, with the new artist.
    const Result restore = runTool({QStringLiteral("restore"), dir, QFileInfo(made).fileName()});
    QVERIFY2(restore.exitCode == 0, qPrintable(report(restore)));
    // Nothing left beside the files, which keep their logs as the program keeps them.
    QCOMPARE(QDir(dir).entryList(QDir::Files | QDir::Hidden),
             (QStringList{"Artista.DB", "CD.db", "Musica.db", "Retirada.DB"}));
    // After a restore, each file must still be in WAL journal mode.
    for (const catalogue::TableEntry& table : catalogue::tableEntries())
        QCOMPARE(query(QDir(dir).filePath(table.fileName), QStringLiteral("PRAGMA journal_mode")),
                 QStringLiteral("wal"));
    const QString after = scratch_.filePath(QStringLiteral("restore-after"));
    QVERIFY(run({QStringLiteral("export"), dir, after}));
    QVERIFY(csvFiles(after) == csvFiles(original));
    const Result check = runTool({QStringLiteral("check"), dir});
    QVERIFY2(check.exitCode == 0 && !check.out.contains(QStringLiteral("ausente")),
             qPrintable(report(check)));

    // Two backups are expected: the one made above and the one the restore made of the collection
    // just before. The last in name order must hold the changed records.
    const QStringList backups =
        QDir(dir + QStringLiteral("/backup")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    QCOMPARE(backups.size(), 2);
    const QString undo = scratch_.filePath(QStringLiteral("restore-undo"));
    QVERIFY(
        run({QStringLiteral("export"), dir + QStringLiteral("/backup/") + backups.last(), undo}));
    QVERIFY(csvFiles(undo) == csvFiles(changed));
}

// Each row gives the fault to set up and the reason the refusal must quote.
void TestCollectionTool::restoreIsRefused_data() {
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QString>("why");
    QTest::newRow("held by the program")
        << "held" << tables::filemessages::inUse(QStringLiteral("Artista.DB"));
    QTest::newRow("a damaged backup")
        << "damaged" << tables::filemessages::notTableFile(QStringLiteral("Musica.db"));
    QTest::newRow("a file missing from the backup")
        << "missing" << QStringLiteral("CD.db: o arquivo não foi encontrado");
}

void TestCollectionTool::restoreIsRefused() {
    QFETCH(QString, fault);
    QFETCH(QString, why);
    const QString dir = demo(QStringLiteral("refused-") + fault);
    QVERIFY(run({QStringLiteral("backup"), dir}));
    QDir backups(dir + QStringLiteral("/backup"));
    // value(0) gives an empty name when no backup folder exists, which the next check catches.
    const QString name = backups.entryList(QDir::Dirs | QDir::NoDotAndDotDot).value(0);
    QVERIFY(!name.isEmpty());
    const QString from = backups.filePath(name);
    // The module is constructed with the collection folder as the working directory and stays open
    // after that directory is restored, holding the files until `reset` below.
    std::unique_ptr<TDataModule1> program;
    if (fault == QLatin1String("held")) {
        KeepWorkingDirectory keep;
        QDir::setCurrent(dir);
        program = std::make_unique<TDataModule1>();
        program->DataModuleCreate();
    } else if (fault == QLatin1String("damaged")) {
        // 8192 bytes of 'x' stand where Musica.db's contents were.
        QVERIFY(writeFile(from + QStringLiteral("/Musica.db"), QByteArray(8192, 'x')));
    } else {
        QVERIFY(QFile::remove(from + QStringLiteral("/CD.db")));
    }
    // Reading the held files here releases SQLite's own locks (a process's record locks on a
    // file go with any of its descriptors on it that is closed); the program's hold stays.
    const Snapshot before = snapshot(dir);
    const Snapshot backupsBefore = snapshot(backups.path());

    // The refusal must name the reason, end with "nada foi restaurado" and leave both the
    // collection and its backups exactly as snapshotted.
    const Result result = runTool({QStringLiteral("restore"), dir, name});
    QCOMPARE(result.exitCode, 1);
    QVERIFY2(result.err.contains(why), qPrintable(report(result)));
    QVERIFY2(result.err.trimmed().endsWith(QLatin1String("nada foi restaurado")),
             qPrintable(report(result)));
    QVERIFY2(snapshot(dir) == before, qPrintable(changes(before, snapshot(dir))));
    // The program's hold is released before the backup folder is compared.
    program.reset();
    QVERIFY2(snapshot(backups.path()) == backupsBefore,
             qPrintable(changes(backupsBefore, snapshot(backups.path()))));
}

void TestCollectionTool::newestFiveBackupsKept() {
    const QString dir = demo(QStringLiteral("five"));
    const QDir backups(dir + QStringLiteral("/backup"));
    // Six backup-named folders, including a "-2" one for the same second.
    const QStringList old = {"2019-05-01-080000", "2020-01-01-000000", "2021-06-30-235959",
                             "2022-02-02-020202", "2023-03-03-030303", "2023-03-03-030303-2"};
    // "minhas cópias" is not a backup name, and the .txt file below is not a folder; both must
    // survive.
    for (const QString& name : old + QStringList{"minhas cópias"}) QVERIFY(backups.mkpath(name));
    QVERIFY(writeFile(backups.filePath(QStringLiteral("2018-01-01-000000.txt")), "nota"));

    const Result backup = runTool({QStringLiteral("backup"), dir});
    QVERIFY2(backup.exitCode == 0, qPrintable(report(backup)));
    QStringList left = backups.entryList(QDir::AllEntries | QDir::NoDotAndDotDot, QDir::Name);
    const QString made = QFileInfo(backup.out.trimmed().section(QLatin1Char(' '), -1)).fileName();
    // After the new backup, the two oldest backup-named folders (2019 and 2020) are gone, leaving
    // five with the new one; the other entries stay. The list is in name order.
    QCOMPARE(left,
             (QStringList{"2018-01-01-000000.txt", "2021-06-30-235959", "2022-02-02-020202",
                          "2023-03-03-030303", "2023-03-03-030303-2", made, "minhas cópias"}));

    // A backup that cannot be made leaves nothing behind and says where and why: here a file
    // stands where the backups go.
    const QString other = demo(QStringLiteral("five-blocked"));
    // A regular file occupies the path where the backup folder would be.
    QVERIFY(writeFile(other + QStringLiteral("/backup"), "não sou uma pasta"));
    const Snapshot before = snapshot(other);
    const Result blocked = runTool({QStringLiteral("backup"), other});
    QCOMPARE(blocked.exitCode, 1);
    // The message uses the canonical path of the collection.
    QVERIFY2(blocked.err.contains(QStringLiteral("A cópia de segurança em %1/backup não foi feita: "
                                                 "%1/backup existe e não é uma pasta")
                                      .arg(QDir(other).canonicalPath())),
             qPrintable(report(blocked)));
    QCOMPARE(snapshot(other), before);
}

// What a killed backup left (its provisional folder, under today's name or the name an earlier
// version gave it) is removed by the next backup; a provisional folder that a backup at work
// holds is left to it.
void TestCollectionTool::backupTakesThePlaceOfOneCutShort() {
    const QString dir = demo(QStringLiteral("cut-short"));
    const QDir backups(dir + QStringLiteral("/backup"));
    // Two leftovers with a provisional name and one that will be held, each holding a Musica.db of
    // 4096 'x' bytes.
    for (const char* left : {".parcial-Ab12Cd", "2025-03-07-154210.parcial", ".parcial-AtWork"}) {
        QVERIFY(QDir().mkpath(backups.filePath(QLatin1String(left))));
        QVERIFY(writeFile(backups.filePath(QLatin1String(left)) + QStringLiteral("/Musica.db"),
                          QByteArray(4096, 'x')));
    }
    // An exclusive hold on the folder, taken as a running backup would hold it, kept until the
    // test ends.
    const files::FileHold atWork = files::FileHold::take(
        QFile::encodeName(backups.filePath(QStringLiteral(".parcial-AtWork"))),
        files::FileHold::Kind::Exclusive);
    QVERIFY(atWork.held());
    const Result backup = runTool({QStringLiteral("backup"), dir});
    QVERIFY2(backup.exitCode == 0, qPrintable(report(backup)));
    QStringList left = backups.entryList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot);
    // The held provisional folder and the new backup remain. ".parcial-AtWork" comes first because
    // '.' sorts before digits, and QDir::Hidden is needed to list it.
    QCOMPARE(left.size(), 2);
    QCOMPARE(left.front(), QStringLiteral(".parcial-AtWork"));
    QVERIFY(collectionbackup::isBackupName(left.back()));
}

// Two backups made in the same second both succeed, under two names, also where a backup of
// that second was killed before.
void TestCollectionTool::twoBackupsInOneSecond() {
    // This runs collectionbackup::make in this process, with the working directory set to the
    // folder, so "backup/" paths are relative to it.
    const QString dir = folder(QStringLiteral("same-second"));
    KeepWorkingDirectory keep;
    QDir::setCurrent(dir);
    const QDateTime when(QDate(2026, 12, 13), QTime(10, 20, 30));
    // The leftover provisional folder has the very name that second's backup would use.
    QVERIFY(QDir().mkpath(QStringLiteral("backup/2026-12-13-102030.parcial")));
    QVERIFY(writeFile(QStringLiteral("backup/2026-12-13-102030.parcial/Artista.DB"), "x"));
    const auto copy = [](const catalogue::TableEntry&, const QByteArray& target) {
        QFile file(QFile::decodeName(target));
        QVERIFY(file.open(QIODevice::WriteOnly));
    };
    // Both calls use the same time: the first takes the plain name and the second gets "-2".
    const QString first = collectionbackup::make(copy, when);
    const QString second = collectionbackup::make(copy, when);
    QCOMPARE(QFileInfo(first).fileName(), QStringLiteral("2026-12-13-102030"));
    QCOMPARE(QFileInfo(second).fileName(), QStringLiteral("2026-12-13-102030-2"));
    // One file per catalogue table in the second backup.
    QCOMPARE(QDir(second).entryList(QDir::Files).size(), 4);
    // The provisional folder is gone, and only the two backups are left.
    QCOMPARE(
        QDir(QStringLiteral("backup")).entryList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot),
        (QStringList{"2026-12-13-102030", "2026-12-13-102030-2"}));
}

QTEST_GUILESS_MAIN(TestCollectionTool)
#include "tst_collectiontool.moc"
