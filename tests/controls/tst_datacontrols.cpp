// The navigator, the lookup list and the list box against real table files.
#include <QAbstractButton>
#include <QAbstractItemView>
#include <QSignalSpy>

#include "controlsfixture.h"
#include "platform/controls/dbedit.h"
#include "platform/controls/dblistbox.h"
#include "platform/controls/dblookupcombobox.h"
#include "platform/controls/dbnavigator.h"
#include "platform/tables/field.h"

using tables::TableState;

namespace {

// The lower-case name still finds the field declared as "Nome", which these tests rely on
// throughout.
QString nome(tables::Table& table) { return table.FieldByName(QStringLiteral("nome")).AsString(); }

QString cidade(tables::Table& table) {
    return table.FieldByName(QStringLiteral("cidade")).AsString();
}

// The enabled state of First, Prior, Next and Last as "0011".
QString enabledButtons(const controls::DBNavigator& navigator) {
    // Builds one character per button in the fixed order First, Prior, Next, Last. For example, on
    // the first of three records it gives "0011".
    QString state;
    for (const char* name : {"First", "Prior", "Next", "Last"})
        state += navigator.findChild<QAbstractButton*>(QLatin1String(name))->isEnabled()
                     ? QLatin1Char('1')
                     : QLatin1Char('0');
    return state;
}

// Finds the button by object name, so navigatorButtons' check of those names guards every click
// here.
void click(controls::DBNavigator& navigator, const char* name) {
    QTest::mouseClick(navigator.findChild<QAbstractButton*>(QLatin1String(name)), Qt::LeftButton);
}

// Lists the combo's entries in row order, so the tests can compare what the lookup has read from
// its list table.
QStringList items(const QComboBox& combo) {
    QStringList texts;
    for (int i = 0; i < combo.count(); ++i) texts << combo.itemText(i);
    return texts;
}

// People living in the cities of a list of cities, shown through a lookup in a window.
struct LookupWindow {
    // Ana lives in Santos and Bia in Recife. AutoEdit is off on the list source, so the lookup's
    // reading of the list never puts the city table into edit. The data field and the key field
    // are both cidade, so each person's city is matched against the list's cities.
    explicit LookupWindow(const QStringList& cities) {
        pessoas = ControlsFixture::pessoas({{"Ana", "Santos", ""}, {"Bia", "Recife", ""}});
        cidades = ControlsFixture::cidades(cities);
        source.SetDataSet(pessoas.get());
        listSource.SetDataSet(cidades.get());
        listSource.SetAutoEdit(false);
        lookup = new controls::DBLookupComboBox(&window);
        lookup->setDataSource(&source);
        lookup->setDataField(QStringLiteral("cidade"));
        lookup->setListSource(&listSource);
        lookup->setListField(QStringLiteral("cidade"));
        lookup->setKeyField(QStringLiteral("cidade"));
    }
    // Closes the popup before the window and the lookup it owns are destroyed.
    ~LookupWindow() { lookup->hidePopup(); }

    // Members are destroyed in reverse order. The window, with its lookup, therefore goes before
    // the sources and tables it is bound to.
    std::unique_ptr<tables::Table> pessoas;
    std::unique_ptr<tables::Table> cidades;
    tables::DataSource source;
    tables::DataSource listSource;
    TestWindow window;
    // Owned by window, so it is never deleted separately.
    controls::DBLookupComboBox* lookup;
};

}  // namespace

class DataControlsTest : public QObject {
    Q_OBJECT
  private slots:
    void navigatorButtons();
    void navigatorMovesTheTable();
    void navigatorEnabledState_data();
    void navigatorEnabledState();
    void navigatorReportsWhatTheTableRefuses();
    void disabledNavigatorStaysDisabled();

    void lookupListsInTheListTablesOrder();
    void lookupLeavesTheListTableAlone_data();
    void lookupLeavesTheListTableAlone();
    void lookupShowsTheCurrentRecordsValue();
    void lookupChoice_data();
    void lookupChoice();
    void lookupReadsANewEntryWhenNeeded();
    void lookupFindsItsKeyAmongThousands();

    void listBoxPick_data();
    void listBoxPick();
    void listBoxHighlightFollowsTheRecord();
    void listBoxFocusPicksNothing();

