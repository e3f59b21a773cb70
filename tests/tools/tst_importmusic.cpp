// sonorelo-tables import-music: a folder of tagged music files and cue sheets made by the test,
// imported into a collection as a user runs the tool (a separate process); a full disk at every
// write in process.
#include <QDir>
#include <QTemporaryDir>
#include <QtTest>
#include <iostream>
#include <memory>
#include <sstream>

#include "data/catalogue.h"
#include "data/datamodule.h"
#include "platform/tables/filemessages.h"
#include "platform/tables/sharedfile.h"
#include "support/collection.h"
#include "support/collectionfolder.h"
#include "support/faultvfs.h"
#include "support/musicfiles.h"
#include "support/sqlfile.h"
#include "support/unreadable.h"
#include "support/workingdirectory.h"
#include "toolprocess.h"
#include "tools/console.h"

namespace {

using testmusic::Kind;

// The collection the imports go into, as the program leaves it: its indexes and search
// structures made, and a few records. Chico Buarque's CD has no songs yet; Caetano Veloso's has.
void makeCollection(const QString& folder) {
    Collection collection;
    collection.artists = {QStringLiteral("Caetano Veloso"), QStringLiteral("Chico Buarque")};
    collection.cds = {{QStringLiteral("Caetano Veloso"), QStringLiteral("Transa"),
                       QStringLiteral("N"), QStringLiteral("7")},
                      {QStringLiteral("Chico Buarque"), QStringLiteral("Construção"),
                       QStringLiteral("N"), QStringLiteral("12")}};
    collection.songs = {
        {QStringLiteral("Caetano Veloso"), QStringLiteral("Transa"), QStringLiteral("Nine Out")}};
    makeIndexedCollection(folder, collection);
}

bool writeFile(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           file.write(bytes) == bytes.size();
}

bool tagged(const QString& path, Kind kind, const testmusic::Tags& tags) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    return testmusic::writeTaggedFile(path, kind, tags);
}

// What a user's music folder holds: albums of several kinds of file (the tracks out of order on
// disk), a cue sheet in Latin-1, one without a performer, a damaged file, a picture; the CD
// already in the collection without songs, spelled in other letter case, and the one there with
// its songs (its song spelled in other letter case).
bool makeMusicFolder(const QString& root) {
    const QDir d(root);
    const QString elis = QStringLiteral("Elis Regina"), falso = QStringLiteral("Falso Brilhante");
    const QString tom = QStringLiteral("Tom Jobim"), wave = QStringLiteral("Wave");
    return tagged(
               d.filePath(QStringLiteral("Elis/Falso/01.mp3")), Kind::Mp3,
               {{}, elis, falso, QStringLiteral("Como Nossos Pais"), QStringLiteral("MPB"), 1}) &&
           tagged(d.filePath(QStringLiteral("Elis/Falso/02.flac")), Kind::Flac,
                  {{},
                   elis,
                   falso,
                   QStringLiteral("Velha Roupa Colorida"),
                   QStringLiteral("MPB"),
                   2}) &&
           tagged(d.filePath(QStringLiteral("Tom/a.ogg")), Kind::OggVorbis,
                  {{}, tom, wave, QStringLiteral("Triste"), {}, 2}) &&
           tagged(d.filePath(QStringLiteral("Tom/b.m4a")), Kind::M4a,
                  {{}, tom, wave, QStringLiteral("Wave"), {}, 1}) &&
           tagged(d.filePath(QStringLiteral("Chico/1.opus")), Kind::Opus,
                  {{},
                   QStringLiteral("chico buarque"),
                   QStringLiteral("construção"),
                   QStringLiteral("Deus lhe Pague"),
                   {},
                   1}) &&
           tagged(d.filePath(QStringLiteral("Chico/2.wav")), Kind::Wav,
                  {{},
                   QStringLiteral("chico buarque"),
                   QStringLiteral("construção"),
                   QStringLiteral("Cotidiano"),
                   {},
                   2}) &&
           tagged(d.filePath(QStringLiteral("Caetano/1.mp3")), Kind::Mp3,
                  {{},
                   QStringLiteral("Caetano Veloso"),
                   QStringLiteral("Transa"),
                   QStringLiteral("NINE OUT"),
                   {},
                   1}) &&
           writeFile(d.filePath(QStringLiteral("Gal/fatal.cue")),
                     QByteArray("PERFORMER \"Gal Costa\"\r\nTITLE \"Fa-Tal\"\r\n"
                                "FILE \"fatal.wav\" WAVE\r\n  TRACK 01 AUDIO\r\n"
                                "    TITLE \"Vapor Barato\"\r\n  TRACK 02 AUDIO\r\n"
                                "    TITLE \"P\xe9rola Negra\"\r\n")) &&
           writeFile(
               d.filePath(QStringLiteral("Sem nome/x.cue")),
               "TITLE \"Fitas\"\nFILE \"x.wav\" WAVE\n  TRACK 01 AUDIO\n    TITLE \"Um\"\n") &&
           writeFile(d.filePath(QStringLiteral("Lixo/quebrado.mp3")), "isto não é música") &&
           writeFile(d.filePath(QStringLiteral("Elis/Falso/capa.jpg")), "\xff\xd8\xff");
}

