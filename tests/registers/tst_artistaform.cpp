// The artist window, opened through the frame and driven by its controls' names with the mouse
// and the keyboard: its design, the buttons in each state, saving with the rename cascade,
// deleting with its cascade, the settling on close and the Enter key.
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <deque>

#include "app/appfixture.h"
#include "common/errorreport.h"
#include "platform/controls/dbedit.h"
#include "platform/controls/dbnavigator.h"
#include "platform/tables/table.h"
#include "registers/artistaform.h"
#include "support/childwindow.h"

using tables::TableState;

namespace {

// Each field of every record of a table file, in the order the records were stored, read
// through a table object of its own so that the windows' cursors stay where they are.
QStringList records(const char* file) {
    tables::Table table;
    table.SetTableName(QLatin1String(file));
    table.Open();
    QStringList rows;
    for (table.First(); !table.Eof(); table.Next()) {
        QStringList fields;
        for (tables::Field* field : table.Fields()) fields << field->AsString();
        rows << fields.join(QLatin1Char('|'));
    }
    return rows;
}

// The artist of every record of a table file, in the order they were stored.
QString artists(const char* file) {
    tables::Table table;
    table.SetTableName(QLatin1String(file));
    table.Open();
    QStringList names;
    for (table.First(); !table.Eof(); table.Next())
        names << table.FieldByName(QStringLiteral("artista")).AsString();
    return names.join(QLatin1Char(','));
}

QString tableState(TableState state) {
    switch (state) {
        case TableState::Browse:
            return QStringLiteral("browse");
        case TableState::Edit:
            return QStringLiteral("edit");
        case TableState::Insert:
            return QStringLiteral("insert");
        case TableState::SetKey:
            return QStringLiteral("setkey");
        case TableState::Inactive:
            break;
    }
    return QStringLiteral("inactive");
}

// The program on a collection, with the artist window opened by its tool-bar button; every
// box is answered as the next answer says (Enter when none is queued) and noted.
class ArtistWindow {
  public:
    enum class Answer { Enter, Escape, CancelButton };

    // The collection is stored before the window opens.
    explicit ArtistWindow(const Collection& collection)
        : boxes_([this](QMessageBox* box) { answer(box); }) {
        QVERIFY(waitUntil([] { return RunningProgram::children().isEmpty(); }));  // the rebuild
        store(collection);
        open();
    }

    void open() {
        QTest::mouseClick(FormPrincipal->BitBtn1, Qt::LeftButton);
        form = RunningProgram::child<TArtistaForm>();
        QVERIFY(form);
        QVERIFY(waitUntil(
            [this] { return FormPrincipal->mdiArea()->activeSubWindow() == form->subWindow(); }));
        rest();
        edit = control<controls::DBEdit>("DBEdit1");
        navigator = control<controls::DBNavigator>("DBNavigator1");
    }

    void close() {
        QPointer<TArtistaForm> closing = form;
        form->subWindow()->close();
        QVERIFY(waitUntil([&] { return closing.isNull(); }));
        form = nullptr;
    }

    template <class T>
    T* control(const char* name) const {
        T* found = form->findChild<T*>(QLatin1String(name));
        if (!found) qWarning("no control %s", name);
        return found;
    }

    static const char* buttonNamed(const QString& caption) {
        static const QMap<QString, const char*> names = {{"Inserir", "BitBtn5"},
                                                         {"Editar", "BitBtn2"},
                                                         {"Apagar", "BitBtn6"},
                                                         {"Gravar", "BitBtn7"},
                                                         {"Cancela", "BitBtn1"}};
        return names.value(caption);
    }

    void click(const QString& caption) {
        QPushButton* button = control<QPushButton>(buttonNamed(caption));
        QVERIFY2(button && button->isEnabled(), qPrintable(caption));
        QTest::mouseClick(button, Qt::LeftButton);
        rest();
    }

    void navigate(const char* name) {
        QTest::mouseClick(navigator->findChild<QAbstractButton*>(QLatin1String(name)),
                          Qt::LeftButton);
        rest();
    }

    // Bound controls show the table's moves once the handler has returned and the loop has come
    // to rest: what the user sees after an action.
    static void rest() { window::atRest(); }

    // Replaces what the field shows by `text`, as the user does.
    void type(const QString& text) {
        QCOMPARE(QApplication::focusWidget(), edit);
        QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
        if (text.isEmpty()) QTest::keyClick(edit, Qt::Key_Backspace);
        QTest::keyClicks(edit, text);
    }

