// What a crash leaves, and what the tool and the program make of it. The crash states are made
// deterministically: a test build of the tool ends its process at a chosen write (as a kill
// would), or SQLite's writes fail at a chosen moment in this process. Whatever the moment, the
// collection opens, `check` tells what the program will see without changing anything, and the
// commands that copy or export the collection give only what was committed.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest>
#include <algorithm>
#include <map>

#include "data/catalogue.h"
#include "data/datamodule.h"
#include "platform/files/filehold.h"
#include "platform/tables/commitscheduler.h"
#include "platform/tables/filecheck.h"
#include "platform/tables/logfiles.h"
#include "platform/tables/table.h"
#include "support/faultvfs.h"
#include "support/foldercopy.h"
#include "support/sqlfile.h"
#include "toolprocess.h"
#include "tools/console.h"

namespace {

using Counts = std::vector<qint64>;  // records of Artista, CD, Retirada, Musica

QString shown(const Counts& counts) {
    QStringList all;
    for (qint64 count : counts) all << QString::number(count);
    return all.join(QLatin1Char(' '));
}

// The tool's test build, ended at write `writes` + 1; a negative `writes` runs it through.
Result runCrashing(const QStringList& arguments, int writes) {
    return runProgram(QStringLiteral(CRASHING_TOOL_PATH), arguments, writes);
}

// How many writes a command makes when nothing stops it.
int writesOf(const QStringList& arguments) { return writesMade(runCrashing(arguments, -1)); }

// The counts `check` printed ("CD.db: 12 registros"), in catalogue order; empty when one is
// missing.
Counts checkedCounts(const QString& out) {
    Counts counts;
    for (const catalogue::TableEntry& table : catalogue::tableEntries()) {
        const QRegularExpressionMatch match =
            QRegularExpression(QRegularExpression::escape(table.fileName) +
                               QStringLiteral(": (\\d+) registros?"))
                .match(out);
        if (!match.hasMatch()) return {};
        counts.push_back(match.captured(1).toLongLong());
    }
    return counts;
}

// The counts the program sees when it opens the folder, as it would at its next start.
Counts programCounts(const QString& folder) {
    const QString saved = QDir::currentPath();
    QDir::setCurrent(folder);
    Counts counts;
    {
        TDataModule1 module;
        module.DataModuleCreate();
        for (tables::Table* table : {module.Artista, module.CD, module.Retirada, module.Musica})
            counts.push_back(table->RecordCount());
    }
    QDir::setCurrent(saved);
    return counts;
}

// The records an export wrote: the lines of each CSV file but its header.
Counts exportedCounts(const QString& out) {
    Counts counts;
    for (const catalogue::TableEntry& table : catalogue::tableEntries())
        counts.push_back(
            readAll(QDir(out).filePath(table.name + QStringLiteral(".csv"))).count('\n') - 1);
    return counts;
}

bool anyHotJournal(const QString& folder) {
    for (const catalogue::TableEntry& table : catalogue::tableEntries())
        if (tables::logfiles::hasHotJournal(
                QFile::encodeName(QDir(folder).filePath(table.fileName))))
            return true;
    return false;
}

bool writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           file.write(bytes) == bytes.size();
}

// CSV files for an import: `n` records of each table, their names ending in `tag`.
void writeCsv(const QString& folder, int n, const QString& tag) {
    QDir().mkpath(folder);
    QByteArray artists = "Artista\r\n", cds = "Titulo,Aquisicao,Artista,Estilo,Retirada,Numero\r\n",
               loans = "Data_Retirada,Responsavel,Telefone,Data_Entrega,Titulo,Artista\r\n",
               songs = "Artista,Titulo,Musica\r\n";
    for (int i = 0; i < n; ++i) {
        const QByteArray name = QStringLiteral("Artista %1 %2").arg(i).arg(tag).toUtf8();
        artists += name + "\r\n";
        cds += "Disco " + QByteArray::number(i) + ",2020-01-0" + QByteArray::number(i % 9 + 1) +
               "," + name + ",MPB,N," + QByteArray::number(i) + "\r\n";
        loans += "2024-05-01,Zé,(11)1234-5678,2024-05-15,Disco " + QByteArray::number(i) + "," +
                 name + "\r\n";
        songs +=
            name + ",Disco " + QByteArray::number(i) + ",Canção " + QByteArray::number(i) + "\r\n";
    }
    QVERIFY(writeFile(folder + QStringLiteral("/Artista.csv"), artists));
    QVERIFY(writeFile(folder + QStringLiteral("/CD.csv"), cds));
    QVERIFY(writeFile(folder + QStringLiteral("/Retirada.csv"), loans));
    QVERIFY(writeFile(folder + QStringLiteral("/Musica.csv"), songs));
}

