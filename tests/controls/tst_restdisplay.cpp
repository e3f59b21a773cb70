// Bound controls follow their table when it comes to rest: a handler that walks the table costs
// one redisplay per control, the controls then show where the table stopped, and what the user
// typed still reaches the field while nothing stale is taken for typing.
#include <QAbstractButton>
#include <functional>

#include "controlsfixture.h"
#include "platform/controls/dbedit.h"
#include "platform/controls/dblistbox.h"
#include "platform/controls/dblookupcombobox.h"
#include "platform/controls/dbnavigator.h"
#include "platform/controls/keypress.h"
#include "platform/tables/field.h"

using tables::TableState;

namespace {

constexpr int kPeople = 60;

QString nameOf(int i) { return QStringLiteral("P%1").arg(i, 3, 10, QLatin1Char('0')); }
QString cityOf(int i) { return QStringLiteral("Cidade %1").arg(i % 7); }
QString birthOf(int i) {
    return QStringLiteral("%1/03/97").arg(1 + i % 28, 2, 10, QLatin1Char('0'));
}

QString field(tables::Table& table, const char* name) {
    return table.FieldByName(QLatin1String(name)).AsString();
}

// The enabled state of First, Prior, Next and Last as "0011".
QString enabledButtons(const controls::DBNavigator& navigator) {
    QString state;
    for (const char* name : {"First", "Prior", "Next", "Last"})
        state += navigator.findChild<QAbstractButton*>(QLatin1String(name))->isEnabled()
                     ? QLatin1Char('1')
                     : QLatin1Char('0');
    return state;
}

// Runs `work` as a handler of the event loop; returns once the loop has come to rest after it.
bool runAsHandler(const std::function<void()>& work) {
    bool done = false;
    QTimer::singleShot(0, [&] {
        work();
        done = true;
    });
    if (!QTest::qWaitFor([&] { return done; })) return false;
    rest();
    return true;
}

// A shown window with every kind of bound control on "Pessoas" (kPeople records): edits on the
// name and the birth date, a lookup of the city in "Cidades", a list box of the cities and a
// navigator.
struct BoundWindow {
    BoundWindow() {
        pessoas = ControlsFixture::pessoas({});
        for (int i = 0; i < kPeople; ++i) {
            pessoas->Append();
            pessoas->FieldByName(QStringLiteral("nome")).SetAsString(nameOf(i));
            pessoas->FieldByName(QStringLiteral("cidade")).SetAsString(cityOf(i));
            pessoas->FieldByName(QStringLiteral("nascimento")).SetAsString(birthOf(i));
            pessoas->Post();
        }
        pessoas->First();
        QStringList cities;
        for (int i = 0; i < 7; ++i) cities << cityOf(i);
        cidades = ControlsFixture::cidades(cities);
        source.SetDataSet(pessoas.get());
        listSource.SetDataSet(cidades.get());

        name = new controls::DBEdit(&window);
        name->setDataSource(&source);
        name->setDataField(QStringLiteral("nome"));
        birth = new controls::DBEdit(&window);
        birth->move(0, 30);
        birth->setDataSource(&source);
        birth->setDataField(QStringLiteral("nascimento"));
        lookup = new controls::DBLookupComboBox(&window);
        lookup->move(0, 60);
        lookup->setDataSource(&source);
        lookup->setDataField(QStringLiteral("cidade"));
        lookup->setListSource(&listSource);
        lookup->setListField(QStringLiteral("cidade"));
        list = new controls::DBListBox(&window);
        list->setGeometry(0, 90, 150, 120);
        list->addItems(cities);
        list->setDataSource(&source);
        list->setDataField(QStringLiteral("cidade"));
        navigator = new controls::DBNavigator(&window);
        navigator->move(200, 0);
        navigator->setDataSource(&source);
    }

    std::vector<controls::DisplayAtRest*> displays() const {
        return {name, birth, lookup, list, navigator};
    }
    std::vector<int> redisplays() const {
        std::vector<int> counts;
        for (const controls::DisplayAtRest* display : displays())
            counts.push_back(display->redisplays());
        return counts;
    }

