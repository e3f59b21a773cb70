// The CD register and its song page, opened through the frame and driven with keys and clicks on
// its controls, found by name.
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTabWidget>

#include "app/appfixture.h"
#include "common/errorreport.h"
#include "platform/controls/dbedit.h"
#include "platform/controls/dblookupcombobox.h"
#include "platform/controls/dbnavigator.h"
#include "platform/tables/collation.h"
#include "registers/cdform.h"
#include "support/childwindow.h"

using tables::TableState;

// Drives the CD window of the running program as a user would and checks what it stores. CDWindow
// starts the program in a fresh collection folder and stores a collection once the first start's
// children are gone. It then opens the window by the frame's tool-bar button and offers helpers
// that click named controls, send keys to the focused control, turn pages, and read the button
// states and the song list. Each helper activates the frame before sending input. Tests check the
// files through songs(), cds() and loans(), the tables through DataModule1, and the message boxes
// through a BoxAnswerer's recorded texts. The metatype declaration lets TableState be a data
// column.
Q_DECLARE_METATYPE(tables::TableState)

namespace {

using Rows = QList<QStringList>;
using window::activateFrame;
using window::focused;
using window::focusedName;
using window::records;
using window::typeInto;

QStringList songs() {
    // Each record comes back as its fields in the order listed, joined with '|', as in
    // "Ana|Alto|Tema".
    return records(QStringLiteral("Musica.db"), {"artista", "titulo", "musica"});
}
QStringList cds() {
    // The flag comes last here, although a Collection row gives it third. {"Ana", "Alto", "N",
    // "12", "05/03/24", "Rock"} reads back as "Ana|Alto|12|05/03/24|Rock|N".
    return records(QStringLiteral("CD.db"),
                   {"artista", "titulo", "numero", "aquisicao", "estilo", "retirada"});
}
QStringList loans() {
    return records(QStringLiteral("Retirada.DB"), {"artista", "titulo", "responsavel"});
}

// The program in a fresh collection folder holding a collection, with the CD window opened by
// the frame's tool-bar button once the first start's index rebuild is over.
class CDWindow {
  public:
    // The wait comes first so the stored collection is not disturbed by the first start's work.
    // The collection is stored before the window opens, so the window's set-up sees its records.
    explicit CDWindow(const Collection& collection = {}) {
        if (!waitUntil([] { return RunningProgram::children().isEmpty(); }))
            qFatal("the index rebuild of the first start did not end");
        store(collection);
        QApplication::setActiveWindow(FormPrincipal);
        open();
    }

    // Opens the window with the frame's button and waits for its set-up.
    void open() {
        QTest::mouseClick(FormPrincipal->BitBtn2, Qt::LeftButton);
        // The window's set-up turns "Gravar" off, as setUpAtTheFirstPaintOnly shows, so a disabled
        // BitBtn7 marks a finished set-up. Only after that are the displays checked for rest.
        form = RunningProgram::child<TCDForm>();
        if (!form || !waitUntil([this] { return !button("BitBtn7")->isEnabled(); }) ||
            !window::displaysAtRest())
            qFatal("the CD window did not open and set itself up");
    }

    // Closes the window by its sub-window's close button and waits until it is gone.
    bool close() {
        // The QPointer turns null once the form is destroyed, which is what the two-second wait
        // looks for.
        QPointer<TCDForm> closing = form;
        form->subWindow()->close();
        return waitUntil([&] { return closing.isNull(); }, 2000);
    }

    template <class T = QWidget>
    T* get(const char* name) const {
        // A missing control stops the run through qFatal, so callers never get a null pointer.
        T* control = form->findChild<T*>(QLatin1String(name));
        if (!control) qFatal("the CD window has no %s", name);
        return control;
    }
    QAbstractButton* button(const char* name) const { return get<QAbstractButton>(name); }
    QLineEdit* edit(const char* name) const { return get<QLineEdit>(name); }
    QTabWidget* pages() const { return get<QTabWidget>("PageControl1"); }
    QListWidget* list() const { return get<QListWidget>("ListBox1"); }

    void click(const char* name) const {
        activateFrame();
        QTest::mouseClick(button(name), Qt::LeftButton);
    }
    void navigate(const char* which) const {
        activateFrame();
        // The navigator's buttons carry the object names First, Prior, Next and Last, as the tab
        // order in design() lists them.
        QTest::mouseClick(get<controls::DBNavigator>("DBNavigator1")
                              ->findChild<QAbstractButton*>(QLatin1String(which)),
                          Qt::LeftButton);
    }
    // The key goes to the control that has the focus, as the user's would.
    static void key(Qt::Key key, Qt::KeyboardModifiers modifiers = {}) {
        activateFrame();
        QTest::keyClick(focused(), key, modifiers);
    }
    static void type(const QString& text) {
        activateFrame();
        typeInto(focused(), text);
    }
    // Replaces the whole text of the control that has the focus.
    static void retype(const QString& text) {
        // Ctrl+A selects everything, so the Delete or the typing that follows replaces the whole
        // text. An empty text clears the field.
        key(Qt::Key_A, Qt::ControlModifier);
        if (text.isEmpty())
            key(Qt::Key_Delete);
        else
            type(text);
    }
    void turnTo(int page) const {
        activateFrame();
        QTabBar* bar = pages()->tabBar();
        // Clicks the centre of the tab's own rectangle on the bar.
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(page).center());
    }
    // Picks an artist in the lookup with the arrow keys.
    void chooseArtist(const QString& name) const {
        auto* combo = get<QComboBox>("DBLookupComboBox1");
        activateFrame();
        combo->setFocus();
        // Home starts from the first entry. The loop stops at the name or after count presses, so
        // a name the lookup lacks ends on the last entry instead of looping.
        QTest::keyClick(combo, Qt::Key_Home);
        for (int i = 0; i < combo->count() && combo->currentText() != name; ++i)
            QTest::keyClick(combo, Qt::Key_Down);
    }
    void typeTitle(const QString& title) const {
        activateFrame();
        edit("DBEdit1")->setFocus();
        retype(title);
    }

    // Navigator, "Inserir", "Editar", "Apagar", "Gravar", "Cancela": 1 enabled, 0 disabled.
    QString buttons() const {
        QString state;
        for (const char* name :
             {"DBNavigator1", "BitBtn5", "BitBtn2", "BitBtn6", "BitBtn7", "BitBtn1"})
            state += get(name)->isEnabled() ? QLatin1Char('1') : QLatin1Char('0');
        return state;
    }
    QStringList lines() const {
        QStringList texts;
        for (int row = 0; row < list()->count(); ++row) texts << list()->item(row)->text();
        return texts;
    }

    // Runs the actions of a table row: I Inserir, E Editar, G Gravar, C Cancela, A Apagar,
    // t=TEXT the title typed, a=NAME the artist chosen, close the window closed.
    void act(const QString& actions) {
        // Tokens are split on spaces, so typed texts cannot hold a space. "t=" with nothing after
        // it clears the title.
        for (const QString& action : actions.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            if (action == QLatin1String("I"))
                click("BitBtn5");
            else if (action == QLatin1String("E"))
                click("BitBtn2");
            else if (action == QLatin1String("G"))
                click("BitBtn7");
            else if (action == QLatin1String("C"))
                click("BitBtn1");
            else if (action == QLatin1String("A"))
                click("BitBtn6");
            else if (action.startsWith(QLatin1String("t=")))
                typeTitle(action.mid(2));
            else if (action.startsWith(QLatin1String("a=")))
                chooseArtist(action.mid(2));
            else if (action == QLatin1String("close"))
                QVERIFY(close());
            else
                QFAIL(qPrintable(QStringLiteral("unknown action ") + action));
        }
    }

