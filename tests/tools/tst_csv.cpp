// The CSV reader, run in process: what it takes for a record, and on which line.
#include <QtTest>

#include "tools/csv.h"

namespace {
// A text as a failure message can show it: line ends and U+FEFF spelt out.
QString shown(const QString& text) {
    QString out;
    for (QChar c : text) {
        if (c == QLatin1Char('\r'))
            out += QStringLiteral("\\r");
        else if (c == QLatin1Char('\n'))
            out += QStringLiteral("\\n");
        else if (c.unicode() == 0xFEFF)
            out += QStringLiteral("<FEFF>");
        else
            out += c;
    }
    return out;
}

// Every record of `bytes`, each as "LINE: [field][field]".
QStringList records(const QByteArray& bytes) {
    csv::Reader reader(bytes.constData(), bytes.size());
    QStringList all, fields;
    while (reader.next(fields)) {
        QString record = QString::number(reader.recordLine()) + QStringLiteral(":");
        for (const QString& field : fields) record += QStringLiteral(" [") + shown(field) + ']';
        all << record;
    }
    return all;
}

}  // namespace

class TestCsv : public QObject {
    Q_OBJECT

  private slots:
    void readsRecords_data();
    void readsRecords();
    void placesProblems_data();
    void placesProblems();
};

void TestCsv::readsRecords_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("blank lines, LF") << QByteArray("A\n\nB\n\n") << QStringList{"1: [A]", "3: [B]"};
    QTest::newRow("blank lines, CRLF")
        << QByteArray("A\r\n\r\nB\r\n\r\n") << QStringList{"1: [A]", "3: [B]"};
    QTest::newRow("blank lines, lone CR")
        << QByteArray("A\r\rB\r\r\r") << QStringList{"1: [A]", "3: [B]"};
    QTest::newRow("CR CR LF ends one line")
        << QByteArray("A\r\r\nB\r\r\n\r\r\nC\r\r\r\n") << QStringList{"1: [A]", "2: [B]", "4: [C]"};
    QTest::newRow("styles mixed, blank lines first")
        << QByteArray("\n\r\n\r\r\r\nA,b\r\r\n,\r\nC,d")
        << QStringList{"4: [A] [b]", "5: [] []", "6: [C] [d]"};
    QTest::newRow("only blank lines") << QByteArray("\r\n\n\r\r\r\n") << QStringList{};
    QTest::newRow("a quoted empty field is a record")
        << QByteArray("A\r\n\"\"\r\n\r\n\"\"") << QStringList{"1: [A]", "2: []", "4: []"};
    QTest::newRow("spaces are a value") << QByteArray(" \n") << QStringList{"1: [ ]"};
    QTest::newRow("line ends inside a quoted field")
        << QByteArray("\"a\r\r\nb\"\r\n\"c\r\rd\",e\n\nF")
        << QStringList{"1: [a\\r\\r\\nb]", "3: [c\\r\\rd] [e]", "7: [F]"};
    QTest::newRow("the file's byte-order mark") << QByteArray(
                                                       "\xEF\xBB\xBF"
                                                       "A\r\n\r\nB")
                                                << QStringList{"1: [A]", "3: [B]"};
    QTest::newRow("U+FEFF beginning a value") << QByteArray(
                                                     "A,\xEF\xBB\xBF"
                                                     "b\r\n\xEF\xBB\xBF"
                                                     "C\r\n")
                                              << QStringList{"1: [A] [<FEFF>b]", "2: [<FEFF>C]"};
    QTest::newRow("U+FEFF in quoted values") << QByteArray(
                                                    "\"\xEF\xBB\xBF"
                                                    "a\"\"\xEF\xBB\xBF"
                                                    "b\",\"x\xEF\xBB\xBF\"")
                                             << QStringList{"1: [<FEFF>a\"<FEFF>b] [x<FEFF>]"};
    QTest::newRow("a second byte-order mark is text") << QByteArray(
                                                             "\xEF\xBB\xBF\xEF\xBB\xBF"
                                                             "A")
                                                      << QStringList{"1: [<FEFF>A]"};
}

void TestCsv::readsRecords() {
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, expected);
    QCOMPARE(records(bytes), expected);
}

void TestCsv::placesProblems_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<qint64>("line");
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("what");
    QTest::newRow("after blank CRLF lines")
        << QByteArray("A\r\n\r\n\r\nB\"\r\n") << qint64(4) << 1 << "a quote inside a field";
    QTest::newRow("after CR CR LF lines") << QByteArray("A\r\r\nB\r\r\n\r\r\nC,x\"\r\r\n")
                                          << qint64(4) << 2 << "a quote inside a field";
    QTest::newRow("after lone CRs")
        << QByteArray("A\r\r\rB\"") << qint64(4) << 1 << "a quote inside a field";
    QTest::newRow("after a quoted field over two lines")
        << QByteArray("\"a\r\r\nb\"\r\r\nc,\"d\"e") << qint64(3) << 2 << "after the closing quote";
    QTest::newRow("bad byte after lone CRs in a quoted field")
        << QByteArray("A\n\"a\r\rb\xFF\"") << qint64(4) << 1 << "the byte 0xFF";
    QTest::newRow("bad byte after a doubled quote and CR CR LF")
        << QByteArray("A,\"a\r\r\nb\"\"c\r\nd\xC3\"") << qint64(3) << 2 << "the byte 0xC3";
    QTest::newRow("never closed, after blank lines")
        << QByteArray("\n\nA,\"x\n\n") << qint64(3) << 2 << "never closed";
}

void TestCsv::placesProblems() {
    QFETCH(QByteArray, bytes);
    QFETCH(qint64, line);
    QFETCH(int, column);
    QFETCH(QString, what);
    csv::Reader reader(bytes.constData(), bytes.size());
    QStringList fields;
    try {
        while (reader.next(fields)) {
        }
        QFAIL("no problem found");
    } catch (const csv::Problem& problem) {
        QVERIFY2(problem.what.contains(what), qPrintable(problem.what));
        QCOMPARE(problem.line, line);
        QCOMPARE(problem.column, column);
    }
}

QTEST_GUILESS_MAIN(TestCsv)
#include "tst_csv.moc"