    void disabledSourceShowsNothingUntilItsOwnerEnablesIt_data();
    void disabledSourceShowsNothingUntilItsOwnerEnablesIt();
};

// Exactly four buttons, each with the expected object name, Portuguese tooltip and an icon.
void DataControlsTest::navigatorButtons() {
    controls::DBNavigator navigator;
    const QList<QAbstractButton*> buttons = navigator.findChildren<QAbstractButton*>();
    QCOMPARE(buttons.size(), 4);
    const QStringList names{"First", "Prior", "Next", "Last"};
    const QStringList tips{"Primeiro", "Anterior", "Próximo", "Último"};
    for (qsizetype i = 0; i < names.size(); ++i) {
        auto* button = navigator.findChild<QAbstractButton*>(names[i]);
        QVERIFY2(button, qPrintable(names[i]));
        QCOMPARE(button->toolTip(), tips[i]);
        QVERIFY(!button->icon().isNull());
    }
}

// Each click moves the table's current record at once, with no pass of the event loop needed
// between clicks.
void DataControlsTest::navigatorMovesTheTable() {
    ControlsFixture fixture;
    auto table = ControlsFixture::pessoas({{"Ana", "", ""}, {"Bia", "", ""}, {"Caio", "", ""}});
    tables::DataSource source;
    source.SetDataSet(table.get());
    controls::DBNavigator navigator;
    navigator.setDataSource(&source);
    navigator.show();
    click(navigator, "Last");
    QCOMPARE(nome(*table), QStringLiteral("Caio"));
    click(navigator, "Prior");
    QCOMPARE(nome(*table), QStringLiteral("Bia"));
    click(navigator, "First");
    QCOMPARE(nome(*table), QStringLiteral("Ana"));
    click(navigator, "Next");
    QCOMPARE(nome(*table), QStringLiteral("Bia"));
}

// Traced: with 3 records, "NNN" steps to the last record and then asks for one more. The table
// stays on the last record at its end, so only First and Prior are enabled ("1100"). "NPP" returns
// to the first record and then hits the start ("0011"). With a single record, it is both first and
// last, so every button is off. A closed or empty table also disables all four.
void DataControlsTest::navigatorEnabledState_data() {
    QTest::addColumn<int>("records");
    QTest::addColumn<QString>("clicks");   // F, P, N, L; C closes the table
    QTest::addColumn<QString>("enabled");  // First, Prior, Next, Last
    QTest::addRow("closed") << 3 << "C"
                            << "0000";
    QTest::addRow("empty") << 0 << ""
                           << "0000";
    QTest::addRow("on the first record") << 3 << ""
                                         << "0011";
    QTest::addRow("in the middle") << 3 << "N"
                                   << "1111";
    QTest::addRow("stepped past the end") << 3 << "NNN"
                                          << "1100";
    QTest::addRow("last, then next") << 3 << "LN"
                                     << "1100";
    QTest::addRow("stepped before the start") << 3 << "NPP"
                                              << "0011";
    QTest::addRow("back to first") << 3 << "NNF"
                                   << "0011";
    QTest::addRow("one record, next") << 1 << "N"
                                      << "0000";
}

void DataControlsTest::navigatorEnabledState() {
    QFETCH(int, records);
    QFETCH(QString, clicks);
    QFETCH(QString, enabled);
    ControlsFixture fixture;
    // Starts empty and is filled here, so the "empty" row can use zero records.
    auto table = ControlsFixture::pessoas({});
    for (int i = 0; i < records; ++i) {
        table->Append();
        table->FieldByName(QStringLiteral("nome")).SetAsString(QString::number(i));
        table->Post();
    }
    table->First();
    tables::DataSource source;
    source.SetDataSet(table.get());
    controls::DBNavigator navigator;
    navigator.setDataSource(&source);
    navigator.show();
    for (QChar c : clicks) {
        switch (c.toLatin1()) {
            case 'F':
                click(navigator, "First");
                break;
            case 'P':
                click(navigator, "Prior");
                break;
            case 'N':
                click(navigator, "Next");
                break;
            case 'L':
                click(navigator, "Last");
                break;
            case 'C':
                table->Close();
                break;
        }
    }
    QCOMPARE(enabledButtons(navigator), enabled);
}