    // Members are built in this order and destroyed in reverse, so the running program ends before
    // its collection folder goes.
    CollectionFolder folder;
    RunningProgram program;
    // Turns null when the window closes. Tests test it to tell whether the actions closed the
    // window.
    QPointer<TCDForm> form;
};

// The four lists are artists, CDs, songs and loans, as deleteACd's collection shows. Ana/Alto has
// every field filled, while Bia/Baixo has only artist and title, and no songs or loans are stored.
const Collection kTwoArtists = {
    {"Ana", "Bia"}, {{"Ana", "Alto", "N", "12", "05/03/24", "Rock"}, {"Bia", "Baixo"}}, {}, {}};

}  // namespace

class CDFormTest : public QObject {
    Q_OBJECT
  private slots:
    void design();
    void openedAndClosedThroughTheFrame();
    void setUpAtTheFirstPaintOnly();
    void buttonStates_data();
    void buttonStates();
    void enterWalksTheCdPageToGravar();
    void saveNeedsArtistAndTitle_data();
    void saveNeedsArtistAndTitle();
    void rejectedPostKeepsTheRecordPending();
    void deleteACd_data();
    void deleteACd();
    void deleteOnAnEmptyTable();
    void songTitleCascade_data();
    void songTitleCascade();
    void pendingCdLeftWithoutGravar_data();
    void pendingCdLeftWithoutGravar();
    void closeSettlesTheTables();

    void songPageFollowsTheCurrentCd();
    void songChecksInOrder_data();
    void songChecksInOrder();
    void songsAddedAndDeleted();
    void songDeleteTakesTheRecordOfItsLine();
    void alphabeticalOrder();
};

