// The table-files tool as a user runs it: a separate process on a folder, judged by its exit
// status, its words and what it leaves on disk.
#include <dirent.h>
#include <fcntl.h>
#include <ftw.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QtTest>
#include <map>
#include <memory>

#include "data/catalogue.h"
#include "data/datamodule.h"
#include "platform/tables/collation.h"
#include "platform/tables/filecheck.h"
#include "platform/tables/sharedfile.h"
#include "platform/tables/table.h"
#include "platform/tables/tableerror.h"
#include "support/sqlfile.h"
#include "support/workingdirectory.h"
#include "toolprocess.h"

namespace {

// Runs the tool with arguments as bytes, which need not be UTF-8 (QProcess would encode them).
Result runToolWithBytes(const QList<QByteArray>& arguments) {
    // Left as constructed and returned at once when either capture file cannot be opened, so the
    // caller gets no tool output at all in that case.
    Result result;
    // Output goes to files rather than pipes: the parent blocks in waitpid without reading, so a
    // pipe that filled up would stall the child, while a file takes any amount.
    QTemporaryFile out, err;
    if (!out.open() || !err.open()) return result;
    // TOOL_PATH is copied into a mutable array because argv needs non-const char pointers; the
    // copy also stays alive until the spawn has used it.
    QByteArray tool = TOOL_PATH;
    // A local copy of the arguments gives writable data() pointers without touching the caller's
    // list, and keeps every argument's bytes alive while argv points into them.
    QList<QByteArray> copies = arguments;
    // argv[0] is the tool's own path, as a shell would pass it.
    std::vector<char*> argv{tool.data()};
    for (QByteArray& argument : copies) argv.push_back(argument.data());
    // posix_spawn reads argv up to a null pointer, so the list must end with one.
    argv.push_back(nullptr);
    // The file actions run in the child before the tool starts: each capture file's descriptor is
    // duplicated onto standard output or standard error.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out.handle(), STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, err.handle(), STDERR_FILENO);
    pid_t pid = 0;
    // Passing environ gives the tool this process's environment; the null attribute argument keeps
    // the spawn defaults. posix_spawn returns an error number, not -1, on failure.
    const int spawned =
        posix_spawn(&pid, tool.constData(), &actions, nullptr, argv.data(), environ);
    // The actions have been applied by the time posix_spawn returns, so they can be destroyed
    // before waiting.
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    // The spawn result is tested first, so waitpid is never called with a pid of 0, which would
    // wait for any child of the process group. A tool killed by a signal also lands here, with
    // this fixed message and the default exit code.
    if (spawned != 0 || ::waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) {
        result.err = QStringLiteral("the tool did not finish normally");
        return result;
    }
    // Read only after WIFEXITED has shown a normal exit, the only case where WEXITSTATUS means
    // anything.
    result.exitCode = WEXITSTATUS(status);
    // Read back by file name because the child wrote through its own copy of the descriptor; both
    // streams are decoded as UTF-8, so tests compare them with accented literals.
    result.out = QString::fromUtf8(readAll(out.fileName()));
    result.err = QString::fromUtf8(readAll(err.fileName()));
    return result;
}

// Every entry of the folder, hidden and special ones such as pipes included, sorted by name and
// without "." and "..", so two calls compare equal only if nothing was added, removed or renamed.
QStringList entries(const QString& folder) {
    return QDir(folder).entryList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

// The last line of a check that found problems.
QString problemsLine(qsizetype count) {
    // The leading newline makes a check with endsWith match only a whole last line: "\n12
    // problemas" does not end with "\n2 problemas", so a count of 12 never passes for 2.
    return count == 1 ? QStringLiteral("\n1 problema")
                      : QStringLiteral("\n%1 problemas").arg(count);
}

// Names in the catalogue's order and letter case; callers sort them before comparing with a
// listing from entries.
QStringList catalogueFileNames() {
    QStringList names;
    // One name for each table entry, so the list is as long as the catalogue.
    for (const catalogue::TableEntry& table : catalogue::tableEntries()) names << table.fileName;
    return names;
}

// Runs SQL on a file over a connection that knows the program's collation.
void runSql(const QString& path, const QString& sql) { sqlfile::run(path, sql, true); }

// How many errors SQLite's own integrity check finds in a file, with no limit: one a row, or
// one a line of a row under a "*** in database main ***" heading for the b-tree pass.
int integrityErrors(const QString& path) {
    // Counts lines, not rows: the b-tree pass returns several messages in a single row, so
    // counting rows would undercount.
    int errors = 0;
    // The explicit limit stops SQLite from cutting the report short at its default of 100 errors,
    // so the count is the true one.
    for (const QString& row :
         sqlfile::column(path, QStringLiteral("PRAGMA integrity_check(1000000)")))
        for (const QString& line : row.split(QLatin1Char('\n')))
            if (line != QLatin1String("ok") && !line.startsWith(QLatin1String("***"))) ++errors;
    // The same parsing is repeated in checkCountsEveryIntegrityError, which must stay in step with
    // it to split page errors from row errors.
    return errors;
}

// A folder named with bytes that need not be UTF-8, which QDir and QTemporaryDir cannot see
// into: made inside `parent`, removed with everything in it at the end.
class ByteNamedFolder {
  public:
    // The parent is resolved to its canonical path and encoded to local bytes before the raw name
    // is appended; path_ is declared before made_, so it is built first and mkdir can use it.
    ByteNamedFolder(const QString& parent, const QByteArray& name)
        : path_(QFile::encodeName(QDir(parent).canonicalPath()) + '/' + name),
          made_(::mkdir(path_.constData(), 0755) == 0) {}
    // Runs even when mkdir failed; nftw then finds nothing to walk. FTW_DEPTH visits children
    // before their folder, so each remove() meets an empty folder; FTW_PHYS removes links
    // themselves, not their targets; 16 bounds the open descriptors. A failing remove returns
    // nonzero and ends the walk.
    ~ByteNamedFolder() {
        // Everything under it, deepest first, by the names' own bytes.
        ::nftw(
            path_.constData(),
            [](const char* path, const struct stat*, int, struct FTW*) { return ::remove(path); },
            16, FTW_DEPTH | FTW_PHYS);
    }
    // Copies are forbidden so that exactly one destructor removes the folder.
    ByteNamedFolder(const ByteNamedFolder&) = delete;
    ByteNamedFolder& operator=(const ByteNamedFolder&) = delete;
    // The path as bytes, passed unchanged to runToolWithBytes or used to build child paths by
    // concatenation.
    const QByteArray& path() const { return path_; }
    // False when mkdir failed, for example because the name was already taken; tests stop at once
    // on it.
    bool made() const { return made_; }

  private:
    // Canonical parent, a slash and the name's own bytes, never decoded.
    QByteArray path_;
    // Whether this object made the folder, fixed at construction.
    bool made_;
};

// Gives a file or folder back its permissions when the test ends, however it ends.
class PermissionsRestorer {
  public:
    // The permissions are read here, so the object must be made before they are changed, or it
    // would restore the altered ones.
    explicit PermissionsRestorer(const QString& path)
        : path_(path), permissions_(QFile::permissions(path)) {}
    // Runs on any exit from the test, a failed QVERIFY's early return included.
    ~PermissionsRestorer() { QFile::setPermissions(path_, permissions_); }

  private:
    QString path_;
    QFile::Permissions permissions_;
};

// A file and its log as a crash leaves them: what is on disk while the program holds the file,
// after one record was posted and committed but before the log was merged into the file.
struct Leftovers {
    // The table file's bytes as they stood while still held open.
    QByteArray file;
    // The log's bytes at the same moment; tests expect it to be non-empty.
    QByteArray log;
};

// Relative names work because the working directory is the folder for the whole call. The bytes
// are read after the commit but before Close, while the table is still held, which is the state
// Leftovers describes.
Leftovers leftoversOfTheArtistTable(const QString& folder) {
    // Switches the process's working directory for this scope, so the table and the reads below
    // resolve inside the folder.
    WorkingDirectory cwd(folder);
    tables::Table table;
    table.SetTableName(catalogue::artista::file);
    // Opened exclusively, as the program opens its tables.
    table.SetExclusive(true);
    table.Open();
    table.Append();
    // Sets the first field, the only one this record is given.
    table.Fields().front()->SetAsString(QStringLiteral("Ana Sá"));
    table.Post();
    // The commit puts the record in the log; without it the log could lack the record that the
    // own-log cases count as "1 registro".
    tables::commitAll();
    Leftovers leftovers{readAll(QStringLiteral("Artista.DB")),
                        readAll(QStringLiteral("Artista.DB-wal"))};
    table.Close();
    return leftovers;
}

// Truncates or creates the file; true only if every byte was written. An empty array gives a file
// of 0 bytes.
bool writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           file.write(bytes) == bytes.size();
}

}  // namespace

