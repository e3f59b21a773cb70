// The loan checkout, opened through the frame and driven with keys and clicks on its controls,
// found by name.
#include <QLabel>
#include <QStyle>
#include <QStyleOptionFrame>

#include "common/errorreport.h"
#include "loans/retiradaform.h"
#include "loans/retornoform.h"
#include "platform/controls/dbedit.h"
#include "platform/controls/dblistbox.h"
#include "platform/controls/dblookupcombobox.h"
#include "reports/prevform.h"
#include "support/childwindow.h"

using namespace window;
using tables::TableState;

namespace {

const QString kNotFound =
    QStringLiteral("Houve um problema no seu Banco de Dados.Dados não encontrados");

class Checkout : public Child<TRetiradaForm> {
  public:
    Checkout() : Child(FormPrincipal->BitBtn3) {}

    void chooseArtist(const QString& name) const { choose("DBLookupComboBox1", name); }
    QStringList titles() const { return lines("combo_titulo"); }
    // Clicks the title list's line `row`.
    void pickTitle(int row) const {
        auto* list = get<QListWidget>("combo_titulo");
        activateFrame();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                          list->visualItemRect(list->item(row)).center());
    }
    // Artist, title line, the four entries in tab order ("" leaves one empty).
    void fill(const QString& artist, int titleRow, const QStringList& entries) const {
        chooseArtist(artist);
        if (titleRow >= 0) pickTitle(titleRow);
        const char* names[] = {"DBEdit1", "DBEdit2", "DBEdit3", "DBEdit4"};
        for (int i = 0; i < entries.size(); ++i)
            if (!entries[i].isEmpty()) typeIn(names[i], entries[i]);
    }
    void ok() const { click("BitBtn1"); }
    QStringList entries() const {
        QStringList shown;
        shown << get<controls::DBLookupComboBox>("DBLookupComboBox1")->Text();
        for (const char* name : {"DBEdit1", "DBEdit2", "DBEdit3", "DBEdit4"})
            shown << get<controls::DBEdit>(name)->maskedText();
        return shown;
    }
};

const Collection kShelf = {{"Elis", "Gal", "elis", "Nara"},
                           {{"Elis", "Falso Brilhante", "N", "1"},
                            {"Elis", "Elis", "N", "2"},
                            {"Gal", "Índia", "N", "3"},
                            {"Elis", "Aquarela", "n", "4"},
                            {"Elis", "Atrás da Porta", "", "5"},
                            {"elis", "Transversal", "N", "6"},
                            {"Elis", "Elis", "N", "7"},
                            {"Gal", "Fa-Tal", "S", "8"}},
                           {},
                           {}};

// Three loans stored, two of Elis's CDs available.
const Collection kLent = {{"Elis", "Gal", "Nara"},
                          {{"Elis", "Falso Brilhante", "N", "1"},
                           {"Gal", "Índia", "S", "2"},
                           {"Nara", "Opinião", "S", "3"},
                           {"Gal", "Fa-Tal", "S", "4"},
                           {"Elis", "Aquarela", "N", "5"}},
                          {},
                          {{"Gal", "Índia", "01/02/24", "Ana", "5555", "15/02/24"},
                           {"Nara", "Opinião", "03/02/24", "Zé", "", ""},
                           {"Gal", "Fa-Tal", "", "Rui", "", "20/02/24"}}};

// Asks for the loans listing and closes its preview once it is shown.
void previewLoansListing() {
    QTimer poll;
    poll.setInterval(5);
    QObject::connect(&poll, &QTimer::timeout, [] {
        if (PrevForm && QApplication::activeModalWidget() == PrevForm && PrevForm->isVisible())
            PrevForm->close();
    });
    poll.start();
    FormPrincipal->Retirada2->trigger();
}

}  // namespace

class RetiradaFormTest : public QObject {
    Q_OBJECT
  private slots:
    void design();
    void titleListOffersAvailableCdsOfTheArtist_data();
    void titleListOffersAvailableCdsOfTheArtist();
    void okStoresTheLoanAndLendsTheCd();
    void equalTitlesLendTheFirstCd();
    void changingTheArtistKeepsTheTitle();
    void missingArtistOrTitle_data();
    void missingArtistOrTitle();
    void enterWalksToOkAndChecksDates();
    void closingDiscardsTheLoanBeingFilled();
    void dateTheFieldRefusesStoresNothing();
    void telephoneOfFifteenCharactersKeptWhole();
    void otherWindowsNeverTurnTheLoanIntoAnother_data();
    void otherWindowsNeverTurnTheLoanIntoAnother();
    void loanLetGoShowsBlankAndTypingStartsANewOne();
};