// Typing 31/02/97 puts Ana's record into edit. The Next click then fails to post it, so the error
// goes to the handler. The table stays in edit on Ana instead of moving on.
void DataControlsTest::navigatorReportsWhatTheTableRefuses() {
    ControlsFixture fixture;
    auto table = ControlsFixture::pessoas({{"Ana", "", ""}, {"Bia", "", ""}});
    tables::DataSource source;
    source.SetDataSet(table.get());
    controls::DBEdit edit;
    edit.setDataSource(&source);
    edit.setDataField(QStringLiteral("nascimento"));
    controls::DBNavigator navigator;
    navigator.setDataSource(&source);
    navigator.show();
    // Non-modal, so the error is only collected and no box stops the click.
    CapturedErrors errors;
    // Home puts the cursor on the first place of the date mask.
    QTest::keyClick(&edit, Qt::Key_Home);
    QTest::keyClicks(&edit, QStringLiteral("310297"));
    click(navigator, "Next");
    QCOMPARE(errors.messages, QStringList{"'31/02/97' is not a valid date"});
    QCOMPARE(table->State(), TableState::Edit);
    QCOMPARE(nome(*table), QStringLiteral("Ana"));
}

// A disabled navigator keeps all four buttons off wherever the table moves. Once enabled, it shows
// the state of the record current at that moment, including a move made while it was disabled. The
// navigator is never shown, and rest() lets the displays settle after each move.
void DataControlsTest::disabledNavigatorStaysDisabled() {
    ControlsFixture fixture;
    auto table = ControlsFixture::pessoas({{"Ana", "", ""}, {"Bia", "", ""}, {"Caio", "", ""}});
    tables::DataSource source;
    source.SetDataSet(table.get());
    controls::DBNavigator navigator;
    navigator.setDataSource(&source);
    navigator.setEnabled(false);
    table->Next();
    rest();
    QCOMPARE(enabledButtons(navigator), QStringLiteral("0000"));
    navigator.setEnabled(true);
    QCOMPARE(enabledButtons(navigator), QStringLiteral("1111"));
    navigator.setEnabled(false);
    table->First();
    rest();
    navigator.setEnabled(true);
    QCOMPARE(enabledButtons(navigator), QStringLiteral("0011"));
}

// Without an index the list follows insertion order. Setting or clearing icidade only takes effect
// when showPopup reads the list again, giving alphabetical order and then insertion order.
void DataControlsTest::lookupListsInTheListTablesOrder() {
    ControlsFixture fixture;
    LookupWindow w({"Santos", "Bauru", "Recife"});
    QVERIFY(w.window.showActive());
    QCOMPARE(items(*w.lookup), (QStringList{"Santos", "Bauru", "Recife"}));
    w.cidades->SetIndexName(QStringLiteral("icidade"));
    w.lookup->showPopup();
    QCOMPARE(items(*w.lookup), (QStringList{"Bauru", "Recife", "Santos"}));
    w.lookup->hidePopup();
    w.cidades->SetIndexName(QString());
    w.lookup->showPopup();
    QCOMPARE(items(*w.lookup), (QStringList{"Santos", "Bauru", "Recife"}));
}

void DataControlsTest::lookupLeavesTheListTableAlone_data() {
    QTest::addColumn<bool>("inserting");
    QTest::addRow("browsing its second record") << false;
    QTest::addRow("inserting a record") << true;
}

// Reading the list must leave the city table as it was: on its second record in icidade order
// (Recife), or still inserting the unposted Natal. A record count of 3 shows that Natal was never
// posted by the read.
void DataControlsTest::lookupLeavesTheListTableAlone() {
    QFETCH(bool, inserting);
    ControlsFixture fixture;
    LookupWindow w({"Santos", "Bauru", "Recife"});
    w.cidades->SetIndexName(QStringLiteral("icidade"));
    w.cidades->First();
    w.cidades->Next();
    if (inserting) {
        w.cidades->Append();
        w.cidades->FieldByName(QStringLiteral("cidade")).SetAsString(QStringLiteral("Natal"));
    }
    QVERIFY(w.window.showActive());
    w.lookup->showPopup();
    QCOMPARE(items(*w.lookup), (QStringList{"Bauru", "Recife", "Santos"}));
    QCOMPARE(w.cidades->State(), inserting ? TableState::Insert : TableState::Browse);
    QCOMPARE(cidade(*w.cidades), inserting ? QStringLiteral("Natal") : QStringLiteral("Recife"));
    QCOMPARE(w.cidades->RecordCount(), 3);
}

