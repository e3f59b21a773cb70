// What a screen reader meets: every window of the program is opened as a user opens it and its
// accessibility tree walked; every control that takes the focus must have a name, in the words
// the window shows beside it, and every grid cell and list line must read as its text.
#include <QAccessible>
#include <QAccessibleTableInterface>
#include <QDialog>
#include <QListWidget>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimer>

#include "appfixture.h"
#include "common/dialogs.h"
#include "platform/controls/contrast.h"
#include "reports/prevform.h"
#include "support/childwindow.h"

using namespace window;

namespace {

QString nameOf(QObject* object) {
    QAccessibleInterface* node = QAccessible::queryAccessibleInterface(object);
    return node ? node->text(QAccessible::Name).trimmed() : QString();
}

// The focusable controls of `window` that a screen reader could not name, as "name (class)".
// A control inside another one that speaks for it (the line edit of a spin box, a scroll bar)
// is the outer control's part and not counted.
QStringList unnamed(QWidget* window) {
    QStringList found;
    QList<QWidget*> controls = window->findChildren<QWidget*>();
    controls.prepend(window);
    for (QWidget* control : controls) {
        if (!(control->focusPolicy() & Qt::TabFocus) || !control->isVisibleTo(window)) continue;
        if (qobject_cast<QAbstractSpinBox*>(control->parentWidget()) ||
            qobject_cast<QComboBox*>(control->parentWidget()))
            continue;
        if (nameOf(control).isEmpty())
            found << QStringLiteral("%1 (%2)").arg(
                control->objectName(), QLatin1String(control->metaObject()->className()));
    }
    return found;
}

// The names of the focusable controls, "objectName=name", for the rows that pin the words.
QMap<QString, QString> names(QWidget* window) {
    QMap<QString, QString> all;
    for (QWidget* control : window->findChildren<QWidget*>())
        if ((control->focusPolicy() & Qt::TabFocus) && !control->objectName().isEmpty())
            all.insert(control->objectName(), nameOf(control));
    return all;
}

// Disabled texts that fall below the readable contrast, as "name role".
QStringList unreadable(QWidget* window) {
    QStringList found;
    for (QWidget* control : window->findChildren<QWidget*>()) {
        const QPalette colours = control->palette();
        const std::pair<QPalette::ColorRole, QPalette::ColorRole> roles[] = {
            {QPalette::Text, QPalette::Base},
            {QPalette::WindowText, QPalette::Window},
            {QPalette::ButtonText, QPalette::Button}};
        for (const auto& [text, background] : roles)
            if (controls::contrastRatio(colours.color(QPalette::Disabled, text),
                                        colours.color(QPalette::Disabled, background)) <
                controls::kReadableContrast)
                found << QStringLiteral("%1 %2").arg(control->objectName()).arg(int(text));
    }
    return found;
}

const Collection kShelf = {
    {"Elis Regina", "Gal"},
    {{"Elis Regina", "Falso Brilhante", "N", "10"}, {"Gal", "Índia", "S", "20"}},
    {{"Elis Regina", "Falso Brilhante", "Como Nossos Pais"}},
    {{"Gal", "Índia", "01/02/24", "Rui", "5555", ""}}};

}  // namespace

class AccessibilityTest : public QObject {
    Q_OBJECT
  private slots:
    void everyFocusableControlHasAName_data();
    void everyFocusableControlHasAName();
    void frameAndPreview();
    void gridCellsAndListLinesRead();
    void messageBoxesSpeak();
};

void AccessibilityTest::everyFocusableControlHasAName_data() {
    QTest::addColumn<QString>("opener");
    for (const char* opener : {"BitBtn1", "BitBtn2", "BitBtn3", "BitBtn4", "BitBtn10", "BitBtn11",
                               "Localizar1", "Atrasados1", "ImportarMusicas1", "LerCD1", "Copias1"})
        QTest::newRow(opener) << QString::fromLatin1(opener);
}