// Names, kinds, captions, tab order and what the controls show of the loan being filled in.
void RetiradaFormTest::design() {
    Collected p(kShelf);
    Checkout w;
    QCOMPARE(w.form->objectName(), QStringLiteral("RetiradaForm"));
    QCOMPARE(w.form->subWindow()->windowTitle(), QStringLiteral("Retirada"));
    QCOMPARE(w.form->size(), QSize(328, 263));
    QVERIFY(!FormPrincipal->BitBtn3->isEnabled());
    QVERIFY(!FormPrincipal->Retirada1->isEnabled());
    const QList<std::pair<const char*, const char*>> labels = {
        {"Label1", "Artista"},     {"Label2", "Título"},   {"Label3", "Data Retirada"},
        {"Label4", "Responsável"}, {"Label5", "Telefone"}, {"Label6", "Data Entrega"}};
    for (const auto& [name, text] : labels) QCOMPARE(w.get<QLabel>(name)->text(), QString(text));
    QCOMPARE(w.button("BitBtn1")->text(), QStringLiteral("Ok"));
    QCOMPARE(w.button("BitBtn1")->toolTip(), QStringLiteral("Efetua a retirada do Título Atual"));
    QCOMPARE(w.edit("DBEdit2")->maxLength(), 40);
    QCOMPARE(w.edit("DBEdit3")->maxLength(), 15);
    QVERIFY(!w.edit("DBEdit1")->inputMask().isEmpty());
    QVERIFY(!w.edit("DBEdit4")->inputMask().isEmpty());

    // Shown, the window is filling in a new loan; the focus is on the artist chooser.
    QCOMPARE(DataModule1->Retirada->State(), TableState::Insert);
    QCOMPARE(focusedName(), QStringLiteral("DBLookupComboBox1"));
    QStringList tabs;
    for (QWidget* at = focused(); tabs.size() < 7; at = common::nextTabStop(w.form, at))
        tabs << at->objectName();
    QCOMPARE(tabs, QStringList({"DBLookupComboBox1", "combo_titulo", "DBEdit1", "DBEdit2",
                                "DBEdit3", "DBEdit4", "BitBtn1"}));
    QVERIFY(w.close());
    QVERIFY(FormPrincipal->BitBtn3->isEnabled());
    QVERIFY(FormPrincipal->Retirada1->isEnabled());
}

void RetiradaFormTest::titleListOffersAvailableCdsOfTheArtist_data() {
    QTest::addColumn<QString>("artist");
    QTest::addColumn<QStringList>("titles");
    // Exact case; flags "n" and "" never offered; a title two CDs share listed twice.
    QTest::newRow("Elis") << "Elis" << QStringList{"Elis", "Elis", "Falso Brilhante"};
    QTest::newRow("elis") << "elis" << QStringList{"Transversal"};
    QTest::newRow("one lent, one not") << "Gal" << QStringList{"Índia"};
    QTest::newRow("no CD") << "Nara" << QStringList{};
}

void RetiradaFormTest::titleListOffersAvailableCdsOfTheArtist() {
    QFETCH(QString, artist);
    QFETCH(QStringList, titles);
    Collected p(kShelf);
    Checkout w;
    w.chooseArtist(artist);
    QCOMPARE(w.titles(), titles);
    // The walk leaves the CD table at its end, on the title index.
    QCOMPARE(DataModule1->CD->IndexName(), QString(catalogue::index::ititulo));
    QVERIFY(DataModule1->CD->Eof());
}

// A loan with every entry, then one with blank dates, person and telephone; the window stays
// open for the next loan, and the lent CD is no longer offered.
void RetiradaFormTest::okStoresTheLoanAndLendsTheCd() {
    Collected p(kShelf);
    Checkout w;
    w.fill("Gal", 0, {"010224", "Maria", "(11)5555-1234", "150224"});
    BoxAnswerer boxes;
    w.ok();
    QCOMPARE(boxes.texts(), QStringList());
    QCOMPARE(loans(), QStringList({"Gal|Índia|01/02/24|Maria|(11)5555-1234|15/02/24"}));
    QVERIFY(cds().contains(QStringLiteral("Gal|Índia|S")));
    QCOMPARE(w.entries(), QStringList({"", "  /  /  ", "", "", "  /  /  "}));
    QCOMPARE(w.titles(), QStringList());
    QCOMPARE(focusedName(), QStringLiteral("DBLookupComboBox1"));
    QCOMPARE(DataModule1->Retirada->State(), TableState::Insert);
    QCOMPARE(DataModule1->CD->IndexName(), QString(catalogue::index::iartista_titulo));

    w.chooseArtist("Elis");
    w.chooseArtist("Gal");
    QCOMPARE(w.titles(), QStringList());
    w.chooseArtist("Elis");
    w.pickTitle(2);
    w.ok();
    QCOMPARE(boxes.texts(), QStringList());
    QCOMPARE(loans().last(), QStringLiteral("Elis|Falso Brilhante||||"));
    QVERIFY(cds().contains(QStringLiteral("Elis|Falso Brilhante|S")));
}

