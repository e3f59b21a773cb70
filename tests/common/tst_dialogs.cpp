// Confirma, Mensagem and the default error report, answered as a user would.
#include <QPushButton>
#include <QStyle>
#include <QWindow>
#include <stdexcept>

#include "common/dialogs.h"
#include "common/errorreport.h"
#include "platform/tables/tableerror.h"
#include "support/boxes.h"

Q_DECLARE_METATYPE(BoxAnswerer::Answer)
using ShowBox = std::function<void()>;
Q_DECLARE_METATYPE(ShowBox)

class Dialogs : public QObject {
    Q_OBJECT
  private slots:
    // Mensagem and the error report take their caption from the application name, as
    // boxesFitTheirCaption shows by changing it, so it is set once here for every test that
    // expects "Sonorelo".
    void initTestCase() { QCoreApplication::setApplicationName(QStringLiteral("Sonorelo")); }
    void confirmaAnswers_data();
    void confirmaAnswers();
    void confirmaLooks();
    void mensagemLooksAndCloses_data();
    void mensagemLooksAndCloses();
    void errorReport();
    void guardedHandlerReportsAndStops();
    void notifyIsTheLastNet();
    void boxesFitTheirCaption_data();
    void boxesFitTheirCaption();
};

// Each row is one way a user can end the box, paired with what Confirma must return. Only OK and a
// bare Enter confirm. The Enter row passes only because OK is the default button of a box that has
// not yet been touched.
void Dialogs::confirmaAnswers_data() {
    QTest::addColumn<BoxAnswerer::Answer>("answer");
    QTest::addColumn<bool>("result");
    QTest::newRow("OK") << BoxAnswerer::click(QMessageBox::Ok) << true;
    QTest::newRow("Cancel") << BoxAnswerer::click(QMessageBox::Cancel) << false;
    QTest::newRow("Esc") << BoxAnswerer::pressKey(Qt::Key_Escape) << false;
    QTest::newRow("close button") << BoxAnswerer::Answer([](QMessageBox* box) { box->close(); })
                                  << false;
    QTest::newRow("Enter on the fresh box") << BoxAnswerer::pressEnter() << true;
}

// Besides the returned value, exactly one box must have been seen per call, so Confirma neither
// skips the box nor shows it twice.
void Dialogs::confirmaAnswers() {
    QFETCH(BoxAnswerer::Answer, answer);
    QFETCH(bool, result);
    BoxAnswerer answerer(answer);
    QCOMPARE(Confirma(QStringLiteral("Confirma exclusão?")), result);
    QCOMPARE(answerer.seen().size(), 1);
}

void Dialogs::confirmaLooks() {
    BoxAnswerer answerer(BoxAnswerer::click(QMessageBox::Cancel));
    Confirma(QStringLiteral("Confirma exclusão?"));
    // QList::value gives a default SeenBox when no box was seen, so a missing box fails the
    // comparisons below instead of reading out of range.
    const SeenBox& box = answerer.seen().value(0);
    QCOMPARE(box.caption, QStringLiteral("ATENÇÃO"));
    QCOMPARE(box.text, QStringLiteral("Confirma exclusão?"));
    QCOMPARE(box.icon, QMessageBox::Warning);
    QCOMPARE(box.buttons.size(), 2);
    QCOMPARE(box.defaultButton, QStringLiteral("OK"));
}

// Enter, Esc and OK all close the single-button box, because OK is both its default and its escape
// button; each row checks the same look.
void Dialogs::mensagemLooksAndCloses_data() {
    QTest::addColumn<BoxAnswerer::Answer>("answer");
    QTest::newRow("Enter") << BoxAnswerer::pressEnter();
    QTest::newRow("Esc") << BoxAnswerer::pressKey(Qt::Key_Escape);
    QTest::newRow("OK") << BoxAnswerer::click(QMessageBox::Ok);
}

void Dialogs::mensagemLooksAndCloses() {
    QFETCH(BoxAnswerer::Answer, answer);
    BoxAnswerer answerer(answer);
    Mensagem(QStringLiteral("Operação Inválida"));
    const SeenBox& box = answerer.seen().value(0);
    QCOMPARE(box.caption, QStringLiteral("Sonorelo"));
    QCOMPARE(box.text, QStringLiteral("Operação Inválida"));
    QCOMPARE(box.icon, QMessageBox::NoIcon);
    QCOMPARE(box.buttons, QStringList{QStringLiteral("OK")});
    QCOMPARE(box.defaultButton, QStringLiteral("OK"));
    QCOMPARE(box.escapeButton, QStringLiteral("OK"));
}

// The report takes the message of a TableError and the what() of any other exception, and ends
// each with a full stop. For example, "disk I/O error" is shown as "disk I/O error.".
void Dialogs::errorReport() {
    BoxAnswerer answerer;
    common::showError(
        tables::TableError(QStringLiteral("Cannot perform this operation on a closed dataset")));
    common::showError(std::runtime_error("disk I/O error"));
    QCOMPARE(answerer.texts(), (QStringList{"Cannot perform this operation on a closed dataset.",
                                            "disk I/O error."}));
    QCOMPARE(answerer.seen().value(0).caption, QStringLiteral("Sonorelo"));
    QCOMPARE(answerer.seen().value(0).icon, QMessageBox::Critical);
}