// Names, kinds, captions, bindings, tab order and the arrangement the window's description
// gives.
void CDFormTest::design() {
    CDWindow w;
    TCDForm* form = w.form;
    QCOMPARE(form->objectName(), QStringLiteral("CDForm"));
    // Equal minimum and maximum sizes keep the window at its designed size.
    QCOMPARE(form->size(), QSize(457, 227));
    QCOMPARE(form->minimumSize(), form->maximumSize());
    QCOMPARE(form->subWindow()->windowTitle(), QStringLiteral("CD"));
    QVERIFY(form->subWindow()->windowFlags() & Qt::WindowMinimizeButtonHint);
    QVERIFY(!(form->subWindow()->windowFlags() & Qt::WindowMaximizeButtonHint));
    QCOMPARE(form->font().family(), QStringLiteral("MS Sans Serif"));
    QCOMPARE(w.pages()->geometry(), QRect(0, 0, 457, 225));
    QCOMPARE(w.pages()->count(), 2);
    QCOMPARE(w.pages()->widget(0)->objectName(), QStringLiteral("TabSheet1"));
    QCOMPARE(w.pages()->widget(1)->objectName(), QStringLiteral("TabSheet2"));
    QCOMPARE(w.pages()->tabText(0), QStringLiteral("CD"));
    QCOMPARE(w.pages()->tabText(1), QStringLiteral("Músicas"));
    QCOMPARE(w.pages()->currentIndex(), 0);

    // One expected control: its object name, the class it must inherit, the parent page or group,
    // its caption, and the control its label is a buddy of.
    struct Control {
        const char* name;
        const char* kind;
        const char* parent;
        QString caption;
        const char* buddy = nullptr;
    };
    const Control controls[] = {
        {"Label1", "QLabel", "TabSheet1", "Título", "DBEdit1"},
        {"Label10", "QLabel", "TabSheet1", "Número", "DBEdit5"},
        {"Label2", "QLabel", "TabSheet1", "Aquisição", "DBEdit2"},
        {"Label3", "QLabel", "TabSheet1", "Artista"},
        {"Label5", "QLabel", "TabSheet1", "Emprestado"},
        {"Label4", "QLabel", "TabSheet1", "Estilo", "DBEdit4"},
        {"DBEdit1", "QLineEdit", "TabSheet1", ""},
        {"DBEdit5", "QLineEdit", "TabSheet1", ""},
        {"DBEdit2", "QLineEdit", "TabSheet1", ""},
        {"DBLookupComboBox1", "QComboBox", "TabSheet1", ""},
        {"DBEdit4", "QLineEdit", "TabSheet1", ""},
        {"BitBtn7", "QAbstractButton", "TabSheet1", "Gravar"},
        {"BitBtn5", "QAbstractButton", "TabSheet1", "Inserir"},
        {"BitBtn6", "QAbstractButton", "TabSheet1", "Apagar"},
        {"DBEdit3", "QLineEdit", "TabSheet1", ""},
        {"DBNavigator1", "QWidget", "TabSheet1", ""},
        {"BitBtn1", "QAbstractButton", "TabSheet1", "Cancela"},
        {"BitBtn2", "QAbstractButton", "TabSheet1", "Editar"},
        {"Label6", "QLabel", "TabSheet2", "Artista"},
        {"Label7", "QLabel", "TabSheet2", "Titulo"},
        {"Label8", "QLabel", "TabSheet2", "Música"},
        {"Label9", "QLabel", "TabSheet2", "Relação de Músicas"},
        {"BitBtn3", "QAbstractButton", "TabSheet2", "Apagar"},
        {"t_musica", "QLineEdit", "TabSheet2", ""},
        {"BitBtn8", "QAbstractButton", "TabSheet2", "Inserir"},
        {"ListBox1", "QListWidget", "TabSheet2", ""},
        {"t_artista", "QLineEdit", "TabSheet2", ""},
        {"t_titulo", "QLineEdit", "TabSheet2", ""},
        {"GroupBox1", "QGroupBox", "TabSheet2", "Ordem"},
        {"RadioButton1", "QRadioButton", "GroupBox1", "Normal"},
        {"RadioButton2", "QRadioButton", "GroupBox1", "Alfabética"},
    };
    // Each control is checked for kind, parent, font and caption. Only labels, buttons and group
    // boxes have captions, so the edits, lists and combo box must compare equal to an empty
    // caption.
    for (const Control& c : controls) {
        QWidget* control = w.get(c.name);
        QVERIFY2(control->inherits(c.kind), c.name);
        QCOMPARE(control->parentWidget()->objectName(), QString::fromLatin1(c.parent));
        QCOMPARE(control->font().family(), QStringLiteral("MS Sans Serif"));
        QString caption;
        if (auto* label = qobject_cast<QLabel*>(control)) caption = label->text();
        if (auto* button = qobject_cast<QAbstractButton*>(control)) caption = button->text();
        if (auto* group = qobject_cast<QGroupBox*>(control)) caption = group->title();
        QCOMPARE(caption, c.caption);
        if (auto* label = qobject_cast<QLabel*>(control))
            QCOMPARE(label->buddy() ? label->buddy()->objectName() : QString(),
                     QString::fromLatin1(c.buddy));
        if (auto* push = qobject_cast<QPushButton*>(control)) {
            // autoDefault makes Enter press the button that has the focus.
            // enterWalksTheCdPageToGravar relies on this.
            QVERIFY2(push->autoDefault(), c.name);  // Enter presses it
            QVERIFY2(!push->icon().isNull(), c.name);
        }
        // Within its page, and clear of every other control there.
        QVERIFY2(control->parentWidget()->rect().contains(control->geometry()), c.name);
        // Overlap is checked only among controls with the same parent, so the two radio buttons
        // are compared with each other and not with the page.
        for (const Control& other : controls)
            if (&other != &c && qstrcmp(other.parent, c.parent) == 0)
                QVERIFY2(!w.get(other.name)->geometry().intersects(control->geometry()),
                         qPrintable(QStringLiteral("%1 overlaps %2").arg(c.name, other.name)));
    }

    // Bound to CDSource and their fields; the lookup lists the artists.
    const std::pair<const char*, const char*> bound[] = {{"DBEdit1", "Titulo"},
                                                         {"DBEdit5", "Numero"},
                                                         {"DBEdit2", "Aquisicao"},
                                                         {"DBEdit4", "Estilo"},
                                                         {"DBEdit3", "Retirada"}};
    for (const auto& [name, field] : bound) {
        auto* edit = w.get<controls::DBEdit>(name);
        QCOMPARE(edit->DataSource(), DataModule1->CDSource);
        QCOMPARE(edit->DataField(), QString::fromLatin1(field));
    }
    QCOMPARE(w.get<controls::DBEdit>("DBEdit1")->maxLength(), 40);
    QCOMPARE(w.get<controls::DBEdit>("DBEdit5")->maxLength(), 3);
    QCOMPARE(w.get<controls::DBEdit>("DBEdit4")->maxLength(), 20);
    // In QLineEdit masks 0 is a required digit, 9 an optional digit and '_' the blank. The field
    // reads as dd/mm/yy and the year's two digits may be left out.
    QCOMPARE(w.get<controls::DBEdit>("DBEdit2")->inputMask(), QStringLiteral("00/00/99;_"));
    auto* lookup = w.get<controls::DBLookupComboBox>("DBLookupComboBox1");
    QCOMPARE(lookup->DataSource(), DataModule1->CDSource);
    QCOMPARE(lookup->DataField(), QStringLiteral("Artista"));
    QCOMPARE(lookup->ListSource(), DataModule1->ArtistaSource);
    QCOMPARE(lookup->ListField(), QStringLiteral("Artista"));
    QCOMPARE(lookup->KeyField(), QStringLiteral("Artista"));
    QCOMPARE(w.get<controls::DBNavigator>("DBNavigator1")->DataSource(), DataModule1->CDSource);
    // The loan flag and the song page's artist and title fields show values only and take no
    // input.
    QVERIFY(!w.edit("DBEdit3")->isEnabled());
    QVERIFY(!w.edit("t_artista")->isEnabled());
    QVERIFY(!w.edit("t_titulo")->isEnabled());
    QCOMPARE(w.edit("t_musica")->maxLength(), 40);
    QVERIFY(!w.list()->isSortingEnabled());
    QVERIFY(w.get<QRadioButton>("RadioButton1")->isChecked());
    QVERIFY(!w.get<QRadioButton>("RadioButton2")->isChecked());

    // The tab order of each page, the navigator's four buttons in its place.
    const auto tabOrder = [form](QWidget* page) {
        QStringList names;
        // Follows the window's focus chain once round back to the form, keeping only the page's
        // controls that take Tab focus. The navigator therefore appears as its four buttons.
        for (QWidget* c = form->nextInFocusChain(); c != form; c = c->nextInFocusChain())
            if (page->isAncestorOf(c) && (c->focusPolicy() & Qt::TabFocus))
                names << c->objectName();
        return names;
    };
    QCOMPARE(tabOrder(w.get("TabSheet1")),
             QStringList({"DBEdit1", "DBEdit5", "DBEdit2", "DBLookupComboBox1", "DBEdit4",
                          "BitBtn7", "BitBtn5", "BitBtn6", "DBEdit3", "First", "Prior", "Next",
                          "Last", "BitBtn1", "BitBtn2"}));
    QCOMPARE(tabOrder(w.get("TabSheet2")),
             QStringList({"BitBtn3", "t_musica", "BitBtn8", "ListBox1", "t_artista", "t_titulo",
                          "RadioButton1", "RadioButton2"}));

    // Page "CD": title and number; date, artist and flag; style; the navigator; the buttons in
    // one row, "Inserir", "Editar", "Apagar", "Gravar", "Cancela".
    const auto box = [&w](const char* name) { return w.get(name)->geometry(); };
    QCOMPARE(box("DBEdit5").top(), box("DBEdit1").top());
    QVERIFY(box("DBEdit1").right() < box("DBEdit5").left());
    for (const char* name : {"DBLookupComboBox1", "DBEdit3"})
        QCOMPARE(box(name).top(), box("DBEdit2").top());
    QVERIFY(box("DBEdit2").right() < box("DBLookupComboBox1").left());
    QVERIFY(box("DBLookupComboBox1").right() < box("DBEdit3").left());
    QVERIFY(box("DBEdit1").bottom() < box("DBEdit2").top());
    QVERIFY(box("DBEdit2").bottom() < box("DBEdit4").top());
    QVERIFY(box("DBEdit4").bottom() < box("DBNavigator1").top());
    QVERIFY(box("DBEdit3").width() < box("DBEdit5").width());  // one character wide
    const char* row[] = {"BitBtn5", "BitBtn2", "BitBtn6", "BitBtn7", "BitBtn1"};
    for (int i = 0; i < 5; ++i) {
        // Every button lies below the navigator on one shared top line, left to right in the order
        // of row.
        QVERIFY(box(row[i]).top() > box("DBNavigator1").bottom());
        QCOMPARE(box(row[i]).top(), box("BitBtn5").top());
        if (i > 0) QVERIFY(box(row[i - 1]).right() < box(row[i]).left());
    }
    const std::pair<const char*, const char*> labelled[] = {
        {"Label1", "DBEdit1"},           {"Label10", "DBEdit5"}, {"Label2", "DBEdit2"},
        {"Label3", "DBLookupComboBox1"}, {"Label5", "DBEdit3"},  {"Label4", "DBEdit4"},
        {"Label6", "t_artista"},         {"Label7", "t_titulo"}, {"Label8", "t_musica"},
        {"Label9", "ListBox1"}};
    for (const auto& [label, control] : labelled) {
        // Every label sits above its control and starts at the same left edge.
        QVERIFY2(box(label).bottom() <= box(control).top(), label);  // over its control
        QCOMPARE(box(label).left(), box(control).left());
    }
    // Page "Músicas": artist and title along the top; the song field with "Inserir" over
    // "Apagar" to its right and "Ordem" beneath them; the list on the right.
    QCOMPARE(box("t_titulo").top(), box("t_artista").top());
    QVERIFY(box("t_artista").right() < box("t_titulo").left());
    QVERIFY(box("t_artista").bottom() < box("t_musica").top());
    QVERIFY(box("t_musica").right() < box("BitBtn8").left());
    QCOMPARE(box("BitBtn3").left(), box("BitBtn8").left());
    QVERIFY(box("BitBtn8").bottom() < box("BitBtn3").top());
    QVERIFY(box("BitBtn3").bottom() < box("GroupBox1").top());
    QVERIFY(box("BitBtn3").right() < box("ListBox1").left());
    QVERIFY(box("GroupBox1").right() < box("ListBox1").left());
    QVERIFY(box("t_titulo").bottom() < box("ListBox1").top());
}

