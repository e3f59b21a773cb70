// The collection search, opened through the frame: the text typed, the mode clicked, "Ok"
// pressed, and the grid read cell by cell.
#include <QHeaderView>
#include <QHelpEvent>
#include <QLineEdit>
#include <QRadioButton>
#include <QToolTip>

#include "platform/controls/stringgrid.h"
#include "search/pesquisaform.h"
#include "support/childwindow.h"

using namespace window;

namespace {

// The search window, opened by the frame's tool-bar button BitBtn10, with helpers that run a
// search and read the result grid.
class Search : public Child<TPesquisaform> {
  public:
    Search() : Child(FormPrincipal->BitBtn10) {}

    controls::StringGrid* grid() const { return get<controls::StringGrid>("dbg"); }
    // Mode 1 "Artista", 2 "Título", 3 "Música".
    void search(int mode, const QString& text) const {
        // The frame's activation may have been lost to the message box of an earlier search, and
        // the click and keys below need it.
        activateFrame();
        // The mode buttons are named chk1 to chk3, so mode 2 clicks "chk2".
        QTest::mouseClick(get<QRadioButton>(qPrintable(QStringLiteral("chk%1").arg(mode))),
                          Qt::LeftButton);
        // typeIn focuses "texto", selects all with Ctrl+A and then types the text, or presses
        // Delete when the text is empty.
        typeIn("texto", text);
        // Each key() waits until the bound controls are at rest before the next key is sent.
        key(Qt::Key_Return);
        key(Qt::Key_Return);
    }
    // Every row of the grid, its cells joined by "|"; row 0 is the headings.
    QStringList rows() const {
        QStringList all;
        for (int row = 0; row < grid()->rowCount(); ++row) {
            QStringList cells;
            // StringGrid::cell takes the column first and the row second.
            for (int column = 0; column < grid()->columnCount(); ++column)
                cells << grid()->cell(column, row);
            all << cells.join(QLatin1Char('|'));
        }
        return all;
    }
    QList<int> widths() const {
        QList<int> all;
        for (int column = 0; column < grid()->columnCount(); ++column)
            all << grid()->columnWidth(column);
        return all;
    }
};

// The artists hold "Nara", who has no CD, and "Élis Regina", but not "Zeca", whose CD and song are
// the last records stored. The CD "Elis" is stored for both "elis regina" and "Elis Regina".
// Nara's song "Opinião" has no CD, and Elis's "Como Nossos Pais" on "Falso Brilhante" is stored
// twice.
const Collection kCollection = {{"Elis Regina", "Gal", "Nara", "Élis Regina"},
                                {{"Elis Regina", "Falso Brilhante", "S", "10"},
                                 {"Gal", "Índia", "N", "20"},
                                 {"elis regina", "Elis", "N", "30"},
                                 {"Elis Regina", "Elis", "N", "40"},
                                 {"Gal", "Fa-Tal", "S", "50"},
                                 {"Élis Regina", "Transversal", "N", "60"},
                                 {"Zeca", "Zumbi", "N", "99"}},
                                {{"Elis Regina", "Falso Brilhante", "Como Nossos Pais"},
                                 {"Gal", "Índia", "Volta"},
                                 {"Elis Regina", "Elis", "Atrás da Porta"},
                                 {"Elis Regina", "Falso Brilhante", "como nossos pais"},
                                 {"Nara", "Opinião", "Como Nossos Pais"},
                                 {"Elis Regina", "Falso Brilhante", "Como Nossos Pais"},
                                 {"Zeca", "Zumbi", "Zumbi"}},
                                {}};

}  // namespace

class PesquisaFormTest : public QObject {
    Q_OBJECT
  private slots:
    void design();
    void searches_data();
    void searches();
    void fewerRowsLeaveNoStaleCell();
    void tablesLeftWhereTheSearchStopped();
    void cellsShowTheirWholeTextOnHover();
};

