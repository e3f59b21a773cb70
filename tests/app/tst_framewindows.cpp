// The frame's child windows under the "Janelas" commands and a frame that changes size: every
// window's close box and every button it shows stay within reach, through scroll bars where the
// room is short, and "Cascata" gives every window its design size back.
#include <QAbstractButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>

#include "appfixture.h"
#include "common/childform.h"
#include "common/errorreport.h"

namespace {

QMdiArea* area() { return FormPrincipal->mdiArea(); }

QScrollArea* scrollerOf(QMdiSubWindow* window) {
    return qobject_cast<QScrollArea*>(window->widget());
}

// The frame at the given size, once the window system has applied it.
bool frameAt(QSize size) {
    FormPrincipal->showNormal();
    FormPrincipal->setGeometry(QRect(FormPrincipal->pos(), size));
    return waitUntil([size] { return FormPrincipal->size() == size; });
}

// The artist, CD, checkout, return, search and About windows, opened by their tool-bar buttons;
// the size of each form as it opened.
QHash<QMdiSubWindow*, QSize> openSixWindows() {
    for (QToolButton* button :
         {FormPrincipal->BitBtn1, FormPrincipal->BitBtn2, FormPrincipal->BitBtn3,
          FormPrincipal->BitBtn4, FormPrincipal->BitBtn10, FormPrincipal->BitBtn11})
        QTest::mouseClick(button, Qt::LeftButton);
    QHash<QMdiSubWindow*, QSize> designs;
    for (QMdiSubWindow* window : RunningProgram::children())
        designs.insert(window, common::formOf(window)->size());
    return designs;
}

// Scrolls the client area as far as needed to show the whole window, as a user would with its
// scroll bars; answers whether the window then lies inside the client area.
bool scrollIntoView(QMdiSubWindow* window) {
    const QRect view = area()->viewport()->rect();
    const QRect shown = window->geometry();
    const int dx = shown.left() < 0 ? shown.left() : qMax(0, shown.right() - view.right());
    const int dy = shown.top() < 0 ? shown.top() : qMax(0, shown.bottom() - view.bottom());
    area()->horizontalScrollBar()->setValue(area()->horizontalScrollBar()->value() + dx);
    area()->verticalScrollBar()->setValue(area()->verticalScrollBar()->value() + dy);
    return area()->viewport()->rect().contains(window->geometry());
}

// The buttons of a window that its scroll area cannot bring into view.
QStringList unreachableButtons(QMdiSubWindow* window) {
    QScrollArea* scroller = scrollerOf(window);
    QWidget* form = common::formOf(window);
    QStringList unreachable;
    if (!window->rect().contains(scroller->geometry()))
        unreachable << QStringLiteral("(scroll area)");
    for (QAbstractButton* button : form->findChildren<QAbstractButton*>()) {
        if (!button->isVisibleTo(form)) continue;
        scroller->ensureWidgetVisible(button, 0, 0);
        const QRect shown(button->mapTo(scroller->viewport(), QPoint(0, 0)), button->size());
        if (!scroller->viewport()->rect().contains(shown)) unreachable << button->objectName();
    }
    return unreachable;
}

// Every window reachable through the client area's scroll bars, with its whole title bar, and
// every button it shows reachable in it; no form changed its size. Scroll bars show and hide
// once the events posted by a change of size have run, so each check waits for its condition.
void checkReachable(const QHash<QMdiSubWindow*, QSize>& designs) {
    for (auto it = designs.begin(); it != designs.end(); ++it) {
        QMdiSubWindow* window = it.key();
        const QString name = common::formOf(window)->objectName();
        QVERIFY2(waitUntil([window] { return scrollIntoView(window); }, 2000), qPrintable(name));
        QVERIFY2(waitUntil([window] { return unreachableButtons(window).isEmpty(); }, 2000),
                 qPrintable(name + ": " + unreachableButtons(window).join(", ")));
        QCOMPARE(common::formOf(window)->size(), it.value());
    }
}

QList<QMdiSubWindow*> byPosition(QList<QMdiSubWindow*> windows, bool horizontal) {
    std::sort(windows.begin(), windows.end(), [horizontal](QMdiSubWindow* a, QMdiSubWindow* b) {
        return horizontal ? a->y() < b->y() : a->x() < b->x();
    });
    return windows;
}

}  // namespace

class FrameWindows : public QObject {
    Q_OBJECT
  private slots:
    void tileThenCascade_data();
    void tileThenCascade();
    void cascadeInAFrameTooSmall();
    void restoredFrameScrollsToWindowsOutside();
};

void FrameWindows::tileThenCascade_data() {
    QTest::addColumn<QSize>("frame");
    QTest::newRow("maximised") << QSize();
    QTest::newRow("restored, 590 x 414") << QSize(590, 414);
    QTest::newRow("wide and low, 900 x 380") << QSize(900, 380);
}