// Each slot makes its own temporary folders, so none depends on another's result; slots ending in
// _data feed rows to the slot of the same name, which runs once per row.
class TestTablesTool : public QObject {
    Q_OBJECT

  private:
    // A folder with the four files made by the tool itself.
    bool createIn(const QString& folder) {
        // On failure the tool's report goes out as a warning, since the callers' QVERIFY shows
        // only false.
        const Result result = runTool({QStringLiteral("create"), folder});
        if (result.exitCode != 0) qWarning("%s", qPrintable(report(result)));
        return result.exitCode == 0;
    }

    // The fourteen indexes, built as the program builds them (through the data module's table
    // objects), and a few records so that the indexes hold keys.
    void addIndexesAndRecords(const QString& folder) {
        // The data module works by relative names, so the working directory must be the folder
        // while it creates, indexes and posts.
        WorkingDirectory cwd(folder);
        TDataModule1 module;
        module.DataModuleCreate();
        // Every catalogue index goes on the data module's table named for it, case-insensitive as
        // the program makes them.
        for (const catalogue::IndexEntry& index : catalogue::indexEntries())
            module.table(index.table)
                ->AddIndex(index.name, index.fields, tables::IndexOption::CaseInsensitive);
        // Search structures are added after the indexes, through the module as the program adds
        // them.
        for (const catalogue::SearchEntry& search : catalogue::searchEntries())
            module.addSearch(search);
        // Five artists posted out of order, so a sorted read proves the collation and not the
        // insertion order: stockShellNeedsTheExtension expects a, b, e, É, f.
        for (const char* name : {"b", "É", "e", "a", "f"}) {
            module.Artista->Append();
            module.ArtistaArtista->SetAsString(QString::fromUtf8(name));
            module.Artista->Post();
        }
        // One CD, one song and one withdrawal, each keyed on the same artist, give every table at
        // least one key in its indexes.
        module.CD->Append();
        module.CDArtista->SetAsString(QStringLiteral("É"));
        module.CDTitulo->SetAsString(QStringLiteral("Canções"));
        module.CD->Post();
        module.Musica->Append();
        module.MusicaArtista->SetAsString(QStringLiteral("É"));
        module.MusicaTitulo->SetAsString(QStringLiteral("Canções"));
        module.MusicaMusica->SetAsString(QStringLiteral("Ação"));
        module.Musica->Post();
        module.Retirada->Append();
        module.RetiradaResponsavel->SetAsString(QStringLiteral("Zé"));
        module.RetiradaArtista->SetAsString(QStringLiteral("É"));
        module.Retirada->Post();
        // Committed before the module is destroyed, so the tool run next sees the records and
        // indexes on disk.
        tables::commitAll();
    }

  private slots:
    void createThenCheckFreshFolder();
    void checkFindsFilesInAnyLetterCase();
    void createRefusesWhenAFileExists_data();
    void createRefusesWhenAFileExists();
    void missingFolderIsRefused_data();
    void missingFolderIsRefused();
    void checkReportsBrokenFile_data();
    void checkReportsBrokenFile();
    void checkCountsEveryIntegrityError();
    void checkReportsFileHeldByTheProgram_data();
    void checkReportsFileHeldByTheProgram();
    void checkAcceptsTheProgramsIndexes();
    void stockShellNeedsTheExtension();
    void checkJudgesIndexDefinitions_data();
    void checkJudgesIndexDefinitions();
    void createAndCheckAFolderNamedInAnotherEncoding();
    void everyCommandTakesFolderNamesAsBytes();
    void usage_data();
    void usage();
};

void TestTablesTool::createThenCheckFreshFolder() {
    // Nothing is made in the folder beforehand; create is expected to fill an existing empty
    // folder.
    QTemporaryDir dir;
    const Result created = runTool({QStringLiteral("create"), dir.path()});
    QVERIFY2(created.exitCode == 0, qPrintable(report(created)));
    // Exactly the four files, in the catalogue's letter case, with nothing left beside them.
    QStringList expected = catalogueFileNames();
    // Sorted so the comparison does not depend on the catalogue's order.
    expected.sort();
    QCOMPARE(entries(dir.path()), expected);

    const Result checked = runTool({QStringLiteral("check"), dir.path()});
    QVERIFY2(checked.exitCode == 0, qPrintable(report(checked)));
    QVERIFY2(checked.err.isEmpty(), qPrintable(report(checked)));
    // Trimmed first so a trailing newline does not matter; "\nOK" must be the last line, not just
    // present.
    QVERIFY2(checked.out.trimmed().endsWith(QLatin1String("\nOK")), qPrintable(report(checked)));
    for (const catalogue::TableEntry& table : catalogue::tableEntries())
        QVERIFY2(checked.out.contains(table.fileName + QStringLiteral(": 0 registros")),
                 qPrintable(report(checked)));
    // A new folder has no secondary index yet; each is named as missing, none as a problem.
    for (const catalogue::IndexEntry& index : catalogue::indexEntries())
        QVERIFY2(checked.out.contains(index.name + QStringLiteral(" ausente")),
                 qPrintable(index.name));
    // Nor a search structure: the program's first start builds both.
    QCOMPARE(checked.out.count(QLatin1String("; busca ausente")),
             qsizetype(catalogue::searchEntries().size()));
    // The total equals indexes plus searches, so nothing else in the output is reported missing.
    QCOMPARE(checked.out.count(QLatin1String(" ausente")),
             qsizetype(catalogue::indexEntries().size() + catalogue::searchEntries().size()));
}

void TestTablesTool::checkFindsFilesInAnyLetterCase() {
    QTemporaryDir dir;
    QVERIFY(createIn(dir.path()));
    // The renamed files differ from the catalogue's names only in letter case.
    QVERIFY(QFile::rename(dir.filePath(QStringLiteral("CD.db")),
                          dir.filePath(QStringLiteral("cd.DB"))));
    QVERIFY(QFile::rename(dir.filePath(QStringLiteral("Musica.db")),
                          dir.filePath(QStringLiteral("MUSICA.DB"))));
    const Result checked = runTool({QStringLiteral("check"), dir.path()});
    QVERIFY2(checked.exitCode == 0, qPrintable(report(checked)));
    // The report names each file as it is on disk, not as the catalogue spells it.
    QVERIFY2(checked.out.contains(QLatin1String("cd.DB: 0 registros")),
             qPrintable(report(checked)));
    QVERIFY2(checked.out.contains(QLatin1String("MUSICA.DB: 0 registros")),
             qPrintable(report(checked)));
}

void TestTablesTool::createRefusesWhenAFileExists_data() {
    // Names already in the folder; one ending in "/" is a folder of that name.
    QTest::addColumn<QStringList>("existing");
    // Each row is one list of names put in the folder before create runs.
    QTest::newRow("one file in another letter case") << QStringList{QStringLiteral("cd.DB")};
    QTest::newRow("one file as named") << QStringList{QStringLiteral("Musica.db")};
    QTest::newRow("the first and the third")
        << QStringList{QStringLiteral("ARTISTA.DB"), QStringLiteral("retirada.db")};
    // The trailing slash marks this entry as a folder; the test strips it before use.
    QTest::newRow("a folder of that name") << QStringList{QStringLiteral("Cd.Db/")};
}