// One answer of an SQL query on a table file of `folder`, every column of every row joined by
// "|", rows by newlines; read by a connection that knows the program's collation.
QString query(const QString& folder, const QString& file, const QString& sql) {
    QStringList rows;
    for (const QStringList& row :
         sqlfile::rows(QDir(folder).filePath(file), sql, sqlfile::Mode::ReadWrite))
        rows << row.join(QLatin1Char('|'));
    return rows.join(QLatin1Char('\n'));
}

// The records of the three files the import writes, in their files' order.
QString records(const QString& folder) {
    using namespace catalogue;
    return query(folder, artista::file, QStringLiteral("SELECT * FROM ") + artista::table) +
           QStringLiteral("\n--\n") +
           query(folder, cd::file, QStringLiteral("SELECT * FROM ") + cd::table) +
           QStringLiteral("\n--\n") +
           query(folder, musica::file, QStringLiteral("SELECT * FROM ") + musica::table);
}

QStringList linesStartingWith(const QString& text, const QString& start) {
    QStringList found;
    for (const QString& line : text.split(QLatin1Char('\n')))
        if (line.startsWith(start)) found << line;
    return found;
}

// Standard output and error caught while a command runs in process.
class CaughtOutput {
  public:
    CaughtOutput()
        : out_(std::cout.rdbuf(outText_.rdbuf())), err_(std::cerr.rdbuf(errText_.rdbuf())) {}
    ~CaughtOutput() {
        std::cout.rdbuf(out_);
        std::cerr.rdbuf(err_);
    }
    QString out() const { return QString::fromStdString(outText_.str()); }
    QString err() const { return QString::fromStdString(errText_.str()); }

  private:
    std::ostringstream outText_, errText_;
    std::streambuf* out_;
    std::streambuf* err_;
};

// What a run of the command in process printed and returned.
struct Run {
    int code = 0;
    QString out, err;
};

// The command run in this process, the folders given as bytes as a shell gives them.
Run importInProcess(const QByteArray& dir, const QByteArray& music, bool partial) {
    WorkingDirectory keep(QDir::currentPath());
    CaughtOutput caught;
    Run run;
    run.code = tablestool::importMusicCommand(dir, music, false, partial);
    run.out = caught.out();
    run.err = caught.err();
    return run;
}

// The songs an import added: every record of Musica after the one the collection had.
QString addedSongs(const QString& dir) {
    using namespace catalogue;
    return query(dir, musica::file,
                 QStringLiteral("SELECT %1, %2, %3 FROM %4 WHERE rowid > 1 ORDER BY rowid")
                     .arg(musica::Artista, musica::Titulo, musica::Musica, musica::table));
}

}  // namespace