void CDFormTest::openedAndClosedThroughTheFrame() {
    CDWindow w(kTwoArtists);
    // While the window is open both ways of opening it are disabled, and the program has just this
    // one child.
    QVERIFY(!FormPrincipal->CD1->isEnabled());
    QVERIFY(!FormPrincipal->BitBtn2->isEnabled());
    QCOMPARE(RunningProgram::children().size(), 1);
    // Centred in the frame's client area.
    const QRect client = FormPrincipal->mdiArea()->viewport()->rect();
    // Centred horizontally within one pixel, to allow for rounding when the sizes differ by an odd
    // number.
    QVERIFY(qAbs(w.form->subWindow()->geometry().center().x() - client.center().x()) <= 1);
    QVERIFY(w.close());
    QVERIFY(FormPrincipal->CD1->isEnabled());
    QVERIFY(FormPrincipal->BitBtn2->isEnabled());
    QVERIFY(RunningProgram::children().isEmpty());
    // A fresh window from the menu, set up anew.
    DataModule1->CD->Last();
    FormPrincipal->CD1->trigger();
    w.form = RunningProgram::child<TCDForm>();
    QVERIFY(w.form);
    QVERIFY(waitUntil([&] { return !w.button("BitBtn7")->isEnabled(); }));
    QCOMPARE(DataModule1->CDTitulo->AsString(), QStringLiteral("Alto"));
    QVERIFY(!FormPrincipal->BitBtn2->isEnabled());
}

void CDFormTest::setUpAtTheFirstPaintOnly() {
    const Collection collection{
        {"Zé", "Ana"}, {{"Ana", "Zeta"}, {"Ana", "alfa"}, {"Ana", "Meio"}}, {}, {}};
    CollectionFolder folder;
    RunningProgram program;
    QVERIFY(waitUntil([] { return RunningProgram::children().isEmpty(); }));
    store(collection);
    // Artista is moved off its first record so the set-up's own move is visible afterwards.
    DataModule1->Artista->Last();
    QApplication::setActiveWindow(FormPrincipal);

    QTest::mouseClick(FormPrincipal->BitBtn2, Qt::LeftButton);
    auto* form = RunningProgram::child<TCDForm>();
    QVERIFY(form);
    // Before its first paint the window is as designed.
    QVERIFY(form->findChild<QWidget*>(QStringLiteral("BitBtn7"))->isEnabled());
    QVERIFY(waitUntil(
        [&] { return !form->findChild<QWidget*>(QStringLiteral("BitBtn7"))->isEnabled(); }));
    // Set-up puts Artista back on Zé, its first stored record. It also puts CD on ititulo and its
    // first title, alfa, which comes before Meio and Zeta once case is ignored.
    QCOMPARE(DataModule1->ArtistaArtista->AsString(), QStringLiteral("Zé"));  // the table's order
    QCOMPARE(DataModule1->CD->IndexName(), QString(catalogue::index::ititulo));
    QCOMPARE(DataModule1->CDTitulo->AsString(), QStringLiteral("alfa"));
    // The set-up's move is on screen once the loop has come to rest after it.
    QVERIFY(window::displaysAtRest());
    QCOMPARE(form->findChild<QLineEdit*>(QStringLiteral("DBEdit1"))->text(),
             QStringLiteral("alfa"));
    QCOMPARE(focusedName(), QStringLiteral("DBEdit1"));

    // Later paints change nothing: not the insert going on, nor the artist's record, nor the
    // page shown.
    QTest::mouseClick(form->findChild<QAbstractButton*>(QStringLiteral("BitBtn5")), Qt::LeftButton);
    DataModule1->Artista->Last();
    auto* tabs = form->findChild<QTabWidget*>(QStringLiteral("PageControl1"));
    tabs->setCurrentIndex(1);
    for (int i = 0; i < 3; ++i) {
        form->subWindow()->repaint();
        QVERIFY(loopCameRound());
    }
    // None of the three repaints undid these changes: the page, the insert, the artist record, an
    // enabled "Gravar" and a disabled navigator all remain.
    QCOMPARE(tabs->currentIndex(), 1);
    QCOMPARE(DataModule1->CD->State(), TableState::Insert);
    QCOMPARE(DataModule1->ArtistaArtista->AsString(), QStringLiteral("Ana"));
    QVERIFY(form->findChild<QWidget*>(QStringLiteral("BitBtn7"))->isEnabled());
    QVERIFY(!form->findChild<QWidget*>(QStringLiteral("DBNavigator1"))->isEnabled());
}

void CDFormTest::buttonStates_data() {
    QTest::addColumn<QString>("actions");
    QTest::addColumn<QString>("buttons");  // navigator, Inserir, Editar, Apagar, Gravar, Cancela
    QTest::addColumn<TableState>("table");
    QTest::addColumn<QString>("focus");  // empty: not checked
    QTest::addColumn<QStringList>("boxes");
    // Button strings in the order of buttons(): browsing allows moving, inserting, editing and
    // deleting; inserting and editing allow only Gravar and Cancela, plus the other one of Inserir
    // or Editar.
    const QString browsing = QStringLiteral("111100"), inserting = QStringLiteral("010011"),
                  editing = QStringLiteral("001011");
    const QString title = QStringLiteral("DBEdit1");
    QTest::addRow("set-up") << "" << browsing << TableState::Browse << title << QStringList();
    QTest::addRow("Inserir") << "I" << inserting << TableState::Insert << title << QStringList();
    QTest::addRow("Editar") << "E" << editing << TableState::Edit << title << QStringList();
    QTest::addRow("Inserir, Cancela")
        << "I C" << browsing << TableState::Browse << "" << QStringList();
    QTest::addRow("Editar, Cancela")
        << "E C" << browsing << TableState::Browse << "" << QStringList();
    QTest::addRow("Editar, Gravar")
        << "E G" << browsing << TableState::Browse << "BitBtn5" << QStringList();
    QTest::addRow("Inserir, typed, Gravar")
        << "I t=Novo a=Bia G" << browsing << TableState::Browse << "BitBtn5" << QStringList();
    // A refused save shows "Operação Inválida." and leaves the table browsing with the focus back
    // in the title.
    QTest::addRow("Gravar without artist") << "I t=Novo G" << browsing << TableState::Browse
                                           << title << QStringList{"Operação Inválida."};
    QTest::addRow("Gravar without title")
        << "E t= G" << browsing << TableState::Browse << title << QStringList{"Operação Inválida."};
    // The answerer presses Escape on the confirmation, so the delete is cancelled and the window
    // keeps browsing.
    QTest::addRow("Apagar, cancelled")
        << "A" << browsing << TableState::Browse << title << QStringList{"Confirma exclusão?"};
    // A second press of the same button changes nothing: the table stays in the same state with
    // the same buttons.
    QTest::addRow("Inserir twice")
        << "I I" << inserting << TableState::Insert << title << QStringList();
    QTest::addRow("Editar twice") << "E E" << editing << TableState::Edit << title << QStringList();
    QTest::addRow("Inserir, Cancela, Editar")
        << "I C E" << editing << TableState::Edit << title << QStringList();
}