void TestTablesTool::createRefusesWhenAFileExists() {
    QFETCH(QStringList, existing);
    QTemporaryDir dir;
    // Files get known contents so that later reads prove create did not overwrite them.
    for (const QString& name : existing) {
        if (name.endsWith(QLatin1Char('/'))) {
            // chopped(1) drops the slash that marks a folder.
            QVERIFY(QDir(dir.path()).mkdir(name.chopped(1)));
        } else {
            QFile file(dir.filePath(name));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("bytes the user wants to keep: " + name.toUtf8());
        }
    }
    // Listing taken after the setup, so any file create makes shows as a difference.
    const QStringList before = entries(dir.path());

    const Result result = runTool({QStringLiteral("create"), dir.path()});
    // Only a nonzero exit is required here; the exact code is not part of this test.
    QVERIFY2(result.exitCode != 0, qPrintable(report(result)));
    for (const QString& name : existing) {
        const QString shown = name.endsWith(QLatin1Char('/')) ? name.chopped(1) : name;
        // The message names each existing entry, a folder without its slash.
        QVERIFY2(result.err.contains(shown), qPrintable(report(result)));
    }
    // None of the others was made, and what was there is as it was.
    QCOMPARE(entries(dir.path()), before);
    for (const QString& name : existing) {
        // Folders have no contents to compare; the listing above already checked them.
        if (name.endsWith(QLatin1Char('/'))) continue;
        QFile file(dir.filePath(name));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), "bytes the user wants to keep: " + name.toUtf8());
    }
}

void TestTablesTool::missingFolderIsRefused_data() {
    QTest::addColumn<QString>("command");
    // Relative to a fresh temporary folder; may hold several levels, none of which exists.
    QTest::addColumn<QString>("name");  // under a fresh folder, %DIR% in `expected`
    QTest::addColumn<bool>("pathIsAFile");
    QTest::addColumn<QString>("expected");
    // Both create and check take the same missing-folder message, with exit code 2 as for usage
    // errors.
    QTest::newRow("create, no folder")
        << QStringLiteral("create") << QStringLiteral("colecao") << false
        << QStringLiteral("a pasta %DIR%/colecao não existe; confira o caminho");
    QTest::newRow("check, no folder")
        << QStringLiteral("check") << QStringLiteral("colecao") << false
        << QStringLiteral("a pasta %DIR%/colecao não existe; confira o caminho");
    // The first folder that is missing is the one named.
    QTest::newRow("check, its parents missing")
        << QStringLiteral("check") << QStringLiteral("nao/existe/c") << false
        << QStringLiteral(
               "a pasta %DIR%/nao não existe, e %DIR%/nao/existe/c estaria dentro "
               "dela; confira o caminho");
    // With a plain file at the path, the message says it is not a folder rather than missing.
    QTest::newRow("create, a file") << QStringLiteral("create") << QStringLiteral("colecao") << true
                                    << QStringLiteral("%DIR%/colecao não é uma pasta");
    QTest::newRow("check, a file") << QStringLiteral("check") << QStringLiteral("colecao") << true
                                   << QStringLiteral("%DIR%/colecao não é uma pasta");
}

void TestTablesTool::missingFolderIsRefused() {
    QFETCH(QString, command);
    QFETCH(QString, name);
    QFETCH(bool, pathIsAFile);
    QFETCH(QString, expected);
    QTemporaryDir dir;
    const QString path = dir.filePath(name);
    // An empty file is made at the path; nothing is written into it.
    if (pathIsAFile) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    const Result result = runTool({command, path});
    // Exit code 2, not 1: a wrong path is treated like a usage error, not a problem found in the
    // tables.
    QCOMPARE(result.exitCode, 2);
    expected.replace(QLatin1String("%DIR%"), dir.path());
    // The message must carry the tool's name prefix straight before the sentence.
    QVERIFY2(result.err.contains(QStringLiteral("sonorelo-tables: ") + expected),
             qPrintable(report(result)));
    // The folder is not made on the way.
    QCOMPARE(QFileInfo(path).isDir(), false);
    // The temporary folder holds only the file when one was made, and nothing otherwise, so
    // neither the folder nor any of its parents was created.
    QCOMPARE(entries(dir.path()), pathIsAFile ? QStringList{name} : QStringList{});
}

// What the test does to one file of a freshly created folder.
enum class Damage {
    // The file is deleted and nothing is put in its place.
    Remove,
    WriteBytes,   // the payload in place of the file
    RunSql,       // the payload run on the file
    NewDatabase,  // a new SQLite database made by the payload in place of the file
    Truncate,     // the payload run on the file, which is then cut to 8192 bytes
    Append,       // the payload added after the file's last page
    ForeignLog,   // the Artista log of another collection beside the file
    ForeignLogOfALargerCollection,  // the same, of a collection with 3000 artists
    OwnLog,  // the Artista file and its log, as a crash of another collection left them
    OwnLogAndSharedIndex,  // the same, and a log index NAME-shm that someone left beside them
    // The file loses its write bits; its folder stays writable.
    ReadOnlyFile,
    // The folder loses its write bits; the files keep theirs.
    ReadOnlyFolder,
};
// Lets QTest store Damage values in a data column.
Q_DECLARE_METATYPE(Damage)