    // One step of a scenario: a button's caption (with ":escape" or ":cancel" for how its
    // question is answered), "type:TEXT", a navigator button, "Enter", or "settle" (another
    // window settling the table Artista, as a CD window does when it closes).
    void actOnce(const QString& step) {
        if (step.startsWith(QLatin1String("type:"))) {
            type(step.mid(5));
        } else if (step == QLatin1String("Enter")) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        } else if (step == QLatin1String("settle")) {
            DataModule1->Artista->SetKey();
            DataModule1->Artista->Post();
        } else if (QStringList{"First", "Prior", "Next", "Last"}.contains(step)) {
            navigate(qPrintable(step));
        } else {
            const QString caption = step.section(QLatin1Char(':'), 0, 0);
            const QString how = step.section(QLatin1Char(':'), 1);
            if (how == QLatin1String("escape")) answers_.push_back(Answer::Escape);
            if (how == QLatin1String("cancel")) answers_.push_back(Answer::CancelButton);
            click(caption);
        }
    }

    void act(const QStringList& steps) {
        for (const QString& step : steps) {
            const qsizetype boxesBefore = boxes_.seen().size();
            actOnce(step);
            if (QTest::currentTestFailed()) return;
            // The offscreen platform does not give the frame back its activation once a box
            // has closed, as a desktop does.
            if (boxes_.seen().size() > boxesBefore) {
                QVERIFY(waitUntil([] { return QApplication::activeModalWidget() == nullptr; }));
                FormPrincipal->activateWindow();
                QVERIFY(QTest::qWaitForWindowActive(FormPrincipal));
            }
        }
    }

    // Enabled (1) or not (0): the navigator, "Inserir", "Editar", "Apagar", "Gravar", "Cancela".
    QString buttons() const {
        QString state;
        for (const char* name :
             {"DBNavigator1", "BitBtn5", "BitBtn2", "BitBtn6", "BitBtn7", "BitBtn1"})
            state += control<QWidget>(name)->isEnabled() ? QLatin1Char('1') : QLatin1Char('0');
        return state;
    }

    // Enabled (1) or not (0): the navigator's First, Prior, Next and Last.
    QString arrows() const {
        QString state;
        for (const char* name : {"First", "Prior", "Next", "Last"})
            state += navigator->findChild<QAbstractButton*>(QLatin1String(name))->isEnabled()
                         ? QLatin1Char('1')
                         : QLatin1Char('0');
        return state;
    }

    static QString focus() {
        QWidget* focused = QApplication::focusWidget();
        return focused ? focused->objectName() : QString();
    }

    QStringList boxTexts() const { return boxes_.texts(); }
    const QList<SeenBox>& boxes() const { return boxes_.seen(); }
    // The buttons as they stood while each question was open.
    const QStringList& buttonsWhileAsked() const { return whileAsked_; }

    CollectionFolder folder;
    RunningProgram program;
    TArtistaForm* form = nullptr;
    controls::DBEdit* edit = nullptr;
    controls::DBNavigator* navigator = nullptr;

  private:
    void answer(QMessageBox* box) {
        if (form) whileAsked_ << buttons();
        const Answer how = answers_.empty() ? Answer::Enter : answers_.front();
        if (!answers_.empty()) answers_.pop_front();
        switch (how) {
            case Answer::Enter:
                QTest::keyClick(box, Qt::Key_Return);
                break;
            case Answer::Escape:
                QTest::keyClick(box, Qt::Key_Escape);
                break;
            case Answer::CancelButton:
                box->button(QMessageBox::Cancel)->click();
                break;
        }
    }

    std::deque<Answer> answers_;
    QStringList whileAsked_;
    BoxAnswerer boxes_;
};

