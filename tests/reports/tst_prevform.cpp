// The preview window and the listings, asked for through the frame's commands as a user would;
// the window is modal, so each test acts on it from inside its modal loop.
#include <QDialog>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QSettings>
#include <QSpinBox>
#include <QStandardPaths>
#include <QTemporaryDir>

#include "loans/retornoform.h"
#include "platform/reporting/reportpreview.h"
#include "platform/reporting/reportprinter.h"
#include "reports/prevform.h"
#include "reports/reportforms.h"
#include "support/childwindow.h"

using namespace window;
using tables::TableState;

namespace {

struct Preview {
    QDialog* window = nullptr;
    reporting::ReportPreview* preview() const {
        return window->findChild<reporting::ReportPreview*>(QStringLiteral("QRPreview1"));
    }
    QSpinBox* zoomBox() const { return window->findChild<QSpinBox*>(QStringLiteral("SpinEdit2")); }
    QLineEdit* pageBox() const { return window->findChild<QLineEdit*>(QStringLiteral("Edit1")); }
    QAbstractButton* button(const char* name) const {
        return window->findChild<QAbstractButton*>(QLatin1String(name));
    }
    void click(const char* name) const { QTest::mouseClick(button(name), Qt::LeftButton); }
    void arrow(const char* which) const {
        QTest::mouseClick(window->findChild<QWidget*>(QStringLiteral("UpDown1"))
                              ->findChild<QAbstractButton*>(QLatin1String(which)),
                          Qt::LeftButton);
    }
    QStringList lines() const { return preview()->pageText().split(QLatin1Char('\n')); }
    // Goes to a page as the user does: its number typed into the page box, then Enter.
    void goTo(int page) const {
        pageBox()->setFocus();
        pageBox()->selectAll();
        QTest::keyClicks(pageBox(), QString::number(page));
        QTest::keyClick(pageBox(), Qt::Key_Return);
    }
};

// Asks for a listing with the frame's command and runs `act` on the preview window once it is
// shown; closes it afterwards unless `act` did. Returns once the command has returned.
bool withPreview(QAction* command, const std::function<void(Preview&)>& act) {
    bool shown = false;
    QTimer poll;
    poll.setInterval(5);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* window = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (shown || window != PrevForm || !window->isVisible()) return;
        shown = true;
        poll.stop();
        Preview p{window};
        act(p);
        if (window->isVisible()) window->close();
    });
    poll.start();
    command->trigger();
    return shown;
}

const Collection kCds = {
    {},
    {{"elis", "Elis", "N", "3"},
     {"Zeca", "Zumbi", "S", "9"},
     {"Elis", "Falso Brilhante", "N", "1"},
     {"Ana", "Um título comprido demais para caber na coluna", "N", "7"}},
    {},
    {{"Zeca", "Zumbi", "01/02/24", "Rui", "5555", ""}, {"Ana", "Tempo", "", "Bia", "", ""}}};

}  // namespace

class PrevFormTest : public QObject {
    Q_OBJECT
  private slots:
    void initTestCase();
    void design();
    void zoomAndPages();
    void fitFormulas();
    void printWithoutPrinterSaysSoAndStaysOpen();
    void pdfIsSavedOutsideTheCollection();
    void nextListingStartsAfresh();
    void enterInThePageBoxGoesToThePage_data();
    void enterInThePageBoxGoesToThePage();
    void pagesInAnyOrderShowWhatAStraightWalkShows_data();
    void pagesInAnyOrderShowWhatAStraightWalkShows();
    void listingsLeaveTheTablesAsPrintingWould();
    void loansInTheTableOrderUntilTheReturnWindow();
    void songsListingSeesASongJustAdded();
    void emptyTableGivesOnePageWithTheHeader();
    void songFileThatCannotOpen();
};

// The folder the PDF button remembers lives in a settings file of the tests' own.
void PrevFormTest::initTestCase() {
    QStandardPaths::setTestModeEnabled(true);
    QSettings().clear();
}