class TestImportMusic : public QObject {
    Q_OBJECT

    QTemporaryDir scratch_;
    QString music_;
    QString original_;  // the collection before any import, copied for each test

    // A new copy of the collection before any import.
    QString collection(const QString& name) {
        const QString path = scratch_.filePath(name);
        QDir().mkpath(path);
        for (const QString& file : QDir(original_).entryList(QDir::Files))
            QFile::copy(QDir(original_).filePath(file), QDir(path).filePath(file));
        return path;
    }

  private slots:
    void initTestCase() {
        QVERIFY(scratch_.isValid());
        faultvfs::install();
        music_ = scratch_.filePath(QStringLiteral("Música"));
        QVERIFY(makeMusicFolder(music_));
        original_ = scratch_.filePath(QStringLiteral("original"));
        QDir().mkpath(original_);
        makeCollection(original_);
        QVERIFY(!QFile::exists(QDir(original_).filePath(QStringLiteral("CD.db-wal"))));
    }
    void importsWhatIsNewThenNothing();
    void dryRunWritesNothing();
    void refusalsLeaveTheFiles_data();
    void refusalsLeaveTheFiles();
    void fullDiskAtEveryWriteLeavesTheFiles();
    void importIsWholeOrSaysWhy_data();
    void importIsWholeOrSaysWhy();
    void aSecondRunCompletesTheCd();
};

void TestImportMusic::importsWhatIsNewThenNothing() {
    using namespace catalogue;
    const QString dir = collection(QStringLiteral("import"));
    // The damaged file makes the exit status 1; what could be read goes in.
    const Result first = runTool({QStringLiteral("import-music"), dir, music_});
    QVERIFY2(first.exitCode == 1 && first.err.isEmpty(), qPrintable(report(first)));
    const QStringList expected = {
        QStringLiteral("importado: chico buarque - construção (2 músicas), no CD que já estava "
                       "na coleção"),
        QStringLiteral("importado: Elis Regina - Falso Brilhante (2 músicas)"),
        QStringLiteral("importado: Gal Costa - Fa-Tal (2 músicas)"),
        QStringLiteral("importado: Tom Jobim - Wave (2 músicas)"),
    };
    QCOMPARE(linesStartingWith(first.out, QStringLiteral("importado:")), expected);
    QCOMPARE(linesStartingWith(first.out, QStringLiteral("já existe:")),
             QStringList{QStringLiteral("já existe: Caetano Veloso - Transa (1 música), na "
                                        "coleção com suas músicas")});
    QCOMPARE(linesStartingWith(first.out, QStringLiteral("recusado:")).size(), 1);
    QVERIFY2(first.out.contains(QStringLiteral("\"Fitas\" não tem artista")),
             qPrintable(first.out));
    QCOMPARE(linesStartingWith(first.out, QStringLiteral("não lido:")).size(), 1);
    QVERIFY2(first.out.contains(QStringLiteral("quebrado.mp3")), qPrintable(first.out));
    QVERIFY2(first.out.endsWith(QStringLiteral(
                 "importados: 3 CDs novos, 8 músicas, 3 artistas novos; 1 já existia, "
                 "1 recusado, 1 arquivo ou pasta não lido\n")),
             qPrintable(first.out));

    // The new CDs not lent, numbered after the highest; the songs in track order, those of the
    // CD that was there under its own spelling; the Latin-1 sheet read as such.
    QCOMPARE(
        query(dir, cd::file,
              QStringLiteral("SELECT %1, %2, %3, %4, %5 FROM %6 ORDER BY rowid")
                  .arg(cd::Artista, cd::Titulo, cd::Estilo, cd::Retirada, cd::Numero, cd::table)),
        QStringLiteral("Caetano Veloso|Transa||N|7\nChico Buarque|Construção||N|12\n"
                       "Elis Regina|Falso Brilhante|MPB|N|13\nGal Costa|Fa-Tal||N|14\n"
                       "Tom Jobim|Wave||N|15"));
    QCOMPARE(query(dir, musica::file,
                   QStringLiteral("SELECT %1, %2, %3 FROM %4 WHERE rowid > 1 ORDER BY rowid")
                       .arg(musica::Artista, musica::Titulo, musica::Musica, musica::table)),
             QStringLiteral("Chico Buarque|Construção|Deus lhe Pague\n"
                            "Chico Buarque|Construção|Cotidiano\n"
                            "Elis Regina|Falso Brilhante|Como Nossos Pais\n"
                            "Elis Regina|Falso Brilhante|Velha Roupa Colorida\n"
                            "Gal Costa|Fa-Tal|Vapor Barato\nGal Costa|Fa-Tal|Pérola Negra\n"
                            "Tom Jobim|Wave|Wave\nTom Jobim|Wave|Triste"));
    QCOMPARE(query(dir, artista::file,
                   QStringLiteral("SELECT %1 FROM %2 ORDER BY rowid")
                       .arg(artista::Artista, artista::table)),
             QStringLiteral("Caetano Veloso\nChico Buarque\nElis Regina\nGal Costa\nTom Jobim"));

    // Run again, every CD is there with its songs: nothing is written.
    const QString before = records(dir);
    const Result second =
        runTool({QStringLiteral("import-music"), dir, music_, QStringLiteral("--parcial")});
    QVERIFY2(second.exitCode == 0, qPrintable(report(second)));
    QVERIFY2(linesStartingWith(second.out, QStringLiteral("importado:")).isEmpty(),
             qPrintable(second.out));
    QCOMPARE(linesStartingWith(second.out, QStringLiteral("já existe:")).size(), 5);
    QVERIFY2(second.out.contains(QStringLiteral("importados: 0 CDs novos, 0 músicas")),
             qPrintable(second.out));
    QCOMPARE(records(dir), before);
}