void TestTablesTool::checkReportsBrokenFile_data() {
    // What is done to one file, every text check must print about it ("%DIR%" standing for the
    // folder), and how many problems it counts: the texts are on standard error when there are
    // problems, and on standard output when the folder passes with a notice.
    QTest::addColumn<QString>("file");
    // Selects a branch of the switch in checkReportsBrokenFile.
    QTest::addColumn<Damage>("damage");
    // Bytes or SQL as the damage needs; empty where the damage takes none.
    QTest::addColumn<QByteArray>("payload");
    // Each text must appear somewhere in the chosen stream; order and surrounding text are not
    // checked.
    QTest::addColumn<QStringList>("expected");
    // Zero means a notice: the texts are looked for on standard output and the exit must be 0;
    // above zero, on standard error with exit 1 and this count on the last line.
    QTest::addColumn<int>("problems");
    namespace says = tables::filemessages;
    const QString artista = QStringLiteral("Artista.DB");
    // Entries built in binary order under an index declared in the program's collation: out of
    // order for every lookup, which only the integrity check can see.
    const QByteArray outOfOrderIndex =
        "INSERT INTO Artista VALUES ('Zeca'), ('ana'), ('Bia'), ('caio'), ('Dora'), ('élcio');"
        "CREATE INDEX iartista ON Artista (Artista COLLATE BINARY);"
        "PRAGMA writable_schema = ON;"
        "UPDATE sqlite_master SET sql = 'CREATE INDEX iartista ON Artista (Artista COLLATE PTBR)'"
        " WHERE name = 'iartista';";
    // A fixed byte sequence, the same on every run, with no database header.
    QByteArray garbage;
    for (int i = 0; i < 4096; ++i) garbage += char((i * 7919 + 13) % 251);
    // Each row appends the object's kind and name and the closing parenthesis.
    const QString foreignObjects = QStringLiteral(
        ": o arquivo tem objetos que não são deste programa e mudariam o que ele grava (");

    // "%DIR%" is swapped for the folder's canonical path in the test slot.
    QTest::newRow("missing file") << QStringLiteral("CD.db") << Damage::Remove << QByteArray()
                                  << QStringList{says::missing(QStringLiteral("CD.db"),
                                                               QStringLiteral("%DIR%"))}
                                  << 1;
    QTest::newRow("text instead of a database")
        << artista << Damage::WriteBytes << QByteArray("Artista;Titulo\nChico Buarque;Construção\n")
        << QStringList{says::notTableFile(artista)} << 1;
    QTest::newRow("garbage bytes") << artista << Damage::WriteBytes << garbage
                                   << QStringList{says::notTableFile(artista)} << 1;
    // The 16 bytes include the terminating NUL, giving SQLite's complete file header string, so
    // the file looks like a database until its header is parsed.
    QTest::newRow("database header over garbage")
        << artista << Damage::WriteBytes << QByteArray("SQLite format 3", 16) + garbage
        << QStringList{says::damaged(artista, QStringLiteral("cabeçalho inválido"))} << 1;
    // An empty file is named by its size, not called a non-table file.
    QTest::newRow("empty file") << artista << Damage::WriteBytes << QByteArray("")
                                << QStringList{QStringLiteral(
                                       "Artista.DB: o arquivo está vazio (0 bytes)")}
                                << 1;
    // The 3000 rows make the file exceed 8192 bytes; the expected text stops before the size it
    // should have, which depends on the page count.
    QTest::newRow("truncated to fewer pages than it has")
        << artista << Damage::Truncate
        << QByteArray(
               "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n "
               "WHERE i < 3000) INSERT INTO Artista SELECT 'Artista número ' || i FROM n")
        << QStringList{QStringLiteral(
               "Artista.DB: o arquivo está danificado (cortado: tem 8192 bytes, deveria ter ")}
        << 1;
    // SQLite reads a file up to the last page its header counts and never past it.
    QTest::newRow("bytes after the last page")
        << artista << Damage::Append << QByteArray(100, 'x')
        << QStringList{QStringLiteral("Artista.DB: tem 100 bytes depois da última página, que o "
                                      "programa não lê")}
        << 0;
    // Records that break the table's CHECK constraints (written by a program that ignored them)
    // and a rule damaged past use: every later write to the table would fail.
    const QByteArray ignoringRules =
        "PRAGMA ignore_check_constraints = ON; INSERT INTO CD VALUES ('Bom', NULL, 'A', '', 'N', "
        "'1');";
    // The second text is SQLite's own error, indented and in parentheses, for whoever maintains
    // the file.
    QTest::newRow("a date that breaks the table's rule")
        << QStringLiteral("CD.db") << Damage::RunSql
        << ignoringRules + "INSERT INTO CD VALUES ('T', '2013m05-15', 'A', '', 'N', '2');"
        << QStringList{QStringLiteral("CD.db: 1 registro viola as regras da tabela CD, e "
                                      "gravá-lo de novo falharia; corrija-o: registro 2 (Artista "
                                      "«A», Titulo «T»): o campo Aquisicao tem «2013m05-15»\n"),
                       QStringLiteral("\n  (CD.db: registro 2: CHECK constraint failed: ")}
        << 1;
    // Both titles exceed the 40 characters of Titulo; each is shown cut to 20 characters plus an
    // ellipsis, and the count of bad records, 2, turns the sentence plural.
    QTest::newRow("a title wider than its field")
        << QStringLiteral("CD.db") << Damage::RunSql
        << ignoringRules + "INSERT INTO CD VALUES ('" + QByteArray(41, 'x') +
               "', NULL, 'A', '', 'N', '2'), ('" + QByteArray(45, 'y') +
               "', NULL, 'A', '', 'N', '3');"
        << QStringList{QStringLiteral("CD.db: 2 registros violam as regras da tabela CD, e "
                                      "gravá-los de novo falharia; corrija-os: registro 2 (Artista "
                                      "«A», Titulo «xxxxxxxxxxxxxxxxxxxx…»): o campo Titulo tem um "
                                      "texto de 41 caracteres; registro 3 (Artista «A», Titulo "
                                      "«yyyyyyyyyyyyyyyyyyyy…»): o campo Titulo tem um texto de 45 "
                                      "caracteres\n")}
        << 1;
    // The rule is spelt with an unknown function, so SQLite cannot evaluate it and any write would
    // fail.
    QTest::newRow("a damaged rule")
        << QStringLiteral("CD.db") << Damage::RunSql
        << QByteArray(
               "PRAGMA writable_schema = ON; UPDATE sqlite_master SET sql = "
               "replace(sql, 'length(\"Estilo\")', 'lenght(\"Estilo\")') WHERE name = 'CD';")
        << QStringList{QStringLiteral("CD.db: as regras da tabela CD estão danificadas: todo "
                                      "registro que o programa gravar seria recusado; exporte os "
                                      "registros (sonorelo-tables export) e importe-os numa "
                                      "coleção nova (sonorelo-tables create e import)\n"),
                       QStringLiteral("\n  (CD.db: no such function: lenght)")}
        << 1;
    // The file is emptied and the SQL builds a different database in it, a table of another name.
    QTest::newRow("another program's database")
        << artista << Damage::NewDatabase
        << QByteArray("CREATE TABLE notas (texto TEXT); INSERT INTO notas VALUES ('lembrar')")
        << QStringList{says::foreignSchema(artista, QStringLiteral("Artista"))} << 1;
    QTest::newRow("table under another name")
        << QStringLiteral("Retirada.DB") << Damage::RunSql
        << QByteArray("ALTER TABLE Retirada RENAME TO Emprestimo")
        << QStringList{says::foreignSchema(QStringLiteral("Retirada.DB"),
                                           QStringLiteral("Retirada"))}
        << 1;
    QTest::newRow("column missing")
        << QStringLiteral("Musica.db") << Damage::RunSql
        << QByteArray("ALTER TABLE Musica DROP COLUMN Titulo")
        << QStringList{says::missingColumns(QStringLiteral("Musica.db"), QStringLiteral("Musica"),
                                            {QStringLiteral("Titulo")})}
        << 1;
    // The table is rebuilt with the same columns, only Aquisicao declared TEXT.
    QTest::newRow("date column declared as text")
        << QStringLiteral("CD.db") << Damage::RunSql
        << QByteArray(
               "DROP TABLE CD; CREATE TABLE CD (Titulo VARCHAR(40), Aquisicao TEXT, "
               "Artista VARCHAR(40), Estilo VARCHAR(20), Retirada VARCHAR(1), Numero VARCHAR(3))")
        << QStringList{QStringLiteral("CD.db: tabela CD: Aquisicao é TEXT, deveria ser DATE")} << 1;
    QTest::newRow("column the catalogue does not have")
        << artista << Damage::RunSql << QByteArray("ALTER TABLE Artista ADD COLUMN Pais TEXT")
        << QStringList{QStringLiteral("Artista.DB: a tabela Artista tem a coluna inesperada Pais")}
        << 1;
    // Only a prefix and a suffix are fixed, since the list of missing records sits between them.
    QTest::newRow("index out of order")
        << artista << Damage::RunSql << outOfOrderIndex
        << QStringList{QStringLiteral("Artista.DB: o índice iartista não tem"),
                       QStringLiteral("; a Manutenção (menu Opções) o refaz\n"),
                       QStringLiteral("\n  (Artista.DB: PRAGMA integrity_check: row ")}
        << 1;
    // A unique index is named as a foreign object that changes writes, unlike the plain one below.
    QTest::newRow("extra unique index")
        << QStringLiteral("CD.db") << Damage::RunSql
        << QByteArray("CREATE UNIQUE INDEX inumero_unico ON CD (Numero)")
        << QStringList{QStringLiteral("CD.db") + foreignObjects +
                       QStringLiteral("índice único inumero_unico)")}
        << 1;
    QTest::newRow("extra plain index")
        << QStringLiteral("CD.db") << Damage::RunSql
        << QByteArray("CREATE INDEX iestilo ON CD (Estilo COLLATE PTBR)")
        << QStringList{QStringLiteral("CD.db: o índice iestilo da tabela CD não é deste programa")}
        << 1;
    // The table and its index are each a problem, so the last line must read 2.
    QTest::newRow("extra table")
        << QStringLiteral("Musica.db") << Damage::RunSql
        << QByteArray(
               "CREATE TABLE Letras (Musica VARCHAR(40), Letra TEXT);"
               "CREATE INDEX iletra ON Letras (Letra)")
        << QStringList{QStringLiteral("Musica.db: a tabela Letras não é deste programa"),
                       QStringLiteral("Musica.db: o índice iletra da tabela Letras não é deste "
                                      "programa")}
        << 2;
    QTest::newRow("trigger") << artista << Damage::RunSql
                             << QByteArray(
                                    "CREATE TRIGGER tconta AFTER INSERT ON Artista BEGIN "
                                    "UPDATE sonorelo_stamp SET commits = commits + 1; END")
                             << QStringList{artista + foreignObjects +
                                            QStringLiteral("gatilho tconta)")}
                             << 1;
    QTest::newRow("view") << artista << Damage::RunSql
                          << QByteArray("CREATE VIEW vnomes AS SELECT Artista FROM Artista")
                          << QStringList{artista + foreignObjects + QStringLiteral("visão vnomes)")}
                          << 1;
    // Only the log is taken from the other collection; this folder's own file stays as created.
    QTest::newRow("stale log of another collection")
        << artista << Damage::ForeignLog << QByteArray() << QStringList{says::foreignLog(artista)}
        << 1;
    // Its log names more pages than this file has, and lacks those in between: not a file cut
    // short, a log that is not its own.
    QTest::newRow("stale log of another, larger collection")
        << artista << Damage::ForeignLogOfALargerCollection << QByteArray()
        << QStringList{says::foreignLog(artista)} << 1;
    // Not a problem: the program merges the log at its next start. The record is in the log
    // only, so counting it shows that the rest of the check looked through the log.
    const QStringList ownLog{QStringLiteral("Artista.DB: tem alterações no seu arquivo de log "
                                            "Artista.DB-wal ainda não incorporadas a ele; o "
                                            "programa as incorpora ao abrir"),
                             QStringLiteral("Artista.DB: 1 registro;")};
    // File and log both come from the other collection, so they belong together.
    QTest::newRow("own log left by a crash")
        << artista << Damage::OwnLog << QByteArray() << ownLog << 0;
    // The index file is 32768 zero bytes, with no meaningful content.
    QTest::newRow("own log and a log index left beside it")
        << artista << Damage::OwnLogAndSharedIndex << QByteArray() << ownLog << 0;
    QTest::newRow("read-only file")
        << QStringLiteral("CD.db") << Damage::ReadOnlyFile << QByteArray()
        << QStringList{QStringLiteral(
               "CD.db: o arquivo é somente leitura; o programa precisa gravar nele")}
        << 1;
    // Every file is reported for the folder, so four problems, one per catalogue file.
    QStringList readOnlyFolder;
    for (const QString& name : catalogueFileNames())
        readOnlyFolder << name + QStringLiteral(": a pasta %DIR% é somente leitura");
    QTest::newRow("read-only folder")
        << artista << Damage::ReadOnlyFolder << QByteArray() << readOnlyFolder << 4;
    // Not problems either: the program rebuilds the indexes, or adds the stamp, at its next
    // start.
    QTest::newRow("indexes of another collator version")
        << QStringLiteral("Retirada.DB") << Damage::RunSql
        << QByteArray("UPDATE sonorelo_stamp SET collator = '1.0.0.0'")
        << QStringList{says::staleCollator(QStringLiteral("Retirada.DB"), QStringLiteral("1.0.0.0"),
                                           tables::collatorVersion())}
        << 0;
    // The same bad index, but with a stale collator it is reported present among the 6 records
    // rather than out of order.
    QTest::newRow("index out of order, of another collator version")
        << artista << Damage::RunSql
        << outOfOrderIndex + "UPDATE sonorelo_stamp SET collator = '1.0.0.0'"
        << QStringList{says::staleCollator(artista, QStringLiteral("1.0.0.0"),
                                           tables::collatorVersion()),
                       QStringLiteral("Artista.DB: 6 registros; índices: iartista presente")}
        << 0;
    // The stamp table is dropped entirely.
    QTest::newRow("no stamp, from an older version")
        << QStringLiteral("Musica.db") << Damage::RunSql << QByteArray("DROP TABLE sonorelo_stamp")
        << QStringList{QStringLiteral("Musica.db: sem carimbo; o programa o põe ao abrir")} << 0;
}