void PrevFormTest::design() {
    Collected p(kCds);
    QVERIFY(PrevForm && !PrevForm->isVisible());
    QCOMPARE(R_RetiradaForm->objectName(), QStringLiteral("R_RetiradaForm"));
    QCOMPARE(R_musicaform->Table1->Exclusive(), false);
    QVERIFY(R_musicaform->Table1->Active());
    QStringList seen;
    QVERIFY(withPreview(FormPrincipal->CD2, [&](Preview& v) {
        seen << v.window->windowTitle() << QString::number(v.window->isModal())
             << QString::number(bool(v.window->windowState() & Qt::WindowMaximized))
             << (v.window->focusWidget() ? v.window->focusWidget()->objectName() : QString());
        for (const char* name : {"BitBtn4", "BitBtn3", "BitBtn1", "BitBtn2", "BitBtn5"})
            seen << v.button(name)->toolTip();
        seen << QString::number(v.zoomBox()->minimum()) << QString::number(v.zoomBox()->maximum())
             << QString::number(v.zoomBox()->singleStep()) << QString::number(v.zoomBox()->value());
    }));
    QCOMPARE(seen, QStringList({"Relatório", "1", "1", "BitBtn1",
                                "Altera o relatório para a largura da tela",
                                "Altera o relatório para o tamanho da tela", "Imprime", "Termina",
                                "Salva o relatório em PDF", "10", "300", "10", "100"}));
    QVERIFY(!PrevForm->isVisible());
}

// The zoom box stops at 10 and 300 and cannot be typed into; the page box moves within
// 1..count without wrapping, and a one-page listing's arrows change nothing.
void PrevFormTest::zoomAndPages() {
    Collected p(kCds);
    QList<int> zooms;
    QStringList pages;
    withPreview(FormPrincipal->CD2, [&](Preview& v) {
        v.zoomBox()->setFocus();
        for (int i = 0; i < 25; ++i) QTest::keyClick(v.zoomBox(), Qt::Key_Up);
        zooms << v.zoomBox()->value() << v.preview()->zoom();
        for (int i = 0; i < 35; ++i) QTest::keyClick(v.zoomBox(), Qt::Key_Down);
        zooms << v.zoomBox()->value() << v.preview()->zoom();
        QTest::keyClicks(v.zoomBox(), QStringLiteral("55"));
        zooms << v.zoomBox()->value();
        v.arrow("Up");
        v.arrow("Down");
        v.arrow("Down");
        pages << v.pageBox()->text() << QString::number(v.preview()->pageNumber())
              << QString::number(v.preview()->pageCount());
    });
    QCOMPARE(zooms, QList<int>({300, 300, 10, 10, 10}));
    QCOMPARE(pages, QStringList({"1", "1", "1"}));
}

// Fit page and fit width on a known area: round(W / PW × 98) and round(H / PH × 98), the smaller
// for the page; the box shows the zoom limited to 10..300, and its arrow goes on from there.
void PrevFormTest::fitFormulas() {
    Collected p(kCds);
    QList<int> seen, expected;
    withPreview(FormPrincipal->CD2, [&](Preview& v) {
        v.window->setWindowState(Qt::WindowNoState);
        v.window->resize(700, 500);
        QVERIFY(loopCameRound());
        const QSize area = v.preview()->viewport()->size();
        const QSize paper = v.preview()->paperSize();
        const int byWidth = int(std::nearbyint(double(area.width()) / paper.width() * 98));
        const int byHeight = int(std::nearbyint(double(area.height()) / paper.height() * 98));
        v.click("BitBtn4");
        seen << v.preview()->zoom() << v.zoomBox()->value();
        expected << byWidth << byWidth;
        v.click("BitBtn3");
        seen << v.preview()->zoom() << v.zoomBox()->value();
        expected << std::min(byWidth, byHeight) << std::min(byWidth, byHeight);
        QTest::keyClick(v.zoomBox(), Qt::Key_Up);
        seen << v.preview()->zoom();
        expected << std::min(byWidth, byHeight) + 10;
        // Too small an area: the box shows 10, and so does the preview.
        v.window->resize(120, 90);
        QVERIFY(loopCameRound());
        v.click("BitBtn3");
        seen << v.zoomBox()->value() << v.preview()->zoom();
        expected << 10 << 10;
    });
    QCOMPARE(seen, expected);
}