void CDFormTest::buttonStates() {
    QFETCH(QString, actions);
    QFETCH(QString, buttons);
    QFETCH(TableState, table);
    QFETCH(QString, focus);
    QFETCH(QStringList, boxes);
    CDWindow w(kTwoArtists);
    // Escape answers every box this test meets, including the delete confirmation.
    BoxAnswerer answerer(BoxAnswerer::pressKey(Qt::Key_Escape));
    w.act(actions);
    QCOMPARE(answerer.texts(), boxes);
    QCOMPARE(w.buttons(), buttons);
    QCOMPARE(DataModule1->CD->State(), table);
    if (!focus.isEmpty()) QCOMPARE(focusedName(), focus);
    // Turning to the songs and back leaves the page and the table as they were.
    w.turnTo(1);
    w.turnTo(0);
    QCOMPARE(w.buttons(), buttons);
    QCOMPARE(DataModule1->CD->State(), table);
    QCOMPARE(focusedName(), QStringLiteral("DBEdit1"));
}

void CDFormTest::enterWalksTheCdPageToGravar() {
    CDWindow w(kTwoArtists);
    BoxAnswerer answerer;
    // Browsing: Enter walks the fields and passes over the disabled "Gravar".
    QStringList walk;
    // Enter moves the focus down the tab order. DBEdit4 is followed by BitBtn7, which is disabled
    // while browsing, so the fifth Enter lands on BitBtn5.
    for (int i = 0; i < 5; ++i) {
        CDWindow::key(Qt::Key_Return);
        walk << focusedName();
    }
    QCOMPARE(walk, QStringList({"DBEdit5", "DBEdit2", "DBLookupComboBox1", "DBEdit4", "BitBtn5"}));
    CDWindow::key(Qt::Key_Return);  // presses "Inserir"
    QCOMPARE(DataModule1->CD->State(), TableState::Insert);
    // A new record starts with its flag at N before any field is typed.
    QCOMPARE(w.edit("DBEdit3")->text(), QStringLiteral("N"));  // before anything is typed
    QCOMPARE(focusedName(), QStringLiteral("DBEdit1"));

    CDWindow::type(QStringLiteral("Novo"));
    CDWindow::key(Qt::Key_Return);
    QCOMPARE(focusedName(), QStringLiteral("DBEdit5"));
    CDWindow::type(QStringLiteral("7"));
    CDWindow::key(Qt::Key_Return);
    QCOMPARE(focusedName(), QStringLiteral("DBEdit2"));
    // Through the mask this reads 31/02/24, which is not a date. The box appears and the focus
    // stays in the field.
    CDWindow::type(QStringLiteral("310224"));
    CDWindow::key(Qt::Key_Return);
    QCOMPARE(answerer.texts(), QStringList{"Data Inválida"});
    QCOMPARE(focusedName(), QStringLiteral("DBEdit2"));
    // 29/02/24 passes the check, and the focus moves on to the artist lookup.
    CDWindow::retype(QStringLiteral("290224"));
    CDWindow::key(Qt::Key_Return);
    QCOMPARE(focusedName(), QStringLiteral("DBLookupComboBox1"));
    // Two Down presses leave Bia, the second artist, in the lookup, as the stored record shows.
    CDWindow::key(Qt::Key_Down);
    CDWindow::key(Qt::Key_Down);
    CDWindow::key(Qt::Key_Return);
    QCOMPARE(focusedName(), QStringLiteral("DBEdit4"));
    CDWindow::type(QStringLiteral("Samba"));
    CDWindow::key(Qt::Key_Return);
    QCOMPARE(focusedName(), QStringLiteral("BitBtn7"));
    CDWindow::key(Qt::Key_Return);  // presses "Gravar"

    QCOMPARE(answerer.texts(), QStringList{"Data Inválida"});
    // The new CD is stored with every field typed and its flag still N, after the two records of
    // kTwoArtists.
    QCOMPARE(cds(), QStringList({"Ana|Alto|12|05/03/24|Rock|N", "Bia|Baixo||||N",
                                 "Bia|Novo|7|29/02/24|Samba|N"}));
    QCOMPARE(DataModule1->CD->State(), TableState::Browse);
    QCOMPARE(DataModule1->CDTitulo->AsString(), QStringLiteral("Novo"));  // stays current
    QCOMPARE(w.buttons(), QStringLiteral("111100"));
    // After the save the buttons are back to browsing and the focus is on "Inserir", ready for
    // another CD.
    QCOMPARE(focusedName(), QStringLiteral("BitBtn5"));
    // Saving a CD creates no songs.
    QVERIFY(songs().isEmpty());
}

void CDFormTest::saveNeedsArtistAndTitle_data() {
    QTest::addColumn<QString>("actions");
    QTest::addRow("new, no artist") << "I t=Novo G";
    QTest::addRow("new, no title") << "I a=Bia G";
    QTest::addRow("new, nothing") << "I G";
    QTest::addRow("edit, title cleared") << "E t= G";
}

void CDFormTest::saveNeedsArtistAndTitle() {
    QFETCH(QString, actions);
    CDWindow w(kTwoArtists);
    const QStringList before = cds();
    BoxAnswerer answerer;
    w.act(actions);
    QCOMPARE(answerer.texts(), QStringList{"Operação Inválida."});
    // Each refusal shows one box and leaves the file alone. The table is back on Alto, so the edit
    // that cleared the title is undone as well.
    QCOMPARE(cds(), before);
    QCOMPARE(DataModule1->CD->State(), TableState::Browse);
    QCOMPARE(DataModule1->CDTitulo->AsString(), QStringLiteral("Alto"));
    QCOMPARE(w.buttons(), QStringLiteral("111100"));
    QCOMPARE(focusedName(), QStringLiteral("DBEdit1"));
}

// A save the table refuses leaves the record pending, and the buttons say so: it can be put
// right and saved, or cancelled.
void CDFormTest::rejectedPostKeepsTheRecordPending() {
    CDWindow w(kTwoArtists);
    BoxAnswerer answerer;
    w.act(QStringLiteral("I t=Novo a=Ana"));
    // Home puts the cursor at the start of the masked field, so the six digits fill the day, month
    // and year.
    w.edit("DBEdit2")->setFocus();
    CDWindow::key(Qt::Key_Home);
    CDWindow::type(QStringLiteral("310297"));
    w.click("BitBtn7");  // leaving the date by the mouse skips the Enter check
    // The rejected save sends the focus back to the date field.
    QVERIFY(waitUntil([&] { return focusedName() == QLatin1String("DBEdit2"); }));
    QVERIFY(!answerer.texts().isEmpty());
    // The refusal may show more than one box, but every box must carry the table's message for
    // 31/02/97.
    for (const QString& text : answerer.texts())
        QCOMPARE(text, QStringLiteral("'31/02/97' is not a valid date."));
    // The record is still being inserted, with the insert buttons on, and the file still holds its
    // two records.
    QCOMPARE(DataModule1->CD->State(), TableState::Insert);
    QCOMPARE(w.buttons(), QStringLiteral("010011"));
    QCOMPARE(cds().size(), 2);

    CDWindow::retype(QStringLiteral("280297"));
    w.click("BitBtn7");
    // Once corrected, the same pending record saves with the number and style empty and the flag
    // N.
    QCOMPARE(cds().last(), QStringLiteral("Ana|Novo||28/02/97||N"));
    QCOMPARE(w.buttons(), QStringLiteral("111100"));
}

