// The loan return, opened through the frame and driven with clicks on its navigator and "Ok".
#include <QLabel>

#include "loans/retiradaform.h"
#include "loans/retornoform.h"
#include "platform/controls/contrast.h"
#include "platform/controls/dbedit.h"
#include "support/childwindow.h"

using namespace window;
using tables::TableState;

namespace {

const QString kNotFound =
    QStringLiteral("Houve um problema no seu Banco de Dados.Dados não encontrados");

class Return : public Child<TRetornoform> {
  public:
    Return() : Child(FormPrincipal->BitBtn4) {}

    void ok() const { click("BitBtn1"); }
    // Artist, title and person of the loan on show.
    QString shown() const {
        return QStringList(
                   {edit("DBEdit6")->text(), edit("DBEdit5")->text(), edit("DBEdit2")->text()})
            .join(QLatin1Char('|'));
    }
};

QStringList loanPeople() { return records(QStringLiteral("Retirada.DB"), {"responsavel"}); }

}  // namespace

class RetornoFormTest : public QObject {
    Q_OBJECT
  private slots:
    void design();
    void opensOnTheFirstLoanThenWalksByArtist();
    void okReturnsTheLoanOnShow();
    void emptyTableAndLastLoan();
    void loanWhoseCdIsGone();
    void twoLoansOfOneTitle();
    void checkoutOpenedBeside();
    void disabledFieldsReadable();
};

void RetornoFormTest::design() {
    Collected p({{}, {}, {}, {{"Nara", "Opinião", "", "Zé"}, {"Elis", "Elis", "", "Ana"}}});
    Return w;
    QCOMPARE(w.form->objectName(), QStringLiteral("Retornoform"));
    QCOMPARE(w.form->subWindow()->windowTitle(), QStringLiteral("Retorno"));
    QCOMPARE(w.form->size(), QSize(263, 207));
    QVERIFY(!FormPrincipal->BitBtn4->isEnabled());
    QVERIFY(!FormPrincipal->Retorno1->isEnabled());
    const QList<std::pair<const char*, const char*>> edits = {
        {"DBEdit6", "Artista"},      {"DBEdit5", "Titulo"},        {"DBEdit3", "Telefone"},
        {"DBEdit4", "Data_Entrega"}, {"DBEdit1", "Data_Retirada"}, {"DBEdit2", "Responsavel"}};
    for (const auto& [name, field] : edits) {
        auto* edit = w.get<controls::DBEdit>(name);
        QVERIFY(!edit->isEnabled());
        QCOMPARE(edit->DataField(), QString(field));
    }
    QCOMPARE(w.button("BitBtn1")->text(), QStringLiteral("Ok"));
    QCOMPARE(w.button("BitBtn1")->toolTip(), QStringLiteral("Efetua a retirada do Título Atual"));
    // The focus moves only between the navigator and "Ok".
    QWidget* navigator = w.get("DBNavigator1");
    QWidget* at = w.button("BitBtn1");
    for (int step = 0; step < 6; ++step) {
        at = common::nextTabStop(w.form, at);
        QVERIFY(at == w.button("BitBtn1") || at == navigator || navigator->isAncestorOf(at));
    }
    QVERIFY(w.close());
    QVERIFY(FormPrincipal->BitBtn4->isEnabled());
    QVERIFY(FormPrincipal->Retorno1->isEnabled());
}

// The first opening starts from the table's own order; the navigator then walks by artist, and
// the next opening starts from the first loan by artist.
void RetornoFormTest::opensOnTheFirstLoanThenWalksByArtist() {
    Collected p({{},
                 {},
                 {},
                 {{"Nara", "Opinião", "", "Zé"},
                  {"Elis", "Elis", "", "Ana"},
                  {"gal", "Índia", "", "Rui"}}});
    {
        Return w;
        QCOMPARE(w.shown(), QStringLiteral("Nara|Opinião|Zé"));
        QCOMPARE(DataModule1->Retirada->IndexName(), QString(catalogue::index::iartista));
        w.navigate("Next");
        QCOMPARE(w.shown(), QStringLiteral("Nara|Opinião|Zé"));  // the last by artist
        w.navigate("First");
        QCOMPARE(w.shown(), QStringLiteral("Elis|Elis|Ana"));
        w.navigate("Next");
        QCOMPARE(w.shown(), QStringLiteral("gal|Índia|Rui"));
        QVERIFY(w.close());
    }
    Return again;
    QCOMPARE(again.shown(), QStringLiteral("Elis|Elis|Ana"));
}

void RetornoFormTest::okReturnsTheLoanOnShow() {
    Collected p({{},
                 {{"Gal", "Índia", "S"}, {"Gal", "Fa-Tal", "S"}},
                 {},
                 {{"Gal", "Índia", "", "Ana"}, {"Gal", "Fa-Tal", "", "Rui"}}});
    Return w;
    BoxAnswerer boxes;
    w.ok();
    QCOMPARE(boxes.texts(), QStringList());
    QCOMPARE(loanPeople(), QStringList({"Rui"}));
    QCOMPARE(cds(), QStringList({"Gal|Índia|N", "Gal|Fa-Tal|S"}));
    QCOMPARE(w.shown(), QStringLiteral("Gal|Fa-Tal|Rui"));
    QCOMPARE(DataModule1->CD->IndexName(), QString(catalogue::index::iartista_titulo));
    QCOMPARE(DataModule1->CD->FieldByName(catalogue::cd::Titulo).AsString(),
             QStringLiteral("Índia"));
}

