// The CSV reader, and the checks of sonorelo-tables' import, run in process: what the reader
// takes for a record and on which line, and the message that refuses a file.

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>
#include <iostream>
#include <sstream>

#include "data/catalogue.h"
#include "platform/tables/collation.h"
#include "platform/tables/connection.h"
#include "platform/tables/tableerror.h"
#include "tools/console.h"
#include "tools/csv.h"

namespace {

// A text as a failure message can show it: line ends and U+FEFF spelt out.
QString shown(const QString& text) {
    QString out;
    // Each QChar is one UTF-16 unit, and U+FEFF fits in one unit, so a byte-order mark kept in a
    // value shows as a single "<FEFF>".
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
    // The reader gets the array's pointer and its byte count.
    csv::Reader reader(bytes.constData(), bytes.size());
    QStringList all, fields;
    // The same `fields` list is refilled by each call. A csv::Problem thrown here is not caught,
    // so a malformed input fails the calling test instead of giving a shorter list.
    while (reader.next(fields)) {
        QString record = QString::number(reader.recordLine()) + QStringLiteral(":");
        for (const QString& field : fields) record += QStringLiteral(" [") + shown(field) + ']';
        all << record;
    }
    return all;
}

// Truncate lets a rerun of the same data row overwrite the file. The result is true only when the
// open succeeds and every byte is written.
bool writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           file.write(bytes) == bytes.size();
}

// The records of a table file as its bytes hold them, in the file's order: the fields of a
// record joined by "|", the records by line feeds. Read without Qt's UTF-8 decoding, which
// would drop a U+FEFF beginning a value.
QByteArray stored(const QString& path, const QString& table) {
    QByteArray all;
    try {
        // The database is opened from the path in the local 8-bit encoding; the QString path is
        // passed as well.
        const tables::Connection db(QFile::encodeName(path), path,
                                    tables::Connection::Mode::ReadWrite);
        tables::Statement rows =
            db.prepare(QStringLiteral("SELECT * FROM %1 ORDER BY rowid").arg(table));
        // The counter only decides whether a line feed goes before a record, so nothing trails the
        // last one.
        for (int record = 0; rows.step(); ++record) {
            if (record > 0) all += '\n';
            for (int c = 0; c < rows.columnCount(); ++c) {
                if (c > 0) all += '|';
                // The view's bytes are copied at once into the result, before the next step of the
                // statement.
                const std::string_view text = rows.columnText(c);
                // Empty columns leave nothing between the bars: the CD record "Um,,A,,S,1" is
                // stored as "Um||A||S|1".
                all += QByteArray(text.data(), qsizetype(text.size()));
            }
        }
    } catch (const tables::TableError& error) {
        // A database error becomes the returned text, so the comparison fails and shows the
        // message, instead of an exception leaving the test.
        all = "cannot read: " + error.message().toUtf8();
    }
    return all;
}

// What the commands print on a standard stream while it lives.
class Captured {
  public:
    // rdbuf installs the string buffer and hands back the stream's previous buffer, which is kept
    // for the destructor. buffer_ is a member and is already built when the body runs.
    explicit Captured(std::ostream& stream) : stream_(stream) {
        saved_ = stream_.rdbuf(buffer_.rdbuf());
    }
    // The destructor body runs before the members are destroyed, so the old buffer is back in
    // place before buffer_ goes away.
    ~Captured() { stream_.rdbuf(saved_); }
    // The captured bytes are read as UTF-8, so the Portuguese messages compare as text.
    QString text() const { return QString::fromStdString(buffer_.str()); }

  private:
    std::ostream& stream_;
    std::ostringstream buffer_;
    std::streambuf* saved_ = nullptr;
};

// Restores the working directory, which the commands change.
class KeepWorkingDirectory {
  public:
    // The directory is put back on every exit path, including a failed QCOMPARE that returns
    // early.
    ~KeepWorkingDirectory() { QDir::setCurrent(saved_); }

  private:
    // The path is taken when the object is built, so the guard must be declared before the
    // commands run.
    QString saved_ = QDir::currentPath();
};

// Each header ends in CRLF, so data rows can be appended to it directly.
const QByteArray kCdHeader = "Titulo,Aquisicao,Artista,Estilo,Retirada,Numero\r\n";
const QByteArray kMusicaHeader = "Artista,Titulo,Musica\r\n";

}  // namespace

class TestCsv : public QObject {
    Q_OBJECT

    QTemporaryDir scratch_;