// Three artists, their CDs and songs under names that differ in letter case and in accents, the
// CDs of Bia next to one another in title order and her songs in song-name order, and a loan
// of one of ana's CDs.
const Collection kCollection = {
    {"ana", "Bia", "élis"},
    {{"ana", "Zebra", "S"},
     {"ANA", "Alto", "N"},
     {"Ána", "Meio", "N"},
     {"Bia", "Beta", "N"},
     {"élis", "Um", "N"},
     {"Élis", "Dois", "N"},
     {"aNa", "Zz", "N"},
     {"anabel", "Alfa", "N"},
     {"Bia", "Beta 2", "N"},
     {"Bia", "Beta 3", "N"}},
    {{"ana", "Zebra", "Um"},
     {"ANA", "Alto", "Dois"},
     {"Ána", "Meio", "Três"},
     {"élis", "Um", "Quatro"},
     {"Élis", "Dois", "Cinco"},
     {"Bia", "Beta", "Seis"},
     {"Bia", "Beta 2", "Sete"}},
    {{"ana", "Zebra", "", "Rui"}, {"élis", "Um", "", "Rui"}},
};
const char kCds[] = "ana,ANA,Ána,Bia,élis,Élis,aNa,anabel,Bia,Bia";
const char kSongs[] = "ana,ANA,Ána,élis,Élis,Bia,Bia";

}  // namespace

class ArtistaFormTest : public QObject {
    Q_OBJECT
  private slots:
    void opensOnceThroughTheFrameAndCloses();
    void designOfTheWindow();
    void browsesInAlphabeticalOrder();
    void stateAfterEachAction_data();
    void stateAfterEachAction();
    void whatEachScenarioStores_data();
    void whatEachScenarioStores();
    void deleteAsksAndLeavesTheWalksAtTheirEnd();
    void renameLeavesTheWalksAtTheirEnd();
    void closingSettlesWithoutTheChecks_data();
    void closingSettlesWithoutTheChecks();
    void refusedPostKeepsTheEntry();
    void enterWalksToGravarAndPressesIt();
};

void ArtistaFormTest::opensOnceThroughTheFrameAndCloses() {
    ArtistWindow window({{"ana"}, {}, {}, {}});
    QCOMPARE(window.form->objectName(), QStringLiteral("ArtistaForm"));
    QCOMPARE(RunningProgram::children().size(), 1);
    QVERIFY(!FormPrincipal->Artista1->isEnabled());
    QVERIFY(!FormPrincipal->BitBtn1->isEnabled());
    window.close();
    QVERIFY(RunningProgram::children().isEmpty());
    QVERIFY(FormPrincipal->Artista1->isEnabled());
    QVERIFY(FormPrincipal->BitBtn1->isEnabled());
    // The menu item opens a fresh window, in its design state.
    FormPrincipal->Artista1->trigger();
    window.form = RunningProgram::child<TArtistaForm>();
    QVERIFY(window.form);
    QCOMPARE(window.buttons(), QStringLiteral("111100"));
    QVERIFY(!FormPrincipal->BitBtn1->isEnabled());
}

