// The listings as printed: `sonorelo-tables print` writes the preview's pages to a PDF, and
// `pdftotext -bbox` reads back every caption and value with its place, in points (a design
// pixel is 0.75 point), on A4 with a quarter-inch border (no printer on a test machine).
#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include "data/catalogue.h"
#include "data/datamodule.h"
#include "platform/tables/commitscheduler.h"
#include "support/collection.h"
#include "support/collectionfolder.h"

namespace {

constexpr double kBorder = 24;                // the printable area's border, design pixels
constexpr double kPoint = 0.75;               // points a design pixel
constexpr double kCdMargin = 13 / 25.4 * 96;  // the CD listing's left margin, design pixels

struct Word {
    int page;
    double x, y;
    QString text;
    double right = 0;  // the box's right edge
};

// Every word of the PDF with its page and its box's left and top, in points.
QList<Word> words(const QString& pdf) {
    QProcess run;
    run.start(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), pdf, QStringLiteral("-")});
    if (!run.waitForFinished(30000)) qFatal("pdftotext did not finish");
    const QString html = QString::fromUtf8(run.readAllStandardOutput());
    QList<Word> found;
    int page = 0;
    static const QRegularExpression word(
        QStringLiteral("<word xMin=\"([\\d.]+)\" yMin=\"([\\d.]+)\" xMax=\"([\\d.]+)\" "
                       "yMax=\"[\\d.]+\">([^<]*)</word>"));
    for (const QString& line : html.split(QLatin1Char('\n'))) {
        if (line.contains(QLatin1String("<page "))) ++page;
        const auto match = word.match(line);
        if (match.hasMatch())
            found.append({page, match.captured(1).toDouble(), match.captured(2).toDouble(),
                          match.captured(4).replace(QStringLiteral("&amp;"), QStringLiteral("&")),
                          match.captured(3).toDouble()});
    }
    return found;
}

QList<Word> wordsOf(const QList<Word>& all, const QString& text) {
    QList<Word> found;
    for (const Word& w : all)
        if (w.text == text) found << w;
    return found;
}

// Runs the tool's print command on the folder; answers the PDF's path.
QString print(const QString& listing, const QString& folder) {
    const QString pdf = folder + QStringLiteral("/") + listing + QStringLiteral(".pdf");
    QProcess tool;
    tool.start(QStringLiteral(TOOL_PATH), {QStringLiteral("print"), listing, folder, pdf});
    if (!tool.waitForFinished(60000) || tool.exitCode() != 0)
        qFatal("print %s failed: %s", qPrintable(listing), tool.readAllStandardError().constData());
    return pdf;
}

// The indexes the program's first start builds.
void addIndexes(TDataModule1& module) {
    for (const catalogue::IndexEntry& index : catalogue::indexEntries()) module.addIndex(index);
    tables::commitAll();
}

}  // namespace

class ListingLayoutTest : public QObject {
    Q_OBJECT
  private slots:
    void initTestCase();
    void cdListing();
    void loansAndSongs();
    void emptyListingIsTheHeaderAlone();
    void telephoneNumbersPrintWhole();

  private:
    CollectionFolder folder_;
};