    // A new folder under the scratch folder, named after the current data row.
    QString folder(const QString& kind) {
        // Each run of characters other than ASCII letters and digits becomes one "-", so "blank
        // lines, LF" gives "blank-lines-LF".
        const QString tag =
            QString::fromUtf8(QTest::currentDataTag())
                .replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9]+")), QStringLiteral("-"));
        // The prefix keeps the input and target folders of one row apart, and separates tests
        // whose rows share a tag, such as "only blank lines".
        const QString path = scratch_.filePath(kind + QLatin1Char('-') + tag);
        // The result of mkpath is not checked; a later write or command on a missing folder shows
        // the problem.
        QDir().mkpath(path);
        return path;
    }

  private slots:
    // Runs once before every other slot, so the folders built in the tests have a valid parent.
    void initTestCase() { QVERIFY(scratch_.isValid()); }
    void readsRecords_data();
    void readsRecords();
    void placesProblems_data();
    void placesProblems();
    void importRefuses_data();
    void importRefuses();
    void importTakes_data();
    void importTakes();
};

// A blank line gives no record but still counts toward later line numbers.
void TestCsv::readsRecords_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("blank lines, LF") << QByteArray("A\n\nB\n\n") << QStringList{"1: [A]", "3: [B]"};
    QTest::newRow("blank lines, CRLF")
        << QByteArray("A\r\n\r\nB\r\n\r\n") << QStringList{"1: [A]", "3: [B]"};
    QTest::newRow("blank lines, lone CR")
        << QByteArray("A\r\rB\r\r\r") << QStringList{"1: [A]", "3: [B]"};
    // CR CR LF is one line end: A is on 1, B on 2, the blank line is 3 and C is on 4. The final
    // "\r\r\r\n" only ends C's line.
    QTest::newRow("CR CR LF ends one line")
        << QByteArray("A\r\r\nB\r\r\n\r\r\nC\r\r\r\n") << QStringList{"1: [A]", "2: [B]", "4: [C]"};
    QTest::newRow("styles mixed, blank lines first")
        << QByteArray("\n\r\n\r\r\r\nA,b\r\r\n,\r\nC,d")
        << QStringList{"4: [A] [b]", "5: [] []", "6: [C] [d]"};
    // A file of nothing but line ends yields no records at all.
    QTest::newRow("only blank lines") << QByteArray("\r\n\n\r\r\r\n") << QStringList{};
    // Unlike a blank line, a quoted empty field is a record with one empty value.
    QTest::newRow("a quoted empty field is a record")
        << QByteArray("A\r\n\"\"\r\n\r\n\"\"") << QStringList{"1: [A]", "2: []", "4: []"};
    QTest::newRow("spaces are a value") << QByteArray(" \n") << QStringList{"1: [ ]"};
    // Line ends inside quotes stay in the value byte for byte, and they still advance the line
    // count.
    QTest::newRow("line ends inside a quoted field")
        << QByteArray("\"a\r\r\nb\"\r\n\"c\r\rd\",e\n\nF")
        << QStringList{"1: [a\\r\\r\\nb]", "3: [c\\r\\rd] [e]", "7: [F]"};
    // The mark that opens the file is dropped and does not shift the line numbers.
    QTest::newRow("the file's byte-order mark") << QByteArray(
                                                       "\xEF\xBB\xBF"
                                                       "A\r\n\r\nB")
                                                << QStringList{"1: [A]", "3: [B]"};
    // Only the file's first three bytes are taken as a mark; elsewhere EF BB BF is U+FEFF in the
    // value.
    QTest::newRow("U+FEFF beginning a value") << QByteArray(
                                                     "A,\xEF\xBB\xBF"
                                                     "b\r\n\xEF\xBB\xBF"
                                                     "C\r\n")
                                              << QStringList{"1: [A] [<FEFF>b]", "2: [<FEFF>C]"};
    // Inside quotes a doubled quote yields one quote, and a U+FEFF on either side of it is kept.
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
    // The whole list is compared, so a missing, extra or misnumbered record fails.
    QCOMPARE(records(bytes), expected);
}