void PesquisaFormTest::design() {
    Collected p;
    Search w;
    QCOMPARE(w.form->objectName(), QStringLiteral("Pesquisaform"));
    QCOMPARE(w.form->subWindow()->windowTitle(), QStringLiteral("Pesquisa"));
    QCOMPARE(w.form->size(), QSize(347, 212));
    QVERIFY(!FormPrincipal->BitBtn10->isEnabled());
    QVERIFY(!FormPrincipal->Pesquisa1->isEnabled());
    QCOMPARE(focusedName(), QStringLiteral("texto"));
    QVERIFY(w.get<QRadioButton>("chk1")->isChecked());
    QCOMPARE(w.edit("texto")->maxLength(), 40);
    QCOMPARE(w.button("BitBtn1")->toolTip(), QString());
    // The empty grid holds a heading row and one empty row of four cells. Its heading "Emprestado"
    // turns into "Emprest" once a search has run.
    QCOMPARE(w.rows(), QStringList({"Artista|Título|Emprestado|No.", "|||"}));
    QCOMPARE(w.widths(), QList<int>({130, 130, 30, 30}));
    QCOMPARE(w.grid()->fixedRows(), 1);
    QCOMPARE(w.grid()->rowHeight(1), 16);
    QCOMPARE(w.grid()->editTriggers(), QAbstractItemView::NoEditTriggers);
    QCOMPARE(w.grid()->item(0, 0)->background().color(), QColor(Qt::white));
    QStringList tabs;
    // Exactly six tab stops are collected, starting from the focused control, so the walk ends
    // even if the tab order loops.
    for (QWidget* at = focused(); tabs.size() < 6; at = common::nextTabStop(w.form, at))
        tabs << at->objectName();
    QCOMPARE(tabs, QStringList({"texto", "BitBtn1", "chk1", "chk2", "chk3", "dbg"}));
    // A mode clicked sends the focus back to the text and changes nothing else.
    QTest::mouseClick(w.get<QRadioButton>("chk3"), Qt::LeftButton);
    QCOMPARE(focusedName(), QStringLiteral("texto"));
    // The headings are still those of the design; the song mode's headings would begin with
    // "Música".
    QCOMPARE(w.rows().front(), QStringLiteral("Artista|Título|Emprestado|No."));
    // close() is true only when the window has gone within 2000 ms.
    QVERIFY(w.close());
    QVERIFY(FormPrincipal->BitBtn10->isEnabled());
    QVERIFY(FormPrincipal->Pesquisa1->isEnabled());
}

// Each row gives a mode, the text typed, the grid expected row by row, the column widths and the
// texts of the message boxes shown.
void PesquisaFormTest::searches_data() {
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<QList<int>>("widths");
    QTest::addColumn<QStringList>("boxes");

    // The artist and title modes keep the designed widths, while the song mode widens the last two
    // columns to 35.
    const QList<int> narrow = {130, 130, 30, 30};
    const QString artist = QStringLiteral("Artista|Título|Emprest|No.");
    const QString title = QStringLiteral("Título|Artista|Emprest|No.");
    const QString song = QStringLiteral("Música|Título|Artista|No.");
    // The one box a search shows when it finds nothing.
    const QStringList none = {"Não Encontrado"};
    // Case-only differences found and listed, the name as the artist table stores it.
    QTest::newRow("artist, other case")
        << 1 << "ELIS REGINA"
        << QStringList{artist, "Elis Regina|Falso Brilhante|S|10", "|Elis|N|30", "|Elis|N|40"}
        << narrow << QStringList{};
    // Equal for the index, not under the A-to-Z fold: found, nothing listed, no message.
    QTest::newRow("artist, accented capital")
        << 1 << "élis regina" << QStringList{artist, "Élis Regina|||"} << narrow << QStringList{};
    // An artist with no CD is still found: the name fills the first row, and the CD columns stay
    // empty.
    QTest::newRow("artist with no CD")
        << 1 << "Nara" << QStringList{artist, "Nara|||"} << narrow << QStringList{};
    // Only whole names match, so "Elis" finds nothing and the grid is left with one empty row.
    QTest::newRow("partial name") << 1 << "Elis" << QStringList{artist, "|||"} << narrow << none;
    QTest::newRow("empty text") << 1 << "" << QStringList{artist, "|||"} << narrow << none;
    // In title mode the title comes first and is repeated on every row. Both "Elis" CDs are
    // listed, 30 before 40.
    QTest::newRow("title") << 2 << "elis"
                           << QStringList{title, "Elis|elis regina|N|30", "Elis|Elis Regina|N|40"}
                           << narrow << QStringList{};
    // Zeca's CD is the last one stored, so this row checks that the search reaches the end of the
    // table.
    QTest::newRow("title, last record")
        << 2 << "ZUMBI" << QStringList{title, "Zumbi|Zeca|N|99"} << narrow << QStringList{};
    // An artist's name typed in title mode matches no title.
    QTest::newRow("title not found")
        << 2 << "Elis Regina" << QStringList{title, "|||"} << narrow << none;
    // One row per song record, twice on one CD included; a song whose CD is gone has no number.
    QTest::newRow("song on several CDs")
        << 3 << "como nossos pais"
        << QStringList{song, "Como Nossos Pais|Falso Brilhante|Elis Regina|10",
                       "como nossos pais|Falso Brilhante|Elis Regina|10",
                       "Como Nossos Pais|Opinião|Nara|",
                       "Como Nossos Pais|Falso Brilhante|Elis Regina|10"}
        << QList<int>{130, 130, 35, 35} << QStringList{};
    // Zeca's song is the last song stored.
    QTest::newRow("song, last record") << 3 << "zumbi" << QStringList{song, "Zumbi|Zumbi|Zeca|99"}
                                       << QList<int>{130, 130, 35, 35} << QStringList{};
    // The song mode's widths are set even when nothing is found.
    QTest::newRow("song not found")
        << 3 << "Construção" << QStringList{song, "|||"} << QList<int>{130, 130, 35, 35} << none;
}