// currentIndex is the row of the person's city in the list: Bia's Recife is row 2. A new record,
// or a city that is not listed such as Natal, gives row -1 and empty text. Setting a listed city
// shows it at once.
void DataControlsTest::lookupShowsTheCurrentRecordsValue() {
    ControlsFixture fixture;
    LookupWindow w({"Santos", "Bauru", "Recife"});
    QVERIFY(w.window.showActive());
    QCOMPARE(w.lookup->Text(), QStringLiteral("Santos"));
    QCOMPARE(w.lookup->currentIndex(), 0);
    w.pessoas->Next();
    QCOMPARE(w.lookup->Text(), QStringLiteral("Recife"));
    QCOMPARE(w.lookup->currentIndex(), 2);
    w.pessoas->Append();
    QCOMPARE(w.lookup->currentIndex(), -1);
    QCOMPARE(w.lookup->Text(), QString());
    w.pessoas->FieldByName(QStringLiteral("cidade")).SetAsString(QStringLiteral("Natal"));
    QCOMPARE(w.lookup->currentIndex(), -1);
    QCOMPARE(w.lookup->Text(), QString());
    w.pessoas->FieldByName(QStringLiteral("cidade")).SetAsString(QStringLiteral("Bauru"));
    QCOMPARE(w.lookup->Text(), QStringLiteral("Bauru"));
}

// stored says whether the chosen city reaches the record. With AutoEdit off, a record that is only
// browsed refuses the choice and keeps Santos. Putting the record into edit first lets the mouse
// choice through.
void DataControlsTest::lookupChoice_data() {
    QTest::addColumn<bool>("autoEdit");
    QTest::addColumn<bool>("editFirst");
    QTest::addColumn<bool>("byMouse");
    QTest::addColumn<bool>("stored");
    QTest::addRow("AutoEdit on, keyboard") << true << false << false << true;
    QTest::addRow("AutoEdit on, mouse") << true << false << true << true;
    QTest::addRow("AutoEdit off, browsing, keyboard") << false << false << false << false;
    QTest::addRow("AutoEdit off, browsing, mouse") << false << false << true << false;
    QTest::addRow("AutoEdit off, editing, mouse") << false << true << true << true;
}

void DataControlsTest::lookupChoice() {
    QFETCH(bool, autoEdit);
    QFETCH(bool, editFirst);
    QFETCH(bool, byMouse);
    QFETCH(bool, stored);
    ControlsFixture fixture;
    LookupWindow w({"Santos", "Bauru", "Recife"});
    w.source.SetAutoEdit(autoEdit);
    if (editFirst) w.pessoas->Edit();
    QVERIFY(w.window.showActive());
    w.lookup->setFocus();
    QStringList valueWhenChosen;
    // Records the field's value at the moment chosen fires. This checks that the field already
    // holds the choice by then, and that nothing fires when the choice is refused.
    QObject::connect(w.lookup, &controls::DBLookupComboBox::chosen,
                     [&] { valueWhenChosen << cidade(*w.pessoas); });

    // Santos is shown; the choice is the next entry, Bauru.
    if (byMouse) {
        w.lookup->showPopup();
        QAbstractItemView* view = w.lookup->view();
        // The popup opens and closes through the window system, so its visibility is polled rather
        // than read once.
        QTRY_VERIFY(view->isVisible());
        // Row 1 of the popup is Bauru in insertion order.
        const QRect entry = view->visualRect(view->model()->index(1, 0));
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, entry.center());
        QTRY_VERIFY(!view->isVisible());
    } else {
        // Down moves from Santos, row 0, to Bauru, row 1.
        QTest::keyClick(w.lookup, Qt::Key_Down);
    }
    const QString expected = stored ? QStringLiteral("Bauru") : QStringLiteral("Santos");
    QCOMPARE(cidade(*w.pessoas), expected);
    QCOMPARE(w.lookup->Text(), expected);
    QCOMPARE(valueWhenChosen, stored ? QStringList{expected} : QStringList());
    QCOMPARE(w.pessoas->State(), stored ? TableState::Edit : TableState::Browse);
    // Posting and then going back to Ana shows that the choice was written to the file, not just
    // displayed.
    if (stored) {
        w.pessoas->Post();
        w.pessoas->First();
        QCOMPARE(cidade(*w.pessoas), QStringLiteral("Bauru"));
    }
}