// Everything a crash state must keep to: `check` changes nothing, says so when a write was
// interrupted, and counts what the program then sees, which is `before` or `after` whole.
void judgeCrashState(const QString& dir, const Counts& before, const Counts& after,
                     const QString& moment, bool& sawInterrupted) {
    const bool interrupted = anyHotJournal(dir);
    sawInterrupted = sawInterrupted || interrupted;
    const Snapshot untouched = snapshot(dir);
    const Result check = runTool({QStringLiteral("check"), dir});
    QVERIFY2(snapshot(dir) == untouched, qPrintable(moment + changes(untouched, snapshot(dir))));
    QVERIFY2(check.exitCode == 0, qPrintable(moment + report(check)));
    QVERIFY2(!interrupted || check.out.contains(QStringLiteral(
                                 "uma gravação foi interrompida; o programa a desfaz ao abrir")),
             qPrintable(moment + report(check)));
    const Counts checked = checkedCounts(check.out);
    QVERIFY2(checked == before || checked == after,
             qPrintable(moment + shown(checked) + QLatin1Char('\n') + report(check)));
    QCOMPARE(programCounts(dir), checked);
}

}  // namespace

class CrashStates : public QObject {
    Q_OBJECT

  private:
    QTemporaryDir scratch_;
    int folders_ = 0;

    QString folder(const QString& name) {
        const QString path = scratch_.filePath(name + QString::number(++folders_));
        QDir().mkpath(path);
        return path;
    }

    // A collection of the four files holding `n` records of each table.
    QString collection(const QString& name, int n) {
        const QString dir = folder(name);
        const QString in = folder(name + QStringLiteral("-csv"));
        writeCsv(in, n, name);
        if (runTool({QStringLiteral("create"), dir}).exitCode != 0 ||
            runTool({QStringLiteral("import"), dir, in}).exitCode != 0)
            qFatal("the collection %s could not be made", qPrintable(name));
        // With its search structures, as the program's first start makes them: every crash
        // state is then also checked for an index that says what the records say.
        const QString saved = QDir::currentPath();
        QDir::setCurrent(dir);
        for (const catalogue::SearchEntry& search : catalogue::searchEntries()) {
            tables::Table table;
            table.SetTableName(catalogue::tableEntry(search.table).fileName);
            table.SetExclusive(true);
            table.Open();
            table.AddSearch(search.fields);
            tables::commitAll();
            table.Close();
        }
        QDir::setCurrent(saved);
        return dir;
    }

  private slots:
    void initTestCase() {
        QVERIFY(scratch_.isValid());
        faultvfs::install();
    }
    void importCutShortAtAnyWrite();
    void restoreCutShortAtAnyWrite();
    void mergeOfTheLogStoppedAfterItsFirstPage();
    void demoOnADiskThatFills();
    void logBesideALinkedFile();
    void logOnAMediumThatCannotBeWritten();
    void outputsToAFullDisk_data();
    void outputsToAFullDisk();
    void killedOutputsRemovedByTheNextRun_data();
    void killedOutputsRemovedByTheNextRun();
    void fullDiskAtEachWriteIsSaidSo_data();
    void fullDiskAtEachWriteIsSaidSo();
};