void ArtistaFormTest::designOfTheWindow() {
    ArtistWindow window({{"ana"}, {}, {}, {}});
    TArtistaForm* form = window.form;
    QMdiSubWindow* sub = form->subWindow();
    QCOMPARE(sub->windowTitle(), QStringLiteral("Artista"));
    QCOMPARE(form->size(), QSize(333, 100));
    QCOMPARE(form->font().family(), QStringLiteral("MS Sans Serif"));
    QVERIFY(sub->windowFlags() & Qt::WindowMinimizeButtonHint);
    QVERIFY(!(sub->windowFlags() & Qt::WindowMaximizeButtonHint));
    const QRect area = FormPrincipal->mdiArea()->viewport()->rect();
    QVERIFY(qAbs(sub->geometry().center().x() - area.center().x()) <= 1);
    QVERIFY(qAbs(sub->geometry().center().y() - area.center().y()) <= 1);

    auto* label = window.control<QLabel>("Label2");
    QCOMPARE(label->text(), QStringLiteral("Artista"));
    QCOMPARE(label->buddy(), window.edit);
    QCOMPARE(window.edit->DataSource(), DataModule1->ArtistaSource);
    QCOMPARE(window.edit->field(), DataModule1->ArtistaArtista);
    QCOMPARE(window.edit->maxLength(), 40);
    QCOMPARE(window.navigator->DataSource(), DataModule1->ArtistaSource);
    QStringList arrows;
    for (QAbstractButton* arrow : window.navigator->findChildren<QAbstractButton*>())
        arrows << arrow->objectName();
    QCOMPARE(arrows, (QStringList{"First", "Prior", "Next", "Last"}));

    // Every control inside the client area; label and field in one row, the navigator under
    // the field, the five buttons in one row at the bottom, none cutting its caption.
    const QRect client = form->rect();
    for (QWidget* control : form->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        QVERIFY2(client.contains(control->geometry()), qPrintable(control->objectName()));
    const QRect field = window.edit->geometry();
    QVERIFY(qAbs(label->geometry().center().y() - field.center().y()) <= 2);
    QVERIFY(label->geometry().right() < field.left());
    QVERIFY(window.navigator->y() > field.bottom());
    QCOMPARE(window.navigator->x(), field.x());
    int left = -1;
    for (const char* caption : {"Inserir", "Editar", "Apagar", "Gravar", "Cancela"}) {
        auto* button =
            window.control<QPushButton>(ArtistWindow::buttonNamed(QLatin1String(caption)));
        QCOMPARE(button->text(), QString::fromLatin1(caption));
        QVERIFY(!button->icon().isNull());
        QVERIFY2(button->autoDefault(), caption);  // Enter presses it
        QVERIFY2(button->x() > left, caption);
        QCOMPARE(button->y(), window.control<QWidget>("BitBtn5")->y());
        QVERIFY(button->y() > window.navigator->geometry().bottom());
        // Room for the glyph, the caption and the frame, as the style draws them.
        const int frame =
            button->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, button) +
            button->style()->pixelMetric(QStyle::PM_ButtonDefaultIndicator, nullptr, button);
        const int needed = button->iconSize().width() + 4 +
                           button->fontMetrics().horizontalAdvance(button->text()) + 2 * frame;
        QVERIFY2(needed <= button->width(),
                 qPrintable(QStringLiteral("%1 needs %2").arg(caption).arg(needed)));
        left = button->geometry().right();
    }

    // The tab order: the navigator, the field, then "Gravar", "Inserir", "Apagar", "Cancela"
    // and "Editar".
    QStringList stops;
    for (QWidget* w = form->nextInFocusChain(); w != form; w = w->nextInFocusChain())
        if (form->isAncestorOf(w) && (w->focusPolicy() & Qt::TabFocus)) stops << w->objectName();
    QCOMPARE(stops, (QStringList{"First", "Prior", "Next", "Last", "DBEdit1", "BitBtn7", "BitBtn5",
                                 "BitBtn6", "BitBtn1", "BitBtn2"}));
}

void ArtistaFormTest::browsesInAlphabeticalOrder() {
    ArtistWindow window({{"bia", "Carlos", "Ana", "élis", "Eva"}, {}, {}, {}});
    QCOMPARE(DataModule1->Artista->IndexName(), QString(catalogue::index::iartista));
    QCOMPARE(window.edit->text(), QStringLiteral("Ana"));
    QCOMPARE(window.arrows(), QStringLiteral("0011"));  // on the first record
    QStringList shown{window.edit->text()};
    for (int i = 0; i < 4; ++i) {
        window.navigate("Next");
        shown << window.edit->text();
    }
    // Letter case is ignored, accents only tell apart names equal without them.
    QCOMPARE(shown, (QStringList{"Ana", "bia", "Carlos", "élis", "Eva"}));
    window.navigate("First");
    QCOMPARE(window.edit->text(), QStringLiteral("Ana"));
    // Browsing, the field takes no typing.
    QTest::mouseClick(window.edit, Qt::LeftButton);
    QTest::keyClicks(window.edit, QStringLiteral("x"));
    QCOMPARE(window.edit->text(), QStringLiteral("Ana"));
    QCOMPARE(DataModule1->Artista->State(), TableState::Browse);
}