// Two available CDs with one title: whichever line is picked, "Ok" lends the first CD in the
// artist-and-title order; lending again finds it again, so the second copy stays available.
void RetiradaFormTest::equalTitlesLendTheFirstCd() {
    Collected p(kShelf);
    Checkout w;
    w.chooseArtist("Elis");
    w.pickTitle(1);
    w.ok();
    QCOMPARE(cds()[1], QStringLiteral("Elis|Elis|S"));
    QCOMPARE(cds()[6], QStringLiteral("Elis|Elis|N"));
    w.chooseArtist("Gal");
    w.chooseArtist("Elis");
    QCOMPARE(w.titles(), QStringList({"Elis", "Falso Brilhante"}));
    w.pickTitle(0);
    w.ok();
    QCOMPARE(cds()[1], QStringLiteral("Elis|Elis|S"));
    QCOMPARE(cds()[6], QStringLiteral("Elis|Elis|N"));
    QCOMPARE(loans().size(), 2);
}

// The title picked stays in the loan when another artist is chosen; no CD of that pair: the
// loan is stored all the same, the message shown, no CD changed.
void RetiradaFormTest::changingTheArtistKeepsTheTitle() {
    Collected p(kShelf);
    Checkout w;
    const QStringList before = cds();
    w.chooseArtist("Elis");
    w.pickTitle(2);
    w.chooseArtist("Gal");
    QCOMPARE(w.titles(), QStringList({"Índia"}));
    BoxAnswerer boxes;
    w.ok();
    QCOMPARE(boxes.texts(), QStringList({kNotFound}));
    QCOMPARE(boxes.seen().front().buttons, QStringList({"OK"}));
    QCOMPARE(loans(), QStringList({"Gal|Falso Brilhante||||"}));
    QCOMPARE(cds(), before);
    QCOMPARE(focusedName(), QStringLiteral("DBLookupComboBox1"));
    QCOMPARE(w.titles(), QStringList());
}

void RetiradaFormTest::missingArtistOrTitle_data() {
    QTest::addColumn<QString>("artist");
    QTest::addColumn<int>("titleRow");
    QTest::newRow("nothing") << "" << -1;
    QTest::newRow("no title") << "Elis" << -1;
}

// "Operação Inválida": nothing stored, what was typed gone, the title list emptied, the focus on
// the chooser; the window then fills in a fresh loan, and never edits a stored one.
void RetiradaFormTest::missingArtistOrTitle() {
    QFETCH(QString, artist);
    QFETCH(int, titleRow);
    Collected p({kShelf.artists, kShelf.cds, {}, {{"Nara", "Opinião", "", "Zé", "", ""}}});
    Checkout w;
    if (!artist.isEmpty()) w.fill(artist, titleRow, {"010224", "Maria"});
    BoxAnswerer boxes;
    w.ok();
    QCOMPARE(boxes.texts(), QStringList({"Operação Inválida"}));
    QCOMPARE(focusedName(), QStringLiteral("DBLookupComboBox1"));
    QCOMPARE(loans(), QStringList({"Nara|Opinião||Zé||"}));
    QCOMPARE(w.entries(), QStringList({"", "  /  /  ", "", "", "  /  /  "}));
    // No artist is shown, so no title is offered.
    QCOMPARE(w.titles(), QStringList());

    w.fill("Gal", 0, {"", "Rui"});
    w.ok();
    QCOMPARE(boxes.texts().size(), 1);
    QCOMPARE(loans(), QStringList({"Nara|Opinião||Zé||", "Gal|Índia||Rui||"}));
}

