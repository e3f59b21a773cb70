// The late and soon-due loans: the lines read from the loans file with a fixed today, the
// reminder's text and link, the window opened from the frame, and the frame's status line
// following checkouts and returns.
#include <QClipboard>
#include <QDesktopServices>
#include <QEventLoop>
#include <QHeaderView>
#include <QLabel>
#include <QTableWidget>
#include <QUrl>
#include <QUrlQuery>

#include "common/today.h"
#include "data/catalogue.h"
#include "loans/retornoform.h"
#include "overdue/atrasadosform.h"
#include "overdue/lateloans.h"
#include "platform/tables/shortdate.h"
#include "platform/tables/table.h"
#include "support/childwindow.h"
#include "support/tablelines.h"

using namespace window;

namespace {

const QDate kToday(2026, 3, 10);

// A date `days` from today as the program's date fields take it.
QString day(int days) { return tables::ShortDateFormat::program().format(kToday.addDays(days)); }

// A loan: artista, titulo, data_retirada, responsavel, telefone, data_entrega.
QStringList loan(const QString& title, const QString& person, const QString& telephone,
                 const QString& due) {
    return {QStringLiteral("Gal"), title, day(-20), person, telephone, due};
}

// The program's loop waits for input between the user's actions; the status line is counted
// then. One turn of a loop that may wait, as the program's own does.
void waitForInput() {
    QEventLoop loop;
    QTimer::singleShot(0, &loop, &QEventLoop::quit);
    loop.exec();
}

QString statusLine() {
    waitForInput();
    return FormPrincipal->atrasados->text();
}

// The links the desktop was asked to open.
class Desktop : public QObject {
    Q_OBJECT
  public:
    Desktop() { QDesktopServices::setUrlHandler(QStringLiteral("https"), this, "open"); }
    ~Desktop() override { QDesktopServices::unsetUrlHandler(QStringLiteral("https")); }
    QList<QUrl> opened;
  public slots:
    void open(const QUrl& url) { opened << url; }
};

// "Empréstimos atrasados", opened by its menu item.
class Late : public window::Child<TAtrasadosForm> {
  public:
    Late() : Child(FormPrincipal->Atrasados1) {}
    QTableWidget* list() const { return get<QTableWidget>("lista"); }
    // Every line, its cells joined by "|".
    QStringList lines() const { return tableLines(list()); }
    void select(int row) const {
        activateFrame();
        const QRect cell = list()->visualRect(list()->model()->index(row, 1));
        QTest::mouseClick(list()->viewport(), Qt::LeftButton, {}, cell.center());
    }
};

const Collection kLoans = {
    {"Gal"},
    {},
    {},
    {loan("Ontem", "Ana", "(11) 98765-4321", day(-1)), loan("Hoje", "Bia", "", day(0)),
     loan("Em sete dias", "Caio", "21 3456-7890", day(7)),
     loan("Em oito dias", "Davi", "1", day(8)), loan("Sem data", "Eva", "11 1111-1111", ""),
     loan("Há dez dias", "Fábio", "sem telefone", day(-10)),
     loan("Também ontem", "Gil", "5511912345678", day(-1))}};

}  // namespace

class AtrasadosFormTest : public QObject {
    Q_OBJECT
  private slots:
    void initTestCase();
    void todayFromTheEnvironment_data();
    void todayFromTheEnvironment();
    void lines();
    void lateCountAsTheWalkCountsIt_data();
    void lateCountAsTheWalkCountsIt();
    void reminderLink_data();
    void reminderLink();
    void window();
    void remindAndCopy();
    void lembrarFollowsTheNumber();
    void readAgainWhenActivatedAfterAChange();
    void statusLineFollowsCheckoutsAndReturns();
    void statusLineClickOpensTheWindow();
};

void AtrasadosFormTest::initTestCase() {
    qputenv("SONORELO_HOJE", kToday.toString(Qt::ISODate).toLatin1());
}

void AtrasadosFormTest::todayFromTheEnvironment_data() {
    QTest::addColumn<QByteArray>("given");
    QTest::addColumn<QDate>("today");
    QTest::newRow("a date") << QByteArray("2026-03-10") << kToday;
    QTest::newRow("blanks around") << QByteArray(" 2026-03-10 ") << kToday;
    QTest::newRow("no such day") << QByteArray("2026-02-30") << QDate::currentDate();
    QTest::newRow("short form") << QByteArray("2026-3-10") << QDate::currentDate();
    QTest::newRow("day first") << QByteArray("10/03/2026") << QDate::currentDate();
    QTest::newRow("empty") << QByteArray() << QDate::currentDate();
}