void ArtistaFormTest::stateAfterEachAction_data() {
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QString>("buttons");  // navigator, Inserir, Editar, Apagar, Gravar, Cancela
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("focus");
    QTest::addColumn<QString>("stored");  // the artists in the file afterwards
    QTest::addColumn<QStringList>("boxes");

    const QStringList none;
    const QString browsing = "111100", inserting = "010011", editing = "001011";
    QTest::newRow("shown") << none << browsing << "browse"
                           << ""
                           << "ana,Bia" << none;
    QTest::newRow("Inserir") << QStringList{"Inserir"} << inserting << "insert"
                             << "DBEdit1"
                             << "ana,Bia" << none;
    QTest::newRow("Inserir again posts what was typed")
        << QStringList{"Inserir", "type:Caio", "Inserir"} << inserting << "insert"
        << "DBEdit1"
        << "ana,Bia,Caio" << none;
    QTest::newRow("Inserir again drops an untouched record")
        << QStringList{"Inserir", "Inserir"} << inserting << "insert"
        << "DBEdit1"
        << "ana,Bia" << none;
    QTest::newRow("Editar") << QStringList{"Editar"} << editing << "edit"
                            << "DBEdit1"
                            << "ana,Bia" << none;
    QTest::newRow("Editar again") << QStringList{"Editar", "type:Ana Maria", "Editar"} << editing
                                  << "edit"
                                  << "DBEdit1"
                                  << "ana,Bia" << none;
    QTest::newRow("Cancela an insert")
        << QStringList{"Inserir", "type:Caio", "Cancela"} << browsing << "browse"
        << "DBEdit1"
        << "ana,Bia" << none;
    QTest::newRow("Cancela an edit")
        << QStringList{"Editar", "type:Ana Maria", "Cancela"} << browsing << "browse"
        << "DBEdit1"
        << "ana,Bia" << none;
    QTest::newRow("Gravar an insert")
        << QStringList{"Inserir", "type:Caio", "Gravar"} << browsing << "browse"
        << "BitBtn5"
        << "ana,Bia,Caio" << none;
    QTest::newRow("Gravar an edit")
        << QStringList{"Editar", "type:Ana Maria", "Gravar"} << browsing << "browse"
        << "BitBtn5"
        << "Ana Maria,Bia" << none;
    QTest::newRow("Gravar an empty insert")
        << QStringList{"Inserir", "Gravar"} << browsing << "browse"
        << "DBEdit1"
        << "ana,Bia" << QStringList{"Operação Inválida"};
    QTest::newRow("Gravar an edit with the name cleared")
        << QStringList{"Editar", "type:", "Gravar"} << browsing << "browse"
        << "DBEdit1"
        << "ana,Bia" << QStringList{"Operação Inválida"};
    QTest::newRow("Apagar confirmed") << QStringList{"Apagar"} << browsing << "browse"
                                      << "DBEdit1"
                                      << "Bia" << QStringList{"Confirma exclusão?"};
    QTest::newRow("Apagar cancelled") << QStringList{"Apagar:cancel"} << browsing << "browse"
                                      << "DBEdit1"
                                      << "ana,Bia" << QStringList{"Confirma exclusão?"};
    QTest::newRow("Apagar on an empty table")
        << QStringList{"Apagar", "Apagar", "Apagar"} << browsing << "browse"
        << "DBEdit1"
        << "" << QStringList{"Confirma exclusão?", "Confirma exclusão?", "Operação Inválida"};
    QTest::newRow("Editar on an empty table starts a new record")
        << QStringList{"Apagar", "Apagar", "Editar", "type:Caio", "Gravar"} << browsing << "browse"
        << "BitBtn5"
        << "Caio" << QStringList{"Confirma exclusão?", "Confirma exclusão?"};
}

void ArtistaFormTest::stateAfterEachAction() {
    QFETCH(QStringList, steps);
    QFETCH(QString, buttons);
    QFETCH(QString, table);
    QFETCH(QString, focus);
    QFETCH(QString, stored);
    QFETCH(QStringList, boxes);
    ArtistWindow window({{"ana", "Bia"}, {}, {}, {}});
    window.act(steps);
    QCOMPARE(window.buttons(), buttons);
    QCOMPARE(tableState(DataModule1->Artista->State()), table);
    if (!focus.isEmpty()) QCOMPARE(ArtistWindow::focus(), focus);
    QCOMPARE(artists("Artista.DB"), stored);
    QCOMPARE(window.boxTexts(), boxes);
    for (const SeenBox& box : window.boxes()) {
        if (box.objectName == QLatin1String("Mensagem")) {
            QCOMPARE(box.caption, QStringLiteral("Sonorelo"));
            QCOMPARE(box.icon, QMessageBox::NoIcon);
        } else {
            QCOMPARE(box.objectName, QStringLiteral("Confirma"));
            QCOMPARE(box.caption, QStringLiteral("ATENÇÃO"));
        }
    }
}