// No loan: "Operação Inválida". The last loan returned: the edits go blank and a further "Ok"
// says so again.
void RetornoFormTest::emptyTableAndLastLoan() {
    Collected p({{}, {{"Gal", "Índia", "S"}}, {}, {{"Gal", "Índia", "", "Ana"}}});
    Return w;
    BoxAnswerer boxes;
    w.ok();
    QCOMPARE(boxes.texts(), QStringList());
    QCOMPARE(w.shown(), QStringLiteral("||"));
    w.ok();
    QCOMPARE(boxes.texts(), QStringList({"Operação Inválida"}));
    QCOMPARE(cds(), QStringList({"Gal|Índia|N"}));
}

// The CD was deleted or retitled since: the loan goes all the same, the message is shown and no
// CD changes.
void RetornoFormTest::loanWhoseCdIsGone() {
    Collected p({{}, {{"Gal", "India", "S"}}, {}, {{"Gal", "Índia", "", "Ana"}}});
    Return w;
    BoxAnswerer boxes;
    w.ok();
    QCOMPARE(boxes.texts(), QStringList({kNotFound}));
    QCOMPARE(boxes.seen().front().buttons, QStringList({"OK"}));
    QCOMPARE(loanPeople(), QStringList());
    QCOMPARE(cds(), QStringList({"Gal|India|S"}));
}

// Two CDs of one title, both lent: each return sets "N" on the first of them.
void RetornoFormTest::twoLoansOfOneTitle() {
    Collected p({{},
                 {{"Gal", "Gal", "S", "1"}, {"Gal", "Gal", "S", "2"}},
                 {},
                 {{"Gal", "Gal", "", "Ana"}, {"Gal", "Gal", "", "Rui"}}});
    Return w;
    w.ok();
    QCOMPARE(cds(), QStringList({"Gal|Gal|N", "Gal|Gal|S"}));
    w.ok();
    QCOMPARE(cds(), QStringList({"Gal|Gal|N", "Gal|Gal|S"}));
    QCOMPARE(loanPeople(), QStringList());
}

// The checkout opened beside: its loan being filled in becomes the one on show. "Ok" on it is
// "Operação Inválida" while it is blank, and once artist and title are picked discards it and
// makes the CD available.
void RetornoFormTest::checkoutOpenedBeside() {
    Collected p({{"Gal"}, {{"Gal", "Índia", "S"}}, {}, {{"Nara", "Opinião", "", "Zé"}}});
    Return back;
    QCOMPARE(back.shown(), QStringLiteral("Nara|Opinião|Zé"));
    Child<TRetiradaForm> checkout(FormPrincipal->BitBtn3);
    QCOMPARE(back.shown(), QStringLiteral("||"));
    BoxAnswerer boxes;
    back.ok();
    QCOMPARE(boxes.texts(), QStringList({"Operação Inválida"}));
    checkout.choose("DBLookupComboBox1", "Gal");
    DataModule1->RetiradaTitulo->SetAsString(QStringLiteral("Índia"));
    back.ok();
    QCOMPARE(boxes.texts().size(), 1);
    QCOMPARE(DataModule1->Retirada->State(), TableState::Browse);
    QCOMPARE(loanPeople(), QStringList({"Zé"}));
    QCOMPARE(cds(), QStringList({"Gal|Índia|N"}));
}

// The disabled fields read at a contrast of at least 4.5 : 1, and an empty date shows blank,
// not the mask's underscores and slashes; a date there shows whole.
void RetornoFormTest::disabledFieldsReadable() {
    Collected p({{},
                 {},
                 {},
                 {{"Nara", "Opinião", "01/02/24", "Zé", "", ""},
                  {"Elis", "Elis", "", "Ana", "", "03/04/24"}}});
    Return w;
    QStringList dates;
    for (int loan = 0; loan < 2; ++loan) {
        for (const char* name : {"DBEdit1", "DBEdit4"})
            dates << w.get<controls::DBEdit>(name)->displayText();
        if (loan == 0) w.navigate("First");
    }
    QCOMPARE(dates, QStringList({"01/02/24", "", "", "03/04/24"}));
    for (auto* edit : w.form->findChildren<controls::DBEdit*>()) {
        QVERIFY(!edit->isEnabled());
        const QPalette colours = edit->palette();
        QVERIFY2(controls::contrastRatio(colours.color(QPalette::Disabled, QPalette::Text),
                                         colours.color(QPalette::Disabled, QPalette::Base)) >=
                     controls::kReadableContrast,
                 qPrintable(edit->objectName()));
    }
}

QTEST_MAIN(RetornoFormTest)
#include "tst_retornoform.moc"