// A kill at any moment of an import leaves the four files as they were or all four with the
// records: never some of them. Every tool then sees what the program will see.
void CrashStates::importCutShortAtAnyWrite() {
    const QString base = collection(QStringLiteral("import-base"), 3);
    QCOMPARE(runTool({QStringLiteral("check"), base}).out.count(QStringLiteral("busca presente")),
             qsizetype(catalogue::searchEntries().size()));
    const QString in = folder(QStringLiteral("import-csv"));
    writeCsv(in, 2, QStringLiteral("novo"));
    const Counts before{3, 3, 3, 3}, after{5, 5, 5, 5};
    const QString measure = folder(QStringLiteral("import-measure"));
    copyFolder(base, measure);
    const int writes = writesOf({QStringLiteral("import"), measure, in});
    QVERIFY(writes > 0);
    bool sawInterrupted = false;
    for (int n = 0; n < writes; ++n) {
        const QString moment = QStringLiteral("crash at write %1 of %2:\n").arg(n + 1).arg(writes);
        const QString dir = folder(QStringLiteral("import-crash"));
        copyFolder(base, dir);
        const Result crashed = runCrashing({QStringLiteral("import"), dir, in}, n);
        QVERIFY2(crashed.exitCode == faultvfs::kCrashed, qPrintable(moment + report(crashed)));
        // Every few moments, the copies the tool makes of the crash state as well: a backup and
        // an export hold what was committed, and the backup passes the check.
        if (n % 4 == 0) {
            const QString copy = folder(QStringLiteral("import-copy"));
            copyFolder(dir, copy);
            const QString out = folder(QStringLiteral("import-out")) + QStringLiteral("/csv");
            const Result exported = runTool({QStringLiteral("export"), copy, out});
            QVERIFY2(exported.exitCode == 0, qPrintable(moment + report(exported)));
            const Counts csv = exportedCounts(out);
            QVERIFY2(csv == before || csv == after, qPrintable(moment + shown(csv)));
            const Result backup = runTool({QStringLiteral("backup"), copy});
            QVERIFY2(backup.exitCode == 0, qPrintable(moment + report(backup)));
            const QString made =
                backup.out.section(QStringLiteral("cópia de segurança feita em "), 1).trimmed();
            const Result checked = runTool({QStringLiteral("check"), made});
            QVERIFY2(checked.exitCode == 0 && checkedCounts(checked.out) == csv,
                     qPrintable(moment + report(checked)));
        }
        judgeCrashState(dir, before, after, moment, sawInterrupted);
    }
    // The sweep went through the moments when the journals were on the disk.
    QVERIFY(sawInterrupted);
}

// A kill at any moment of a restore leaves the collection as it was or as the backup holds it,
// all four files alike; a backup the kill cut short is removed by the next one.
void CrashStates::restoreCutShortAtAnyWrite() {
    const QString base = collection(QStringLiteral("restore-base"), 2);
    QVERIFY(runTool({QStringLiteral("backup"), base}).exitCode == 0);
    const QString backupName = QDir(base + QStringLiteral("/backup"))
                                   .entryList(QDir::Dirs | QDir::NoDotAndDotDot)
                                   .value(0);
    const QString more = folder(QStringLiteral("restore-csv"));
    writeCsv(more, 3, QStringLiteral("depois"));
    QVERIFY(runTool({QStringLiteral("import"), base, more}).exitCode == 0);
    const Counts current{5, 5, 5, 5}, backedUp{2, 2, 2, 2};

    const QString measure = folder(QStringLiteral("restore-measure"));
    copyFolder(base, measure);
    const int writes = writesOf({QStringLiteral("restore"), measure, backupName});
    const QString measureBackup = folder(QStringLiteral("restore-measure-backup"));
    copyFolder(base, measureBackup);
    const int backupWrites = writesOf({QStringLiteral("backup"), measureBackup});
    QVERIFY(writes > backupWrites && backupWrites > 0);
    bool sawInterrupted = false;
    // The backup made first, every few writes; the restore's own transaction, every write.
    for (int n = 0; n < writes; n += n < backupWrites ? 7 : 1) {
        const QString moment = QStringLiteral("crash at write %1 of %2:\n").arg(n + 1).arg(writes);
        const QString dir = folder(QStringLiteral("restore-crash"));
        copyFolder(base, dir);
        const Result crashed = runCrashing({QStringLiteral("restore"), dir, backupName}, n);
        QVERIFY2(crashed.exitCode == faultvfs::kCrashed, qPrintable(moment + report(crashed)));
        judgeCrashState(dir, current, backedUp, moment, sawInterrupted);
        if (n < backupWrites) {
            // The next backup takes the place of the one cut short.
            QVERIFY(runTool({QStringLiteral("backup"), dir}).exitCode == 0);
            const QStringList left =
                QDir(dir + QStringLiteral("/backup"))
                    .entryList({QStringLiteral(".parcial*")}, QDir::Dirs | QDir::Hidden);
            QVERIFY2(left.isEmpty(), qPrintable(moment + left.join(QLatin1Char(' '))));
        }
    }
    QVERIFY(sawInterrupted);
}