void ArtistaFormTest::whatEachScenarioStores_data() {
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QString>("artistas");  // the artists stored, in the order they were stored
    QTest::addColumn<QString>("cds");       // the artist of each CD
    QTest::addColumn<QString>("songs");     // the artist of each song
    QTest::addColumn<QStringList>("boxes");

    const QStringList none;
    const QStringList asked{"Confirma exclusão?"};
    const QString unchanged = "ana,Bia,élis";
    // Renames: the CDs and songs whose artist equals the old name but for the case of A to Z.
    QTest::newRow("rename") << QStringList{"Editar", "type:Ana Maria", "Gravar"}
                            << "Ana Maria,Bia,élis"
                            << "Ana Maria,Ana Maria,Ána,Bia,élis,Élis,Ana Maria,anabel,Bia,Bia"
                            << "Ana Maria,Ana Maria,Ána,élis,Élis,Bia,Bia" << none;
    QTest::newRow("rename in letter case only")
        << QStringList{"Editar", "type:Ana", "Gravar"} << "Ana,Bia,élis"
        << "Ana,Ana,Ána,Bia,élis,Élis,Ana,anabel,Bia,Bia"
        << "Ana,Ana,Ána,élis,Élis,Bia,Bia" << none;
    QTest::newRow("rename of a name with an accented small letter")
        << QStringList{"Last", "Editar", "type:Elis", "Gravar"} << "ana,Bia,Elis"
        << "ana,ANA,Ána,Bia,Elis,Élis,aNa,anabel,Bia,Bia"
        << "ana,ANA,Ána,Elis,Élis,Bia,Bia" << none;
    QTest::newRow("rename from the keyboard")
        << QStringList{"Editar", "type:Ana Maria", "Enter", "Enter"} << "Ana Maria,Bia,élis"
        << "Ana Maria,Ana Maria,Ána,Bia,élis,Élis,Ana Maria,anabel,Bia,Bia"
        << "Ana Maria,Ana Maria,Ána,élis,Élis,Bia,Bia" << none;
    QTest::newRow("Editar pressed twice renames from the name before the edit")
        << QStringList{"Editar", "type:Ana Maria", "Editar", "Gravar"} << "Ana Maria,Bia,élis"
        << "Ana Maria,Ana Maria,Ána,Bia,élis,Élis,Ana Maria,anabel,Bia,Bia"
        << "Ana Maria,Ana Maria,Ána,élis,Élis,Bia,Bia" << none;
    QTest::newRow("an edit settled by another window still renames")
        << QStringList{"Editar", "type:Ana Maria", "settle", "Gravar"} << "Ana Maria,Bia,élis"
        << "Ana Maria,Ana Maria,Ána,Bia,élis,Élis,Ana Maria,anabel,Bia,Bia"
        << "Ana Maria,Ana Maria,Ána,élis,Élis,Bia,Bia" << none;
    // Saves that rename nothing.
    QTest::newRow("Editar and Gravar without a change")
        << QStringList{"Editar", "Gravar"} << unchanged << kCds << kSongs << none;
    QTest::newRow("the same name typed again")
        << QStringList{"Editar", "type:ana", "Gravar"} << unchanged << kCds << kSongs << none;
    QTest::newRow("Gravar with the name cleared")
        << QStringList{"Editar", "type:", "Gravar"} << unchanged << kCds << kSongs
        << QStringList{"Operação Inválida"};
    QTest::newRow("an insert after Editar")
        << QStringList{"Editar", "Cancela", "Inserir", "type:Zeca", "Gravar"} << "ana,Bia,élis,Zeca"
        << kCds << kSongs << none;
    QTest::newRow("an insert after a cancelled Apagar")
        << QStringList{"Apagar:cancel", "Inserir", "type:Zeca", "Gravar"} << "ana,Bia,élis,Zeca"
        << kCds << kSongs << asked;
    QTest::newRow("an insert after Editar settled by another window")
        << QStringList{"Editar", "Cancela", "Inserir", "type:Zeca", "settle", "Gravar"}
        << "ana,Bia,élis,Zeca" << kCds << kSongs << none;
    QTest::newRow("an insert posted by Inserir after an edit")
        << QStringList{"Editar", "Gravar", "Inserir", "type:Zeca", "Inserir", "type:Yara", "Gravar"}
        << "ana,Bia,élis,Zeca,Yara" << kCds << kSongs << none;
    // Deletes: the artist, and the CDs and songs whose artist equals it but for the case of A to Z.
    QTest::newRow("delete") << QStringList{"Apagar"} << "Bia,élis"
                            << "Ána,Bia,élis,Élis,anabel,Bia,Bia"
                            << "Ána,élis,Élis,Bia,Bia" << asked;
    QTest::newRow("delete of records next to one another")
        << QStringList{"Next", "Apagar"} << "ana,élis"
        << "ana,ANA,Ána,élis,Élis,aNa,anabel"
        << "ana,ANA,Ána,élis,Élis" << asked;
    QTest::newRow("delete keeps an accented capital") << QStringList{"Last", "Apagar"} << "ana,Bia"
                                                      << "ana,ANA,Ána,Bia,Élis,aNa,anabel,Bia,Bia"
                                                      << "ana,ANA,Ána,Élis,Bia,Bia" << asked;
    QTest::newRow("Apagar answered with Cancelar")
        << QStringList{"Apagar:cancel"} << unchanged << kCds << kSongs << asked;
    QTest::newRow("Apagar answered with Esc")
        << QStringList{"Apagar:escape"} << unchanged << kCds << kSongs << asked;
}