void AtrasadosFormTest::todayFromTheEnvironment() {
    QFETCH(QByteArray, given);
    QFETCH(QDate, today);
    qputenv("SONORELO_HOJE", given);
    const QDate read = common::today();
    initTestCase();
    QCOMPARE(read, today);
}

// Late first (the most late on top; due the same day, in the order they were lent), then due
// from today to seven days on; none due later or without a date.
void AtrasadosFormTest::lines() {
    Collected p(kLoans);
    QStringList found;
    for (const lateloans::Loan& loan : lateloans::lines(kToday))
        found << QStringLiteral("%1|%2|%3|%4|%5|%6")
                     .arg(loan.days)
                     .arg(loan.title, loan.person, loan.telephone, loan.due.toString(Qt::ISODate),
                          loan.lent.toString(Qt::ISODate));
    const QString lent = kToday.addDays(-20).toString(Qt::ISODate);
    const auto due = [](int days) { return kToday.addDays(days).toString(Qt::ISODate); };
    QCOMPARE(found, QStringList({
                        "10|Há dez dias|Fábio|sem telefone|" + due(-10) + "|" + lent,
                        "1|Ontem|Ana|(11) 98765-4321|" + due(-1) + "|" + lent,
                        "1|Também ontem|Gil|5511912345678|" + due(-1) + "|" + lent,
                        "0|Hoje|Bia||" + due(0) + "|" + lent,
                        "-7|Em sete dias|Caio|21 3456-7890|" + due(7) + "|" + lent,
                    }));
    QCOMPARE(lateloans::lateCount(kToday), 3);
    QCOMPARE(lateloans::lateCount(kToday.addDays(-1)), 1);
    QCOMPARE(lateloans::lateCount(kToday.addDays(9)), 6);
    // Read beside the data module's table, which stays where it was.
    QCOMPARE(DataModule1->Retirada->IndexName(), QString());
}

// The count the file makes through its return-date index agrees with the walk over every loan:
// the day before counts, the day itself not; a text the date column's check lets through but
// that names no day (no such month, 31 April, 29 February of a common year, the year 0) is no
// date to either; a loan without a return date is never late.
void AtrasadosFormTest::lateCountAsTheWalkCountsIt_data() {
    QTest::addColumn<QDate>("today");
    QTest::addColumn<int>("late");
    QTest::newRow("the fixed today") << kToday << 5;
    QTest::newRow("tomorrow") << kToday.addDays(1) << 6;
    QTest::newRow("a year on") << kToday.addYears(1) << 7;
    QTest::newRow("a year and a day on") << kToday.addYears(1).addDays(1) << 8;
    QTest::newRow("a leap day") << QDate(2000, 2, 29) << 1;
    QTest::newRow("the day after it") << QDate(2000, 3, 1) << 2;
    QTest::newRow("the first day there is") << QDate(1, 1, 1) << 0;
    QTest::newRow("the day after it too") << QDate(1, 1, 2) << 1;
    QTest::newRow("past the last year") << QDate(10000, 1, 1) << 9;
    QTest::newRow("no date") << QDate() << 0;
}

void AtrasadosFormTest::lateCountAsTheWalkCountsIt() {
    QFETCH(QDate, today);
    QFETCH(int, late);
    // A loan without a return date, as the program stores one.
    Collected p({{}, {}, {}, {loan("Sem data", "Eva", "", "")}});
    {
        // The return dates stored as they are written, past the date field's reading of them.
        tables::Table loans;
        loans.SetTableName(catalogue::retirada::file);
        loans.SetExclusive(false);
        loans.AddField(
            tables::FieldDef{catalogue::retirada::Data_Entrega, tables::FieldType::Text, 10, {}});
        loans.Open();
        for (const char* due :
             {"2026-03-09", "2026-03-10", "2026-03-11", "2027-03-10", "2025-12-31", "2024-02-29",
              "2023-02-29", "2026-04-31", "2026-13-01", "2026-00-10", "2026-03-00", "0000-01-01",
              "0001-01-01", "9999-12-31", "1900-02-29", "2000-02-29"}) {
            loans.Append();
            loans.Fields().front()->SetAsString(QString::fromLatin1(due));
            loans.Post();
        }
        loans.Close();
        tables::commitAll();
    }
    QVERIFY(DataModule1->Retirada->IndexPresent(catalogue::index::idata_entrega));
    QCOMPARE(lateloans::lateCountWalked(today), late);
    QCOMPARE(lateloans::lateCount(today), late);
    // Counted by the file, not by the walk it falls back on.
    const std::optional<int> counted =
        DataModule1->Retirada->CountDatesBefore(catalogue::retirada::Data_Entrega, today);
    QVERIFY(counted.has_value());
    QCOMPARE(*counted, late);
}