// A crash while the log was being merged into the file (after the first page was written, the
// header counting the pages to come) leaves the file shorter than its header says, its last
// pages still in its log: whole, as SQLite reads it, and so for the program and `check`.
void CrashStates::mergeOfTheLogStoppedAfterItsFirstPage() {
    const QString dir = folder(QStringLiteral("merge"));
    QVERIFY(runTool({QStringLiteral("create"), dir}).exitCode == 0);
    const QString musica = dir + QStringLiteral("/Musica.db");
    {
        tables::Connection db(QFile::encodeName(musica), musica,
                              tables::Connection::Mode::ReadWrite);
        db.execute(QStringLiteral("PRAGMA wal_autocheckpoint = 0"));
        db.execute(QStringLiteral(
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 3000) "
            "INSERT INTO Musica SELECT 'Artista ' || (i % 40), 'Disco ' || (i % 250), "
            "'Canção número ' || i FROM n"));
        {
            faultvfs::FailingWrites stopped(SQLITE_IOERR, 1);
            QVERIFY_THROWS_EXCEPTION(tables::TableError,
                                     db.execute(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)")));
        }
        // What the crash left on the disk stays there: nothing more is merged.
        db.setMergeLogOnClose(false);
        db.close();
    }
    // The state the crash leaves: the header counts pages the file does not have yet.
    QFile file(musica);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray header = file.read(100);
    const qint64 pageSize = (quint8(header[16]) << 8) | quint8(header[17]);
    const qint64 pages = qFromBigEndian<quint32>(header.constData() + 28);
    QVERIFY2(file.size() < pages * pageSize,
             qPrintable(QStringLiteral("%1 < %2").arg(file.size()).arg(pages * pageSize)));

    const tables::FileReport inspected = tables::inspectTableFile(
        QFile::encodeName(musica), QStringLiteral("Musica.db"),
        {QStringLiteral("Musica"),
         {QStringLiteral("Artista"), QStringLiteral("Titulo"), QStringLiteral("Musica")},
         {}});
    QVERIFY2(inspected.fault == tables::FileFault::None, qPrintable(inspected.message));
    const Result check = runTool({QStringLiteral("check"), dir});
    QVERIFY2(check.exitCode == 0, qPrintable(report(check)));
    QCOMPARE(checkedCounts(check.out), (Counts{0, 0, 0, 3000}));
    QCOMPARE(programCounts(dir), (Counts{0, 0, 0, 3000}));
    QVERIFY(sqlfile::column(musica, QStringLiteral("PRAGMA integrity_check"),
                            sqlfile::Mode::ReadWrite) == QStringList{QStringLiteral("ok")});
}

// The demo written on a disk that fills at any moment: either it is refused and nothing of it
// is left, or it says it wrote the collection and the collection passes the check.
void CrashStates::demoOnADiskThatFills() {
    const QString measure = folder(QStringLiteral("demo-measure"));
    const int writes = writesOf({QStringLiteral("demo"), measure});
    QVERIFY(writes > 0);
    int refused = 0, written = 0;
    for (int n = 0; n < writes; n += writes / 30 + 1) {
        const QString moment =
            QStringLiteral("disk full at write %1 of %2:\n").arg(n + 1).arg(writes);
        const QString dir = folder(QStringLiteral("demo-full"));
        int status = -1;
        {
            const QString saved = QDir::currentPath();
            faultvfs::FailingWrites full(SQLITE_FULL, n);
            status = tablestool::demoCommand(QFile::encodeName(dir));
            QDir::setCurrent(saved);
        }
        const QStringList left =
            QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
        if (status != 0) {
            ++refused;
            QVERIFY2(left.isEmpty(), qPrintable(moment + left.join(QLatin1Char(' '))));
            continue;
        }
        ++written;
        const Result check = runTool({QStringLiteral("check"), dir});
        QVERIFY2(check.exitCode == 0 && checkedCounts(check.out) == (Counts{40, 250, 12, 3000}),
                 qPrintable(moment + report(check)));
    }
    QVERIFY(refused > 0);
}