void TestTablesTool::checkReportsBrokenFile() {
    QFETCH(QString, file);
    QFETCH(Damage, damage);
    QFETCH(QByteArray, payload);
    QFETCH(QStringList, expected);
    QFETCH(int, problems);
    QTemporaryDir dir;
    // Made for every row but used only by the log damages; it is removed when the test ends.
    QTemporaryDir otherCollection;
    QVERIFY(createIn(dir.path()));
    const QString path = dir.filePath(file);
    // Declared after dir, so it is destroyed first: permissions come back before QTemporaryDir
    // removes the folder, which a read-only folder would otherwise block.
    std::optional<PermissionsRestorer> restorer;
    // Read bits only: nobody can write.
    const auto readOnly = QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther;
    // Execute bits, added for the folder so it can still be entered while it is read-only.
    const auto enter = QFile::ExeOwner | QFile::ExeGroup | QFile::ExeOther;
    switch (damage) {
        case Damage::Remove:
            QVERIFY(QFile::remove(path));
            break;
        case Damage::WriteBytes:
            QVERIFY(writeFile(path, payload));
            break;
        case Damage::RunSql:
            // The connection knows the program's collation, so SQL naming PTBR works.
            runSql(path, QString::fromUtf8(payload));
            break;
        case Damage::NewDatabase:
            // SQLite treats an empty file as a new database, so the payload builds one from
            // nothing.
            QVERIFY(writeFile(path, {}));
            runSql(path, QString::fromUtf8(payload));
            break;
        case Damage::Append: {
            QFile file(path);
            // Append mode writes after the file's last page; the page count in the header is not
            // changed.
            QVERIFY(file.open(QIODevice::Append));
            QCOMPARE(file.write(payload), payload.size());
            break;
        }
        case Damage::Truncate:
            runSql(path, QString::fromUtf8(payload));
            // The file must exceed 8192 bytes, so the resize really cuts pages off.
            QVERIFY(QFileInfo(path).size() > 8192);
            QVERIFY(QFile::resize(path, 8192));
            break;
        case Damage::ForeignLog:
        case Damage::ForeignLogOfALargerCollection:
        case Damage::OwnLog:
        case Damage::OwnLogAndSharedIndex: {
            QVERIFY(createIn(otherCollection.path()));
            // The other collection gets 3000 artists before its leftovers are taken, so its log
            // names pages beyond this file's end.
            if (damage == Damage::ForeignLogOfALargerCollection)
                runSql(QDir(otherCollection.path()).filePath(file),
                       QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 "
                                      "FROM n WHERE i < 3000) INSERT INTO Artista SELECT "
                                      "'Artista número ' || i FROM n"));
            const Leftovers leftovers = leftoversOfTheArtistTable(otherCollection.path());
            // An empty log would make these rows test nothing.
            QVERIFY(!leftovers.log.isEmpty());
            // Only the own-log cases replace this file too; the foreign cases put the log beside
            // the file that create made.
            if (damage == Damage::OwnLog || damage == Damage::OwnLogAndSharedIndex)
                QVERIFY(writeFile(path, leftovers.file));
            QVERIFY(writeFile(path + QStringLiteral("-wal"), leftovers.log));
            if (damage == Damage::OwnLogAndSharedIndex)
                QVERIFY(writeFile(path + QStringLiteral("-shm"), QByteArray(32768, '\0')));
            break;
        }
        case Damage::ReadOnlyFile:
            // Made before the change, so the original permissions are the ones saved.
            restorer.emplace(path);
            QVERIFY(QFile::setPermissions(path, readOnly));
            break;
        case Damage::ReadOnlyFolder:
            restorer.emplace(dir.path());
            // Readable and enterable but not writable.
            QVERIFY(QFile::setPermissions(dir.path(), readOnly | enter));
            break;
    }

    // Taken after the damage, so only what the tool does counts as a change.
    const Snapshot before = snapshot(dir.path());
    const Result result = runTool({QStringLiteral("check"), dir.path()});
    // Nothing written, made or removed, whatever was found.
    const QString changed = changes(before, snapshot(dir.path()));
    QVERIFY2(changed.isEmpty(), qPrintable(changed + QLatin1Char('\n') + report(result)));

    // Notices go to standard output and problems to standard error, as the data column describes.
    const QString& text = problems == 0 ? result.out : result.err;
    for (QString line : expected) {
        // The canonical path is used because messages name the folder that way, even when the
        // temporary path goes through a link.
        line.replace(QLatin1String("%DIR%"), QDir(dir.path()).canonicalPath());
        QVERIFY2(text.contains(line), qPrintable(line + QLatin1Char('\n') + report(result)));
    }
    if (problems == 0) {
        QVERIFY2(result.exitCode == 0 && result.err.isEmpty(), qPrintable(report(result)));
        // OK must be the last line, as for a fresh folder.
        QVERIFY2(result.out.trimmed().endsWith(QLatin1String("\nOK")), qPrintable(report(result)));
    } else {
        QCOMPARE(result.exitCode, 1);
        // The sound files are not blamed.
        QVERIFY2(result.err.trimmed().endsWith(problemsLine(problems)), qPrintable(report(result)));
    }
}