// A collection of 40 CDs: more than one page of the CD listing (33 rows a page).
void ListingLayoutTest::initTestCase() {
    TDataModule1 module;
    module.DataModuleCreate();
    addIndexes(module);
    const QStringList cdFields = {"artista", "titulo", "aquisicao", "estilo", "numero", "retirada"};
    addRecord(module.CD, cdFields, {"zeca", "Primeiro", "01/02/03", "Samba", "1", "N"});
    addRecord(module.CD, cdFields,
              {"Ana", "Um título comprido demais para a coluna", "", "MPB", "2", "S"});
    addRecord(module.CD, cdFields, {"ZECA", "Segundo", "04/05/06", "Samba", "3", "N"});
    for (int i = 0; i < 37; ++i)
        addRecord(module.CD, cdFields,
                  {"Bia", QStringLiteral("Disco %1").arg(i), "07/08/09", "Rock",
                   QString::number(10 + i), "N"});
    addRecord(module.Retirada,
              {"artista", "titulo", "data_retirada", "responsavel", "telefone", "data_entrega"},
              {"Zeca", "Primeiro", "10/11/24", "Rui", "5555-1234", ""});
    // Telephone numbers as wide as the field, 15 characters, and 13 (which the box once cut).
    addRecord(module.Retirada, {"artista", "titulo", "responsavel", "telefone"},
              {"Ana", "Tempo", "Lia", "(11) 98765-4321"});
    addRecord(module.Retirada, {"artista", "titulo", "responsavel", "telefone"},
              {"Ana", "Tempo", "Teo", "(14)9355-7630"});
    addRecord(module.Musica, {"artista", "titulo", "musica"}, {"Ana", "Tempo", "Volta"});
    tables::commitAll();
}

void ListingLayoutTest::cdListing() {
    const QList<Word> all = words(print(QStringLiteral("cd"), folder_.path()));
    const double left = (kBorder + kCdMargin) * kPoint;
    // The captions at their columns, on both pages: the header is on every page.
    const std::pair<const char*, int> captions[] = {{"Artista", 7},     {"Título", 147},
                                                    {"Aquisição", 302}, {"Estilo", 377},
                                                    {"No.", 466},       {"Emprestado", 504}};
    for (const auto& [caption, x] : captions) {
        const QList<Word> found = wordsOf(all, QString::fromUtf8(caption));
        QCOMPARE(found.size(), 2);
        QCOMPARE(found[0].page, 1);
        QCOMPARE(found[1].page, 2);
        for (const Word& w : found) QVERIFY2(qAbs(w.x - (left + x * kPoint)) < 1.0, caption);
    }
    QCOMPARE(wordsOf(all, QStringLiteral("Relatório")).size(), 2);
    // The values at their columns; the long title is one line, whole in the text.
    const Word ana = wordsOf(all, QStringLiteral("Ana")).front();
    QVERIFY(qAbs(ana.x - (left + 7 * kPoint)) < 1.0);
    const Word title = wordsOf(all, QStringLiteral("Um")).front();
    QVERIFY(qAbs(title.x - (left + 155 * kPoint)) < 1.0);
    QCOMPARE(wordsOf(all, QStringLiteral("coluna")).front().y, title.y);
    // Its acquisition date is empty: nothing in that column on its line.
    for (const Word& w : all)
        if (w.page == 1 && w.y == ana.y)
            QVERIFY2(!w.text.contains(QLatin1Char('/')), qPrintable(w.text));
    // By artist, letter case ignored: Ana, Bia ×37, then zeca and ZECA together, the page break
    // after 33 rows.
    QStringList artists;
    for (const Word& w : all)
        if (qAbs(w.x - (left + 7 * kPoint)) < 1.0 && w.text != QLatin1String("Artista") &&
            w.text != QStringLiteral("Relatório"))
            artists << QStringLiteral("%1:%2").arg(w.page).arg(w.text);
    QCOMPARE(artists.size(), 40);
    QCOMPARE(artists.first(), QStringLiteral("1:Ana"));
    QCOMPARE(artists[32], QStringLiteral("1:Bia"));
    QCOMPARE(artists[33], QStringLiteral("2:Bia"));
    QCOMPARE(artists.mid(38), QStringList({"2:zeca", "2:ZECA"}));
}