    std::unique_ptr<tables::Table> pessoas;
    std::unique_ptr<tables::Table> cidades;
    tables::DataSource source;
    tables::DataSource listSource;
    TestWindow window;
    controls::DBEdit* name;
    controls::DBEdit* birth;
    controls::DBLookupComboBox* lookup;
    controls::DBListBox* list;
    controls::DBNavigator* navigator;
};

std::vector<int> plusOne(std::vector<int> counts) {
    for (int& count : counts) ++count;
    return counts;
}

}  // namespace

class RestDisplayTest : public QObject {
    Q_OBJECT
  private slots:
    void aWalkIsShownOnceWhereItRests_data();
    void aWalkIsShownOnceWhereItRests();
    void aControlBoundDuringAWalk();
    void aModalBoxInTheHandlerShowsTheTableAsItIs();
    void typingThenAMovePostsTheTypedText();
    void aStaleDisplayIsNotTakenForTyping();
    void aStaleControlIsShownBeforeItTakesAKey();
    void aStaleControlIsCurrentWhenPainted_data();
    void aStaleControlIsCurrentWhenPainted();
};

void RestDisplayTest::aWalkIsShownOnceWhereItRests_data() {
    QTest::addColumn<QString>("walk");
    QTest::addColumn<int>("restsOn");
    QTest::addColumn<QString>("buttons");
    QTest::addRow("First, Next until Eof") << "forward" << kPeople - 1 << "1100";
    QTest::addRow("Last, Prior until Bof") << "backward" << 0 << "0011";
    QTest::addRow("a walk that stops halfway") << "half" << kPeople / 2 << "1111";
    QTest::addRow("deleting every other record") << "delete" << kPeople - 1 << "1100";
}

// The handler's steps are not shown one by one; once it has returned, every control shows the
// record the table rests on, each redisplayed once.
void RestDisplayTest::aWalkIsShownOnceWhereItRests() {
    QFETCH(QString, walk);
    QFETCH(int, restsOn);
    QFETCH(QString, buttons);
    ControlsFixture fixture;
    BoundWindow w;
    QVERIFY(w.window.showActive());
    rest();
    const std::vector<int> before = w.redisplays();
    std::vector<int> duringTheWalk;
    QVERIFY(runAsHandler([&] {
        tables::Table& table = *w.pessoas;
        if (walk == QLatin1String("forward")) {
            for (table.First(); !table.Eof(); table.Next()) {
            }
        } else if (walk == QLatin1String("backward")) {
            for (table.Last(); !table.Bof(); table.Prior()) {
            }
        } else if (walk == QLatin1String("half")) {
            table.First();
            for (int i = 0; i < kPeople / 2; ++i) table.Next();
        } else {
            table.First();
            for (int i = 0; i < kPeople / 2; ++i) {
                table.Delete();
                table.Next();
            }
        }
        duringTheWalk = w.redisplays();
    }));
    QCOMPARE(duringTheWalk, before);
    QCOMPARE(w.redisplays(), plusOne(before));
    for (const controls::DisplayAtRest* display : w.displays()) QVERIFY(!display->displayStale());

    QCOMPARE(field(*w.pessoas, "nome"), nameOf(restsOn));
    QCOMPARE(w.name->text(), nameOf(restsOn));
    QCOMPARE(w.birth->text(), birthOf(restsOn));
    QCOMPARE(w.lookup->currentText(), cityOf(restsOn));
    QCOMPARE(w.list->currentItem()->text(), cityOf(restsOn));
    QCOMPARE(enabledButtons(*w.navigator), buttons);
    QCOMPARE(w.name->isModified(), false);
}

void RestDisplayTest::aControlBoundDuringAWalk() {
    ControlsFixture fixture;
    BoundWindow w;
    QVERIFY(w.window.showActive());
    controls::DBEdit* late = nullptr;
    QString shownWhenBound;
    int redisplaysWhenBound = 0;
    QVERIFY(runAsHandler([&] {
        tables::Table& table = *w.pessoas;
        table.First();
        for (int i = 0; i < 10; ++i) table.Next();
        late = new controls::DBEdit(&w.window);
        late->move(0, 220);
        late->setDataSource(&w.source);
        late->setDataField(QStringLiteral("nome"));
        late->show();
        shownWhenBound = late->text();
        redisplaysWhenBound = late->redisplays();
        while (!table.Eof()) table.Next();
    }));
    QCOMPARE(shownWhenBound, nameOf(10));
    QCOMPARE(late->text(), nameOf(kPeople - 1));
    QCOMPARE(late->redisplays(), redisplaysWhenBound + 1);
}