void TestImportMusic::dryRunWritesNothing() {
    const QString dir = collection(QStringLiteral("dry"));
    const Snapshot before = snapshot(dir);
    const Result dry = runTool({QStringLiteral("import-music"), dir, music_,
                                QStringLiteral("--dry-run"), QStringLiteral("--parcial")});
    QVERIFY2(dry.exitCode == 0 && dry.err.isEmpty(), qPrintable(report(dry)));
    QCOMPARE(linesStartingWith(dry.out, QStringLiteral("a importar:")).size(), 4);
    QVERIFY2(dry.out.contains(QStringLiteral("a importar: Tom Jobim - Wave (2 músicas)")),
             qPrintable(dry.out));
    QVERIFY2(dry.out.contains(QStringLiteral("simulação: seriam importados 4 CDs com 8 músicas")),
             qPrintable(dry.out));
    QVERIFY2(linesStartingWith(dry.out, QStringLiteral("importado")).isEmpty(),
             qPrintable(dry.out));
    const Snapshot after = snapshot(dir);
    QVERIFY2(after == before, qPrintable(changes(before, after)));
}

void TestImportMusic::refusalsLeaveTheFiles_data() {
    QTest::addColumn<QString>("situation");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("said");
    QTest::newRow("the program holds the files")
        << "program" << 1 << tables::filemessages::inUse(QString(catalogue::artista::file));
    QTest::newRow("a collection the program never opened: no index yet")
        << "created" << 1 << QStringLiteral("ainda não tem o índice");
    QTest::newRow("no such music folder") << "nomusic" << 2 << QStringLiteral("não existe");
    QTest::newRow("no music folder named")
        << "usage" << 2 << QStringLiteral("import-music recebe a pasta da coleção e a pasta");
}