// The telephone read as a number (libphonenumber, Brazil by default): the link's number, or why
// there is none. A number is never guessed at: a country code given is kept, a trunk or carrier
// prefix dropped, an extension left out, and what no country has gives no link.
void AtrasadosFormTest::reminderLink_data() {
    QTest::addColumn<QString>("telephone");
    QTest::addColumn<QString>("number");  // the link's digits; empty: no link
    QTest::addColumn<QString>("why");     // the tool tip's reason when there is no link
    const auto link = [](const char* row, const char* telephone, const char* number) {
        QTest::newRow(row) << QString::fromUtf8(telephone) << QString::fromUtf8(number)
                           << QString();
    };
    const auto none = [](const char* row, const char* telephone, const char* why) {
        QTest::newRow(row) << QString::fromUtf8(telephone) << QString()
                           << QStringLiteral("O telefone \"%1\" %2")
                                  .arg(QString::fromUtf8(telephone).trimmed(),
                                       QString::fromUtf8(why));
    };
    // Brazilian numbers, as people write them.
    link("area and mobile", "(11) 98765-4321", "5511987654321");
    link("area and landline", "21 3456-7890", "552134567890");
    link("digits only", "11987654321", "5511987654321");
    link("trunk 0", "011 98765-4321", "5511987654321");
    link("trunk 0 in parentheses", "(011) 98765-4321", "5511987654321");
    link("trunk 0 and carrier", "0 21 11 98765-4321", "5511987654321");
    link("trunk 0 and carrier, together", "0151134567890", "551134567890");
    link("carrier placeholder", "(0xx21) 3456-7890", "552134567890");
    link("country code, mobile", "+55 11 91234-5678", "5511912345678");
    link("country code without +", "55 21 3456-7890", "552134567890");
    link("55 written already, digits only", "5511912345678", "5511912345678");
    link("area code 55, not the country", "(55) 3222-1234", "555532221234");
    link("toll free", "0800 123 4567", "558001234567");
    // Other countries keep their own code.
    link("United States", "+1 415 555 2671", "14155552671");
    link("Portugal, mobile", "+351 912 345 678", "351912345678");
    link("Portugal, landline", "+351 21 123 4567", "351211234567");
    // An extension is never dialled by the link.
    link("extension, ramal", "11 3456-7890, ramal 12", "551134567890");
    link("extension, r.", "(11) 3456-7890 r. 3", "551134567890");
    link("extension, #", "11 3456-7890 #1", "551134567890");
    link("extension, x", "+1 415 555 2671 x12", "14155552671");
    // What no number is.
    none("zero", "0", "é curto demais para ser um número.");
    none("emergency, too short", "190", "é curto demais para ser um número.");
    none("no digits", "sem telefone", "não tem número nenhum.");
    none("letters", "11 9876-ABCD", "tem letras; um telefone se escreve só com algarismos.");
    none("a letter for a digit", "(11) 98765-432l",
         "tem letras; um telefone se escreve só com algarismos.");
    none("without the ninth digit", "(11) 8765-4321",
         "é um celular sem o nono dígito: escreva-o com o 9 na frente, como (11) 98765-4321.");
    none("without the area code", "3456-7890",
         "está sem o DDD: escreva-o com o código de área, como (11) 3456-7890.");
    none("55 and too short", "5512-3456",
         "está sem o DDD: escreva-o com o código de área, como (11) 3456-7890.");
    none("too long", "(11) 98765-43210", "tem algarismos demais para ser um número.");
    none("no such country", "+999 1234 5678", "começa por um código de país que não existe.");
    none("no such number", "(11) 1234-5678", "não é um número que exista.");
    none("United States, no such number", "+1 123 456 7890", "não é um número que exista.");
    QTest::newRow("empty") << QString() << QString()
                           << QStringLiteral("O empréstimo não tem telefone.");
    QTest::newRow("blanks") << QStringLiteral("   ") << QString()
                            << QStringLiteral("O empréstimo não tem telefone.");
}