void ArtistaFormTest::whatEachScenarioStores() {
    QFETCH(QStringList, steps);
    QFETCH(QString, artistas);
    QFETCH(QString, cds);
    QFETCH(QString, songs);
    QFETCH(QStringList, boxes);
    ArtistWindow window(kCollection);
    const QStringList loans = records("Retirada.DB");
    window.act(steps);
    QCOMPARE(window.boxTexts(), boxes);
    QCOMPARE(artists("Artista.DB"), artistas);
    QCOMPARE(artists("CD.db"), cds);
    QCOMPARE(artists("Musica.db"), songs);
    QCOMPARE(records("Retirada.DB"), loans);  // never touched
    // Nothing is left pending: all of it is in the files once the program has ended.
    Program::shutdown();
    QCOMPARE(artists("CD.db"), cds);
    QCOMPARE(artists("Musica.db"), songs);
}

void ArtistaFormTest::deleteAsksAndLeavesTheWalksAtTheirEnd() {
    ArtistWindow window(kCollection);
    window.act({"Next", "Apagar"});
    QCOMPARE(window.boxes().size(), 1);
    const SeenBox& asked = window.boxes().front();
    QCOMPARE(asked.objectName, QStringLiteral("Confirma"));
    QCOMPARE(asked.caption, QStringLiteral("ATENÇÃO"));
    QCOMPARE(asked.text, QStringLiteral("Confirma exclusão?"));
    QCOMPARE(asked.icon, QMessageBox::Warning);
    // While asked, only the navigator and "Apagar" itself stay enabled.
    QCOMPARE(window.buttonsWhileAsked(), QStringList{"100100"});
    // The record that followed the deleted one is current.
    QCOMPARE(window.edit->text(), QStringLiteral("élis"));
    QCOMPARE(DataModule1->CD->IndexName(), QString(catalogue::index::ititulo));
    QVERIFY(DataModule1->CD->Eof());
    QCOMPARE(DataModule1->Musica->IndexName(), QString(catalogue::index::imusica));
    QVERIFY(DataModule1->Musica->Eof());

    // Cancelled, nothing moves either.
    DataModule1->CD->SetIndexName(catalogue::index::inumero);
    DataModule1->CD->First();
    window.act({"Apagar:cancel"});
    QCOMPARE(window.buttonsWhileAsked(), (QStringList{"100100", "100100"}));
    QCOMPARE(DataModule1->CD->IndexName(), QString(catalogue::index::inumero));
    QVERIFY(!DataModule1->CD->Eof());
    QCOMPARE(window.edit->text(), QStringLiteral("élis"));
}

void ArtistaFormTest::renameLeavesTheWalksAtTheirEnd() {
    ArtistWindow window(kCollection);
    DataModule1->CD->SetIndexName(catalogue::index::inumero);
    DataModule1->Musica->SetIndexName(catalogue::index::iartista);
    window.act({"Editar", "type:Ana", "Gravar"});
    QCOMPARE(DataModule1->CD->IndexName(), QString(catalogue::index::ititulo));
    QVERIFY(DataModule1->CD->Eof());
    QCOMPARE(DataModule1->Musica->IndexName(), QString(catalogue::index::imusica));
    QVERIFY(DataModule1->Musica->Eof());
    // The saved record stays current, in its place in alphabetical order.
    QCOMPARE(window.edit->text(), QStringLiteral("Ana"));
    window.navigate("Next");
    QCOMPARE(window.edit->text(), QStringLiteral("Bia"));
}