// No printer here: "Imprime" (Enter, since it has the focus) says so once, in words, and the
// window stays open on the same page and zoom.
void PrevFormTest::printWithoutPrinterSaysSoAndStaysOpen() {
    Collected p(kCds);
    BoxAnswerer boxes;
    bool open = false;
    int zoom = 0;
    withPreview(FormPrincipal->CD2, [&](Preview& v) {
        QTest::keyClick(v.zoomBox(), Qt::Key_Up);
        v.button("BitBtn1")->setFocus();
        QTest::keyClick(v.button("BitBtn1"), Qt::Key_Return);
        QVERIFY(loopCameRound());
        open = v.window->isVisible();
        zoom = v.preview()->zoom();
    });
    QVERIFY(open);
    QCOMPARE(zoom, 110);
    QCOMPARE(boxes.texts().size(), 1);
    QVERIFY(boxes.texts().front().contains(QStringLiteral("impressora")));
}

// The PDF button proposes a file named after the listing in the user's documents folder (home
// where there is none), never in the collection's folder (whose files the dialog would look
// into); the PDF is written whole, the window says where it went, and the next save starts in the
// folder chosen last.
void PrevFormTest::pdfIsSavedOutsideTheCollection() {
    Collected p(kCds);
    QSettings().clear();
    QTemporaryDir home;
    const QByteArray savedHome = qgetenv("HOME");
    qputenv("HOME", QFile::encodeName(home.path()));
    QVERIFY(QDir(home.path()).mkdir(QStringLiteral("saida")));
    const QString chosen = QDir(home.path()).filePath(QStringLiteral("saida"));
    QStringList proposed;
    QTimer answer;
    answer.setInterval(5);
    QObject::connect(&answer, &QTimer::timeout, [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible()) return;
        answer.stop();
        proposed << dialog->directory().absolutePath() << dialog->selectedFiles().value(0);
        dialog->selectFile(QDir(chosen).filePath(QStringLiteral("cds")));
        QMetaObject::invokeMethod(dialog, "accept", Qt::QueuedConnection);
    });
    QString said;
    withPreview(FormPrincipal->CD2, [&](Preview& v) {
        answer.start();
        v.click("BitBtn5");
        said = v.window->findChild<QLabel*>(QStringLiteral("SalvoLabel"))->text();
    });
    withPreview(FormPrincipal->Retirada2, [&](Preview& v) {
        answer.start();
        v.click("BitBtn5");
    });
    qputenv("HOME", savedHome);
    const QString homePath = QDir(home.path()).absolutePath();
    QCOMPARE(proposed,
             QStringList({homePath, homePath + QStringLiteral("/Relatório de CDs.pdf"), chosen,
                          chosen + QStringLiteral("/Relatório de Retiradas.pdf")}));
    QVERIFY(homePath != QDir::currentPath());
    const QString pdf = QDir(chosen).filePath(QStringLiteral("cds.pdf"));
    QCOMPARE(said, QStringLiteral("Salvo em ") + pdf);
    QFile written(pdf);
    QVERIFY(written.open(QIODevice::ReadOnly));
    QCOMPARE(written.read(5), QByteArray("%PDF-"));
    QCOMPARE(QDir(chosen).entryList(QDir::Files | QDir::Hidden), QStringList{"cds.pdf"});
}