void TestImportMusic::refusalsLeaveTheFiles() {
    QFETCH(QString, situation);
    QFETCH(int, exitCode);
    QFETCH(QString, said);
    QString dir;
    QString music = music_;
    std::unique_ptr<TDataModule1> program;
    if (situation == QLatin1String("created")) {
        dir = scratch_.filePath(QStringLiteral("created"));
        QDir().mkpath(dir);
        WorkingDirectory cwd(dir);
        createTableFiles();
    } else {
        dir = collection(QStringLiteral("refused-") + situation);
    }
    if (situation == QLatin1String("program")) {
        // The program's own tables, opened exclusively as at start-up (here in this process,
        // the tool being another one).
        WorkingDirectory cwd(dir);
        program = std::make_unique<TDataModule1>();
        program->DataModuleCreate();
    }
    if (situation == QLatin1String("nomusic")) music = scratch_.filePath(QStringLiteral("nada"));

    const Snapshot before = snapshot(dir);
    QStringList arguments = {QStringLiteral("import-music"), dir, music};
    if (situation == QLatin1String("usage")) arguments = {QStringLiteral("import-music"), dir};
    const Result result = runTool(arguments);
    QCOMPARE(result.exitCode, exitCode);
    QVERIFY2(result.err.contains(said), qPrintable(report(result)));
    QVERIFY2(linesStartingWith(result.out, QStringLiteral("importado:")).isEmpty(),
             qPrintable(report(result)));
    const Snapshot after = snapshot(dir);
    QVERIFY2(after == before, qPrintable(changes(before, after)));
}

void TestImportMusic::fullDiskAtEveryWriteLeavesTheFiles() {
    // The disk fills after 0, 1, 2, … writes, until the import goes through. Each failed attempt
    // says so once and leaves the three files with the records they had; or, when the disk
    // fills between the commits of two files and stays full, it says so, and the same command
    // run again first completes the import from its record, exactly.
    // The damaged file of the music folder is left out knowingly: the import succeeds.
    const auto importInProcess = [this](const QString& dir, QString& out, QString& err) {
        const Run run = ::importInProcess(QFile::encodeName(dir), QFile::encodeName(music_), true);
        out = run.out;
        err = run.err;
        return run.code;
    };
    const QString unchanged = records(original_);
    QString out, err;
    const QString whole = collection(QStringLiteral("full-none"));
    QCOMPARE(importInProcess(whole, out, err), int(tablestool::kSuccess));
    const QString complete = records(whole);

    int untouched = 0, completedLater = 0;
    for (int writes = 0;; ++writes) {
        QVERIFY2(writes < 2000, "the import never went through");
        const QString dir = collection(QStringLiteral("full-%1").arg(writes));
        int code = 0;
        {
            faultvfs::FailingWrites full(SQLITE_FULL, writes);
            code = importInProcess(dir, out, err);
        }
        if (code == tablestool::kSuccess) {
            QCOMPARE(records(dir), complete);
            break;
        }
        QCOMPARE(code, int(tablestool::kProblems));
        const QStringList said = linesStartingWith(err, QStringLiteral("sonorelo-tables: "));
        QVERIFY2(said.size() == 1 && said[0].contains(QStringLiteral("o disco está cheio")),
                 qPrintable(QStringLiteral("after %1 writes:\n%2").arg(writes).arg(err)));
        QVERIFY2(linesStartingWith(out, QStringLiteral("importado:")).isEmpty(), qPrintable(out));
        if (records(dir) == unchanged) {
            ++untouched;
            continue;
        }
        QVERIFY2(said[0].contains(QStringLiteral("da próxima vez que a coleção for aberta")),
                 qPrintable(err));
        QCOMPARE(importInProcess(dir, out, err), int(tablestool::kSuccess));
        QCOMPARE(records(dir), complete);
        ++completedLater;
    }
    qInfo(
        "disk full at each write: %d left the files untouched, %d were completed by a second "
        "run",
        untouched, completedLater);
    QVERIFY(untouched > 3);
}