// line is where the reader places the problem. column is the 1-based number of the field, not a
// character offset.
void TestCsv::placesProblems_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<qint64>("line");
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("what");
    QTest::newRow("after blank CRLF lines")
        << QByteArray("A\r\n\r\n\r\nB\"\r\n") << qint64(4) << 1 << "aspas dentro de um campo";
    QTest::newRow("after CR CR LF lines") << QByteArray("A\r\r\nB\r\r\n\r\r\nC,x\"\r\r\n")
                                          << qint64(4) << 2 << "aspas dentro de um campo";
    QTest::newRow("after lone CRs")
        << QByteArray("A\r\r\rB\"") << qint64(4) << 1 << "aspas dentro de um campo";
    QTest::newRow("after a quoted field over two lines")
        << QByteArray("\"a\r\r\nb\"\r\r\nc,\"d\"e") << qint64(3) << 2
        << "depois das aspas que fecham";
    QTest::newRow("bad byte after lone CRs in a quoted field")
        << QByteArray("A\n\"a\r\rb\xFF\"") << qint64(4) << 1 << "o byte 0xFF";
    QTest::newRow("bad byte after a doubled quote and CR CR LF")
        << QByteArray("A,\"a\r\r\nb\"\"c\r\nd\xC3\"") << qint64(3) << 2 << "o byte 0xC3";
    QTest::newRow("never closed, after blank lines")
        << QByteArray("\n\nA,\"x\n\n") << qint64(3) << 2 << "não é fechado";
}

// The reader's result is thrown away; only the first Problem thrown matters.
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
        // Reaching the end without an exception fails the row.
        QFAIL("no problem found");
    } catch (const csv::Problem& problem) {
        // `what` is matched as a substring, and the full text is printed if it is missing.
        QVERIFY2(problem.what.contains(what), qPrintable(problem.what));
        QCOMPARE(problem.line, line);
        QCOMPARE(problem.column, column);
    }
}