void TestTablesTool::checkCountsEveryIntegrityError() {
    QTemporaryDir dir;
    QVERIFY(createIn(dir.path()));
    // The same index pages will back two index entries, then one.
    const QString path = dir.filePath(QStringLiteral("Artista.DB"));
    // The index of 300 records swapped for an empty one: every record is missing from it, far
    // more errors than the hundred SQLite lists unless told otherwise.
    runSql(path,
           QStringLiteral(
               "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 300) "
               "INSERT INTO Artista SELECT 'Artista ' || i FROM n;"
               "CREATE INDEX iartista ON Artista (Artista COLLATE PTBR);"
               "CREATE TABLE Vazia (Artista VARCHAR(40));"
               "CREATE INDEX ivazia ON Vazia (Artista COLLATE PTBR);"
               "PRAGMA writable_schema = ON;"
               "UPDATE sqlite_master SET rootpage = (SELECT rootpage FROM sqlite_master "
               "WHERE name = 'ivazia') WHERE name = 'iartista';"
               "DELETE FROM sqlite_master WHERE tbl_name = 'Vazia';"));
    // Counted with no limit; the tool must report the same true totals.
    const int errors = integrityErrors(path);
    // More than 300 because the index's wrong entry count adds to the 300 missing rows.
    QVERIFY2(errors > 300, qPrintable(QString::number(errors)));
    // Besides the 300 records missing from the index (and its wrong count), the pages the
    // index had are used by nothing now.
    int pageErrors = 0;
    // Row and entry-count lines are left out, so what remains are the errors in pages, which may
    // be none.
    for (const QString& row :
         sqlfile::column(path, QStringLiteral("PRAGMA integrity_check(1000000)")))
        for (const QString& line : row.split(QLatin1Char('\n')))
            if (line != QLatin1String("ok") && !line.startsWith(QLatin1String("***")) &&
                !line.startsWith(QLatin1String("row ")) &&
                !line.startsWith(QLatin1String("wrong # of entries")))
                ++pageErrors;

    const Snapshot before = snapshot(dir.path());
    const Result result = runTool({QStringLiteral("check"), dir.path()});
    QCOMPARE(changes(before, snapshot(dir.path())), QString());
    QCOMPARE(result.exitCode, 1);
    // In the user's words, each with what mends it; the true counts, not the hundred SQLite
    // lists unless told otherwise.
    QVERIFY2(result.err.contains(QStringLiteral(
                 "Artista.DB: o índice iartista não tem 300 registros: 1, 2, 3, 4, 5…; a "
                 "Manutenção (menu Opções) o refaz\n")),
             qPrintable(report(result)));
    // Page damage is reported only when the integrity check found some, with "1 erro" or, for
    // example, "4 erros".
    if (pageErrors > 0)
        QVERIFY2(result.err.contains(
                     QStringLiteral(
                         "Artista.DB: o arquivo está danificado (%1 em páginas dele); restaure uma "
                         "cópia de segurança (menu Ferramentas, Cópias de segurança)\n")
                         .arg(pageErrors == 1 ? QStringLiteral("1 erro")
                                              : QStringLiteral("%1 erros").arg(pageErrors))),
                 qPrintable(report(result)));
    // SQLite's own words for the maintainer: the first five, and the true number of the others.
    QVERIFY2(!result.err.contains(QLatin1String("***")), qPrintable(report(result)));
    // After the first five SQLite messages, the rest are summed: with 304 errors the text ends "(e
    // mais 299))".
    QVERIFY2(result.err.contains(QStringLiteral(" (e mais %1))\n").arg(errors - 5)),
             qPrintable(QStringLiteral("%1 errors\n").arg(errors) + report(result)));
    // One problem for the index, and a second only when page errors were found.
    QVERIFY2(result.err.trimmed().endsWith(problemsLine(pageErrors > 0 ? 2 : 1)),
             qPrintable(report(result)));
}

void TestTablesTool::checkReportsFileHeldByTheProgram_data() {
    QTest::addColumn<bool>("wholeProgram");
    QTest::addColumn<QStringList>("held");
    QTest::newRow("another process holds one file")
        << false << QStringList{QStringLiteral("Artista.DB")};
    QTest::newRow("the data module holds all four") << true << catalogueFileNames();
}

void TestTablesTool::checkReportsFileHeldByTheProgram() {
    QFETCH(bool, wholeProgram);
    QFETCH(QStringList, held);
    QTemporaryDir dir;
    QVERIFY(createIn(dir.path()));

    // Used only when one file is held by a helper process.
    QProcess holder;
    // Used only when the whole data module holds the files.
    std::unique_ptr<TDataModule1> module;
    if (wholeProgram) {
        // The program's own tables, opened exclusively as at start-up (here in this process,
        // the tool being another one).
        WorkingDirectory cwd(dir.path());
        // The module's tables stay open after the block ends; only the working directory returns.
        module = std::make_unique<TDataModule1>();
        module->DataModuleCreate();
    } else {
        // The helper gets the file's full path; "ready" on its standard output means it holds the
        // lock.
        holder.start(QStringLiteral(LOCK_HOLDER_PATH), {dir.filePath(held.first())});
        QVERIFY(holder.waitForStarted());
        // Each wait allows 10 seconds; on timeout the helper's standard error is shown.
        while (!holder.canReadLine())
            QVERIFY2(holder.waitForReadyRead(10000), holder.readAllStandardError());
        // check must not run before the lock is held, or it could pass by luck.
        QCOMPARE(holder.readLine().trimmed(), QByteArray("ready"));
    }

    const Result whileHeld = runTool({QStringLiteral("check"), dir.path()});
    QCOMPARE(whileHeld.exitCode, 1);
    for (const QString& name : held)
        QVERIFY2(whileHeld.err.contains(tables::filemessages::inUse(name)),
                 qPrintable(report(whileHeld)));
    // One problem per held file: 1 with the helper, 4 with the module.
    QVERIFY2(whileHeld.err.contains(problemsLine(held.size())), qPrintable(report(whileHeld)));

    // Once the holder lets go, the same folder passes: the lock was the only problem.
    if (wholeProgram) {
        // Destroying the module closes its tables and lets go of the files.
        module.reset();
    } else {
        // Closing its input is the signal for the helper to let go and exit, with status 0.
        holder.closeWriteChannel();
        QVERIFY(holder.waitForFinished(10000));
        QCOMPARE(holder.exitCode(), 0);
    }
    const Result afterwards = runTool({QStringLiteral("check"), dir.path()});
    // Passing now shows that nothing but the lock was wrong.
    QVERIFY2(afterwards.exitCode == 0, qPrintable(report(afterwards)));
}