void CDFormTest::deleteACd_data() {
    QTest::addColumn<bool>("confirmed");
    QTest::addRow("confirmed") << true;
    QTest::addRow("cancelled") << false;
}

void CDFormTest::deleteACd() {
    QFETCH(bool, confirmed);
    // Ana/Alto is on loan (flag S, a loan to Rui) and has two songs. These let the test show the
    // delete touches only the CD.
    CDWindow w({{"Ana"},
                {{"Ana", "Alto", "S", "1"}, {"Ana", "Baixo", "N", "2"}},
                {{"Ana", "Alto", "Um"}, {"Ana", "Alto", "Dois"}},
                {{"Ana", "Alto", "", "Rui"}}});
    const QStringList songsBefore = songs(), loansBefore = loans();
    QString whileAsked;
    // Records the buttons while the confirmation is open, then accepts it with Return or refuses
    // it with Escape as the row asks.
    BoxAnswerer answerer([&](QMessageBox* box) {
        whileAsked = w.buttons();
        QTest::keyClick(box, confirmed ? Qt::Key_Return : Qt::Key_Escape);
    });
    w.click("BitBtn6");
    QCOMPARE(answerer.texts(), QStringList{"Confirma exclusão?"});
    QCOMPARE(answerer.seen().first().objectName, QStringLiteral("Confirma"));
    QCOMPARE(whileAsked, QStringLiteral("100100"));  // Inserir, Editar, Gravar, Cancela off
    if (confirmed) {
        // After a confirmed delete the next CD in title order, Baixo, becomes current.
        QCOMPARE(cds(), QStringList{"Ana|Baixo|2|||N"});
        QCOMPARE(DataModule1->CDTitulo->AsString(), QStringLiteral("Baixo"));  // the next one
    } else {
        QCOMPARE(cds(), QStringList({"Ana|Alto|1|||S", "Ana|Baixo|2|||N"}));
        QCOMPARE(DataModule1->CDTitulo->AsString(), QStringLiteral("Alto"));
    }
    // Nothing but the CD goes: its songs and its loan stay.
    QCOMPARE(songs(), songsBefore);
    QCOMPARE(loans(), loansBefore);
    QCOMPARE(w.buttons(), QStringLiteral("111100"));
    QCOMPARE(focusedName(), QStringLiteral("DBEdit1"));
}

void CDFormTest::deleteOnAnEmptyTable() {
    // Only an artist, no CDs, so there is nothing to delete.
    CDWindow w({{"Ana"}, {}, {}, {}});
    BoxAnswerer answerer;
    w.click("BitBtn6");
    // With no record, "Apagar" shows "Operação Inválida." and never asks for confirmation.
    QCOMPARE(answerer.texts(), QStringList{"Operação Inválida."});
    QCOMPARE(w.buttons(), QStringLiteral("111100"));
    QCOMPARE(focusedName(), QStringLiteral("DBEdit1"));
    QVERIFY(cds().isEmpty());
}

void CDFormTest::songTitleCascade_data() {
    QTest::addColumn<QString>("actions");
    QTest::addColumn<QStringList>("songsAfter");
    QTest::addColumn<bool>("cascaded");  // Musica left past its end in imusica
    // These four never change: different artist letters (Ána), a different artist (Bia), a
    // different title (Zebra) and an accented title (Álto).
    const QString others[] = {"Ána|Alto|Tres", "Bia|Alto|Quatro", "Ana|Zebra|Cinco",
                              "Ana|Álto|Seis"};
    // The two Ana/Alto songs come first, as they were stored, followed by the four that stay as
    // they are.
    const auto with = [&](const QString& one, const QString& two) {
        QStringList all{one, two};
        for (const QString& other : others) all << other;
        return all;
    };
    QTest::addRow("a new title reaches the songs, A to Z case ignored")
        << "E t=Baixo G" << with("Ana|Baixo|Um", "ana|Baixo|Dois") << true;
    QTest::addRow("an unchanged title rewrites their case")
        << "E G" << with("Ana|Alto|Um", "ana|Alto|Dois") << true;
    QTest::addRow("a changed artist is not carried")
        << "E a=Bia G" << with("Ana|Alto|Um", "ana|Alto|Dois") << true;
    QTest::addRow("an insert never cascades, even after Editar")
        << "E C I t=Novo a=Ana G" << with("Ana|Alto|Um", "ana|ALTO|Dois") << false;
    QTest::addRow("Editar pressed again keeps the title the songs have")
        << "E t=Baixo E G" << with("Ana|Baixo|Um", "ana|Baixo|Dois") << true;
    QTest::addRow("an edit saved by closing the window cascades")
        << "E t=Baixo close" << with("Ana|Baixo|Um", "ana|Baixo|Dois") << true;
}

void CDFormTest::songTitleCascade() {
    QFETCH(QString, actions);
    QFETCH(QStringList, songsAfter);
    QFETCH(bool, cascaded);
    CDWindow w({{"Ana", "Bia"},
                {{"Ana", "Alto"}, {"Bia", "Alto"}, {"Ana", "Zebra"}},
                {{"Ana", "Alto", "Um"},
                 {"ana", "ALTO", "Dois"},
                 {"Ána", "Alto", "Tres"},
                 {"Bia", "Alto", "Quatro"},
                 {"Ana", "Zebra", "Cinco"},
                 {"Ana", "Álto", "Seis"}},
                {}});
    // Musica starts on iartista at its first record. A cascade leaves it on imusica past its end,
    // and a save without a cascade leaves it as set here.
    DataModule1->Musica->SetIndexName(catalogue::index::iartista);
    DataModule1->Musica->First();
    // Every row edits the CD Ana/Alto, which is current after set-up.
    QCOMPARE(DataModule1->CDArtista->AsString() + DataModule1->CDTitulo->AsString(),
             QStringLiteral("AnaAlto"));
    BoxAnswerer answerer;
    w.act(actions);
    QVERIFY2(answerer.texts().isEmpty(), qPrintable(answerer.texts().join(", ")));
    QCOMPARE(songs(), songsAfter);
    QCOMPARE(DataModule1->Musica->IndexName(),
             cascaded ? QStringLiteral("imusica") : QStringLiteral("iartista"));
    QCOMPARE(DataModule1->Musica->Eof(), cascaded);
    // The close row has no window left to inspect.
    if (!w.form) return;
    // The saved CD's own songs are those the song page lists for it.
    w.turnTo(1);
    QStringList expected;
    // Only songs that match the CD exactly in case are expected. After "E t=Baixo G" the CD is
    // Ana/Baixo, so only Um is listed, since ana|Baixo|Dois differs in case.
    for (const QString& song : songsAfter) {
        const QStringList fields = song.split(QLatin1Char('|'));
        if (fields[0] == DataModule1->CDArtista->AsString() &&
            fields[1] == DataModule1->CDTitulo->AsString())
            expected << fields[2];
    }
    QCOMPARE(w.lines(), expected);
}