// Closed with its close button, as "Termina"; the next listing opens at zoom 100 with the new
// page range.
void PrevFormTest::nextListingStartsAfresh() {
    Collected p(kCds);
    for (int i = 0; i < 60; ++i)
        addRecord(DataModule1->Musica, {"artista", "titulo", "musica"},
                  {"Gal", "Índia", QString::number(i)});
    int songPages = 0;
    QList<int> turned;
    withPreview(FormPrincipal->Msica1, [&](Preview& v) {
        songPages = v.preview()->pageCount();
        v.arrow("Up");
        turned << v.preview()->pageNumber() << v.pageBox()->text().toInt();
        for (int i = 0; i < songPages + 2; ++i) v.arrow("Up");
        turned << v.preview()->pageNumber();
        // A number typed into the page box changes nothing by itself.
        v.pageBox()->setText(QStringLiteral("1"));
        turned << v.preview()->pageNumber();
        QTest::keyClick(v.zoomBox(), Qt::Key_Down);
        v.window->close();
    });
    QVERIFY(songPages >= 2);
    QCOMPARE(turned, QList<int>({2, 2, songPages, songPages}));
    QList<int> seen;
    withPreview(FormPrincipal->CD2, [&](Preview& v) {
        seen << v.preview()->zoom() << v.zoomBox()->value() << v.preview()->pageNumber()
             << v.preview()->pageCount() << v.pageBox()->text().toInt();
    });
    QCOMPARE(seen, QList<int>({100, 100, 1, 1, 1}));
}

void PrevFormTest::enterInThePageBoxGoesToThePage_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("page");  // 0: the last page; -1: the page the preview was on (2)
    QTest::newRow("the first page") << "1" << 1;
    QTest::newRow("the last page") << "last" << 0;
    QTest::newRow("page 0") << "0" << -1;
    QTest::newRow("past the end") << "past" << -1;
    QTest::newRow("not a number") << "x3" << -1;
}

// Enter in the page box goes to the typed page within 1..count and never closes the window; a
// number out of range changes nothing. Beside the box, "de N" gives the count.
void PrevFormTest::enterInThePageBoxGoesToThePage() {
    QFETCH(QString, typed);
    QFETCH(int, page);
    Collected p(kCds);
    for (int i = 0; i < 90; ++i)
        addRecord(DataModule1->Musica, {"artista", "titulo", "musica"},
                  {"Gal", "Índia", QString::number(i)});
    QList<int> seen;
    QString count;
    int pages = 0;
    withPreview(FormPrincipal->Msica1, [&](Preview& v) {
        pages = v.preview()->pageCount();
        count = v.window->findChild<QLabel*>(QStringLiteral("PaginasLabel"))->text();
        v.arrow("Up");
        if (typed == QLatin1String("last")) typed = QString::number(pages);
        if (typed == QLatin1String("past")) typed = QString::number(pages + 1);
        v.pageBox()->setFocus();
        v.pageBox()->selectAll();
        QTest::keyClicks(v.pageBox(), typed);
        QTest::keyClick(v.pageBox(), Qt::Key_Return);
        seen << int(v.window->isVisible()) << v.preview()->pageNumber()
             << v.pageBox()->text().toInt();
        QTest::keyClick(v.pageBox(), Qt::Key_Enter);
        seen << int(v.window->isVisible());
    });
    QVERIFY(pages >= 3);
    QCOMPARE(count, QStringLiteral("de %1").arg(pages));
    const int expected = page == 0 ? pages : page == -1 ? 2 : page;
    QCOMPARE(seen, QList<int>({1, expected, expected, 1}));
}

void PrevFormTest::pagesInAnyOrderShowWhatAStraightWalkShows_data() {
    QTest::addColumn<QString>("listing");
    QTest::newRow("CDs") << "CD2";
    QTest::newRow("loans") << "Retirada2";
    QTest::newRow("songs") << "Msica1";
}