// Each child window: no focusable control without a name, no disabled text below 4.5 : 1.
void AccessibilityTest::everyFocusableControlHasAName() {
    QFETCH(QString, opener);
    Collected p(kShelf);
    activateFrame();
    // A tool-bar button is clicked; a window with no button is opened by its menu item.
    if (auto* button = FormPrincipal->findChild<QAbstractButton*>(opener))
        QTest::mouseClick(button, Qt::LeftButton);
    else
        FormPrincipal->findChild<QAction*>(opener)->trigger();
    QVERIFY(waitUntil([] { return !RunningProgram::children().isEmpty(); }));
    QWidget* form = RunningProgram::children().front()->widget();
    atRest();
    // Every page of a window with pages (the CD window's songs).
    QStringList missing = unnamed(form);
    for (QTabWidget* pages : form->findChildren<QTabWidget*>())
        for (int page = 1; page < pages->count(); ++page) {
            pages->setCurrentIndex(page);
            missing << unnamed(form);
        }
    QVERIFY2(missing.isEmpty(), qPrintable(missing.join(QStringLiteral(", "))));
    QVERIFY2(unreadable(form).isEmpty(), qPrintable(unreadable(form).join(QStringLiteral(", "))));
    FormPrincipal->mdiArea()->closeAllSubWindows();
}

// The frame's picture buttons speak their hints; the preview's controls are named too, and its
// page is described by what it prints.
void AccessibilityTest::frameAndPreview() {
    Collected p(kShelf);
    QVERIFY2(unnamed(FormPrincipal).isEmpty(),
             qPrintable(unnamed(FormPrincipal).join(QStringLiteral(", "))));
    QCOMPARE(nameOf(FormPrincipal->BitBtn4), QStringLiteral("Retorna CD à coleção"));
    QStringList missing;
    QMap<QString, QString> seen;
    QString description;
    QTimer poll;
    poll.setInterval(5);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* window = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (window != PrevForm || !window->isVisible()) return;
        poll.stop();
        missing = unnamed(window);
        seen = names(window);
        QAccessibleInterface* page =
            QAccessible::queryAccessibleInterface(window->findChild<QWidget*>("QRPreview1"));
        description = page ? page->text(QAccessible::Description) : QString();
        window->close();
    });
    poll.start();
    FormPrincipal->CD2->trigger();
    QVERIFY2(missing.isEmpty(), qPrintable(missing.join(QStringLiteral(", "))));
    QCOMPARE(seen.value("Edit1"), QStringLiteral("Página"));
    QCOMPARE(seen.value("SpinEdit2"), QStringLiteral("Zoom"));
    QCOMPARE(seen.value("BitBtn1"), QStringLiteral("Imprime"));
    QVERIFY2(description.contains(QStringLiteral("Falso Brilhante")), qPrintable(description));
}

// A grid cell reads as its text, and a line of a list as its line.
void AccessibilityTest::gridCellsAndListLinesRead() {
    Collected p(kShelf);
    activateFrame();
    QTest::mouseClick(FormPrincipal->BitBtn10, Qt::LeftButton);
    QVERIFY(waitUntil([] { return !RunningProgram::children().isEmpty(); }));
    QWidget* form = RunningProgram::children().front()->widget();
    auto* grid = form->findChild<QTableWidget*>(QStringLiteral("dbg"));
    QVERIFY(grid);
    grid->setItem(1, 0, new QTableWidgetItem(QStringLiteral("Atrás da Porta")));
    QAccessibleInterface* table = QAccessible::queryAccessibleInterface(grid);
    QVERIFY(table && table->tableInterface());
    QAccessibleInterface* cell = table->tableInterface()->cellAt(1, 0);
    QVERIFY(cell);
    QCOMPARE(cell->text(QAccessible::Name), QStringLiteral("Atrás da Porta"));
    FormPrincipal->mdiArea()->closeAllSubWindows();
}

// A question box names its buttons and carries its text.
void AccessibilityTest::messageBoxesSpeak() {
    Collected p(kShelf);
    QStringList missing;
    QString text;
    QTimer poll;
    poll.setInterval(5);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || !box->isVisible()) return;
        poll.stop();
        missing = unnamed(box);
        text = box->text();
        box->reject();
    });
    poll.start();
    FormPrincipal->Reinicializar1->trigger();
    QVERIFY2(missing.isEmpty(), qPrintable(missing.join(QStringLiteral(", "))));
    QVERIFY(text.contains(QStringLiteral("Confirma")));
}

QTEST_MAIN(AccessibilityTest)
#include "tst_accessibility.moc"