void AtrasadosFormTest::reminderLink() {
    QFETCH(QString, telephone);
    QFETCH(QString, number);
    QFETCH(QString, why);
    lateloans::Loan loan;
    loan.telephone = telephone;
    const QString text = QStringLiteral("Olá & até já? 100%");
    const QUrl link = lateloans::reminderLink(loan, text);
    const lateloans::Recipient to = lateloans::reminderRecipient(loan);
    QCOMPARE(to.problem, why);
    if (number.isEmpty()) {
        QVERIFY(link.isEmpty());
        QVERIFY(to.number.isEmpty());
        return;
    }
    QCOMPARE(to.number, number);
    QVERIFY(to.shown.startsWith(QLatin1Char('+')));
    QCOMPARE(link.scheme(), QStringLiteral("https"));
    QCOMPARE(link.host(), QStringLiteral("wa.me"));
    QCOMPARE(link.path(), "/" + number);
    QCOMPARE(QUrlQuery(link).queryItemValue(QStringLiteral("text"), QUrl::FullyDecoded), text);
    QVERIFY(!link.toEncoded().contains(' '));
}

void AtrasadosFormTest::window() {
    Collected p(kLoans);
    Late w;
    QCOMPARE(w.form->objectName(), QStringLiteral("AtrasadosForm"));
    QCOMPARE(w.form->subWindow()->windowTitle(), QStringLiteral("Empréstimos atrasados"));
    QCOMPARE(w.form->size(), QSize(TAtrasadosForm::kWidth, TAtrasadosForm::kHeight));
    QVERIFY(!FormPrincipal->Atrasados1->isEnabled());
    QStringList headings;
    for (int column = 0; column < w.list()->columnCount(); ++column)
        headings << w.list()->horizontalHeaderItem(column)->text();
    QCOMPARE(headings,
             QStringList({"Dias", "Artista", "Título", "Responsável", "Telefone", "Retirada"}));
    const QString lent = kToday.addDays(-20).toString(QStringLiteral("dd/MM/yyyy"));
    QCOMPARE(w.lines(),
             QStringList({"10|Gal|Há dez dias|Fábio|sem telefone|" + lent,
                          "1|Gal|Ontem|Ana|(11) 98765-4321|" + lent,
                          "1|Gal|Também ontem|Gil|5511912345678|" + lent, "0|Gal|Hoje|Bia||" + lent,
                          "-7|Gal|Em sete dias|Caio|21 3456-7890|" + lent}));
    QCOMPARE(w.list()->editTriggers(), QAbstractItemView::NoEditTriggers);
    QCOMPARE(w.list()->selectionBehavior(), QAbstractItemView::SelectRows);
    QCOMPARE(w.list()->currentRow(), 0);
    QCOMPARE(focusedName(), QStringLiteral("lista"));
    QCOMPARE(w.get<QLabel>("situacao")->text(),
             QStringLiteral("Atrasados: 3. A vencer nos próximos 7 dias: 2."));
    w.select(1);  // a line with a telephone: Lembrar enabled, so a tab stop
    QStringList tabs;
    for (QWidget* at = focused(); tabs.size() < 3; at = common::nextTabStop(w.form, at))
        tabs << at->objectName();
    QCOMPARE(tabs, QStringList({"lista", "Lembrar", "Copiar"}));
    QCOMPARE(w.list()->accessibleName(), QStringLiteral("Empréstimos atrasados e a vencer"));
    // Lembrar only for a telephone that is a number, its tool tip saying where the reminder
    // goes or why it cannot go; Copiar for any line.
    const bool remind[] = {false, true, true, false, true};
    const QString tips[] = {"O telefone \"sem telefone\" não tem número nenhum.",
                            "Abre no WhatsApp uma mensagem de lembrete para +55 11 98765-4321",
                            "Abre no WhatsApp uma mensagem de lembrete para +55 11 91234-5678",
                            "O empréstimo não tem telefone.",
                            "Abre no WhatsApp uma mensagem de lembrete para +55 21 3456-7890"};
    for (int row = 0; row < 5; ++row) {
        w.select(row);
        QCOMPARE(w.list()->currentRow(), row);
        QVERIFY2(w.button("Lembrar")->isEnabled() == remind[row], qPrintable(QString::number(row)));
        QCOMPARE(w.button("Lembrar")->toolTip(), tips[row]);
        QVERIFY(w.button("Copiar")->isEnabled());
    }
    QVERIFY(w.close());
    QVERIFY(FormPrincipal->Atrasados1->isEnabled());
}

