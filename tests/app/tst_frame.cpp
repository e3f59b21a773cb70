// The main frame: its tool bar, menu, child windows, the "Janelas" commands, help and the end.
#include <QFile>
#include <QLabel>

#include "about/sobreform.h"
#include "appfixture.h"
#include "common/childform.h"
#include "common/errorreport.h"
#include "support/collection.h"

// Each slot below makes its own CollectionFolder and RunningProgram, so every test starts a new
// program on its own collection folder and nothing carries over from one test to the next.
class Frame : public QObject {
    Q_OBJECT
  private slots:
    void toolBarButtons();
    void menuItems();
    void aboutOpensOnceAndReenables();
    void toolWindowsCloseWithoutTrace_data();
    void toolWindowsCloseWithoutTrace();
    void tileWithTwoChildren();
    void terminaPostsNothingPending();
    void helpShowsAndQuits();
};

// Walks the panel's buttons in the order findChildren returns them and requires that order to
// match the expected list, to grow strictly from left to right, and to be the focus chain. A
// button added, removed or moved on the panel breaks all three checks.
void Frame::toolBarButtons() {
    CollectionFolder folder;
    RunningProgram program;
    QWidget* panel = FormPrincipal->findChild<QWidget*>(QStringLiteral("Panel1"));
    QVERIFY(panel);
    // The panel's height is pinned in pixels, so a change of its layout or of the icons' size
    // shows here.
    QCOMPARE(panel->height(), 44);
    const QList<QPair<QString, QString>> expected = {{"BitBtn1", "Cadastra Artista"},
                                                     {"BitBtn2", "Cadastra CDs"},
                                                     {"BitBtn3", "Retira CD"},
                                                     {"BitBtn4", "Retorna CD à coleção"},
                                                     {"BitBtn10", "Pesquisa"},
                                                     {"BitBtn7", "Exibe Relatório de CDs"},
                                                     {"BitBtn8", "Exibe Relatório de Retiradas"},
                                                     {"BitBtn9", "Exibe Relatório de Músicas"},
                                                     {"BitBtn6", "Ajuda"},
                                                     {"BitBtn11", "Sobre..."},
                                                     {"BitBtn5", "Termina execução"}};
    QList<QPair<QString, QString>> found;
    // Starting at -1 lets a first button at x 0 pass the strictly-greater check.
    int lastX = -1;
    for (QAbstractButton* button : panel->findChildren<QAbstractButton*>()) {
        found << qMakePair(button->objectName(), button->toolTip());
        // Picture-only buttons: no caption but an icon, so the tooltip is the only text each one
        // carries.
        QVERIFY(button->text().isEmpty());
        QVERIFY(!button->icon().isNull());
        QVERIFY(button->isEnabled());
        QVERIFY2(button->x() > lastX, qPrintable(button->objectName()));  // left to right
        lastX = button->x();
    }
    // Comparing the lists compares their order too, so the expected list is also the panel's
    // order.
    QCOMPARE(found, expected);
    // Their tab order is their order on the panel.
    for (int i = 0; i + 1 < found.size(); ++i)
        QCOMPARE(panel->findChild<QWidget*>(found[i].first)->nextInFocusChain()->objectName(),
                 found[i + 1].first);
}

// Builds one line per top-level menu action, "objectName text", and for an action with a menu adds
// ": " and its items joined by ", ", a separator written as its name and "-". Ajuda1 has no menu,
// so its line is just "Ajuda1 &Ajuda".
void Frame::menuItems() {
    CollectionFolder folder;
    RunningProgram program;
    const QStringList expected = {
        "Cadastro1 &Cadastro: Artista1 &Artista, CD1 &CD, N1 -, Retirada1 &Retirada, "
        "Retorno1 R&etorno, N2 -, Pesquisa1 &Pesquisa",
        "Relatrios1 &Relatórios: CD2 &CD, Retirada2 &Retirada, Msica1 &Música",
        "Janelas1 &Janelas: Janela1 &Cascata, LadoaLado1 &Lado a Lado Horizontal, "
        "LadoaLadoVertical1 L&ado a Lado Vertical, Organizarcones1 &Organizar Ícones",
        "Opers1 &Opções: Manuteno1 &Manutenção, Reinicializar1 &Reinicializar, Sobre1 &Sobre, "
        "Termina1 &Termina",
        "Ferramentas1 &Ferramentas: Localizar1 &Localizar..., Atrasados1 Empréstimos &atrasados, "
        "ImportarMusicas1 Importar &músicas de arquivos..., LerCD1 &Ler CD, "
        "Copias1 Cópias de &segurança...",
        "Ajuda1 &Ajuda"};
    QStringList found;
    for (QAction* top : FormPrincipal->MainMenu1->actions()) {
        QString line = top->objectName() + ' ' + top->text();
        QStringList items;
        if (top->menu()) {
            for (QAction* item : top->menu()->actions()) {
                items << item->objectName() + ' ' +
                             (item->isSeparator() ? QStringLiteral("-") : item->text());
                // Every item, separators included, must have no shortcut and be enabled when the
                // program has just started.
                QVERIFY(item->shortcut().isEmpty());
                QVERIFY(item->isEnabled());
            }
            line += ": " + items.join(", ");
        }
        found << line;
    }
    QCOMPARE(found, expected);
}