// A page reached by turning back or by jumping over pages the preview has not read yet holds
// what it holds when the pages are read one after another from the first: pages 1, 3, 2, the
// last and 1 again, against a straight walk of the same listing in a preview of its own. The
// artists differ in letter case and accents and are stored out of order, so that the listings
// on the artist index do not follow the order stored.
void PrevFormTest::pagesInAnyOrderShowWhatAStraightWalkShows() {
    QFETCH(QString, listing);
    const QStringList artists = {"Zé", "ana", "Bia", "Ána", "bia", "Élis", "ANA", "caio"};
    Collection collection;
    for (int i = 200; i > 0; --i) {
        const QString artist = artists[i % artists.size()],
                      title = QStringLiteral("Disco %1").arg(i);
        collection.cds << QStringList{artist, title, "N", QString::number(i)};
        collection.songs << QStringList{artist, title, QStringLiteral("Faixa %1").arg(i)};
        collection.loans << QStringList{artist, title, "01/02/24",
                                        QStringLiteral("Pessoa %1").arg(i)};
    }
    Collected p(collection);
    QAction* command = FormPrincipal->findChild<QAction*>(listing);
    QVERIFY(command);

    QStringList walk;  // each page's text, read one after another
    QVERIFY(withPreview(command, [&](Preview& v) {
        walk << v.preview()->pageText();
        while (v.preview()->pageNumber() < v.preview()->pageCount()) {
            v.arrow("Up");
            walk << v.preview()->pageText();
        }
    }));
    QVERIFY2(walk.size() >= 4, qPrintable(QString::number(walk.size())));
    // The walk shows every record once.
    QStringList rows;
    for (const QString& page : walk) rows << page.split(QLatin1Char('\n')).mid(1);
    QCOMPARE(rows.size(), 200);
    QCOMPARE(QSet<QString>(rows.begin(), rows.end()).size(), 200);

    const int last = int(walk.size());
    QList<int> numbers;
    QStringList pages;
    QVERIFY(withPreview(command, [&](Preview& v) {
        const auto seen = [&] {
            numbers << v.preview()->pageNumber();
            pages << v.preview()->pageText();
        };
        seen();
        v.goTo(3);
        seen();
        v.arrow("Down");
        seen();
        v.goTo(last);
        seen();
        v.goTo(1);
        seen();
    }));
    const QList<int> order = {1, 3, 2, last, 1};
    QCOMPARE(numbers, order);
    for (qsizetype i = 0; i < order.size(); ++i)
        QVERIFY2(pages[i] == walk[order[i] - 1],
                 qPrintable(QStringLiteral("page %1").arg(order[i])));
}

// The CD listing leaves CD on the artist index at its last record, a pending change settled;
// the loans listing leaves the last loan current.
void PrevFormTest::listingsLeaveTheTablesAsPrintingWould() {
    Collected p(kCds);
    DataModule1->CD->Append();
    DataModule1->CDTitulo->SetAsString(QStringLiteral("Pendente"));
    DataModule1->CDArtista->SetAsString(QStringLiteral("Bia"));
    QStringList lines;
    withPreview(FormPrincipal->CD2, [&](Preview& v) { lines = v.lines(); });
    QCOMPARE(DataModule1->CD->State(), TableState::Browse);
    QCOMPARE(DataModule1->CD->IndexName(), QString(catalogue::index::iartista));
    QCOMPARE(DataModule1->CD->FieldByName(catalogue::cd::Artista).AsString(),
             QStringLiteral("Zeca"));
    // Artists in case-insensitive order, equal names next to each other in the order stored.
    QCOMPARE(lines.mid(1).join(QLatin1Char('\n')).count(QLatin1Char('\n')), 4);
    QVERIFY(lines[1].startsWith(QStringLiteral("Ana\tUm título comprido demais")));
    QVERIFY(lines[2].startsWith(QStringLiteral("Bia\tPendente")));
    QVERIFY(lines[3].startsWith(QStringLiteral("elis\tElis")));
    QVERIFY(lines[4].startsWith(QStringLiteral("Elis\tFalso Brilhante")));
    withPreview(FormPrincipal->Retirada2, [](Preview&) {});
    QCOMPARE(DataModule1->Retirada->FieldByName(catalogue::retirada::Artista).AsString(),
             QStringLiteral("Ana"));
}

