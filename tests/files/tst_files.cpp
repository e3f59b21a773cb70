// The files layer: a hold that only its own descriptor lets go, and a file written whole or not
// at all.
#include <fcntl.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>
#include <atomic>
#include <thread>

#include "platform/files/atomicfile.h"
#include "platform/files/filehold.h"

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
};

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

QTEST_GUILESS_MAIN(Files)
#include "tst_files.moc"