void TestCsv::importRefuses_data() {
    QTest::addColumn<QString>("file");  // several, each with the content, separated by "|"
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("message");  // %1: the folder of the CSV files
    // %1 takes the code point as four hex digits.
    const QString control =
        QStringLiteral("é o caractere de controle U+%1, que um texto não pode conter");
    // A QByteArray built from a C string would stop at a NUL, so the NUL is appended as a char to
    // keep it. In "A\0b" the NUL is character 2.
    QTest::newRow("NUL") << "Artista.csv" << QByteArray("Artista\r\nBoa\r\nA") + '\0' + "b\r\n"
                         << "Artista.csv, linha 3, coluna 1: Artista: o caractere 2 " +
                                control.arg(QStringLiteral("0000"));
    QTest::newRow("tab") << "Musica.csv" << kMusicaHeader + "A,T,Um\tdois\r\n"
                         << "Musica.csv, linha 2, coluna 3: Musica: o caractere 3 " +
                                control.arg(QStringLiteral("0009"));
    QTest::newRow("line end in a quoted value")
        << "Musica.csv" << kMusicaHeader + "A,T,M\r\nA,\"Duas\r\nlinhas\",M\r\n"
        << "Musica.csv, linha 3, coluna 2: Titulo: o caractere 5 " +
               control.arg(QStringLiteral("000D"));
    QTest::newRow("U+001F") << "Artista.csv" << QByteArray("Artista\r\nA\x1F\r\n")
                            << "Artista.csv, linha 2, coluna 1: Artista: o caractere 2 " +
                                   control.arg(QStringLiteral("001F"));
    QTest::newRow("U+007F") << "Artista.csv" << QByteArray("Artista\r\n\x7F\r\n")
                            << "Artista.csv, linha 2, coluna 1: Artista: o caractere 1 " +
                                   control.arg(QStringLiteral("007F"));
    // The 4-byte emoji is one character, though two UTF-16 units, so U+0080 is character 2 and not
    // 3.
    QTest::newRow("U+0080 after a surrogate pair")
        << "Artista.csv" << QByteArray("Artista\r\n\xF0\x9F\x8E\xB5\xC2\x80\r\n")
        << "Artista.csv, linha 2, coluna 1: Artista: o caractere 2 " +
               control.arg(QStringLiteral("0080"));
    // U+009F is the last of the C1 controls; the row after that shows U+00A0 is accepted.
    QTest::newRow("U+009F") << "Artista.csv" << QByteArray("Artista\r\nab\xC2\x9F\r\n")
                            << "Artista.csv, linha 2, coluna 1: Artista: o caractere 3 " +
                                   control.arg(QStringLiteral("009F"));
    // In "2001-01-0\x01" the control is character 10; the control check comes before the date is
    // read.
    QTest::newRow("in a date") << "CD.csv" << kCdHeader + "T,2001-01-0\x01,A,,N,1\r\n"
                               << "CD.csv, linha 2, coluna 2: Aquisicao: o caractere 10 " +
                                      control.arg(QStringLiteral("0001"));
    // In the header the control is character 5 of "Arti\x02sta", and the message adds what the
    // first line must be.
    QTest::newRow("in the header")
        << "Artista.csv" << QByteArray("Arti\x02sta\r\n")
        << "Artista.csv, linha 1, coluna 1: o cabeçalho: o caractere 5 " +
               control.arg(QStringLiteral("0002")) + "; a primeira linha deve ser Artista";

    const QString flag = QStringLiteral("CD.csv, linha 2, coluna 5: Retirada: ");
    const QString flagWanted = QStringLiteral(": use S (emprestado) ou N (disponível)");
    const QString notAFlag = QStringLiteral(" não é uma marca de empréstimo") + flagWanted;
    // The flag must be exactly S or N: the lower case and two-letter rows below are refused with
    // the same wording.
    QTest::newRow("flag X") << "CD.csv" << kCdHeader + "T,,A,,X,1\r\n" << flag + "'X'" + notAFlag;
    QTest::newRow("flag empty") << "CD.csv" << kCdHeader + "T,,A,,,1\r\n"
                                << flag + "a marca de empréstimo está vazia" + flagWanted;
    QTest::newRow("flag in lower case") << "CD.csv" << kCdHeader + "T,,A,,s,1\r\n"
                                        << flag + "'s'" + notAFlag;
    QTest::newRow("flag of two letters") << "CD.csv" << kCdHeader + "T,,A,,SN,1\r\n"
                                         << flag + "'SN'" + notAFlag;
    QTest::newRow("places after blank lines, CR CR LF")
        << "CD.csv"
        << "\r\r\n" + QByteArray(kCdHeader).replace("\r\n", "\r\r\n") +
               "\r\r\nT,,A,,N,1\r\r\n\r\n\nT,,A,,X,2\r\r\n"
        << "CD.csv, linha 7, coluna 5: Retirada: 'X' não é uma marca de empréstimo: use S "
           "(emprestado) ou N (disponível)";
    QTest::newRow("header after blank lines")
        << "CD.csv" << QByteArray("\n\r\nTitulo,Data,Artista,Estilo,Retirada,Numero\n")
        << "CD.csv, linha 3, coluna 2: o cabeçalho tem 'Data' onde deveria estar Aquisicao; a "
           "primeira linha deve ser Titulo,Aquisicao,Artista,Estilo,Retirada,Numero";
    // A header names its field exactly but for the letter case of A to Z: no Unicode folding.
    QTest::newRow("a long s in the header")
        << "Artista.csv" << QByteArray("ARTI\xC5\xBFTA\r\nA\r\n")
        << "Artista.csv, linha 1, coluna 1: o cabeçalho tem 'ARTIſTA' onde deveria estar "
           "Artista; a primeira linha deve ser Artista";
    // "ARTISTA" and "titulo" pass with their case folded; only the third field fails.
    QTest::newRow("a long s in a later field")
        << "Musica.csv" << QByteArray("ARTISTA,titulo,MU\xC5\xBFICA\r\n")
        << "Musica.csv, linha 1, coluna 3: o cabeçalho tem 'MUſICA' onde deveria estar "
           "Musica; a primeira linha deve ser Artista,Titulo,Musica";
    // U+0130 is not taken for I, so TİTULO does not match Titulo.
    QTest::newRow("a dotted capital I in the header")
        << "Musica.csv" << QByteArray("ARTISTA,T\xC4\xB0TULO,MUSICA\r\n")
        << "Musica.csv, linha 1, coluna 2: o cabeçalho tem 'T\u0130TULO' onde deveria estar "
           "Titulo; a primeira linha deve ser Artista,Titulo,Musica";
    // Two files for one table, whatever the content, are refused together: neither is read.
    QTest::newRow("two files for one table")
        << "Artista.csv|artista.csv" << QByteArray("Artista\r\nA\r\n")
        << "a pasta %1 tem dois arquivos para a tabela Artista, Artista.csv e artista.csv, cujos "
           "nomes só diferem nas letras maiúsculas e minúsculas; deixe nela só o que deve ser "
           "importado";
    // With more than two files the count is written in digits, and the names are listed as the
    // message shows them.
    QTest::newRow("three files for one table, beside a good one")
        << "CD.CSV|Cd.csv|cd.csv" << kCdHeader + "T,,A,,N,1\r\n"
        << "a pasta %1 tem 3 arquivos para a tabela CD, CD.CSV, Cd.csv e cd.csv, cujos nomes só "
           "diferem nas letras maiúsculas e minúsculas; deixe nela só o que deve ser importado";
    // A name that only Unicode folding would make the table's is no table's file.
    QTest::newRow("a long s in the file's name")
        << "ARTI\u017FTA.csv" << QByteArray("Artista\r\nA\r\n")
        << "%1 não tem nenhum de Artista.csv, CD.csv, Retirada.csv, Musica.csv";
    QTest::newRow("only blank lines")
        << "Artista.csv" << QByteArray("\r\n\r\r\n\n")
        << "Artista.csv, linha 1, coluna 1: o arquivo está vazio; a primeira linha deve ser o "
           "cabeçalho";

    // Quoted values are cut after 60 characters.
    const QByteArray digits = QByteArray("1234567890").repeated(10);
    // Over 60 characters the value is cut to its first 60 and gets "…".
    QTest::newRow("date of 100 characters")
        << "CD.csv" << kCdHeader + "T," + digits + ",A,,N,1\r\n"
        << "CD.csv, linha 2, coluna 2: Aquisicao: '" + QString::fromLatin1(digits.left(60)) +
               "…' não é uma data escrita AAAA-MM-DD";
    // At exactly 60 characters nothing is cut and no "…" is added.
    QTest::newRow("date of 60 characters")
        << "CD.csv" << kCdHeader + "T," + digits.left(60) + ",A,,N,1\r\n"
        << "CD.csv, linha 2, coluna 2: Aquisicao: '" + QString::fromLatin1(digits.left(60)) +
               "' não é uma data escrita AAAA-MM-DD";
    // The 59 'a's and the emoji make 60 characters, so the cut keeps both halves of the emoji's
    // surrogate pair and drops "bc".
    QTest::newRow("the cut keeps a surrogate pair")
        << "Retirada.csv"
        << "Data_Retirada,Responsavel,Telefone,Data_Entrega,Titulo,Artista\r\n" +
               QByteArray(59, 'a') + "\xF0\x9F\x8E\xB5" + "bc,Eu,,,T,A\r\n"
        << "Retirada.csv, linha 2, coluna 1: Data_Retirada: '" + QString(59, QLatin1Char('a')) +
               QString::fromUcs4(U"\U0001F3B5") + "…' não é uma data escrita AAAA-MM-DD";
    // 1 << 20 is 1,048,576 bytes, one line with no line end inside it.
    const QByteArray mega(1 << 20, 'a');
    QTest::newRow("header line of 1 MB")
        << "Artista.csv" << mega + "\r\nA\r\n"
        << "Artista.csv, linha 1, coluna 1: o cabeçalho tem '" +
               QString::fromLatin1(mega.left(60)) +
               "…' onde deveria estar Artista; a primeira linha deve ser Artista";
    // The header's good first field passes; the 1 MB second field is cut like any other shown
    // value.
    QTest::newRow("extra header field of 1 MB")
        << "Artista.csv"
        << "Artista," + mega + "\r\n"
        << "Artista.csv, linha 1, coluna 2: o cabeçalho tem '" +
               QString::fromLatin1(mega.left(60)) +
               "…', que não é um campo de Artista; a primeira linha deve ser Artista";
}