// Natal is posted to the city table after the lookup has filled its list. Giving Bia that city
// makes the lookup read the list again, with Natal appended at the end.
void DataControlsTest::lookupReadsANewEntryWhenNeeded() {
    ControlsFixture fixture;
    LookupWindow w({"Santos", "Recife"});
    QVERIFY(w.window.showActive());
    w.cidades->Append();
    w.cidades->FieldByName(QStringLiteral("cidade")).SetAsString(QStringLiteral("Natal"));
    w.cidades->Post();
    w.pessoas->Edit();
    w.pessoas->FieldByName(QStringLiteral("cidade")).SetAsString(QStringLiteral("Natal"));
    QCOMPARE(w.lookup->Text(), QStringLiteral("Natal"));
    QCOMPARE(items(*w.lookup), (QStringList{"Santos", "Recife", "Natal"}));
}

// Entry i is "Z" followed by 3000 − i padded to five digits, so row 0 is Z03000, row 1500 is
// Z01500 and row 2999 is Z00001. No key field is set; the shown value is still matched against the
// list field.
void DataControlsTest::lookupFindsItsKeyAmongThousands() {
    ControlsFixture fixture;
    constexpr int kCities = 3000;
    QStringList cities;
    for (int i = 0; i < kCities; ++i)
        cities << QStringLiteral("Z%1").arg(kCities - i, 5, 10, QLatin1Char('0'));
    // Row 2500 becomes Z02900, a copy of row 100, so Z00500 disappears from the list.
    cities[2500] = cities[100];  // a name listed twice: its first entry stands for it
    auto pessoas = ControlsFixture::pessoas({{"Ana", "Z03000", ""},
                                             {"Bia", "Z01500", ""},
                                             {"Caio", "Z00001", ""},
                                             {"Davi", "Z02900", ""},
                                             {"Eva", "Nenhuma", ""},
                                             {"Fábio", "", ""}});
    auto cidades = ControlsFixture::cidades(cities);
    tables::DataSource source;
    source.SetDataSet(pessoas.get());
    tables::DataSource listSource;
    listSource.SetDataSet(cidades.get());
    TestWindow window;
    auto* lookup = new controls::DBLookupComboBox(&window);
    lookup->setDataSource(&source);
    lookup->setDataField(QStringLiteral("cidade"));
    lookup->setListSource(&listSource);
    lookup->setListField(QStringLiteral("cidade"));
    QVERIFY(window.showActive());
    QCOMPARE(lookup->count(), kCities);

    // In person order: Davi's Z02900 resolves to row 100, the first of its two rows. Eva's
    // unlisted city and Fábio's empty one both give -1 and empty text.
    const QList<QPair<QString, int>> expected = {{"Z03000", 0},           {"Z01500", 1500},
                                                 {"Z00001", kCities - 1}, {"Z02900", 100},
                                                 {QString(), -1},         {QString(), -1}};
    for (const auto& [text, row] : expected) {
        QCOMPARE(lookup->Text(), text);
        QCOMPARE(lookup->currentIndex(), row);
        // Moves to the next person, whose value the next pair checks.
        pessoas->Next();
    }

    // In the list's own order the rows are others: the hash is read again with the list.
    cidades->SetIndexName(QStringLiteral("icidade"));
    // Showing the popup makes the lookup read the list in the icidade order. In that order Z0k
    // sits at row k − 1, less one for every row after the missing Z00500. So Z03000 is row 2999,
    // Z01500 is row 1498, and Z02900 is row 2898.
    lookup->showPopup();
    lookup->hidePopup();
    pessoas->First();
    QCOMPARE(lookup->Text(), QStringLiteral("Z03000"));
    QCOMPARE(lookup->currentIndex(), kCities - 1);
    pessoas->Next();
    QCOMPARE(lookup->Text(), QStringLiteral("Z01500"));
    QCOMPARE(lookup->currentIndex(), 1498);  // Z00500 is not listed
    pessoas->Next();
    pessoas->Next();
    QCOMPARE(lookup->Text(), QStringLiteral("Z02900"));
    QCOMPARE(lookup->currentIndex(), 2898);  // the first of its two entries
}