void TestTablesTool::checkAcceptsTheProgramsIndexes() {
    QTemporaryDir dir;
    QVERIFY(createIn(dir.path()));
    addIndexesAndRecords(dir.path());

    const Result checked = runTool({QStringLiteral("check"), dir.path()});
    QVERIFY2(checked.exitCode == 0, qPrintable(report(checked)));
    // None of the indexes or searches is missing.
    QVERIFY2(!checked.out.contains(QLatin1String("ausente")), qPrintable(report(checked)));
    // Each index and each search is reported present once.
    QCOMPARE(checked.out.count(QLatin1String(" presente")),
             qsizetype(catalogue::indexEntries().size() + catalogue::searchEntries().size()));
    // Five records, matching the artists addIndexesAndRecords posts.
    QVERIFY2(checked.out.contains(
                 QStringLiteral("Artista.DB: 5 registros; índices: iartista presente\n")),
             qPrintable(report(checked)));
    // One CD, with its four indexes and its search all present.
    QVERIFY2(checked.out.contains(
                 QStringLiteral("CD.db: 1 registro; índices: iartista presente, "
                                "iartista_titulo presente, ititulo presente, inumero presente; "
                                "busca presente\n")),
             qPrintable(report(checked)));
}

void TestTablesTool::stockShellNeedsTheExtension() {
    const QString shell = QStandardPaths::findExecutable(QStringLiteral("sqlite3"));
    // Skipped, not failed, where no sqlite3 shell is installed.
    if (shell.isEmpty()) QSKIP("the sqlite3 shell is not installed");
    QTemporaryDir dir;
    QVERIFY(createIn(dir.path()));
    addIndexesAndRecords(dir.path());

    // Loaded as the installation tells users to: the folder and the name, without suffix.
    QString extension = QStringLiteral(EXTENSION_PATH);
    // The suffix is removed, so "name.so" becomes "name", the form users are told to load.
    if (extension.endsWith(QLatin1String(".so"))) extension.chop(3);
    // -cmd loads the extension before the file is opened and the SQL runs.
    const QStringList load = {QStringLiteral("-cmd"), QStringLiteral(".load ") + extension};
    for (const QString& name : catalogueFileNames()) {
        const Result result = runProgram(
            shell,
            load + QStringList{dir.filePath(name), QStringLiteral("PRAGMA integrity_check")});
        // With the extension loaded the integrity check can use the collation and must print only
        // "ok".
        QVERIFY2(result.exitCode == 0 && result.out == QLatin1String("ok\n"),
                 qPrintable(name + QLatin1Char('\n') + report(result)));
    }
    // The shell orders as the program does: case ignored, accents not.
    const Result ordered = runProgram(
        shell,
        load + QStringList{
                   dir.filePath(QStringLiteral("Artista.DB")),
                   QStringLiteral("SELECT Artista FROM Artista ORDER BY Artista COLLATE PTBR")});
    // e comes before É and É before f: letter case is ignored, accents are not.
    QCOMPARE(ordered.out, QStringLiteral("a\nb\ne\nÉ\nf\n"));

    const Result without =
        runProgram(shell, {dir.filePath(QStringLiteral("Artista.DB")),
                           QStringLiteral("SELECT * FROM Artista ORDER BY Artista COLLATE PTBR")});
    // Without the extension the collation is unknown, so the query fails.
    QVERIFY2(without.exitCode != 0, qPrintable(report(without)));
    QVERIFY2(without.err.contains(QLatin1String("no such collation sequence")),
             qPrintable(report(without)));
}

void TestTablesTool::checkJudgesIndexDefinitions_data() {
    // One index made by hand on a fresh folder; whether check must count it a problem, and the
    // inspection's words when the engine would refuse the file for it before its definition is
    // judged.
    QTest::addColumn<QString>("file");
    // Written in the output in lower case, as the test slot compares it.
    QTest::addColumn<QString>("index");
    QTest::addColumn<QString>("sql");
    // Whether check must count the index as a problem.
    QTest::addColumn<bool>("wrong");
    // Empty unless the file is refused before the index definition is judged.
    QTest::addColumn<QString>("refusal");
    const QString refused = QStringLiteral(
        ": o arquivo tem objetos que não são deste programa e mudariam o que ele grava (");
    // Letter case in the index and collation names is ignored, so this counts as the program's own
    // definition.
    QTest::newRow("as the program makes it, name in another letter case")
        << QStringLiteral("CD.db") << QStringLiteral("IArtista_Titulo")
        << QStringLiteral(
               "CREATE INDEX IArtista_Titulo ON CD (artista COLLATE ptbr, titulo COLLATE PTBR)")
        << false << QString();
    // A date key in binary order is accepted; a text key in binary order is not.
    QTest::newRow("date key in binary order")
        << QStringLiteral("Retirada.DB") << QStringLiteral("idata_entrega")
        << QStringLiteral("CREATE INDEX idata_entrega ON Retirada (Data_Entrega)") << false
        << QString();
    QTest::newRow("text key in binary order")
        << QStringLiteral("Artista.DB") << QStringLiteral("iartista")
        << QStringLiteral("CREATE INDEX iartista ON Artista (Artista)") << true << QString();
    // A date key in the program's collation is wrong, the reverse of the row above.
    QTest::newRow("date key in the program's collation")
        << QStringLiteral("Retirada.DB") << QStringLiteral("idata_entrega")
        << QStringLiteral("CREATE INDEX idata_entrega ON Retirada (Data_Entrega COLLATE PTBR)")
        << true << QString();
    QTest::newRow("another column")
        << QStringLiteral("CD.db") << QStringLiteral("ititulo")
        << QStringLiteral("CREATE INDEX ititulo ON CD (Artista COLLATE PTBR)") << true << QString();
    QTest::newRow("one key column too many")
        << QStringLiteral("CD.db") << QStringLiteral("iartista")
        << QStringLiteral("CREATE INDEX iartista ON CD (Artista COLLATE PTBR, Titulo COLLATE PTBR)")
        << true << QString();
    QTest::newRow("key columns in the wrong order")
        << QStringLiteral("Musica.db") << QStringLiteral("iartistatitulo")
        << QStringLiteral(
               "CREATE INDEX iartistatitulo ON Musica (Titulo COLLATE PTBR, Artista COLLATE PTBR)")
        << true << QString();
    QTest::newRow("descending") << QStringLiteral("Musica.db") << QStringLiteral("imusica")
                                << QStringLiteral(
                                       "CREATE INDEX imusica ON Musica (Musica COLLATE PTBR DESC)")
                                << true << QString();
    // Unique, partial and expression indexes are refused as foreign objects, so they carry a
    // refusal text.
    QTest::newRow("unique")
        << QStringLiteral("Artista.DB") << QStringLiteral("iartista")
        << QStringLiteral("CREATE UNIQUE INDEX iartista ON Artista (Artista COLLATE PTBR)") << true
        << QStringLiteral("Artista.DB") + refused + QStringLiteral("índice único iartista)");
    QTest::newRow("partial")
        << QStringLiteral("Musica.db") << QStringLiteral("imusica")
        << QStringLiteral("CREATE INDEX imusica ON Musica (Musica COLLATE PTBR) WHERE Musica <> ''")
        << true
        << QStringLiteral("Musica.db") + refused + QStringLiteral("índice parcial imusica)");
    QTest::newRow("expression")
        << QStringLiteral("Artista.DB") << QStringLiteral("iartista")
        << QStringLiteral("CREATE INDEX iartista ON Artista (lower(Artista) COLLATE PTBR)") << true
        << QStringLiteral("Artista.DB") + refused + QStringLiteral("índice de expressão iartista)");
}