void AtrasadosFormTest::remindAndCopy() {
    Collected p(kLoans);
    Desktop desktop;
    Late w;
    w.select(1);
    w.click("Lembrar");
    QCOMPARE(desktop.opened.size(), 1);
    const QUrl link = desktop.opened.front();
    QCOMPARE(link.host() + link.path(), QStringLiteral("wa.me/5511987654321"));
    const QString late = QStringLiteral(
        "Olá, Ana! Lembrete: o CD \"Ontem\", de Gal que você pegou emprestado deveria ter sido "
        "devolvido em 09/03/2026. Pode devolvê-lo, por favor?");
    QCOMPARE(QUrlQuery(link).queryItemValue(QStringLiteral("text"), QUrl::FullyDecoded), late);
    w.click("Copiar");
    QCOMPARE(QApplication::clipboard()->text(), late);

    // Enter on a line is Lembrar; a line not yet due says until when.
    w.select(4);
    w.list()->setFocus();
    QTest::keyClick(w.list(), Qt::Key_Return);
    QCOMPARE(desktop.opened.size(), 2);
    QCOMPARE(desktop.opened.back().path(), QStringLiteral("/552134567890"));
    w.click("Copiar");
    QCOMPARE(QApplication::clipboard()->text(),
             QStringLiteral("Olá, Caio! Lembrete: o CD \"Em sete dias\", de Gal que você pegou "
                            "emprestado deve ser devolvido até 17/03/2026. Obrigado!"));
    // Without a telephone nothing is opened, by the button or by Enter.
    w.select(3);
    QVERIFY(!w.button("Lembrar")->isEnabled());
    QTest::keyClick(w.list(), Qt::Key_Return);
    QCOMPARE(desktop.opened.size(), 2);
}

// A telephone that is no number disables "Lembrar", whose tool tip says why, and Enter sends
// nothing; one from abroad goes to its own country, an extension stays out of the link. The list
// shows each telephone as it was typed.
void AtrasadosFormTest::lembrarFollowsTheNumber() {
    Collected p(
        {{"Gal"},
         {},
         {},
         {loan("Zero", "Ana", "0", day(-3)), loan("Sem nono", "Bia", "(11) 8765-4321", day(-2)),
          loan("De fora", "Caio", "+1 415 555 2671", day(-1)),
          loan("Com ramal", "Davi", "(11)3456-7890#2", day(0))}});
    Desktop desktop;
    Late w;
    const QString lent = kToday.addDays(-20).toString(QStringLiteral("dd/MM/yyyy"));
    QCOMPARE(w.lines(),
             QStringList({"3|Gal|Zero|Ana|0|" + lent, "2|Gal|Sem nono|Bia|(11) 8765-4321|" + lent,
                          "1|Gal|De fora|Caio|+1 415 555 2671|" + lent,
                          "0|Gal|Com ramal|Davi|(11)3456-7890#2|" + lent}));
    w.select(0);
    QVERIFY(!w.button("Lembrar")->isEnabled());
    QCOMPARE(w.button("Lembrar")->toolTip(),
             QStringLiteral("O telefone \"0\" é curto demais para ser um número."));
    w.list()->setFocus();
    QTest::keyClick(w.list(), Qt::Key_Return);
    w.select(1);
    QVERIFY(!w.button("Lembrar")->isEnabled());
    QCOMPARE(w.button("Lembrar")->toolTip(),
             QStringLiteral("O telefone \"(11) 8765-4321\" é um celular sem o nono dígito: "
                            "escreva-o com o 9 na frente, como (11) 98765-4321."));
    w.click("Lembrar");
    QVERIFY(desktop.opened.isEmpty());
    w.select(2);
    QVERIFY(w.button("Lembrar")->isEnabled());
    QCOMPARE(w.button("Lembrar")->toolTip(),
             QStringLiteral("Abre no WhatsApp uma mensagem de lembrete para +1 415-555-2671"));
    w.click("Lembrar");
    QCOMPARE(desktop.opened.size(), 1);
    QCOMPARE(desktop.opened.back().host() + desktop.opened.back().path(),
             QStringLiteral("wa.me/14155552671"));
    w.select(3);
    QCOMPARE(w.button("Lembrar")->toolTip(),
             QStringLiteral("Abre no WhatsApp uma mensagem de lembrete para +55 11 3456-7890 "
                            "(o ramal 2 fica de fora)"));
    w.click("Lembrar");
    QCOMPARE(desktop.opened.size(), 2);
    QCOMPARE(desktop.opened.back().path(), QStringLiteral("/551134567890"));
    // Copiar is there for every line, a number or not.
    w.select(0);
    w.click("Copiar");
    QVERIFY(QApplication::clipboard()->text().startsWith(QStringLiteral("Olá, Ana!")));
}