// Six rows: each of the three controls, once with the change refused and once with the handler
// starting a new record.
void DataControlsTest::disabledSourceShowsNothingUntilItsOwnerEnablesIt_data() {
    QTest::addColumn<QString>("control");
    QTest::addColumn<bool>("ownerStartsARecord");
    for (const char* control : {"edit", "lookup", "list box"}) {
        QTest::addRow("%s, refused", control) << control << false;
        QTest::addRow("%s, new record first", control) << control << true;
    }
}

// With its source disabled a control shows no value (a date edit keeps its mask) and takes no
// change by itself; the source's before-edit handler runs first and may start a new record and
// enable the source, and the change then lands in that record, never in the one on show.
void DataControlsTest::disabledSourceShowsNothingUntilItsOwnerEnablesIt() {
    QFETCH(QString, control);
    QFETCH(bool, ownerStartsARecord);
    ControlsFixture fixture;
    LookupWindow w({"Santos", "Bauru", "Recife"});
    auto* date = new controls::DBEdit(&w.window);
    date->setDataSource(&w.source);
    date->setDataField(QStringLiteral("nascimento"));
    auto* list = new controls::DBListBox(&w.window);
    list->addItems({"Natal", "Santos"});
    list->setDataSource(&w.source);
    list->setDataField(QStringLiteral("cidade"));
    // Ana gets a birth date first, so the empty mask shown below can only come from the disabled
    // source.
    w.pessoas->Edit();
    w.pessoas->FieldByName(QStringLiteral("nascimento")).SetAsString(QStringLiteral("01/02/03"));
    w.pessoas->Post();
    w.source.SetEnabled(false);
    int handlerRuns = 0;
    // The Enabled() test makes the handler start at most one record, even if a control runs it
    // more than once.
    w.source.SetBeforeEdit([&] {
        ++handlerRuns;
        if (!ownerStartsARecord || w.source.Enabled()) return;
        w.pessoas->Append();
        w.source.SetEnabled(true);
    });
    QVERIFY(w.window.showActive());
    // The date mask with blanks in every place, shown instead of Ana's 01/02/03.
    QCOMPARE(date->maskedText(), QStringLiteral("  /  /  "));
    QCOMPARE(w.lookup->Text(), QString());
    QVERIFY(!list->currentItem());

    if (control == QLatin1String("edit")) {
        date->setFocus();
        // Home puts the cursor on the first place of the mask before the digits are typed.
        QTest::keyClick(date, Qt::Key_Home);
        QTest::keyClicks(date, QStringLiteral("050607"));
    } else if (control == QLatin1String("lookup")) {
        w.lookup->setFocus();
        // With no entry shown, Down takes the first entry, Santos.
        QTest::keyClick(w.lookup, Qt::Key_Down);
    } else {
        // Clicks item 0, Natal.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                          list->visualItemRect(list->item(0)).center());
    }
    QVERIFY(handlerRuns >= 1);
    QCOMPARE(w.pessoas->State(), ownerStartsARecord ? TableState::Insert : TableState::Browse);
    if (ownerStartsARecord) {
        w.pessoas->Post();
        w.pessoas->Last();
        // The edit writes the birth date; the lookup and the list box write the city.
        const QString field = control == QLatin1String("edit") ? QStringLiteral("nascimento")
                                                               : QStringLiteral("cidade");
        QCOMPARE(w.pessoas->FieldByName(field).AsString(),
                 control == QLatin1String("edit")     ? QStringLiteral("05/06/07")
                 : control == QLatin1String("lookup") ? QStringLiteral("Santos")
                                                      : QStringLiteral("Natal"));
        // The new record has no name, which shows the change landed in the appended record.
        QCOMPARE(nome(*w.pessoas), QString());
    }
    // The record on show was never changed.
    w.pessoas->First();
    QCOMPARE(nome(*w.pessoas), QStringLiteral("Ana"));
    QCOMPARE(cidade(*w.pessoas), QStringLiteral("Santos"));
    QCOMPARE(w.pessoas->FieldByName(QStringLiteral("nascimento")).AsString(),
             QStringLiteral("01/02/03"));
}