void TestTablesTool::checkJudgesIndexDefinitions() {
    QFETCH(QString, file);
    QFETCH(QString, index);
    QFETCH(QString, sql);
    QFETCH(bool, wrong);
    QFETCH(QString, refusal);
    QTemporaryDir dir;
    QVERIFY(createIn(dir.path()));
    // The index is added to a freshly created file.
    runSql(dir.filePath(file), sql);

    const Result result = runTool({QStringLiteral("check"), dir.path()});
    if (wrong) {
        QCOMPARE(result.exitCode, 1);
        // Without a refusal text, the problem is a plain wrong definition of the named index.
        const QString problem = refusal.isEmpty() ? file + QStringLiteral(": o índice ") + index +
                                                        QStringLiteral(" tem uma definição errada")
                                                  : refusal;
        QVERIFY2(result.err.contains(problem), qPrintable(report(result)));
        // Exactly one problem.
        QVERIFY2(result.err.trimmed().endsWith(problemsLine(1)), qPrintable(report(result)));
    } else {
        QVERIFY2(result.exitCode == 0, qPrintable(report(result)));
        // Lowered because the output names "IArtista_Titulo" as "iartista_titulo presente".
        QVERIFY2(result.out.contains(index.toLower() + QStringLiteral(" presente")),
                 qPrintable(report(result)));
    }
}

void TestTablesTool::createAndCheckAFolderNamedInAnotherEncoding() {
    // "coleção" in Latin-1: not UTF-8, so that no QString can name the folder.
    QTemporaryDir dir;
    // Made inside the temporary folder, so QTemporaryDir cleans up even if the destructor cannot.
    const ByteNamedFolder named(dir.path(), "col\xe7\xe3o");
    QVERIFY(named.made());
    const QByteArray& folder = named.path();

    // Bytes go to the tool unchanged; QProcess would encode them.
    const Result created = runToolWithBytes({"create", folder});
    QVERIFY2(created.exitCode == 0, qPrintable(report(created)));
    const Snapshot files = snapshot(folder);
    QStringList names;
    // The file names inside are ASCII, so decoding them as UTF-8 is exact.
    for (const auto& entry : files) names << QString::fromUtf8(entry.first);
    QStringList expected = catalogueFileNames();
    expected.sort();
    QCOMPARE(names, expected);
    // Only the named folder itself is in the temporary folder.
    QCOMPARE(snapshot(dir.path()).size(), size_t(1));  // nothing made beside the folder

    const Result checked = runToolWithBytes({"check", folder});
    QVERIFY2(checked.exitCode == 0 && checked.err.isEmpty(), qPrintable(report(checked)));
    QVERIFY2(checked.out.trimmed().endsWith(QLatin1String("\nOK")), qPrintable(report(checked)));
    for (const QString& name : catalogueFileNames())
        QVERIFY2(checked.out.contains(name + QStringLiteral(": 0 registros")),
                 qPrintable(report(checked)));
    // check changed nothing in the folder.
    QCOMPARE(changes(files, snapshot(folder)), QString());

    // A second create sees the files there and names them.
    const Result again = runToolWithBytes({"create", folder});
    // A second create exits 1, not 2: the folder exists, and the files in it are the problem.
    QCOMPARE(again.exitCode, 1);
    // All four files are named in one sentence, in the catalogue's order.
    QVERIFY2(again.err.contains(QStringLiteral("Artista.DB, CD.db, Retirada.DB, Musica.db já "
                                               "existem")),
             qPrintable(report(again)));
    QCOMPARE(changes(files, snapshot(folder)), QString());

    // Messages show the folder as best they can.
    QVERIFY(::unlink((folder + "/CD.db").constData()) == 0);
    const Result missing = runToolWithBytes({"check", folder});
    QCOMPARE(missing.exitCode, 1);
    // The folder is named as QFile::decodeName renders its bytes.
    QVERIFY2(missing.err.contains(
                 tables::filemessages::missing(QStringLiteral("CD.db"), QFile::decodeName(folder))),
             qPrintable(report(missing)));
}

// Folders and files whose names are not UTF-8 (Latin-1 here), for every command that names one.
void TestTablesTool::everyCommandTakesFolderNamesAsBytes() {
    QTemporaryDir dir;
    // All paths below are built by joining bytes under this parent.
    const ByteNamedFolder parent(dir.path(), "pasta\xe7");
    QVERIFY(parent.made());
    const QByteArray collection = parent.path() + "/cole\xe7\xe3o";
    const QByteArray copies = parent.path() + "/c\xf3pias";
    const QByteArray other = parent.path() + "/destino\xe9";
    // Warns with the report on failure, since QVERIFY shows only false.
    const auto ran = [](const QList<QByteArray>& arguments) {
        const Result result = runToolWithBytes(arguments);
        if (result.exitCode != 0) qWarning("%s", qPrintable(report(result)));
        return result.exitCode == 0;
    };
    // True for any existing entry, whatever its type.
    const auto exists = [](const QByteArray& path) {
        return ::access(path.constData(), F_OK) == 0;
    };
    // No mkdir first: demo makes its folder, while create needs an existing one.
    QVERIFY(ran({"demo", collection}));
    // The export folder is named by bytes as well; Musica.csv shows files were written into it.
    QVERIFY(ran({"export", collection, copies}));
    QVERIFY(exists(copies + "/Musica.csv"));
    // Made by hand because create refuses a folder that does not exist.
    QVERIFY(::mkdir(other.constData(), 0755) == 0);
    QVERIFY(ran({"create", other}));
    QVERIFY(ran({"import", other, copies}));
    const Result checked = runToolWithBytes({"check", other});
    // The imported Musica table holds the 3000 records the demo has.
    QVERIFY2(checked.out.contains(QStringLiteral("Musica.db: 3000 registros")),
             qPrintable(report(checked)));
    QVERIFY(ran({"backup", collection}));
    // The backup folder inside the collection; the last entry not starting with a dot is taken, so
    // one backup is expected.
    DIR* backups = ::opendir((collection + "/backup").constData());
    QVERIFY(backups);
    QByteArray backup;
    while (const dirent* entry = ::readdir(backups))
        if (entry->d_name[0] != '.') backup = entry->d_name;
    ::closedir(backups);
    QVERIFY(!backup.isEmpty());
    // Restored by the backup's bare name, which the tool looks up in the collection's backup
    // folder.
    QVERIFY(ran({"restore", collection, backup}));
    // Restored into the other collection by the backup's full path.
    QVERIFY(ran({"restore", other, collection + "/backup/" + backup}));
    // The output PDF's name is also not UTF-8.
    QVERIFY(ran({"print", "cd", collection, parent.path() + "/listagem\xe7.pdf"}));
    QVERIFY(exists(parent.path() + "/listagem\xe7.pdf"));
}

void TestTablesTool::usage_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<bool>("onStdout");
    // Asking for help, or giving nothing, prints the usage on standard output and exits 0.
    QTest::newRow("no arguments") << QStringList{} << 0 << true;
    QTest::newRow("--help") << QStringList{QStringLiteral("--help")} << 0 << true;
    QTest::newRow("-h") << QStringList{QStringLiteral("-h")} << 0 << true;
    // Wrong arguments print the usage on standard error and exit 2.
    QTest::newRow("unknown command")
        << QStringList{QStringLiteral("repair"), QStringLiteral("/tmp")} << 2 << false;
    QTest::newRow("no folder") << QStringList{QStringLiteral("check")} << 2 << false;
    QTest::newRow("two folders") << QStringList{QStringLiteral("create"), QStringLiteral("a"),
                                                QStringLiteral("b")}
                                 << 2 << false;
}

void TestTablesTool::usage() {
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(bool, onStdout);
    const Result result = runTool(arguments);
    QCOMPARE(result.exitCode, exitCode);
    const QString& text = onStdout ? result.out : result.err;
    QVERIFY2(text.contains(QLatin1String("Uso: sonorelo-tables COMANDO PASTA")),
             qPrintable(report(result)));
    // The text is UTF-8 as written, its accents whole.
    QVERIFY2(text.contains(QStringLiteral("Status de saída: 0 sucesso")),
             qPrintable(report(result)));
    // The stream not chosen must stay empty.
    QVERIFY2((onStdout ? result.err : result.out).isEmpty(), qPrintable(report(result)));
}

QTEST_GUILESS_MAIN(TestTablesTool)
#include "tst_tablestool.moc"