// Enter walks artist, title, the dates and entries to "Ok" and presses it there; a date that
// fills the mask but is no date keeps the focus.
void RetiradaFormTest::enterWalksToOkAndChecksDates() {
    Collected p(kShelf);
    Checkout w;
    w.chooseArtist("Gal");
    w.pickTitle(0);
    QStringList walk;
    BoxAnswerer boxes;
    w.get("DBLookupComboBox1")->setFocus();
    for (const char* typed : {"", "", "310124", "Maria", "5555", "310224"}) {
        if (*typed) w.type(QLatin1String(typed));
        w.key(Qt::Key_Return);
        walk << focusedName();
    }
    QCOMPARE(walk,
             QStringList({"combo_titulo", "DBEdit1", "DBEdit2", "DBEdit3", "DBEdit4", "DBEdit4"}));
    QCOMPARE(boxes.texts(), QStringList({"Data Inválida"}));
    w.typeIn("DBEdit4", "290224");
    w.key(Qt::Key_Return);
    QCOMPARE(focusedName(), QStringLiteral("BitBtn1"));
    w.key(Qt::Key_Return);
    QCOMPARE(loans(), QStringList({"Gal|Índia|31/01/24|Maria|5555|29/02/24"}));
    // Enter with the focus on the window itself goes to its first control.
    w.form->setFocus();
    w.key(Qt::Key_Return);
    QCOMPARE(focusedName(), QStringLiteral("DBLookupComboBox1"));
}

// Closing with a half-filled loan stores nothing and lends nothing; the tables are left
// browsing.
void RetiradaFormTest::closingDiscardsTheLoanBeingFilled() {
    Collected p(kShelf);
    Checkout w;
    const QStringList before = cds();
    w.fill("Gal", 0, {"010224", "Maria"});
    QVERIFY(w.close());
    QCOMPARE(loans(), QStringList());
    QCOMPARE(cds(), before);
    QCOMPARE(DataModule1->Retirada->State(), TableState::Browse);
    QCOMPARE(DataModule1->CD->State(), TableState::Browse);
}

// A date typed but not confirmed with Enter, which the field refuses: the error is reported
// once, when the click on "Ok" takes the focus; the edit keeps the focus and the click does not
// act, so nothing is stored, no CD changes, and the loan stays open for correction.
void RetiradaFormTest::dateTheFieldRefusesStoresNothing() {
    Collected p(kShelf);
    Checkout w;
    const QStringList before = cds();
    w.fill("Gal", 0, {"310224"});
    BoxAnswerer boxes;
    w.ok();
    QCOMPARE(boxes.texts(), QStringList({"'31/02/24' is not a valid date."}));
    QCOMPARE(focusedName(), QStringLiteral("DBEdit1"));
    QCOMPARE(loans(), QStringList());
    QCOMPARE(cds(), before);
    QCOMPARE(DataModule1->Retirada->State(), TableState::Insert);
    w.typeIn("DBEdit1", "290224");
    w.ok();
    QCOMPARE(boxes.texts().size(), 1);
    QCOMPARE(loans(), QStringList({"Gal|Índia|29/02/24|||"}));
}

// Today's mobile number, 15 characters: the edit takes it (and no 16th), the loan stores it
// whole, and the return window shows it whole.
void RetiradaFormTest::telephoneOfFifteenCharactersKeptWhole() {
    Collected p(kShelf);
    Checkout w;
    w.fill("Gal", 0, {"010224", "Maria", "(11) 98765-43210", "150224"});
    QCOMPARE(w.edit("DBEdit3")->text(), QStringLiteral("(11) 98765-4321"));
    BoxAnswerer boxes;
    w.ok();
    QCOMPARE(boxes.texts(), QStringList());
    QCOMPARE(loans(), QStringList({"Gal|Índia|01/02/24|Maria|(11) 98765-4321|15/02/24"}));
    QVERIFY(w.close());

    Child<TRetornoform> back(FormPrincipal->BitBtn4);
    QLineEdit* shown = back.edit("DBEdit3");
    QCOMPARE(shown->text(), QStringLiteral("(11) 98765-4321"));
    // Whole in sight: the text is narrower than the edit's room for it.
    QStyleOptionFrame frame;
    frame.initFrom(shown);
    frame.rect = shown->rect();
    frame.lineWidth = shown->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &frame, shown);
    const QRect room = shown->style()->subElementRect(QStyle::SE_LineEditContents, &frame, shown);
    // QLineEdit keeps two pixels free on each side of its text.
    QVERIFY2(shown->fontMetrics().horizontalAdvance(shown->text()) <= room.width() - 4,
             qPrintable(QStringLiteral("%1 pixels of text, %2 of room")
                            .arg(shown->fontMetrics().horizontalAdvance(shown->text()))
                            .arg(room.width() - 4)));
}