// A CD with a file that cannot be read is refused, naming the file, unless --parcial takes it
// without; a folder that cannot be read is named; names that are not UTF-8 are read, the music
// folder's own included. Anything not read makes the exit status 1 without --parcial.
void TestImportMusic::importIsWholeOrSaysWhy_data() {
    QTest::addColumn<QString>("music");  // what the music folder holds
    QTest::addColumn<bool>("partial");
    QTest::addColumn<int>("code");
    QTest::addColumn<QStringList>("lines");  // each printed, {} standing for the music folder
    QTest::addColumn<QString>("songs");      // the songs added
    const QString refusal = QStringLiteral(
        "recusado: \"Elis Regina - Falso Brilhante\" está incompleto (02.mp3 não pôde ser lido); "
        "com --parcial ele é importado sem o que falta");
    const QString notRead =
        QStringLiteral("não lido: O arquivo 02.mp3 não pôde ser lido como música.");
    const QString elis = QStringLiteral(
        "Elis Regina|Falso Brilhante|Como Nossos Pais\nElis Regina|Falso Brilhante|Atrás da Porta");
    QTest::newRow("one file unreadable")
        << "damaged" << false << 1
        << QStringList{notRead, refusal,
                       "importados: 0 CDs novos, 0 músicas, 0 artistas novos; 0 já existiam, "
                       "1 recusado, 1 arquivo ou pasta não lido"}
        << QString();
    QTest::newRow("one file unreadable, --parcial")
        << "damaged" << true << 0
        << QStringList{notRead,
                       "importado: Elis Regina - Falso Brilhante (2 músicas) (incompleto: 02.mp3 "
                       "não pôde ser lido)"}
        << elis;
    QTest::newRow("a folder that cannot be read")
        << "locked" << false << 1
        << QStringList{"não lido: A pasta {}/Trancada não pôde ser lida.",
                       "importado: Elis Regina - Falso Brilhante (2 músicas)",
                       "importados: 1 CD novo, 2 músicas, 1 artista novo; 0 já existiam, "
                       "0 recusados, 1 arquivo ou pasta não lido"}
        << elis;
    QTest::newRow("Latin-1 names, the music folder's among them")
        << "latin-1" << false << 0 << QStringList{"importado: Música - Canção (1 música)"}
        << QStringLiteral("Música|Canção|Não Sei");
}

void TestImportMusic::importIsWholeOrSaysWhy() {
    QFETCH(QString, music);
    QFETCH(bool, partial);
    QFETCH(int, code);
    QFETCH(QStringList, lines);
    QFETCH(QString, songs);
    const QString dir = collection(QStringLiteral("whole-") + QTest::currentDataTag());
    QTemporaryDir top;
    const QString root = top.filePath(QStringLiteral("Música"));
    QByteArray given = QFile::encodeName(root);
    const QByteArray latin = given + "/Can\xe7\xe3o";
    if (music == "latin-1") {
        QVERIFY(QDir().mkpath(root));
        QCOMPARE(::mkdir(latin.constData(), 0755), 0);
        QVERIFY(tagged(root + "/x.mp3", Kind::Mp3, {}));
        QCOMPARE(::rename(QFile::encodeName(root + "/x.mp3").constData(),
                          (latin + "/01 - N\xe3o Sei.mp3").constData()),
                 0);
        given = latin;
    } else {
        QVERIFY(tagged(root + "/Elis/01.mp3", Kind::Mp3,
                       {{}, "Elis Regina", "Falso Brilhante", "Como Nossos Pais", {}, 1}));
        QVERIFY(tagged(root + "/Elis/03.mp3", Kind::Mp3,
                       {{}, "Elis Regina", "Falso Brilhante", "Atrás da Porta", {}, 3}));
        if (music == "damaged") QVERIFY(writeFile(root + "/Elis/02.mp3", "não é música"));
        if (music == "locked")
            QVERIFY(tagged(root + "/Trancada/01.mp3", Kind::Mp3,
                           {{}, "Gal Costa", "Fa-Tal", "Vapor Barato", {}, 1}));
    }
    Run run;
    {
        std::unique_ptr<unreadable::Unreadable> locked;
        if (music == "locked")
            locked = std::make_unique<unreadable::Unreadable>(root + "/Trancada");
        run = importInProcess(QFile::encodeName(dir), given, partial);
    }
    if (music == "latin-1") {
        QCOMPARE(::unlink((latin + "/01 - N\xe3o Sei.mp3").constData()), 0);
        QCOMPARE(::rmdir(latin.constData()), 0);
    }
    QVERIFY2(run.code == code && run.err.isEmpty(), qPrintable(run.out + run.err));
    const QStringList printed = run.out.split(QLatin1Char('\n'));
    for (const QString& line : lines)
        QVERIFY2(printed.contains(QString(line).replace("{}", root)), qPrintable(run.out));
    QCOMPARE(addedSongs(dir), songs);
}