void PesquisaFormTest::searches() {
    QFETCH(int, mode);
    QFETCH(QString, text);
    QFETCH(QStringList, rows);
    QFETCH(QList<int>, widths);
    QFETCH(QStringList, boxes);
    // Every data row starts from a fresh folder holding kCollection, once the first start's index
    // rebuild has ended.
    Collected p(kCollection);
    Search w;
    // The answerer must exist before the search, because the message box is modal and has to be
    // answered while it is open.
    BoxAnswerer answerer;
    w.search(mode, text);
    QCOMPARE(answerer.texts(), boxes);
    QCOMPARE(w.rows(), rows);
    QCOMPARE(w.widths(), widths);
    // After a message box is answered, the focus must be back on the text field; a search that
    // finds something is not checked for it.
    if (!boxes.isEmpty()) QCOMPARE(focusedName(), QStringLiteral("texto"));
}

// Each search replaces the grid whole: fewer rows, and a mode that fills fewer columns, leave
// nothing of the one before.
void PesquisaFormTest::fewerRowsLeaveNoStaleCell() {
    Collected p(kCollection);
    Search w;
    w.search(3, "Como Nossos Pais");
    // Five rows: the headings and four songs.
    QCOMPARE(w.rows().size(), 5);
    w.search(1, "Gal");
    QCOMPARE(w.rows(),
             QStringList({"Artista|Título|Emprest|No.", "Gal|Índia|N|20", "|Fa-Tal|S|50"}));
    // The answerer is made only here, because the two searches before it find something and show
    // no box.
    BoxAnswerer answerer;
    w.search(2, "Nada");
    QCOMPARE(w.rows(), QStringList({"Título|Artista|Emprest|No.", "|||"}));
}

// The search leaves each table on the index it chose, where its walk stopped.
void PesquisaFormTest::tablesLeftWhereTheSearchStopped() {
    Collected p(kCollection);
    Search w;
    w.search(1, "gal");
    // After the artist search, the artist table and the CD table both stand on the iartista index.
    QCOMPARE(DataModule1->Artista->IndexName(), QString(catalogue::index::iartista));
    QCOMPARE(DataModule1->CD->IndexName(), QString(catalogue::index::iartista));
    // The CD table is expected to stand on Zeca's record, not on one of Gal's.
    QCOMPARE(DataModule1->CD->FieldByName(catalogue::cd::Artista).AsString(),
             QStringLiteral("Zeca"));
    w.search(3, "Volta");
    QCOMPARE(DataModule1->Musica->IndexName(), QString(catalogue::index::imusica));
    // The song search leaves the CD table on the artist-and-title index, standing on "Índia", the
    // CD of the song found.
    QCOMPARE(DataModule1->CD->IndexName(), QString(catalogue::index::iartista_titulo));
    QCOMPARE(DataModule1->CD->FieldByName(catalogue::cd::Titulo).AsString(),
             QStringLiteral("Índia"));
}

// The song search's narrow "Artista" column cuts names; resting the mouse on a cell shows its whole
// text, and on an empty cell nothing. The widths stay as designed.
void PesquisaFormTest::cellsShowTheirWholeTextOnHover() {
    Collected p(kCollection);
    Search w;
    // Row 1 is "Como Nossos Pais|Falso Brilhante|Elis Regina|10", and row 3 is Nara's "Opinião"
    // row.
    w.search(3, "Como Nossos Pais");
    // The lambda takes the column first, while the model's index() takes the row first.
    const auto hover = [&](int column, int row) {
        // Any tooltip left from the hover before is hidden, so that isVisible() answers for this
        // hover only.
        QToolTip::hideText();
        const QPoint at = w.grid()->visualRect(w.grid()->model()->index(row, column)).center();
        // A help event at the cell's centre, in viewport and global coordinates, is what the
        // viewport gets when the mouse rests there.
        QHelpEvent help(QEvent::ToolTip, at, w.grid()->viewport()->mapToGlobal(at));
        QApplication::sendEvent(w.grid()->viewport(), &help);
        return QToolTip::isVisible() ? QToolTip::text() : QString();
    };
    QCOMPARE(w.widths(), QList<int>({130, 130, 35, 35}));
    // The cell holds the whole name, although its 35-pixel column cuts what is shown.
    QCOMPARE(w.grid()->cell(2, 1), QStringLiteral("Elis Regina"));
    QCOMPARE(hover(2, 1), QStringLiteral("Elis Regina"));
    QCOMPARE(hover(1, 3), QStringLiteral("Opinião"));
    BoxAnswerer answerer;
    w.search(2, "Nada");
    // The not-found search leaves row 1 empty, so hovering there shows no tooltip.
    QCOMPARE(hover(0, 1), QString());
    // The tooltip is hidden, so nothing is left showing after the test.
    QToolTip::hideText();
}

QTEST_MAIN(PesquisaFormTest)
#include "tst_pesquisaform.moc"