void RetiradaFormTest::otherWindowsNeverTurnTheLoanIntoAnother_data() {
    // Steps before the loan is filled in and confirmed: a window opened ("checkout", "return"),
    // the return moved on ("next"), a window closed ("close return", "close checkout"), the
    // loans listing previewed ("listing"). The checkout is open at the end in every case.
    QTest::addColumn<QStringList>("steps");
    QTest::newRow("loan, then return") << QStringList{"checkout", "return"};
    QTest::newRow("return, then loan") << QStringList{"return", "checkout"};
    QTest::newRow("return moved to the 2nd loan") << QStringList{"checkout", "return", "next"};
    QTest::newRow("return moved to the 3rd loan")
        << QStringList{"checkout", "return", "next", "next"};
    QTest::newRow("return opened and closed") << QStringList{"checkout", "return", "close return"};
    QTest::newRow("return moved, then closed")
        << QStringList{"checkout", "return", "next", "close return"};
    QTest::newRow("loan closed and opened again beside the return")
        << QStringList{"checkout", "return", "next", "close checkout", "checkout"};
    QTest::newRow("return, loan, return moved")
        << QStringList{"return", "checkout", "next", "next"};
    QTest::newRow("loans listing") << QStringList{"checkout", "listing"};
}

// Whatever the other windows did to the loans table, "Ok" adds exactly the loan typed in the
// checkout: every stored loan and every CD's flag stay as they were, but the CD lent.
void RetiradaFormTest::otherWindowsNeverTurnTheLoanIntoAnother() {
    QFETCH(QStringList, steps);
    Collected p(kLent);
    const QStringList loansBefore = loans();
    QStringList cdsAfter = cds();
    cdsAfter[4] = QStringLiteral("Elis|Aquarela|S");
    std::unique_ptr<Checkout> checkout;
    std::unique_ptr<Child<TRetornoform>> back;
    for (const QString& step : steps) {
        if (step == QLatin1String("checkout")) {
            checkout = std::make_unique<Checkout>();
        } else if (step == QLatin1String("return")) {
            back = std::make_unique<Child<TRetornoform>>(FormPrincipal->BitBtn4);
        } else if (step == QLatin1String("next")) {
            back->navigate("Next");
        } else if (step == QLatin1String("close return")) {
            QVERIFY(back->close());
        } else if (step == QLatin1String("close checkout")) {
            QVERIFY(checkout->close());
        } else if (step == QLatin1String("listing")) {
            previewLoansListing();
            atRest();
        }
        QCOMPARE(loans(), loansBefore);
    }
    // The checkout shows no stored loan, whatever the return shows.
    QCOMPARE(checkout->entries(), QStringList({"", "  /  /  ", "", "", "  /  /  "}));

    checkout->fill("Elis", 0, {"050224", "Bia", "9999", "190224"});
    BoxAnswerer boxes;
    checkout->ok();
    QCOMPARE(boxes.texts(), QStringList());
    QCOMPARE(loans(), loansBefore + QStringList{"Elis|Aquarela|05/02/24|Bia|9999|19/02/24"});
    QCOMPARE(cds(), cdsAfter);
    QCOMPARE(DataModule1->Retirada->State(), TableState::Insert);
}

// The return opened beside a loan half filled in stores it (it was changed), without lending its
// CD: the checkout then shows blank entries and no titles, and the next key typed there starts a
// new loan, so "Ok" without artist is refused and the stored loan is left as it is.
void RetiradaFormTest::loanLetGoShowsBlankAndTypingStartsANewOne() {
    Collected p(kLent);
    const QStringList loansBefore = loans();
    const QStringList cdsBefore = cds();
    Checkout w;
    w.fill("Elis", 1, {"010224"});
    Child<TRetornoform> back(FormPrincipal->BitBtn4);
    const QStringList stored = loansBefore + QStringList{"Elis|Falso Brilhante|01/02/24|||"};
    QCOMPARE(loans(), stored);
    QCOMPARE(w.entries(), QStringList({"", "  /  /  ", "", "", "  /  /  "}));
    QCOMPARE(w.titles(), QStringList());
    QCOMPARE(DataModule1->Retirada->State(), TableState::Browse);

    w.typeIn("DBEdit2", "Bia");
    QCOMPARE(DataModule1->Retirada->State(), TableState::Insert);
    QCOMPARE(w.entries(), QStringList({"", "  /  /  ", "Bia", "", "  /  /  "}));
    BoxAnswerer boxes;
    w.ok();
    QCOMPARE(boxes.texts(), QStringList({"Operação Inválida"}));
    QCOMPARE(loans(), stored);
    QCOMPARE(cds(), cdsBefore);

    // Ok pressed with the loan let go, before any key: refused too, nothing changed.
    back.navigate("First");
    w.ok();
    QCOMPARE(boxes.texts(), QStringList({"Operação Inválida", "Operação Inválida"}));
    QCOMPARE(loans(), stored);
    QCOMPARE(cds(), cdsBefore);
}

QTEST_MAIN(RetiradaFormTest)
#include "tst_retiradaform.moc"