// With AutoEdit off, the pick is refused: Bia keeps Recife and the table stays in browse.
void DataControlsTest::listBoxPick_data() {
    QTest::addColumn<bool>("autoEdit");
    QTest::addColumn<bool>("byMouse");
    QTest::addColumn<QString>("stored");
    QTest::addRow("AutoEdit on, mouse") << true << true << "Natal";
    QTest::addRow("AutoEdit on, keyboard") << true << false << "Natal";
    QTest::addRow("AutoEdit off, mouse") << false << true << "Recife";
    QTest::addRow("AutoEdit off, keyboard") << false << false << "Recife";
}

// Bia's Recife puts the highlight on row 1 before any pick. Both clicking item 2 and pressing Down
// pick Natal.
void DataControlsTest::listBoxPick() {
    QFETCH(bool, autoEdit);
    QFETCH(bool, byMouse);
    QFETCH(QString, stored);
    ControlsFixture fixture;
    auto table = ControlsFixture::pessoas({{"Bia", "Recife", ""}});
    tables::DataSource source;
    source.SetAutoEdit(autoEdit);
    source.SetDataSet(table.get());
    TestWindow window;
    auto* list = new controls::DBListBox(&window);
    list->addItems({"Santos", "Recife", "Natal"});
    list->setDataSource(&source);
    list->setDataField(QStringLiteral("cidade"));
    QVERIFY(window.showActive());
    list->setFocus();
    QCOMPARE(list->currentRow(), 1);

    if (byMouse)
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                          list->visualItemRect(list->item(2)).center());
    else
        QTest::keyClick(list, Qt::Key_Down);
    QCOMPARE(cidade(*table), stored);
    // Even when the pick is refused, the highlight goes back to the value the record holds.
    QCOMPARE(list->currentItem()->text(), stored);
    QVERIFY(list->currentItem()->isSelected());
    QCOMPARE(table->State(), autoEdit ? TableState::Edit : TableState::Browse);
}

// The list box is never shown; rest() lets it catch up after each move. Caio's Manaus is not among
// the items, so there is then no current item and nothing selected.
void DataControlsTest::listBoxHighlightFollowsTheRecord() {
    ControlsFixture fixture;
    auto table = ControlsFixture::pessoas(
        {{"Ana", "Santos", ""}, {"Bia", "Recife", ""}, {"Caio", "Manaus", ""}});
    tables::DataSource source;
    source.SetDataSet(table.get());
    controls::DBListBox list;
    list.addItems({"Santos", "Recife", "Natal"});
    list.setDataSource(&source);
    list.setDataField(QStringLiteral("cidade"));
    QCOMPARE(list.currentRow(), 0);
    table->Next();
    rest();
    QCOMPARE(list.currentRow(), 1);
    QVERIFY(list.item(1)->isSelected());
    table->Next();
    rest();
    QCOMPARE(list.currentItem(), nullptr);
    QVERIFY(list.selectedItems().isEmpty());
}

// Moved down so that it does not cover the line edit. The edit was created first, so Tab leads
// from it to the list.
void DataControlsTest::listBoxFocusPicksNothing() {
    ControlsFixture fixture;
    auto table = ControlsFixture::pessoas({{"Ana", "", ""}});
    tables::DataSource source;
    source.SetDataSet(table.get());
    TestWindow window;
    auto* before = new QLineEdit(&window);
    auto* list = new controls::DBListBox(&window);
    list->move(0, 40);
    list->addItems({"Santos", "Recife"});
    list->setDataSource(&source);
    list->setDataField(QStringLiteral("cidade"));
    QVERIFY(window.showActive());
    before->setFocus();
    QTest::keyClick(before, Qt::Key_Tab);
    QVERIFY(list->hasFocus());
    // Taking focus by Tab picks nothing: the record stays in browse with its city empty.
    QCOMPARE(table->State(), TableState::Browse);
    QCOMPARE(cidade(*table), QString());
    // From no current row, Down picks the first item, Santos.
    QTest::keyClick(list, Qt::Key_Down);
    QCOMPARE(cidade(*table), QStringLiteral("Santos"));
}

// QTEST_MAIN builds a QApplication, which the widgets here need.
QTEST_MAIN(DataControlsTest)
#include "tst_datacontrols.moc"