// A table file that is a link to a file elsewhere: its log lies beside the file the link names,
// where SQLite puts it, and the tools read it there.
void CrashStates::logBesideALinkedFile() {
    const QString dir = folder(QStringLiteral("linked"));
    const QString elsewhere = folder(QStringLiteral("linked-target"));
    QVERIFY(runTool({QStringLiteral("create"), dir}).exitCode == 0);
    QVERIFY(QFile::rename(dir + QStringLiteral("/CD.db"), elsewhere + QStringLiteral("/CD.db")));
    QVERIFY(QFile::link(elsewhere + QStringLiteral("/CD.db"), dir + QStringLiteral("/CD.db")));
    {
        // 55 CDs committed to the log, not merged, as a crash leaves them.
        const QString cd = dir + QStringLiteral("/CD.db");
        tables::Connection db(QFile::encodeName(cd), cd, tables::Connection::Mode::ReadWrite);
        db.execute(QStringLiteral(
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 55) "
            "INSERT INTO CD SELECT 'Disco ' || i, NULL, 'Artista', '', 'N', i FROM n"));
        db.setMergeLogOnClose(false);
        db.close();
    }
    QVERIFY(QFileInfo::exists(elsewhere + QStringLiteral("/CD.db-wal")));
    const Result check = runTool({QStringLiteral("check"), dir});
    QVERIFY2(check.exitCode == 0 && checkedCounts(check.out) == (Counts{0, 55, 0, 0}),
             qPrintable(report(check)));
    const Result backup = runTool({QStringLiteral("backup"), dir});
    QVERIFY2(backup.exitCode == 0, qPrintable(report(backup)));
    const QString made =
        backup.out.section(QStringLiteral("cópia de segurança feita em "), 1).trimmed();
    QCOMPARE(
        sqlfile::number(made + QStringLiteral("/CD.db"), QStringLiteral("SELECT count(*) FROM CD")),
        55);
    QCOMPARE(programCounts(dir), (Counts{0, 55, 0, 0}));
}

// A collection on a medium this user cannot write, whose songs are still in their log: an
// export reads them there (through a private copy), never an empty success.
void CrashStates::logOnAMediumThatCannotBeWritten() {
    const QString setpriv = QStandardPaths::findExecutable(QStringLiteral("setpriv"));
    if (::getuid() == 0 && setpriv.isEmpty()) QSKIP("setpriv is needed to read as another user");
    QTemporaryDir root;
    ::chmod(QFile::encodeName(root.path()).constData(), 0755);
    const QString dir = root.filePath(QStringLiteral("somente-leitura"));
    QDir().mkpath(dir);
    QVERIFY(runTool({QStringLiteral("create"), dir}).exitCode == 0);
    {
        const QString musica = dir + QStringLiteral("/Musica.db");
        tables::Connection db(QFile::encodeName(musica), musica,
                              tables::Connection::Mode::ReadWrite);
        db.execute(
            QStringLiteral("INSERT INTO Musica VALUES ('Ana', 'Disco', 'Canção 1'), "
                           "('Ana', 'Disco', 'Canção 2')"));
        db.setMergeLogOnClose(false);
        db.close();
    }
    QVERIFY(QFileInfo::exists(dir + QStringLiteral("/Musica.db-wal")));
    for (const QString& name : QDir(dir).entryList(QDir::Files))
        ::chmod(QFile::encodeName(QDir(dir).filePath(name)).constData(), 0444);
    ::chmod(QFile::encodeName(dir).constData(), 0555);
    const QString out = root.filePath(QStringLiteral("saida"));
    QDir().mkpath(out);
    ::chmod(QFile::encodeName(out).constData(), 0777);
    const Snapshot before = snapshot(dir);
    // The superuser writes anywhere: the export runs as a user who cannot.
    const Result exported =
        ::getuid() == 0
            ? runProgram(setpriv, {QStringLiteral("--reuid=65534"), QStringLiteral("--regid=65534"),
                                   QStringLiteral("--clear-groups"), QStringLiteral(TOOL_PATH),
                                   QStringLiteral("export"), dir, out + QStringLiteral("/csv")})
            : runTool({QStringLiteral("export"), dir, out + QStringLiteral("/csv")});
    ::chmod(QFile::encodeName(dir).constData(), 0755);
    QVERIFY2(exported.exitCode == 0, qPrintable(report(exported)));
    QCOMPARE(snapshot(dir), before);
    QCOMPARE(readAll(out + QStringLiteral("/csv/Musica.csv")),
             QByteArray("Artista,Titulo,Musica\r\nAna,Disco,Canção 1\r\nAna,Disco,Canção 2\r\n"));
}