void ArtistaFormTest::closingSettlesWithoutTheChecks_data() {
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QString>("artistas");
    QTest::newRow("a typed new artist is posted")
        << QStringList{"Inserir", "type:Zeca"} << "ana,Bia,élis,Zeca";
    QTest::newRow("an untouched insert is dropped") << QStringList{"Inserir"} << "ana,Bia,élis";
    QTest::newRow("a typed rename is posted without the cascade")
        << QStringList{"Editar", "type:Ana Maria"} << "Ana Maria,Bia,élis";
    QTest::newRow("browsing") << QStringList{"Next"} << "ana,Bia,élis";
}

void ArtistaFormTest::closingSettlesWithoutTheChecks() {
    QFETCH(QStringList, steps);
    QFETCH(QString, artistas);
    ArtistWindow window(kCollection);
    window.act(steps);
    window.close();
    QVERIFY(FormPrincipal->BitBtn1->isEnabled());
    QVERIFY(FormPrincipal->Artista1->isEnabled());
    QCOMPARE(DataModule1->Artista->State(), TableState::Browse);
    QCOMPARE(artists("Artista.DB"), artistas);
    QCOMPARE(artists("CD.db"), QString::fromUtf8(kCds));
    QCOMPARE(artists("Musica.db"), QString::fromUtf8(kSongs));
    QCOMPARE(window.boxTexts(), QStringList());
}

// A post the table refuses (here: the record was deleted under the edit) is reported, and the
// window goes on editing what was typed instead of showing it saved.
void ArtistaFormTest::refusedPostKeepsTheEntry() {
    ArtistWindow window(kCollection);
    window.act({"Editar", "type:Ana Maria"});
    {
        tables::Table other;
        other.SetTableName(catalogue::artista::file);
        other.Open();
        other.Delete();  // its first record, which is ana's
    }
    window.act({"Gravar"});
    QCOMPARE(window.boxes().size(), 1);
    QVERIFY2(window.boxes().front().text.endsWith(QLatin1String("Record/Key deleted.")),
             qPrintable(window.boxes().front().text));
    QCOMPARE(window.boxes().front().icon, QMessageBox::Critical);
    QCOMPARE(window.buttons(), QStringLiteral("001011"));
    QCOMPARE(ArtistWindow::focus(), QStringLiteral("DBEdit1"));
    QCOMPARE(DataModule1->Artista->State(), TableState::Edit);
    QCOMPARE(window.edit->text(), QStringLiteral("Ana Maria"));
    QCOMPARE(artists("CD.db"), QString::fromUtf8(kCds));
    window.act({"Cancela"});
    QCOMPARE(window.buttons(), QStringLiteral("111100"));
    QCOMPARE(artists("Artista.DB"), QStringLiteral("Bia,élis"));
}

void ArtistaFormTest::enterWalksToGravarAndPressesIt() {
    ArtistWindow window({{"ana"}, {}, {}, {}});
    // Browsing, "Gravar" is disabled and passed over.
    QTest::mouseClick(window.edit, Qt::LeftButton);
    QTest::keyClick(window.edit, Qt::Key_Return);
    QCOMPARE(ArtistWindow::focus(), QStringLiteral("BitBtn5"));
    // Enter presses "Inserir"; the name, Enter to "Gravar", Enter saves.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QCOMPARE(DataModule1->Artista->State(), TableState::Insert);
    QCOMPARE(ArtistWindow::focus(), QStringLiteral("DBEdit1"));
    QTest::keyClicks(window.edit, QStringLiteral("Zeca"));
    QTest::keyClick(window.edit, Qt::Key_Return);
    QCOMPARE(ArtistWindow::focus(), QStringLiteral("BitBtn7"));
    QCOMPARE(window.edit->text(), QStringLiteral("Zeca"));  // the Enter never reached the field
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QCOMPARE(DataModule1->Artista->State(), TableState::Browse);
    QCOMPARE(ArtistWindow::focus(), QStringLiteral("BitBtn5"));
    QCOMPARE(artists("Artista.DB"), QStringLiteral("ana,Zeca"));
    QCOMPARE(window.boxTexts(), QStringList());
}

int main(int argc, char** argv) {
    common::Application app(argc, argv);
    ArtistaFormTest test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_artistaform.moc"