void Frame::aboutOpensOnceAndReenables() {
    CollectionFolder folder;
    RunningProgram program;
    QVERIFY(waitUntil([] { return RunningProgram::children().isEmpty(); }));  // first-start rebuild
    QTest::mouseClick(FormPrincipal->BitBtn11, Qt::LeftButton);
    // The form is looked up right after the click with no wait, so the click has to open it before
    // it returns.
    auto* about = RunningProgram::child<TSobreForm>();
    QVERIFY(about);
    QCOMPARE(about->objectName(), QStringLiteral("SobreForm"));
    QCOMPARE(about->size(), QSize(298, 191));
    QCOMPARE(about->subWindow()->windowTitle(), QStringLiteral("Sobre"));
    QCOMPARE(about->findChild<QLabel*>(QStringLiteral("ProductName"))->text(),
             QStringLiteral("Sonorelo 95"));
    QCOMPARE(about->findChild<QLabel*>(QStringLiteral("Version"))->text(),
             QStringLiteral("Versão 2.1"));
    // The form loads the program's icon from its SVG file, through Qt's SVG image reader.
    QCOMPARE(about->findChild<QLabel*>(QStringLiteral("Image1"))->pixmap().size(), QSize(32, 32));
    // While the About window exists, both its menu item and its button stay disabled, even while
    // it is minimised, so it can be open only once.
    QVERIFY(!FormPrincipal->Sobre1->isEnabled());
    QVERIFY(!FormPrincipal->BitBtn11->isEnabled());
    about->subWindow()->showMinimized();
    QVERIFY(!FormPrincipal->BitBtn11->isEnabled());
    about->subWindow()->showNormal();
    // The QPointer turns null only when the form is deleted, so waiting on it shows that closing
    // destroys the form rather than hiding it.
    QPointer<TSobreForm> first = about;
    about->subWindow()->close();
    QVERIFY(waitUntil([&] { return first.isNull(); }));
    QVERIFY(FormPrincipal->Sobre1->isEnabled());
    QVERIFY(FormPrincipal->BitBtn11->isEnabled());
    // Once the first form is gone, the re-enabled menu item opens a new one.
    FormPrincipal->Sobre1->trigger();
    QVERIFY(RunningProgram::child<TSobreForm>());
}

// Each row pairs a Ferramentas menu action's objectName with the objectName its form must have and
// the way it is closed. Any value other than "close box" is the objectName of a button in the
// form.
void Frame::toolWindowsCloseWithoutTrace_data() {
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("form");
    QTest::addColumn<QString>("closedBy");  // a button of the form, or the window's close box
    const QString box = QStringLiteral("close box");
    QTest::newRow("Localizar") << "Localizar1"
                               << "LocalizarForm" << box;
    QTest::newRow("Atrasados") << "Atrasados1"
                               << "AtrasadosForm" << box;
    QTest::newRow("Importar músicas, close box") << "ImportarMusicas1"
                                                 << "ImportarMusicasForm" << box;
    QTest::newRow("Importar músicas, Fechar") << "ImportarMusicas1"
                                              << "ImportarMusicasForm"
                                              << "Fechar";
    QTest::newRow("Ler CD, close box") << "LerCD1"
                                       << "LerCDForm" << box;
    QTest::newRow("Ler CD, Fechar") << "LerCD1"
                                    << "LerCDForm"
                                    << "Fechar";
    QTest::newRow("Cópias de segurança") << "Copias1"
                                         << "CopiasForm" << box;
}

// A window of the Ferramentas menu closed by its button or its close box leaves no window, not
// even an empty frame, and its menu item opens one window again.
void Frame::toolWindowsCloseWithoutTrace() {
    QFETCH(QString, item);
    QFETCH(QString, form);
    QFETCH(QString, closedBy);
    CollectionFolder folder;
    RunningProgram program;
    QVERIFY(waitUntil([] { return RunningProgram::children().isEmpty(); }));  // first-start rebuild
    BoxAnswerer boxes;
    auto* command = FormPrincipal->findChild<QAction*>(item);
    QVERIFY(command);
    // Counts the open children whose form carries the row's objectName, so a second window of the
    // same kind would give 2.
    const auto windowsOfTheKind = [&form] {
        int count = 0;
        for (QMdiSubWindow* window : RunningProgram::children())
            if (common::formOf(window)->objectName() == form) ++count;
        return count;
    };
    command->trigger();
    QCOMPARE(windowsOfTheKind(), 1);
    // While the window is open, its menu item stays disabled.
    QVERIFY(!command->isEnabled());
    QWidget* opened = common::formOf(RunningProgram::children().front());
    if (closedBy == QLatin1String("close box")) {
        RunningProgram::children().front()->close();
    } else {
        auto* button = opened->findChild<QAbstractButton*>(closedBy);
        QVERIFY(button);
        QTest::mouseClick(button, Qt::LeftButton);
    }
    // Waits for no child at all, so an empty subwindow frame left behind fails the test here.
    QVERIFY(waitUntil([] { return RunningProgram::children().isEmpty(); }));
    QVERIFY(command->isEnabled());
    command->trigger();
    QCOMPARE(windowsOfTheKind(), 1);
    // The reopened window must be the only child, not one beside a leftover.
    QCOMPARE(RunningProgram::children().size(), 1);
}