// An output that does not fit on the disk: the tool says so in the user's words and fails, a
// file that was there under that name stays as it was, and nothing else is left.
void CrashStates::outputsToAFullDisk_data() {
    QTest::addColumn<QStringList>("command");  // %DIR% the collection, %OUT% the output folder
    QTest::addColumn<QString>("target");       // the file that does not fit
    QTest::addColumn<QByteArray>("there");     // what was there under its name before, if any
    QTest::newRow("print over a PDF")
        << QStringList{"print", "musicas", "%DIR%", "%OUT%/musicas.pdf"}
        << QStringLiteral("musicas.pdf") << QByteArray("the listing printed before");
    QTest::newRow("export") << QStringList{"export", "%DIR%", "%OUT%"}
                            << QStringLiteral("Musica.csv") << QByteArray();
}

void CrashStates::outputsToAFullDisk() {
    QFETCH(QStringList, command);
    QFETCH(QString, target);
    QFETCH(QByteArray, there);
    const QString prlimit = QStandardPaths::findExecutable(QStringLiteral("prlimit"));
    if (prlimit.isEmpty()) QSKIP("prlimit is needed to limit the size of the files written");
    const QString dir = folder(QStringLiteral("full"));
    QVERIFY(runTool({QStringLiteral("demo"), dir}).exitCode == 0);
    const QString out = folder(QStringLiteral("full-out"));
    if (!there.isEmpty()) QVERIFY(writeFile(out + QLatin1Char('/') + target, there));
    const Snapshot before = snapshot(out);
    command.replaceInStrings(QStringLiteral("%DIR%"), dir);
    command.replaceInStrings(QStringLiteral("%OUT%"), out);
    // Past the limit a write fails as on a full disk (the signal that would end the process is
    // ignored, here and so in the child).
    ::signal(SIGXFSZ, SIG_IGN);
    const Result written = runProgram(
        prlimit,
        QStringList{QStringLiteral("--fsize=100000"), QStringLiteral(TOOL_PATH)} + command);
    ::signal(SIGXFSZ, SIG_DFL);
    QCOMPARE(written.exitCode, 1);
    QVERIFY2(written.err.contains(target + QStringLiteral(": o disco está cheio")),
             qPrintable(report(written)));
    QVERIFY2(written.out.isEmpty(), qPrintable(report(written)));
    QVERIFY2(snapshot(out) == before, qPrintable(changes(before, snapshot(out))));
}

// An export and a print killed while they write leave their hidden temporary files in the output
// folder (a kill gives no chance to remove them). The next export or print there removes them:
// only the program's own names, held by no run alive and unchanged for a minute; a foreign
// hidden file, a fresh one of the program's name (a run that holds nothing, an older version's,
// may still be writing it) and one a run alive holds are kept.
void CrashStates::killedOutputsRemovedByTheNextRun_data() {
    QTest::addColumn<QStringList>("command");  // %DIR% the collection, %OUT% the output folder
    QTest::addColumn<QString>("target");       // the file being written when the kill comes
    QTest::newRow("export") << QStringList{"export", "%DIR%", "%OUT%"}
                            << QStringLiteral("Musica.csv");
    QTest::newRow("print") << QStringList{"print", "musicas", "%DIR%", "%OUT%/musicas.pdf"}
                           << QStringLiteral("musicas.pdf");
}