void ListingLayoutTest::loansAndSongs() {
    const QList<Word> loans = words(print(QStringLiteral("retiradas"), folder_.path()));
    const std::pair<const char*, int> loanColumns[] = {
        {"Responsável", 392}, {"Telefone", 504}, {"Entrega", 584}, {"Rui", 392},
        {"5555-1234", 504},   {"10/11/24", 320}, {"Zeca", 0}};
    for (const auto& [text, x] : loanColumns) {
        const QList<Word> found = wordsOf(loans, QString::fromUtf8(text));
        QCOMPARE(found.size(), 1);
        QVERIFY2(qAbs(found[0].x - (kBorder + x) * kPoint) < 1.0, text);
    }
    const QList<Word> songs = words(print(QStringLiteral("musicas"), folder_.path()));
    for (const auto& [text, x] : {std::pair<const char*, int>{"Música", 392},
                                  {"Volta", 400},
                                  {"Tempo", 216},
                                  {"Ana", 16}}) {
        const QList<Word> found = wordsOf(songs, QString::fromUtf8(text));
        QCOMPARE(found.size(), 1);
        QVERIFY2(qAbs(found[0].x - (kBorder + x) * kPoint) < 1.0, text);
    }
}

void ListingLayoutTest::emptyListingIsTheHeaderAlone() {
    CollectionFolder empty;
    {
        TDataModule1 module;
        module.DataModuleCreate();
        addIndexes(module);
    }
    const QList<Word> all = words(print(QStringLiteral("musicas"), empty.path()));
    QStringList texts;
    // The files of a fresh installation have no index yet: the tool says so.
    CollectionFolder fresh;
    QProcess tool;
    tool.start(QStringLiteral(TOOL_PATH), {QStringLiteral("print"), QStringLiteral("cd"),
                                           fresh.path(), fresh.path() + QStringLiteral("/x.pdf")});
    QVERIFY(tool.waitForFinished(60000));
    QCOMPARE(tool.exitCode(), 1);
    QVERIFY(QString::fromUtf8(tool.readAllStandardError())
                .contains(QStringLiteral("abra o programa uma vez")));
    QVERIFY(!QFile::exists(fresh.path() + QStringLiteral("/x.pdf")));
    for (const Word& w : all) texts << QStringLiteral("%1:%2").arg(w.page).arg(w.text);
    QCOMPARE(texts, QStringList(
                        {"1:Relatório", "1:de", "1:Músicas", "1:Artista", "1:Título", "1:Música"}));
    QDir::setCurrent(folder_.path());
}

// In the loans listing the telephone's box is 65 design pixels wide from 504: a number as wide
// as the field prints whole inside it, its letters narrower, and is whole in the PDF's text.
void ListingLayoutTest::telephoneNumbersPrintWhole() {
    const QList<Word> loans = words(print(QStringLiteral("retiradas"), folder_.path()));
    const double left = (kBorder + 504) * kPoint, right = (kBorder + 504 + 65) * kPoint;
    for (const QStringList& number :
         {QStringList{"(11)", "98765-4321"}, QStringList{"(14)9355-7630"}}) {
        const QList<Word> first = wordsOf(loans, number.first());
        const QList<Word> last = wordsOf(loans, number.last());
        QCOMPARE(first.size(), 1);
        QCOMPARE(last.size(), 1);
        QVERIFY2(qAbs(first[0].x - left) < 1.0, qPrintable(number.first()));
        QVERIFY2(last[0].right <= right + 0.5,
                 qPrintable(QStringLiteral("%1 ends at %2, the box at %3")
                                .arg(number.last())
                                .arg(last[0].right)
                                .arg(right)));
        QCOMPARE(last[0].y, first[0].y);
    }
    // A number that fits keeps its letters' width; the 15 characters are narrowed (each of the
    // two words is digits and one hyphen).
    const Word fits = wordsOf(loans, QStringLiteral("5555-1234")).front();
    const Word narrowed = wordsOf(loans, QStringLiteral("98765-4321")).front();
    QVERIFY((narrowed.right - narrowed.x) / 10 < (fits.right - fits.x) / 9 * 0.95);
}

QTEST_GUILESS_MAIN(ListingLayoutTest)
#include "tst_listinglayout.moc"