// Imported without a file that could not be read, the CD gets it once the file is mended: after
// its own songs, which stay as they are.
void TestImportMusic::aSecondRunCompletesTheCd() {
    const QString dir = collection(QStringLiteral("completed"));
    QTemporaryDir music;
    const QString elis = music.filePath(QStringLiteral("Elis"));
    QVERIFY(tagged(elis + "/01.mp3", Kind::Mp3,
                   {{}, "Elis Regina", "Falso Brilhante", "Como Nossos Pais", {}, 1}));
    QVERIFY(writeFile(elis + "/02.mp3", "não é música"));
    QVERIFY(tagged(elis + "/03.mp3", Kind::Mp3,
                   {{}, "Elis Regina", "Falso Brilhante", "Atrás da Porta", {}, 3}));
    const QByteArray dirBytes = QFile::encodeName(dir),
                     musicBytes = QFile::encodeName(music.path());
    QCOMPARE(importInProcess(dirBytes, musicBytes, true).code, 0);

    QVERIFY(QFile::remove(elis + "/02.mp3"));
    QVERIFY(tagged(elis + "/02.mp3", Kind::Mp3,
                   {{}, "Elis Regina", "Falso Brilhante", "Fascinação", {}, 2}));
    const Run second = importInProcess(dirBytes, musicBytes, false);
    QVERIFY2(second.code == 0 && second.err.isEmpty(), qPrintable(second.out + second.err));
    QVERIFY2(second.out.contains(
                 "importado: Elis Regina - Falso Brilhante (1 música que faltava no CD que já "
                 "estava na coleção)\n"
                 "importados: 0 CDs novos, 1 música, 0 artistas novos, 1 CD completado; 0 já "
                 "existiam, 0 recusados, 0 arquivos ou pastas não lidos\n"),
             qPrintable(second.out));
    QCOMPARE(addedSongs(dir), QStringLiteral("Elis Regina|Falso Brilhante|Como Nossos Pais\n"
                                             "Elis Regina|Falso Brilhante|Atrás da Porta\n"
                                             "Elis Regina|Falso Brilhante|Fascinação"));
    QCOMPARE(query(dir, catalogue::cd::file,
                   QStringLiteral("SELECT count(*) FROM ") + catalogue::cd::table),
             QStringLiteral("3"));

    // A third run finds it whole.
    const QString before = records(dir);
    const Run third = importInProcess(dirBytes, musicBytes, false);
    QVERIFY2(third.out.contains("já existe: Elis Regina - Falso Brilhante (3 músicas), na "
                                "coleção com suas músicas"),
             qPrintable(third.out));
    QCOMPARE(records(dir), before);
}

QTEST_GUILESS_MAIN(TestImportMusic)
#include "tst_importmusic.moc"