void Frame::tileWithTwoChildren() {
    CollectionFolder folder;
    RunningProgram program;
    // Waits for the first-start rebuild window to close, so that only the two windows opened below
    // are counted.
    QVERIFY(waitUntil([] { return RunningProgram::children().isEmpty(); }));
    FormPrincipal->Sobre1->trigger();
    auto* other = new common::ChildForm;
    common::openChild(FormPrincipal->mdiArea(), other, QSize(200, 100), true);
    // The list is taken once, so indexes 0 and 1 name the same two windows through every
    // arrangement below.
    const QList<QMdiSubWindow*> windows = RunningProgram::children();
    QCOMPARE(windows.size(), 2);
    // The viewport's rectangle is the area each arrangement has to fill.
    const QRect client = FormPrincipal->mdiArea()->viewport()->rect();

    // Horizontal tiling stacks the windows at the full width, one above the other, sharing their
    // left edge.
    FormPrincipal->LadoaLado1->trigger();
    QCOMPARE(windows[0]->width(), client.width());
    QCOMPARE(windows[1]->width(), client.width());
    QVERIFY(windows[0]->geometry().bottom() < windows[1]->geometry().top());
    QCOMPARE(windows[0]->x(), windows[1]->x());

    // Vertical tiling puts them side by side at the full height, sharing their top edge.
    FormPrincipal->LadoaLadoVertical1->trigger();
    QCOMPARE(windows[0]->height(), client.height());
    QCOMPARE(windows[1]->height(), client.height());
    QVERIFY(windows[0]->geometry().right() < windows[1]->geometry().left());
    QCOMPARE(windows[0]->y(), windows[1]->y());

    // In a cascade, the second window is offset down and to the right of the first.
    FormPrincipal->Janela1->trigger();
    QVERIFY(windows[1]->x() > windows[0]->x() && windows[1]->y() > windows[0]->y());
    windows[0]->showMinimized();
    windows[1]->showMinimized();
    // Arranging icons lines the minimised windows up along the bottom edge, the second to the
    // right of the first.
    FormPrincipal->Organizarcones1->trigger();
    QCOMPARE(windows[0]->geometry().bottom(), client.bottom());
    QVERIFY(windows[1]->x() >= windows[0]->geometry().right());
}

void Frame::terminaPostsNothingPending() {
    CollectionFolder folder;
    {
        RunningProgram program;
        QVERIFY(waitUntil([] { return RunningProgram::children().isEmpty(); }));
        FormPrincipal->Sobre1->trigger();
        addRecord(DataModule1->Artista, {"artista"}, {"Guardado"});
        // A record appended and edited but never posted is pending when Termina is clicked.
        DataModule1->Artista->Append();
        DataModule1->ArtistaArtista->SetAsString(QStringLiteral("Pendente"));
        QTest::mouseClick(FormPrincipal->BitBtn5, Qt::LeftButton);
        QVERIFY(RunningProgram::children().isEmpty());
        QVERIFY(!FormPrincipal->isVisible());
        QVERIFY(!FormPrincipal->Sobre1->isEnabled());  // destroyed without its close steps
    }
    // After the restart, only the posted "Guardado" is left: one record, so ending the program
    // dropped the pending append instead of posting it.
    RunningProgram program;
    QCOMPARE(DataModule1->Artista->RecordCount(), 1);
    QCOMPARE(DataModule1->ArtistaArtista->AsString(), QStringLiteral("Guardado"));
}

void Frame::helpShowsAndQuits() {
    CollectionFolder folder;
    // The help file named at build time is copied into the working directory as sonor95.hlp before
    // the program starts.
    QFile::copy(QStringLiteral(HELP_FILE), QStringLiteral("sonor95.hlp"));
    RunningProgram program;
    QTest::mouseClick(FormPrincipal->BitBtn6, Qt::LeftButton);
    QWidget* viewer = nullptr;
    QVERIFY(waitUntil([&] {
        // The viewer is looked for among the top-level widgets by its objectName, not among the
        // frame's child windows.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == QStringLiteral("HelpViewer") && w->isVisible()) viewer = w;
        return viewer != nullptr;
    }));
    QPointer<QWidget> watched = viewer;
    // Termina has to take the help viewer with it: the test passes if the viewer is deleted or
    // only hidden.
    FormPrincipal->Termina1->trigger();
    QVERIFY(waitUntil([&] { return watched.isNull() || !watched->isVisible(); }));
}

int main(int argc, char** argv) {
    // The application object has to exist before qExec, which runs the private slots in the order
    // they are declared.
    common::Application app(argc, argv);
    Frame test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_frame.moc"