void FrameWindows::tileThenCascade() {
    QFETCH(QSize, frame);
    CollectionFolder folder;
    RunningProgram program;
    QVERIFY(waitUntil([] { return RunningProgram::children().isEmpty(); }));  // first-start rebuild
    if (frame.isValid()) QVERIFY(frameAt(frame));
    BoxAnswerer answerer;
    const QHash<QMdiSubWindow*, QSize> designs = openSixWindows();
    QCOMPARE(designs.size(), 6);

    for (QAction* tile : {FormPrincipal->LadoaLado1, FormPrincipal->LadoaLadoVertical1}) {
        const bool horizontal = tile == FormPrincipal->LadoaLado1;
        tile->trigger();
        const QList<QMdiSubWindow*> windows = byPosition(designs.keys(), horizontal);
        for (int i = 0; i < windows.size(); ++i) {
            // One above another, each as wide as the client area, or side by side, each as high.
            QTRY_COMPARE(horizontal ? windows[i]->width() : windows[i]->height(),
                         horizontal ? area()->viewport()->width() : area()->viewport()->height());
            QCOMPARE(horizontal ? windows[i]->x() : windows[i]->y(), 0);
            if (i > 0)
                QVERIFY(horizontal ? windows[i]->y() > windows[i - 1]->geometry().bottom()
                                   : windows[i]->x() > windows[i - 1]->geometry().right());
        }
        checkReachable(designs);
        if (QTest::currentTestFailed()) return;
    }

    FormPrincipal->Janela1->trigger();
    QTRY_VERIFY(!area()->horizontalScrollBar()->isVisible());
    QTRY_VERIFY(!area()->verticalScrollBar()->isVisible());
    const QRect view = area()->viewport()->rect();
    for (QMdiSubWindow* window : designs.keys()) {
        const QString name = common::formOf(window)->objectName();
        QVERIFY2(view.contains(window->geometry()), qPrintable(name));
        // Back at its design size: the whole form shows, with no scroll bar.
        QCOMPARE(window->size(), common::designSize(window));
        QTRY_COMPARE(scrollerOf(window)->viewport()->size(), designs.value(window));
        QVERIFY2(!scrollerOf(window)->horizontalScrollBar()->isVisible(), qPrintable(name));
        QVERIFY2(!scrollerOf(window)->verticalScrollBar()->isVisible(), qPrintable(name));
    }
    QVERIFY(answerer.seen().isEmpty());
}

void FrameWindows::cascadeInAFrameTooSmall() {
    CollectionFolder folder;
    RunningProgram program;
    QVERIFY(waitUntil([] { return RunningProgram::children().isEmpty(); }));
    // As narrow as the tool bar allows, and lower than the CD and checkout windows.
    const QSize small(FormPrincipal->minimumSizeHint().width(), 280);
    QVERIFY(frameAt(small));
    const QHash<QMdiSubWindow*, QSize> designs = openSixWindows();
    FormPrincipal->LadoaLado1->trigger();
    FormPrincipal->Janela1->trigger();

    QTRY_VERIFY(!area()->horizontalScrollBar()->isVisible());
    QTRY_VERIFY(!area()->verticalScrollBar()->isVisible());
    const QRect view = area()->viewport()->rect();
    int cut = 0;
    for (QMdiSubWindow* window : designs.keys()) {
        // Title bar and close box inside: the whole window is, cut to the client area where its
        // design is larger, with its controls in reach through its own scroll bars.
        QVERIFY2(view.contains(window->geometry()),
                 qPrintable(common::formOf(window)->objectName()));
        const QSize design = common::designSize(window);
        if (window->size() != design) {
            ++cut;
            QVERIFY(design.width() > view.width() || design.height() > view.height());
        }
    }
    QVERIFY(cut > 0);  // the frame is smaller than some designs
    checkReachable(designs);
}

void FrameWindows::restoredFrameScrollsToWindowsOutside() {
    CollectionFolder folder;
    RunningProgram program;  // shown maximised
    QVERIFY(waitUntil([] { return RunningProgram::children().isEmpty(); }));
    QVERIFY(FormPrincipal->isMaximized());
    const QSize restored(590, 414);
    QVERIFY(waitUntil([&] { return FormPrincipal->width() > restored.width(); }));
    const QHash<QMdiSubWindow*, QSize> designs = openSixWindows();
    // One window in the far corner of the maximised frame.
    QMdiSubWindow* corner = designs.keys().first();
    const QRect view = area()->viewport()->rect();
    corner->move(view.width() - corner->width(), view.height() - corner->height());

    FormPrincipal->showNormal();
    QVERIFY(waitUntil([&] { return FormPrincipal->size() == restored; }));
    QVERIFY(waitUntil([] {
        return area()->horizontalScrollBar()->isVisible() &&
               area()->verticalScrollBar()->isVisible();
    }));
    QVERIFY(!area()->viewport()->rect().contains(corner->geometry()));
    checkReachable(designs);
    QVERIFY(scrollIntoView(corner));
}

int main(int argc, char** argv) {
    common::Application app(argc, argv);
    FrameWindows test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_framewindows.moc"