void CrashStates::killedOutputsRemovedByTheNextRun() {
    QFETCH(QStringList, command);
    QFETCH(QString, target);
    const QString dir = folder(QStringLiteral("killed"));
    QVERIFY(runTool({QStringLiteral("demo"), dir}).exitCode == 0);
    const auto on = [&](const QString& out) {
        QStringList arguments = command;
        arguments.replaceInStrings(QStringLiteral("%DIR%"), dir);
        arguments.replaceInStrings(QStringLiteral("%OUT%"), out);
        return arguments;
    };
    const int writes = writesOf(on(folder(QStringLiteral("killed-measure"))));
    QVERIFY(writes > 2);
    // Killed just before its last write but one: its last file is half written.
    const QString out = folder(QStringLiteral("killed-out"));
    const Result killed = runCrashing(on(out), writes - 2);
    QCOMPARE(killed.exitCode, faultvfs::kCrashed);
    const auto temporaries = [&out] {
        return QDir(out).entryList({QStringLiteral(".*.sonorelo-*")}, QDir::Files | QDir::Hidden,
                                   QDir::Name);
    };
    const QStringList left = temporaries();
    QVERIFY2(!left.isEmpty(), "the kill left no temporary file");
    QVERIFY(!QFileInfo::exists(out + QLatin1Char('/') + target));
    QVERIFY2(std::any_of(
                 left.begin(), left.end(),
                 [&](const QString& name) { return name.startsWith(QLatin1Char('.') + target); }),
             qPrintable(left.join(QLatin1Char(' '))));
    const auto setAge = [&out](const QString& name, int seconds) {
        const QByteArray path = QFile::encodeName(out + QLatin1Char('/') + name);
        struct timespec times[2];
        ::clock_gettime(CLOCK_REALTIME, &times[0]);
        times[0].tv_sec -= seconds;
        times[1] = times[0];
        return ::utimensat(AT_FDCWD, path.constData(), times, 0) == 0;
    };
    // As a kill two minutes ago leaves them.
    constexpr int kOld = 120;
    for (const QString& name : left) QVERIFY(setAge(name, kOld));
    // Besides them: another program's hidden file of the same shape, a fresh one of the
    // program's own name, and an old one a run alive holds.
    const QString foreign = QStringLiteral(".planilha.ods.Ab12Cd");
    const QString fresh = QLatin1Char('.') + target + QStringLiteral(".sonorelo-Fresh1");
    const QString held = QStringLiteral(".CD.csv.sonorelo-Vivo12");
    for (const QString& name : {foreign, fresh, held}) {
        QVERIFY(writeFile(out + QLatin1Char('/') + name, "parte"));
        if (name != fresh) QVERIFY(setAge(name, kOld));
    }
    const files::FileHold alive = files::FileHold::take(
        QFile::encodeName(out + QLatin1Char('/') + held), files::FileHold::Kind::Exclusive, 0);
    QVERIFY(alive.held());

    const Result again = runTool(on(out));
    QVERIFY2(again.exitCode == 0, qPrintable(report(again)));
    QVERIFY(QFileInfo::exists(out + QLatin1Char('/') + target));
    QCOMPARE(temporaries(), QStringList({held, fresh}));
    QVERIFY(QFileInfo::exists(out + QLatin1Char('/') + foreign));
}