// A box shown by the handler runs a loop of its own: the controls behind it show the table as
// the handler left it before the box asks anything.
void RestDisplayTest::aModalBoxInTheHandlerShowsTheTableAsItIs() {
    ControlsFixture fixture;
    BoundWindow w;
    QVERIFY(w.window.showActive());
    QString shownBehindTheBox;
    QVERIFY(runAsHandler([&] {
        w.pessoas->Last();
        QMessageBox box(QMessageBox::Information, QStringLiteral("Sonorelo"), QStringLiteral("x"));
        // Read when the box's loop first waits for input, before the user could answer it.
        QObject::connect(
            QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock, &box,
            [&] {
                shownBehindTheBox = w.name->text();
                box.accept();
            },
            Qt::SingleShotConnection);
        box.exec();
    }));
    QCOMPARE(shownBehindTheBox, nameOf(kPeople - 1));
}

void RestDisplayTest::typingThenAMovePostsTheTypedText() {
    ControlsFixture fixture;
    BoundWindow w;
    QVERIFY(w.window.showActive());
    w.name->setFocus();
    w.name->selectAll();
    QTest::keyClicks(w.name, QStringLiteral("Zeca"));
    QCOMPARE(w.pessoas->State(), TableState::Edit);
    QVERIFY(runAsHandler([&] {
        w.pessoas->Next();
        w.pessoas->Next();
    }));
    QCOMPARE(w.pessoas->State(), TableState::Browse);
    QCOMPARE(w.name->text(), nameOf(2));
    w.pessoas->First();
    QCOMPARE(field(*w.pessoas, "nome"), QStringLiteral("Zeca"));
    QCOMPARE(field(*w.pessoas, "cidade"), cityOf(0));
}

// What a stale control still shows is not the user's: a table that settles or posts in the same
// handler writes nothing from it.
void RestDisplayTest::aStaleDisplayIsNotTakenForTyping() {
    ControlsFixture fixture;
    BoundWindow w;
    QVERIFY(w.window.showActive());

    // Moved, then edited and posted by code in the same handler: the name stays the record's.
    QVERIFY(runAsHandler([&] {
        w.pessoas->Next();
        w.pessoas->Edit();
        w.pessoas->FieldByName(QStringLiteral("cidade")).SetAsString(QStringLiteral("Natal"));
        w.pessoas->Post();
    }));
    QCOMPARE(field(*w.pessoas, "nome"), nameOf(1));
    QCOMPARE(field(*w.pessoas, "cidade"), QStringLiteral("Natal"));

    // Typed into, then the source turned to another table that was already editing: the text
    // typed for the first table does not reach the second one when it posts.
    auto other = std::make_unique<tables::Table>();
    other->SetTableName(QStringLiteral("Cidades.db"));
    other->SetExclusive(false);
    other->Open();
    other->Edit();
    tables::DataSource otherSource;
    otherSource.SetDataSet(w.pessoas.get());
    auto* city = new controls::DBEdit(&w.window);
    city->move(0, 220);
    city->setDataSource(&otherSource);
    city->setDataField(QStringLiteral("cidade"));
    city->show();
    city->setFocus();
    city->selectAll();
    QTest::keyClicks(city, QStringLiteral("digitado"));
    QVERIFY(city->isModified());
    QVERIFY(runAsHandler([&] {
        otherSource.SetDataSet(other.get());
        other->Post();
    }));
    other->First();
    QCOMPARE(field(*other, "cidade"), cityOf(0));
    QCOMPARE(city->text(), cityOf(0));
}