// A CD still pending when "Inserir" is pressed again or the window closes is stored only with
// its artist and title; one holding nothing but its flag goes without a word.
void CDFormTest::pendingCdLeftWithoutGravar_data() {
    QTest::addColumn<QString>("actions");
    QTest::addColumn<QStringList>("added");
    QTest::addColumn<QStringList>("boxes");
    const QStringList none, invalid{"Operação Inválida."};
    // Each way of leaving the pending CD gives the same three rows.
    for (const char* leave : {"close", "I"}) {
        const QString how =
            QString::fromLatin1(leave) == QLatin1String("I") ? "Inserir again" : "closed";
        const QLatin1String then(leave);
        // An untouched record is dropped silently. A title alone is refused with a box and not
        // stored. A title with an artist is stored with its other fields empty and the flag N.
        QTest::addRow("%s, untouched", qPrintable(how))
            << QStringLiteral("I %1").arg(then) << none << none;
        QTest::addRow("%s, title only", qPrintable(how))
            << QStringLiteral("I t=Novo %1").arg(then) << none << invalid;
        QTest::addRow("%s, title and artist", qPrintable(how))
            << QStringLiteral("I t=Novo a=Ana %1").arg(then) << QStringList{"Ana|Novo||||N"}
            << none;
    }
}

void CDFormTest::pendingCdLeftWithoutGravar() {
    QFETCH(QString, actions);
    QFETCH(QStringList, added);
    QFETCH(QStringList, boxes);
    CDWindow w(kTwoArtists);
    const QStringList before = cds();
    BoxAnswerer answerer;
    w.act(actions);
    QCOMPARE(answerer.texts(), boxes);
    QCOMPARE(cds(), before + added);
    // Without a window the actions ended with close. Otherwise "Inserir" was pressed again and a
    // fresh empty record is pending.
    if (w.form) {  // "Inserir" again: a new record is under way
        QCOMPARE(DataModule1->CD->State(), TableState::Insert);
        QCOMPARE(w.buttons(), QStringLiteral("010011"));
        QCOMPARE(w.edit("DBEdit1")->text(), QString());
    } else {
        QCOMPARE(DataModule1->CD->State(), TableState::Browse);
        QVERIFY(FormPrincipal->BitBtn2->isEnabled());
        QVERIFY(FormPrincipal->CD1->isEnabled());
    }
}

// Closing settles CD, Artista and Musica: what another window left pending with changes is
// stored, what it left untouched is dropped.
void CDFormTest::closeSettlesTheTables() {
    CDWindow w(kTwoArtists);
    // The changes go straight to the tables, as another window would leave them: an edited CD, an
    // appended artist and an appended song.
    DataModule1->CD->Edit();
    DataModule1->CDEstilo->SetAsString(QStringLiteral("Jazz"));
    DataModule1->Artista->Append();
    DataModule1->ArtistaArtista->SetAsString(QStringLiteral("Caio"));
    DataModule1->Musica->Append();
    DataModule1->MusicaArtista->SetAsString(QStringLiteral("Ana"));
    DataModule1->MusicaTitulo->SetAsString(QStringLiteral("Alto"));
    DataModule1->MusicaMusica->SetAsString(QStringLiteral("Tema"));
    QVERIFY(w.close());
    for (tables::Table* table : {DataModule1->CD, DataModule1->Artista, DataModule1->Musica})
        QCOMPARE(table->State(), TableState::Browse);
    // Each changed record is stored on close: the first CD with the style Jazz, Caio after Ana and
    // Bia, and the one song.
    QCOMPARE(cds().first(), QStringLiteral("Ana|Alto|12|05/03/24|Jazz|N"));
    QCOMPARE(records(QStringLiteral("Artista.DB"), {"artista"}),
             QStringList({"Ana", "Bia", "Caio"}));
    QCOMPARE(songs(), QStringList{"Ana|Alto|Tema"});

    w.open();
    // An appended record with nothing set is dropped on close, so the songs stay as before.
    DataModule1->Musica->Append();  // untouched
    QVERIFY(w.close());
    QCOMPARE(songs(), QStringList{"Ana|Alto|Tema"});
}

void CDFormTest::songPageFollowsTheCurrentCd() {
    CDWindow w({{"Ana", "Bia"},
                {{"Ana", "Alto"}, {"Bia", "Baixo"}, {"Ana", "Zebra"}},
                {{"Ana", "Alto", "Um"},
                 {"Bia", "Baixo", "Tres"},
                 {"Ana", "Alto", "Dois"},
                 {"ANA", "alto", "Outro"},
                 {"Ana", "Alto", "Quatro"}},
                {}});
    // The song page shows the current CD, Ana/Alto, first in title order.
    w.turnTo(1);
    QCOMPARE(w.edit("t_artista")->text(), QStringLiteral("Ana"));
    QCOMPARE(w.edit("t_titulo")->text(), QStringLiteral("Alto"));
    // Found ignoring case, listed while the case is the CD's: the record in other letters ends
    // the list.
    QCOMPARE(w.lines(), QStringList({"Um", "Dois"}));
    QCOMPARE(focusedName(), QStringLiteral("t_musica"));
    // Typed without being added. Turning away and back must clear it.
    CDWindow::type(QStringLiteral("rascunho"));

    w.turnTo(0);
    QCOMPARE(focusedName(), QStringLiteral("DBEdit1"));
    // Next follows title order Alto, Baixo, Zebra, so the CD becomes Bia/Baixo and the next press
    // makes it Ana/Zebra.
    w.navigate("Next");
    w.turnTo(1);
    QCOMPARE(w.edit("t_artista")->text(), QStringLiteral("Bia"));
    QCOMPARE(w.lines(), QStringList{"Tres"});
    QCOMPARE(w.edit("t_musica")->text(), QString());  // emptied by the turn

    w.turnTo(0);
    w.navigate("Next");
    w.turnTo(1);
    QCOMPARE(w.edit("t_titulo")->text(), QStringLiteral("Zebra"));
    // Ana/Zebra has no songs, so the list is empty rather than left over from Bia.
    QVERIFY(w.lines().isEmpty());
}

void CDFormTest::songChecksInOrder_data() {
    QTest::addColumn<bool>("withCds");
    QTest::addColumn<QString>("onCdPage");
    QTest::addColumn<QString>("song");
    QTest::addColumn<QString>("message");
    // The checks run in the order song, then artist, then title, and only the first one that fails
    // shows a message. With no song typed, the song message wins even when there is no CD either.
    QTest::addRow("everything empty: the song first") << false << ""
                                                      << ""
                                                      << "Campo MÚSICA deve estar preenchido";
    QTest::addRow("no CD: the artist") << false << ""
                                       << "Tema"
                                       << "Campo ARTISTA deve estar preenchido";
    QTest::addRow("a new CD without artist") << true << "I t=Novo"
                                             << "Tema"
                                             << "Campo ARTISTA deve estar preenchido";
    QTest::addRow("a new CD without title: the title last") << true << "I a=Ana"
                                                            << "Tema"
                                                            << "Campo TÍTULO deve estar preenchido";
    QTest::addRow("a CD but no song") << true << ""
                                      << ""
                                      << "Campo MÚSICA deve estar preenchido";
}