// The handler throws between its two steps. guarded must show the message in a box and must not
// let the handler go on, so only "first" is recorded. waitUntil polls until one box has been seen.
void Dialogs::guardedHandlerReportsAndStops() {
    BoxAnswerer answerer;
    QPushButton button;
    QStringList steps;
    QObject::connect(&button, &QPushButton::clicked, common::guarded([&](bool) {
        steps << QStringLiteral("first");
        throw tables::TableError(QStringLiteral("Field 'x' not found"));
        steps << QStringLiteral("never");
    }));
    button.show();
    QTest::mouseClick(&button, Qt::LeftButton);
    QVERIFY(waitUntil([&] { return !answerer.seen().isEmpty(); }));
    QCOMPARE(steps, QStringList{QStringLiteral("first")});
    QCOMPARE(answerer.texts(), QStringList{QStringLiteral("Field 'x' not found.")});
}

namespace {
// Throws out of event delivery for a QEvent::User, so the exception leaves event() with nothing in
// the receiver to catch it.
class Thrower : public QObject {
  public:
    bool event(QEvent* event) override {
        if (event->type() == QEvent::User) throw std::runtime_error("escaped");
        return QObject::event(event);
    }
};
}  // namespace

// The posted event is delivered by the loop that waitUntil runs. No handler here wraps the
// delivery, so the box must come from the application object built in main.
void Dialogs::notifyIsTheLastNet() {
    BoxAnswerer answerer;
    Thrower thrower;
    QCoreApplication::postEvent(&thrower, new QEvent(QEvent::User));
    QVERIFY(waitUntil([&] { return !answerer.seen().isEmpty(); }));
    QCOMPARE(answerer.texts(), QStringList{QStringLiteral("escaped.")});
}

namespace {
// Long enough that a box sized only for its text would be narrower than its title.
const QString kLongTitle = QStringLiteral("Sonorelo — coleção de discos da família Albuquerque");
}

// Confirma keeps its own "ATENÇÃO" caption, whatever the application name. Mensagem, the error
// report and a plain QMessageBox with an explicit title all show kLongTitle.
void Dialogs::boxesFitTheirCaption_data() {
    QTest::addColumn<ShowBox>("show");
    QTest::addColumn<QString>("caption");
    QTest::newRow("Confirma") << ShowBox([] { Confirma(QStringLiteral("Confirma exclusão?")); })
                              << QStringLiteral("ATENÇÃO");
    QTest::newRow("Mensagem") << ShowBox([] { Mensagem(QStringLiteral("Não Encontrado")); })
                              << kLongTitle;
    QTest::newRow("error report") << ShowBox([] {
        common::showError(std::runtime_error("disk I/O error"));
    }) << kLongTitle;
    QTest::newRow("a box of the toolkit's own, as the help viewer shows")
        << ShowBox([] { QMessageBox::warning(nullptr, kLongTitle, QStringLiteral("x")); })
        << kLongTitle;
}

void Dialogs::boxesFitTheirCaption() {
    QFETCH(ShowBox, show);
    QFETCH(QString, caption);
    // The long name is set only while the box is up and put back right after, so later tests again
    // see "Sonorelo".
    QCoreApplication::setApplicationName(kLongTitle);
    int width = 0;
    QFont font;
    int titleBar = 0;
    Qt::WindowFlags flags;
    Qt::WindowFlags windowFlags;
    // The box is measured while it is open: width, font, title-bar height and window flags. Esc
    // then closes it, so show() can return.
    BoxAnswerer answerer([&](QMessageBox* box) {
        width = box->width();
        font = box->font();
        titleBar = box->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, box);
        flags = box->windowFlags();
        // A box without a native window leaves windowFlags empty, and the hint checks below then
        // fail for it.
        if (box->windowHandle()) windowFlags = box->windowHandle()->flags();
        QTest::keyClick(box, Qt::Key_Escape);
    });
    show();
    QCoreApplication::setApplicationName(QStringLiteral("Sonorelo"));
    QCOMPARE(answerer.seen().size(), 1);
    QCOMPARE(answerer.seen()[0].caption, caption);
    // Only a close button in the title bar, on the widget and on the window the system gets;
    // without the customising hint the window manager would add its own buttons.
    for (const Qt::WindowFlags f : {flags, windowFlags}) {
        QVERIFY(f & Qt::CustomizeWindowHint);
        QVERIFY(f & Qt::WindowTitleHint);
        QVERIFY(f & Qt::WindowCloseButtonHint);
        QVERIFY(!(f & Qt::WindowMinimizeButtonHint));
        QVERIFY(!(f & Qt::WindowMaximizeButtonHint));
    }
    // The whole caption, bold as title bars draw it, beside an icon and a close button.
    font.setBold(true);
    // Worked example: a caption 300 px wide in bold with a 20 px title bar needs a box at least
    // 300 + 2 × 20 = 340 px wide.
    QVERIFY2(width >= QFontMetrics(font).horizontalAdvance(caption) + 2 * titleBar,
             qPrintable(QString::number(width)));
}

// The program's own application object is built here rather than by QTEST_MAIN, so events are
// delivered as they are in the program.
int main(int argc, char** argv) {
    common::Application app(argc, argv);
    Dialogs test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_dialogs.moc"