// Keys that reach a control straight after a move, before any rest, act on what the control
// would show: the record the table is on. So does the window's own key handler.
void RestDisplayTest::aStaleControlIsShownBeforeItTakesAKey() {
    ControlsFixture fixture;
    BoundWindow w;
    QVERIFY(w.window.showActive());

    // The entry after the current record's city is chosen, not the one after the city shown.
    w.pessoas->Next();
    QVERIFY(w.lookup->displayStale());
    QTest::keyClick(w.lookup, Qt::Key_Down);
    QCOMPARE(field(*w.pessoas, "cidade"), cityOf(2));
    w.pessoas->Cancel();
    w.pessoas->Next();
    QVERIFY(w.list->displayStale());
    QTest::keyClick(w.list, Qt::Key_Down);
    QCOMPARE(field(*w.pessoas, "cidade"), cityOf(3));
    w.pessoas->Cancel();

    QString seenByTheWindow;
    controls::setKeyPressHandler(w.name, [&](QChar& key) {
        if (key == QLatin1Char('\r')) seenByTheWindow = w.name->text();
    });
    w.pessoas->Next();
    QVERIFY(w.name->displayStale());
    QTest::keyClick(w.name, Qt::Key_Return);
    QCOMPARE(seenByTheWindow, nameOf(3));

    w.pessoas->Prior();
    QCOMPARE(w.lookup->Text(), cityOf(2));  // asking what it shows shows it
    QCOMPARE(w.birth->maskedText(), birthOf(2));

    // On the first record First is disabled; after a move to the last it takes the click.
    w.pessoas->First();
    rest();
    w.pessoas->Last();
    QTest::mouseClick(w.navigator->findChild<QAbstractButton*>(QStringLiteral("First")),
                      Qt::LeftButton);
    QCOMPARE(field(*w.pessoas, "nome"), nameOf(0));
    QCOMPARE(enabledButtons(*w.navigator), QStringLiteral("0011"));
}

void RestDisplayTest::aStaleControlIsCurrentWhenPainted_data() {
    QTest::addColumn<bool>("grabEach");
    QTest::addRow("each control painted on its own") << true;
    QTest::addRow("the whole window repainted") << false;
}

// A control painted after a walk and before the rest (a handler that moves a table and then
// paints, as a window's first paint does) shows the record the table is on, never for a frame
// the one it left, and is redisplayed once; the rest then has nothing left to redisplay.
void RestDisplayTest::aStaleControlIsCurrentWhenPainted() {
    QFETCH(bool, grabEach);
    ControlsFixture fixture;
    BoundWindow w;
    QVERIFY(w.window.showActive());
    // With no focus anywhere no cursor blinks between two pictures of an edit.
    if (QWidget* focused = QApplication::focusWidget()) focused->clearFocus();
    const auto widgetOf = [](controls::DisplayAtRest* display) {
        return dynamic_cast<QWidget*>(display);
    };
    const int middle = kPeople / 2;
    const auto walkToTheMiddle = [&] {
        w.pessoas->First();
        for (int i = 0; i < middle; ++i) w.pessoas->Next();
    };
    // Each control as it looks at rest in the middle of the table.
    walkToTheMiddle();
    rest();
    std::vector<QImage> atRest;
    for (controls::DisplayAtRest* display : w.displays())
        atRest.push_back(widgetOf(display)->grab().toImage());
    w.pessoas->Last();
    rest();
    const std::vector<int> before = w.redisplays();

    walkToTheMiddle();
    for (const controls::DisplayAtRest* display : w.displays()) QVERIFY(display->displayStale());
    if (grabEach) {
        for (size_t i = 0; i < w.displays().size(); ++i)
            QCOMPARE(widgetOf(w.displays()[i])->grab().toImage(), atRest[i]);
    } else {
        w.window.repaint();
    }
    QVERIFY(controls::DisplayAtRest::allShown());
    QCOMPARE(w.redisplays(), plusOne(before));
    QCOMPARE(w.name->text(), nameOf(middle));
    QCOMPARE(w.birth->text(), birthOf(middle));
    QCOMPARE(w.lookup->currentText(), cityOf(middle));
    QCOMPARE(w.list->currentItem()->text(), cityOf(middle));
    QCOMPARE(enabledButtons(*w.navigator), QStringLiteral("1111"));
    rest();
    QCOMPARE(w.redisplays(), plusOne(before));
}

QTEST_MAIN(RestDisplayTest)
#include "tst_restdisplay.moc"