void TestCsv::importRefuses() {
    QFETCH(QString, file);
    QFETCH(QByteArray, content);
    QFETCH(QString, message);
    const QString in = folder(QStringLiteral("refused-in"));
    // Every name gets the same content.
    for (const QString& name : file.split(QLatin1Char('|')))
        QVERIFY(writeFile(in + QLatin1Char('/') + name, content));
    // Only messages naming the folder hold %1.
    if (message.contains(QStringLiteral("%1"))) message = message.arg(in);
    // The checks come before the table files are looked at: a folder without them will do.
    const QString target = folder(QStringLiteral("refused-target"));
    // Declared before the captures, so it is destroyed after them: the streams are restored first,
    // then the directory.
    KeepWorkingDirectory keep;
    Captured out(std::cout), err(std::cerr);
    const int code = tablestool::importCommand(QFile::encodeName(target), QFile::encodeName(in));
    // A refused import returns kProblems and not success.
    QCOMPARE(code, int(tablestool::kProblems));
    // The whole of stderr must be this one line, prefix, message and trailer included.
    QCOMPARE(err.text(), QStringLiteral("sonorelo-tables: ") + message +
                             QStringLiteral("; nada foi importado\n"));
    // The target was made empty by folder(), so a table file here could only have come from this
    // import.
    QVERIFY2(!QDir(target).exists(QStringLiteral("Artista.DB")), "nothing was written");
}

