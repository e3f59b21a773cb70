// The files layer: a hold that only its own descriptor lets go, a file written whole or not at
// all, and what a killed run left removed.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>
#include <atomic>
#include <thread>

#include "platform/files/atomicfile.h"
#include "platform/files/filehold.h"
#include "platform/files/leftovers.h"

using files::AtomicFile;
using files::FileHold;

class Files : public QObject {
    Q_OBJECT

  private:
    QTemporaryDir dir_;
    QByteArray file(const char* name) {
        const QByteArray path = QFile::encodeName(dir_.filePath(QLatin1String(name)));
        QFile made(QFile::decodeName(path));
        if (!made.exists() && made.open(QIODevice::WriteOnly)) made.write("x");
        return path;
    }

  private slots:
    void holdsConflictAsTheirKindsSay_data();
    void holdsConflictAsTheirKindsSay();
    void anotherDescriptorClosedKeepsTheHold();
    void aLookIsWaitedFor();
    void atomicFileNamedOnlyWhenCommitted();
    void atomicFileRefusesAnExistingName();
    void abandonedTemporaryFilesRemoved();
    void abandonedFoldersRemoved();
};

namespace {

// Sets an entry's time of last change `seconds` ago (the entry itself, not what a link names).
bool age(const QByteArray& path, int seconds) {
    struct timespec times[2];
    ::clock_gettime(CLOCK_REALTIME, &times[0]);
    times[0].tv_sec -= seconds;
    times[1] = times[0];
    return ::utimensat(AT_FDCWD, path.constData(), times, AT_SYMLINK_NOFOLLOW) == 0;
}

bool makeFile(const QByteArray& path) {
    QFile made(QFile::decodeName(path));
    return made.open(QIODevice::WriteOnly) && made.write("parte") == 5;
}

QStringList hiddenEntries(const QString& folder) {
    return QDir(folder).entryList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

}  // namespace

void Files::holdsConflictAsTheirKindsSay_data() {
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("second");
    QTest::addColumn<bool>("both");
    const int shared = int(FileHold::Kind::Shared), exclusive = int(FileHold::Kind::Exclusive);
    QTest::newRow("two readers") << shared << shared << true;
    QTest::newRow("a reader keeps out a writer") << shared << exclusive << false;
    QTest::newRow("a writer keeps out a reader") << exclusive << shared << false;
    QTest::newRow("a writer keeps out a writer") << exclusive << exclusive << false;
}

// Two holds on two descriptors, as two programs would take them.
void Files::holdsConflictAsTheirKindsSay() {
    QFETCH(int, first);
    QFETCH(int, second);
    QFETCH(bool, both);
    const QByteArray path = file("kinds");
    const FileHold one = FileHold::take(path, FileHold::Kind(first), 0);
    QVERIFY(one.held());
    const FileHold two = FileHold::take(path, FileHold::Kind(second), 0);
    QCOMPARE(two.held(), both);
    QCOMPARE(two.heldElsewhere(), !both);
    QCOMPARE(FileHold::heldExclusivelyElsewhere(path), first == int(FileHold::Kind::Exclusive));
}

// A record lock of the process would go with any descriptor on the file that is closed; the
// hold goes only with its own.
void Files::anotherDescriptorClosedKeepsTheHold() {
    const QByteArray path = file("closed");
    FileHold hold = FileHold::take(path, FileHold::Kind::Exclusive, 0);
    QVERIFY(hold.held());
    ::close(::open(path.constData(), O_RDONLY));
    QVERIFY(FileHold::heldExclusivelyElsewhere(path));
    hold.release();
    QVERIFY(!FileHold::heldExclusivelyElsewhere(path));
    QVERIFY(FileHold::take(path, FileHold::Kind::Exclusive, 0).held());
}

// Someone who only looks (a shared hold taken for a moment) is waited for.
void Files::aLookIsWaitedFor() {
    const QByteArray path = file("look");
    FileHold look = FileHold::take(path, FileHold::Kind::Shared, 0);
    QVERIFY(look.held());
    std::atomic<bool> trying = false;
    std::thread looker([&] {
        while (!trying) std::this_thread::yield();
        look.release();
    });
    trying = true;
    const FileHold writer = FileHold::take(path, FileHold::Kind::Exclusive, 60000);
    looker.join();
    QVERIFY(writer.held());
}

void Files::atomicFileNamedOnlyWhenCommitted() {
    const QByteArray path = QFile::encodeName(dir_.filePath(QStringLiteral("out.txt")));
    QVERIFY(QFile(QFile::decodeName(path)).open(QIODevice::WriteOnly));  // an empty one there
    {
        AtomicFile out(path, QStringLiteral("out.txt"));
        QVERIFY(out.open(QIODevice::WriteOnly));
        QCOMPARE(out.write("novo"), 4);
        // Until committed the name holds what it held.
        QCOMPARE(QFileInfo(QFile::decodeName(path)).size(), 0);
        QVERIFY2(out.commit(), qPrintable(out.failure()));
    }
    QFile read(QFile::decodeName(path));
    QVERIFY(read.open(QIODevice::ReadOnly));
    QCOMPARE(read.readAll(), QByteArray("novo"));
    {
        AtomicFile dropped(path, QStringLiteral("out.txt"));
        QVERIFY(dropped.open(QIODevice::WriteOnly));
        dropped.write("perdido");
    }  // never committed
    read.seek(0);
    QCOMPARE(read.readAll(), QByteArray("novo"));
    QCOMPARE(QDir(dir_.path()).entryList({QStringLiteral("*out*")}, QDir::Files | QDir::Hidden),
             QStringList{QStringLiteral("out.txt")});
}

void Files::atomicFileRefusesAnExistingName() {
    const QByteArray path = file("there.csv");
    AtomicFile out(path, QStringLiteral("there.csv"), AtomicFile::Existing::Refuse);
    QVERIFY(out.open(QIODevice::WriteOnly));
    out.write("novo");
    QVERIFY(!out.commit());
    QCOMPARE(out.failure(), QStringLiteral("there.csv: já existe"));
    QFile read(QFile::decodeName(path));
    QVERIFY(read.open(QIODevice::ReadOnly));
    QCOMPARE(read.readAll(), QByteArray("x"));
}

// The temporary files of AtomicFiles that killed runs left: only the program's own names (and an
// older version's for the targets named), held by nobody, unchanged for a minute, regular files.
void Files::abandonedTemporaryFilesRemoved() {
    const QString folder = dir_.filePath(QStringLiteral("sobras"));
    QVERIFY(QDir().mkpath(folder));
    const QByteArray in = QFile::encodeName(folder) + '/';
    const int old = AtomicFile::kAbandonedAfterSeconds + 60;
    const QList<QByteArray> removed = {".cds.pdf.sonorelo-Ab12Cd", ".Artista.csv.sonorelo-zZ9yY8",
                                       ".cds.pdf.Xy12Ab"};
    const QList<QByteArray> kept = {
        ".notas.pdf.Xy12Ab",         // an older version's name, for no target named
        ".outro",                    // another program's
        "cds.pdf.sonorelo-Ab12Cd",   // not hidden
        ".cds.pdf.sonorelo-Ab12C",   // five random characters
        ".cds.pdf.sonorelo-Ab1_Cd",  // not mkostemp's characters
        ".sonorelo-Ab12Cd",          // no target's name
    };
    for (const QByteArray& name : removed + kept) {
        QVERIFY(makeFile(in + name));
        QVERIFY(age(in + name, old));
    }
    // Ours by name, but fresh: a run that holds nothing may still be writing it.
    QVERIFY(makeFile(in + ".musicas.pdf.sonorelo-Fresh1"));
    // Ours by name and old, but no regular file.
    QVERIFY(::mkfifo((in + ".fila.pdf.sonorelo-Fifo12").constData(), 0600) == 0);
    QVERIFY(QDir().mkpath(QFile::decodeName(in + ".pasta.pdf.sonorelo-Pasta1")));
    QVERIFY(::symlink("cds.pdf", (in + ".elo.pdf.sonorelo-Elo123").constData()) == 0);
    for (const char* name :
         {".fila.pdf.sonorelo-Fifo12", ".pasta.pdf.sonorelo-Pasta1", ".elo.pdf.sonorelo-Elo123"})
        QVERIFY(age(in + name, old));
    // One being written by a run alive: held, however old.
    AtomicFile alive(in + "vivo.pdf", QStringLiteral("vivo.pdf"));
    QVERIFY(alive.open(QIODevice::WriteOnly));
    QCOMPARE(alive.write("meio"), 4);
    QStringList aliveName = QDir(folder).entryList({QStringLiteral(".vivo.pdf.sonorelo-*")},
                                                   QDir::Files | QDir::Hidden);
    QCOMPARE(aliveName.size(), 1);
    QVERIFY(age(in + QFile::encodeName(aliveName.front()), old));

    const QStringList before = hiddenEntries(folder);
    QCOMPARE(AtomicFile::removeAbandoned(QFile::encodeName(folder), {"cds.pdf", "Artista.csv"}),
             int(removed.size()));
    QStringList expected = before;
    for (const QByteArray& name : removed) expected.removeOne(QString::fromLatin1(name));
    QCOMPARE(hiddenEntries(folder), expected);
    // A second pass finds nothing more; the run alive ends whole.
    QCOMPARE(AtomicFile::removeAbandoned(QFile::encodeName(folder), {"cds.pdf"}), 0);
    QVERIFY2(alive.commit(), qPrintable(alive.failure()));
    QVERIFY(QFileInfo::exists(folder + QStringLiteral("/vivo.pdf")));
    QVERIFY(!QFileInfo::exists(folder + QLatin1Char('/') + aliveName.front()));
}

// The backup's and the demo's work is a folder: removed with all it holds when nobody holds it,
// kept while a run holds it; a file of the same name is no such work.
void Files::abandonedFoldersRemoved() {
    const QString folder = dir_.filePath(QStringLiteral("pastas"));
    const QByteArray in = QFile::encodeName(folder) + '/';
    QVERIFY(QDir().mkpath(folder + QStringLiteral("/.parcial-abandonada/dentro")));
    QVERIFY(makeFile(in + ".parcial-abandonada/dentro/CD.db"));
    QVERIFY(QDir().mkpath(folder + QStringLiteral("/.parcial-viva")));
    QVERIFY(makeFile(in + ".parcial-arquivo"));
    QVERIFY(QDir().mkpath(folder + QStringLiteral("/.outra")));
    const FileHold alive = FileHold::take(in + ".parcial-viva", FileHold::Kind::Exclusive, 0);
    QVERIFY(alive.held());
    QCOMPARE(
        files::removeAbandoned(QFile::encodeName(folder), files::Leftover::Folder,
                               [](QByteArrayView name) { return name.startsWith(".parcial-"); }),
        1);
    QCOMPARE(hiddenEntries(folder), QStringList({".outra", ".parcial-arquivo", ".parcial-viva"}));
}

QTEST_GUILESS_MAIN(Files)
#include "tst_files.moc"
