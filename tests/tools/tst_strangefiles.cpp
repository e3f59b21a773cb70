// A pipe, a folder or a device where a table file, its log, the log's index or its journal
// should be: every command of the tool refuses it at once, naming it and saying what it is,
// and leaves the folder as it was. (Before, a pipe made the first open wait for ever.)
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include "support/foldercopy.h"
#include "toolprocess.h"

namespace {

enum class Kind { Pipe, Folder, Device };

// Puts `kind` at `path`, in place of whatever was there.
bool putInPlace(const QByteArray& path, Kind kind) {
    ::unlink(path.constData());
    switch (kind) {
        case Kind::Pipe:
            return ::mkfifo(path.constData(), 0644) == 0;
        case Kind::Folder:
            return ::mkdir(path.constData(), 0755) == 0;
        case Kind::Device:
            return ::symlink("/dev/null", path.constData()) == 0;
    }
    return false;
}

}  // namespace

Q_DECLARE_METATYPE(Kind)

class StrangeFiles : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase();
    void refusedAtOnceByName_data();
    void refusedAtOnceByName();

  private:
    QTemporaryDir demo_;  // the demo collection, made once and copied for each case
};

void StrangeFiles::initTestCase() {
    QVERIFY(demo_.isValid());
    QVERIFY(runTool({QStringLiteral("demo"), demo_.filePath(QStringLiteral("c"))}).exitCode == 0);
}

void StrangeFiles::refusedAtOnceByName_data() {
    QTest::addColumn<QStringList>("command");  // %DIR% the collection, %OUT% an output folder
    QTest::addColumn<QString>("entry");        // what is put in place, beside the CD table
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<QString>("expected");  // the sentence on standard error, %DIR% as above

    const QString tableFile = QStringLiteral(
        "%1: é %2, não um arquivo; o programa só abre arquivos comuns: ponha no lugar o arquivo "
        "de tabela %1");
    const QString beside = QStringLiteral(
        "%1: %2, ao lado dele, é %3, não um arquivo; nada foi lido nem gravado: tire o %2 da "
        "pasta e tente de novo");
    // How each names the file: the collection's by its name, a backup's by its path.
    const QList<std::tuple<const char*, QStringList, QString>> commands{
        {"check", {"check", "%DIR%"}, QStringLiteral("CD.db")},
        {"backup", {"backup", "%DIR%"}, QStringLiteral("CD.db")},
        {"export", {"export", "%DIR%", "%OUT%"}, QStringLiteral("CD.db")},
        {"print", {"print", "cd", "%DIR%", "%OUT%/cd.pdf"}, QStringLiteral("CD.db")},
        // The folder as a backup brought back into an empty collection folder.
        {"restore", {"restore", "%OUT%", "%DIR%"}, QStringLiteral("%DIR%/CD.db")},
    };
    const QList<std::tuple<const char*, Kind, QString>> kinds{
        {"pipe", Kind::Pipe, QStringLiteral("um pipe (FIFO)")},
        {"folder", Kind::Folder, QStringLiteral("uma pasta")},
        {"link to /dev/null", Kind::Device, QStringLiteral("um dispositivo (/dev/null)")},
    };
    for (const auto& [name, command, label] : commands) {
        for (const auto& [kindName, kind, words] : kinds) {
            QTest::addRow("%s: the table file is a %s", name, kindName)
                << command << QStringLiteral("CD.db") << kind << tableFile.arg(label, words);
            QTest::addRow("%s: its log is a %s", name, kindName)
                << command << QStringLiteral("CD.db-wal") << kind
                << beside.arg(label, label + QStringLiteral("-wal"), words);
        }
        // SQLite opens the log's index and the journal itself: never reached either.
        QTest::addRow("%s: the log's index is a pipe", name)
            << command << QStringLiteral("CD.db-shm") << Kind::Pipe
            << beside.arg(label, label + QStringLiteral("-shm"), QStringLiteral("um pipe (FIFO)"));
        QTest::addRow("%s: the journal is a pipe", name)
            << command << QStringLiteral("CD.db-journal") << Kind::Pipe
            << beside.arg(label, label + QStringLiteral("-journal"),
                          QStringLiteral("um pipe (FIFO)"));
    }
}

void StrangeFiles::refusedAtOnceByName() {
    QFETCH(QStringList, command);
    QFETCH(QString, entry);
    QFETCH(Kind, kind);
    QFETCH(QString, expected);
    QTemporaryDir dir;
    QTemporaryDir out;
    copyFolder(demo_.filePath(QStringLiteral("c")), dir.path());
    QVERIFY(putInPlace(QFile::encodeName(dir.filePath(entry)), kind));
    command.replaceInStrings(QStringLiteral("%DIR%"), dir.path());
    command.replaceInStrings(QStringLiteral("%OUT%"), out.path());
    expected.replace(QLatin1String("%DIR%"), dir.path());

    const Snapshot before = snapshot(dir.path());
    const Result result = runTool(command);
    // It ended by itself (runTool gives up on a process that does not), with the sentence once.
    QVERIFY2(result.exitCode == 1, qPrintable(report(result)));
    QVERIFY2(result.err.count(expected) == 1,
             qPrintable(expected + QLatin1Char('\n') + report(result)));
    const QString changed = changes(before, snapshot(dir.path()));
    QVERIFY2(changed.isEmpty(), qPrintable(changed));
    QVERIFY2(QDir(out.path()).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             qPrintable(QDir(out.path()).entryList(QDir::Hidden | QDir::AllEntries).join(' ')));
}

QTEST_GUILESS_MAIN(StrangeFiles)
#include "tst_strangefiles.moc"