void TestCsv::importTakes_data() {
    QTest::addColumn<QString>("table");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QByteArray>("records");
    QTest::addColumn<QString>("file");  // the CSV file's name; the table's name and .csv if empty
    // Each style of line end and blank line, lone CR and CR CR LF included, leaves just the four
    // artists, joined by line feeds in stored().
    QTest::newRow("blank lines in every style")
        << "Artista" << QByteArray("Artista\n\nA\r\n\r\nB\r\rC\r\r\n\r\r\nD\r\r\n\n")
        << QByteArray("A\nB\nC\nD") << QString();
    // Two quoted empty fields are two records of empty text, which stored() joins as a single
    // "\n".
    QTest::newRow("quoted empty fields")
        << "Artista" << QByteArray("Artista\r\n\"\"\r\n\r\n\"\"") << QByteArray("\n") << QString();
    // U+FEFF, and the characters just past the controls, U+00A0 and U+00AD, are text.
    QTest::newRow("U+FEFF in values") << "Artista"
                                      << QByteArray(
                                             "\xEF\xBB\xBF"
                                             "Artista\r\n\xEF\xBB\xBF"
                                             "A\r\nB\xEF\xBB\xBF\r\n"
                                             "\"\xEF\xBB\xBF\"\"x\"\"\"\r\n\"\"\"\xEF\xBB\xBF"
                                             "y\"\r\n\xC2\xA0\xC2\xAD\r\n")
                                      << QByteArray(
                                             "\xEF\xBB\xBF"
                                             "A\nB\xEF\xBB\xBF\n\xEF\xBB\xBF\"x\"\n\"\xEF\xBB\xBF"
                                             "y\n\xC2\xA0\xC2\xAD")
                                      << QString();
    // The flags are stored as given, and the empty date and style fields appear as nothing between
    // bars.
    QTest::newRow("the lent flags") << "CD" << kCdHeader + "Um,,A,,S,1\r\nDois,,A,,N,2\r\n"
                                    << QByteArray("Um||A||S|1\nDois||A||N|2") << QString();
    // The letter case of A to Z does not matter, in the file's name or in its header.
    QTest::newRow("names in capitals")
        << "Musica" << QByteArray("ARTISTA,TITULO,MUSICA\r\nA,T,M\r\n") << QByteArray("A|T|M")
        << "MUSICA.CSV";
    // Neither the name's nor the header's mixed case stops the file from being taken for Artista.
    QTest::newRow("names in mixed case")
        << "Artista" << QByteArray("aRtIsTa\r\nA\r\n") << QByteArray("A") << "artISTA.Csv";
}

void TestCsv::importTakes() {
    QFETCH(QString, table);
    QFETCH(QByteArray, content);
    QFETCH(QByteArray, records);
    QFETCH(QString, file);
    const QString in = folder(QStringLiteral("taken-in"));
    // With no name given, the file is called after its table, for example "Artista.csv".
    QVERIFY(writeFile(
        in + QLatin1Char('/') + (file.isEmpty() ? table + QStringLiteral(".csv") : file), content));
    const QString target = folder(QStringLiteral("taken-target"));
    {
        KeepWorkingDirectory keep;
        Captured out(std::cout), err(std::cerr);
        // The tables are created first, so the import has files to write into.
        QCOMPARE(tablestool::createCommand(QFile::encodeName(target)), int(tablestool::kSuccess));
        QCOMPARE(tablestool::importCommand(QFile::encodeName(target), QFile::encodeName(in)),
                 int(tablestool::kSuccess));
        // Success must print nothing on stderr; stdout is captured only to keep the run quiet.
        QCOMPARE(err.text(), QString());
    }
    // The table file is looked up by the catalogue entry's file name inside the target folder.
    QCOMPARE(stored(target + QLatin1Char('/') + catalogue::tableEntry(table).fileName, table),
             records);
}

// The tests run with a QCoreApplication and no GUI. The .moc include is needed because the
// Q_OBJECT class is declared in this .cpp file.
QTEST_GUILESS_MAIN(TestCsv)
#include "tst_csv.moc"