// The disk fills up at each write in turn that a command makes through SQLite, as the system
// says it (no room left, ENOSPC, which SQLite's own VFS calls a full disk, or a log index that
// cannot grow; a file past its size limit, EFBIG, which it calls an I/O error): the command
// fails saying "o disco está cheio" of the file, once, and nothing else in the user's words.
void CrashStates::fullDiskAtEachWriteIsSaidSo_data() {
    QTest::addColumn<QStringList>(
        "command");                       // %DIR% the collection, %IN% CSV files, %OUT% a folder
    QTest::addColumn<QString>("as");      // how the system says the disk is full
    QTest::addColumn<QString>("suffix");  // what the command adds to the sentence
    const QStringList print{"print", "musicas", "%DIR%", "%OUT%/musicas.pdf"};
    const QStringList import{"import", "%DIR%", "%IN%"};
    const QString nothingImported = QStringLiteral("; nada foi importado");
    QTest::newRow("print, no room left") << print << QStringLiteral("enospc") << QString();
    QTest::newRow("print, past the size limit") << print << QStringLiteral("efbig") << QString();
    QTest::newRow("import, no room left") << import << QStringLiteral("enospc") << nothingImported;
    QTest::newRow("import, past the size limit")
        << import << QStringLiteral("efbig") << nothingImported;
}

void CrashStates::fullDiskAtEachWriteIsSaidSo() {
    QFETCH(QStringList, command);
    QFETCH(QString, as);
    QFETCH(QString, suffix);
    const QString base = folder(QStringLiteral("full-base"));
    QVERIFY(runTool({QStringLiteral("demo"), base}).exitCode == 0);
    const QString in = folder(QStringLiteral("full-csv"));
    writeCsv(in, 3, QStringLiteral("cheio"));
    const auto fill = [&](QStringList arguments, const QString& dir) {
        arguments.replaceInStrings(QStringLiteral("%DIR%"), dir);
        arguments.replaceInStrings(QStringLiteral("%IN%"), in);
        arguments.replaceInStrings(QStringLiteral("%OUT%"), folder(QStringLiteral("full-out")));
        return arguments;
    };
    const QString measured = folder(QStringLiteral("full-measure"));
    copyFolder(base, measured);
    // SQLite's writes, with a disk that fills after more writes than any run makes.
    const auto diskFullAfter = [&as](int writes) {
        return QList<std::pair<QString, QString>>{
            {QStringLiteral("SONORELO_DISK_FULL_AFTER_WRITES"), QString::number(writes)},
            {QStringLiteral("SONORELO_DISK_FULL_AS"), as}};
    };
    const int writes = writesMade(runProgram(QStringLiteral(CRASHING_TOOL_PATH),
                                             fill(command, measured), -1, diskFullAfter(1 << 30)));
    QVERIFY(writes >= 0);
    const QRegularExpression said(
        QStringLiteral("^sonorelo-tables: (Artista\\.DB|CD\\.db|Retirada\\.DB|Musica\\.db): o "
                       "disco está cheio") +
        QRegularExpression::escape(suffix) + QLatin1Char('$'));
    int refused = 0;
    for (int n = 0; n <= writes; ++n) {
        const QString dir = folder(QStringLiteral("full"));
        copyFolder(base, dir);
        const Result result = runProgram(QStringLiteral(CRASHING_TOOL_PATH), fill(command, dir), -1,
                                         diskFullAfter(n));
        const QString moment = QStringLiteral("disk full after %1 of %2 writes:\n%3")
                                   .arg(n)
                                   .arg(writes)
                                   .arg(report(result));
        // Once its work is committed it goes through (putting the import's files back to their
        // logs is left to the program's next start), and so may one past its last write.
        if (result.exitCode == 0) continue;
        QVERIFY2(result.exitCode == 1, qPrintable(moment));
        ++refused;
        // One sentence for the user; below it only the maintainer's detail, the count of
        // writes, and Qt's own warning about its runtime folder, which the tests do not set.
        QStringList userLines;
        for (const QString& line : result.err.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
            if (!line.startsWith(QLatin1String("  (")) &&
                !line.startsWith(QLatin1String("writes:")) &&
                !line.startsWith(QLatin1String("QStandardPaths:")))
                userLines << line;
        QVERIFY2(userLines.size() == 1 && said.match(userLines[0]).hasMatch(), qPrintable(moment));
    }
    QVERIFY(refused > 0);
}

QTEST_GUILESS_MAIN(CrashStates)
#include "tst_crashstates.moc"