void CDFormTest::songChecksInOrder() {
    QFETCH(bool, withCds);
    QFETCH(QString, onCdPage);
    QFETCH(QString, song);
    QFETCH(QString, message);
    // Without CDs the collection holds one artist and nothing else, so the CD page has no artist
    // or title to offer.
    CDWindow w(withCds ? kTwoArtists : Collection{{"Ana"}, {}, {}, {}});
    w.act(onCdPage);
    w.turnTo(1);
    BoxAnswerer answerer;
    // Turning to the songs put the focus in t_musica, so the song is typed there.
    CDWindow::type(song);
    w.click("BitBtn8");
    QCOMPARE(answerer.texts(), QStringList{message});
    // A refused song is neither stored nor listed, and the focus goes back to the song field.
    QVERIFY(songs().isEmpty());
    QVERIFY(w.lines().isEmpty());
    QCOMPARE(focusedName(), QStringLiteral("t_musica"));
}

void CDFormTest::songsAddedAndDeleted() {
    CDWindow w(kTwoArtists);
    BoxAnswerer answerer;
    w.turnTo(1);
    QVERIFY(w.lines().isEmpty());
    // Enter goes to "Inserir", a second Enter adds the song; the same name twice is two songs.
    for (int i = 0; i < 2; ++i) {
        if (i == 0) CDWindow::type(QStringLiteral("Tema"));
        CDWindow::key(Qt::Key_Return);
        QCOMPARE(focusedName(), QStringLiteral("BitBtn8"));
        CDWindow::key(Qt::Key_Return);
        QCOMPARE(focusedName(), QStringLiteral("t_musica"));
        QCOMPARE(w.edit("t_musica")->text(), QStringLiteral("Tema"));
        QCOMPARE(w.edit("t_musica")->selectedText(), QStringLiteral("Tema"));
    }
    // Typing replaces the selected Tema, so Outro is added as the third song.
    CDWindow::type(QStringLiteral("Outro"));  // replaces the selected name
    CDWindow::key(Qt::Key_Return);
    CDWindow::key(Qt::Key_Return);
    QCOMPARE(songs(), QStringList({"Ana|Alto|Tema", "Ana|Alto|Tema", "Ana|Alto|Outro"}));
    QCOMPARE(w.lines(), QStringList({"Tema", "Tema", "Outro"}));

    // "Apagar" with no line selected does nothing; with one, deletes at once one record and
    // that line.
    w.click("BitBtn3");
    QCOMPARE(songs().size(), 3);
    QListWidget* list = w.list();
    // Selects the second line, the second Tema. Its record goes and the first Tema stays.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                      list->visualItemRect(list->item(1)).center());
    w.click("BitBtn3");
    QCOMPARE(songs(), QStringList({"Ana|Alto|Tema", "Ana|Alto|Outro"}));
    QCOMPARE(w.lines(), QStringList({"Tema", "Outro"}));
    QCOMPARE(focusedName(), QStringLiteral("t_musica"));

    // A line whose song another window has deleted meanwhile is left alone, silently.
    DataModule1->Musica->SetIndexName(catalogue::index::imusica);
    QVERIFY(DataModule1->Musica->FindKey({QStringLiteral("Outro")}));
    DataModule1->Musica->Delete();
    list->setCurrentRow(1);
    // The stale line is kept, no box appears and the file keeps only Tema.
    w.click("BitBtn3");
    QCOMPARE(w.lines(), QStringList({"Tema", "Outro"}));
    QCOMPARE(songs(), QStringList{"Ana|Alto|Tema"});
    QVERIFY(answerer.texts().isEmpty());
}

// The index finds the names of a line ignoring case; the song deleted is the one the line
// shows, not one whose name differs from it only in letter case.
void CDFormTest::songDeleteTakesTheRecordOfItsLine() {
    CDWindow w(
        {{"Ana"}, {{"Ana", "Alto"}}, {{"Ana", "Alto", "TEMA"}, {"Ana", "Alto", "Tema"}}, {}});
    w.turnTo(1);
    QCOMPARE(w.lines(), QStringList({"TEMA", "Tema"}));
    // Row 1 is Tema. TEMA, which differs only in case, must survive.
    w.list()->setCurrentRow(1);
    w.click("BitBtn3");
    QCOMPARE(songs(), QStringList{"Ana|Alto|TEMA"});
    QCOMPARE(w.lines(), QStringList{"TEMA"});
}

void CDFormTest::alphabeticalOrder() {
    // Normal order lists the songs as stored.
    const QStringList stored = {"Zebra", "água", "Beta", "Éter", "abc"};
    Collection collection{{"Ana"}, {{"Ana", "Alto"}}, {}, {}};
    for (const QString& song : stored) collection.songs << QStringList{"Ana", "Alto", song};
    CDWindow w(collection);
    w.turnTo(1);
    QCOMPARE(w.lines(), stored);

    w.click("RadioButton2");
    const QStringList sorted = {"abc", "água", "Beta", "Éter", "Zebra"};
    QCOMPARE(w.lines(), sorted);
    QCOMPARE(focusedName(), QStringLiteral("t_musica"));
    QStringList plain = sorted;
    // A plain sort compares UTF-16 code units and gives Beta, Zebra, abc, Éter, água. Capitals
    // come before small letters and accented letters come last.
    plain.sort();  // what a plain text comparison would give instead
    QVERIFY(plain != sorted);

    // Songs added later take their place in the same order, after the equal ones.
    for (const char* song : {"avião", "ÁGUA"}) {
        CDWindow::retype(QString::fromUtf8(song));
        w.click("BitBtn8");
    }
    const QStringList withNew = {"abc", "água", "ÁGUA", "avião", "Beta", "Éter", "Zebra"};
    QCOMPARE(w.lines(), withNew);
    // Each neighbouring pair is in order by the same comparison the tables use.
    for (qsizetype i = 1; i < withNew.size(); ++i)
        QVERIFY(tables::compareText(withNew[i - 1], withNew[i]) <= 0);

    // The choice holds across the pages: the refill is sorted too.
    w.turnTo(0);
    w.turnTo(1);
    QVERIFY(w.get<QRadioButton>("RadioButton2")->isChecked());
    QCOMPARE(w.lines(), withNew);

    w.click("RadioButton1");
    // Back in Normal order the list is the stored order again, with the two new songs in the order
    // they were added.
    QCOMPARE(w.lines(), stored + QStringList({"avião", "ÁGUA"}));
}

int main(int argc, char** argv) {
    // A hand-written main gives the tests a common::Application instead of the plain application
    // object that QTEST_MAIN would create.
    common::Application app(argc, argv);
    CDFormTest test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_cdform.moc"