void AtrasadosFormTest::readAgainWhenActivatedAfterAChange() {
    Collected p({{"Gal"}, {}, {}, {loan("Ontem", "Ana", "11 2222-3333", day(-1))}});
    Late w;
    QCOMPARE(w.lines().size(), 1);
    auto* late = w.form->subWindow();
    FormPrincipal->mdiArea()->setActiveSubWindow(nullptr);
    store({{}, {}, {}, {loan("Hoje", "Bia", "", day(0))}});
    FormPrincipal->mdiArea()->setActiveSubWindow(late);
    QVERIFY(waitUntil([&] { return w.lines().size() == 2; }));
    QCOMPARE(w.list()->currentRow(), 0);
    QCOMPARE(w.get<QLabel>("situacao")->text(),
             QStringLiteral("Atrasados: 1. A vencer nos próximos 7 dias: 1."));
    // Nothing late or due says so.
    DataModule1->Retirada->First();
    while (!DataModule1->Retirada->IsEmpty()) DataModule1->Retirada->Delete();
    FormPrincipal->mdiArea()->setActiveSubWindow(nullptr);
    FormPrincipal->mdiArea()->setActiveSubWindow(late);
    QVERIFY(waitUntil([&] { return w.lines().isEmpty(); }));
    QCOMPARE(w.get<QLabel>("situacao")->text(),
             QStringLiteral("Nenhum empréstimo atrasado nem a vencer nos próximos 7 dias."));
    QVERIFY(!w.button("Lembrar")->isEnabled());
    QVERIFY(!w.button("Copiar")->isEnabled());
}

// A checkout written as the checkout window writes it, and a return made in the return window.
void AtrasadosFormTest::statusLineFollowsCheckoutsAndReturns() {
    Collected p({{"Gal"},
                 {{"Gal", "Ontem", "S"}, {"Gal", "Hoje", "S"}, {"Gal", "Antes", "N"}},
                 {},
                 {loan("Ontem", "Ana", "", day(-1)), loan("Hoje", "Bia", "", day(0))}});
    QCOMPARE(statusLine(), QStringLiteral("1 empréstimo atrasado"));
    addRecord(DataModule1->Retirada,
              {"artista", "titulo", "data_retirada", "responsavel", "telefone", "data_entrega"},
              loan("Antes", "Caio", "", day(-3)));
    QCOMPARE(statusLine(), QStringLiteral("2 empréstimos atrasados"));
    {
        Child<TRetornoform> back(FormPrincipal->BitBtn4);
        // The return walks the loans by artist and then in the order they were lent: Ontem first.
        back.click("BitBtn1");
        QCOMPARE(statusLine(), QStringLiteral("1 empréstimo atrasado"));
        back.click("BitBtn1");  // Hoje: not late, the count stays
        QCOMPARE(statusLine(), QStringLiteral("1 empréstimo atrasado"));
        back.click("BitBtn1");
        QCOMPARE(statusLine(), QString());
        QVERIFY(back.close());
    }
}

void AtrasadosFormTest::statusLineClickOpensTheWindow() {
    Collected p(kLoans);
    QLabel* status = FormPrincipal->atrasados;
    QCOMPARE(statusLine(), QStringLiteral("3 empréstimos atrasados"));
    QVERIFY(status->isVisible());
    activateFrame();
    QTest::mouseClick(status, Qt::LeftButton);
    QVERIFY(loopCameRound());
    QCOMPARE(RunningProgram::children().size(), 1);
    QVERIFY(RunningProgram::child<TAtrasadosForm>());
    QVERIFY(!FormPrincipal->Atrasados1->isEnabled());
    // Open already: a second click opens no second window.
    QTest::mouseClick(status, Qt::LeftButton);
    QVERIFY(loopCameRound());
    QCOMPARE(RunningProgram::children().size(), 1);
}

QTEST_MAIN(AtrasadosFormTest)
#include "tst_atrasadosform.moc"