// In the table's own order until the return window has selected the artist index.
void PrevFormTest::loansInTheTableOrderUntilTheReturnWindow() {
    Collected p(kCds);
    QStringList before, after;
    withPreview(FormPrincipal->Retirada2, [&](Preview& v) { before = v.lines(); });
    QCOMPARE(before.mid(1),
             QStringList({"Zeca\tZumbi\t01/02/24\tRui\t5555\t", "Ana\tTempo\t\tBia\t\t"}));
    Child<TRetornoform> back(FormPrincipal->BitBtn4);
    QVERIFY(back.close());
    withPreview(FormPrincipal->Retirada2, [&](Preview& v) { after = v.lines(); });
    QCOMPARE(after.mid(1),
             QStringList({"Ana\tTempo\t\tBia\t\t", "Zeca\tZumbi\t01/02/24\tRui\t5555\t"}));
}

void PrevFormTest::songsListingSeesASongJustAdded() {
    Collected p(kCds);
    addRecord(DataModule1->Musica, {"artista", "titulo", "musica"}, {"Gal", "Índia", "Volta"});
    QStringList lines;
    withPreview(FormPrincipal->Msica1, [&](Preview& v) { lines = v.lines(); });
    QCOMPARE(lines,
             QStringList({"Relatório de Músicas\tArtista\tTítulo\tMúsica", "Gal\tÍndia\tVolta"}));
}

void PrevFormTest::emptyTableGivesOnePageWithTheHeader() {
    Collected p;
    QStringList lines;
    int pages = 0;
    withPreview(FormPrincipal->Msica1, [&](Preview& v) {
        lines = v.lines();
        pages = v.preview()->pageCount();
    });
    QCOMPARE(pages, 1);
    QCOMPARE(lines, QStringList({"Relatório de Músicas\tArtista\tTítulo\tMúsica"}));
}

// The songs listing's own table object cannot open: start-up says so and goes on, and the
// listing then fails in its before-print handler, showing no preview.
void PrevFormTest::songFileThatCannotOpen() {
    CollectionFolder folder;
    QFile::remove(QStringLiteral("Musica.db"));
    BoxAnswerer boxes;
    RunningProgram program;
    QVERIFY(!R_musicaform->Table1->Active());
    QVERIFY(boxes.texts().contains(
        QStringLiteral("Musica.DB: o arquivo não foi encontrado na pasta %1.")
            .arg(QDir::currentPath())));
    // The index rebuild of the start, which fails on the missing file, is closed first.
    const QString closed = QStringLiteral("Cannot perform this operation on a closed dataset.");
    QVERIFY(waitUntil([&] { return boxes.texts().contains(closed); }));
    FormPrincipal->mdiArea()->closeAllSubWindows();
    QVERIFY(waitUntil([] { return RunningProgram::children().isEmpty(); }));
    const int atStart = boxes.texts().size();
    QApplication::setActiveWindow(FormPrincipal);
    const bool shown = withPreview(FormPrincipal->Msica1, [](Preview&) {});
    QVERIFY(!shown);
    QVERIFY(waitUntil([&] { return boxes.texts().size() == atStart + 1; }));
    QCOMPARE(boxes.texts().last(), closed);
    // The engine is idle again: the CD listing still previews.
    QVERIFY(withPreview(FormPrincipal->CD2, [](Preview&) {}));
}

QTEST_MAIN(PrevFormTest)
#include "tst_prevform.moc"
