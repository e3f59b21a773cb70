#include "childform.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScrollArea>

#include "errorreport.h"
#include "platform/controls/accessiblenames.h"

namespace common {

namespace {

// The scroll area between a child window and its form. It asks for exactly the form's size, so a
// window at its design size shows no scroll bar, and it keeps the control that takes the focus
// (by Tab, by Enter or by a click) in view.
class FormScroller : public QScrollArea {
  public:
    explicit FormScroller(ChildForm* form) {
        setObjectName(QStringLiteral("FormScroller"));
        setFrameShape(QFrame::NoFrame);
        setFocusPolicy(Qt::NoFocus);  // the window's first control takes the focus, not the area
        setBackgroundRole(QPalette::Window);
        setWidget(form);
        connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
            if (now && widget() && widget()->isAncestorOf(now)) ensureWidgetVisible(now, 0, 0);
        });
    }

    QSize sizeHint() const override {
        const int frame = 2 * frameWidth();
        return widget() ? widget()->size() + QSize(frame, frame) : QScrollArea::sizeHint();
    }

  protected:
    // The window closes only when its form does: the form's close steps run, and one that
    // fails keeps the window open.
    void closeEvent(QCloseEvent* event) override {
        if (widget() && !widget()->close())
            event->ignore();
        else
            event->accept();
    }
};

}  // namespace

ChildForm::ChildForm(QWidget* parent) : QWidget(parent) {
    // Marks the form as the window whose controls the Enter key walks.
    setProperty("sonoreloForm", true);
}

void ChildForm::setCommand(QAbstractButton* button, QAction* item) {
    button_ = button;
    item_ = item;
}

QMdiSubWindow* ChildForm::subWindow() const {
    for (QWidget* w = parentWidget(); w; w = w->parentWidget())
        if (auto* sub = qobject_cast<QMdiSubWindow*>(w)) return sub;
    return nullptr;
}

void ChildForm::enableCommand() {
    if (button_) button_->setEnabled(true);
    if (item_) item_->setEnabled(true);
}

void ChildForm::closeWindow() {
    if (QMdiSubWindow* sub = subWindow())
        sub->close();
    else
        close();
}

void ChildForm::release() {
    if (QMdiSubWindow* sub = subWindow())
        sub->deleteLater();
    else
        deleteLater();
}

void ChildForm::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (shown_) return;
    shown_ = true;
    controls::nameControls(this);
    // The window itself takes the focus in some windows: it is read by its caption.
    if (accessibleName().isEmpty()) setAccessibleName(windowTitle());
    runGuarded([this] { FormShow(); });
}

void ChildForm::closeEvent(QCloseEvent* event) {
    if (runGuarded([this] { FormClose(); }))
        event->accept();
    else
        event->ignore();
}

QMdiSubWindow* openChild(QMdiArea* area, ChildForm* form, QSize clientSize, bool minimizeButton) {
    auto* sub = new QMdiSubWindow(area);
    // The border cannot be dragged: only the frame's arrangements change a window's size.
    Qt::WindowFlags flags = Qt::SubWindow | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                            Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                            Qt::MSWindowsFixedSizeDialogHint;
    if (minimizeButton) flags |= Qt::WindowMinimizeButtonHint;
    sub->setWindowFlags(flags);
    sub->setAttribute(Qt::WA_DeleteOnClose);
    sub->setOption(QMdiSubWindow::RubberBandResize, false);
    form->setFixedSize(clientSize);
    sub->setWidget(new FormScroller(form));
    sub->setWindowTitle(form->windowTitle());
    sub->setWindowIcon(form->windowIcon());
    area->addSubWindow(sub);
    sub->resize(designSize(sub));
    const QSize outer = sub->size();
    const QRect client = area->viewport()->rect();
    sub->move(qMax(0, (client.width() - outer.width()) / 2),
              qMax(0, (client.height() - outer.height()) / 2));
    sub->show();
    return sub;
}

QSize designSize(const QMdiSubWindow* window) { return window->sizeHint(); }

QWidget* formOf(const QMdiSubWindow* window) {
    const auto* scroller = qobject_cast<const QScrollArea*>(window->widget());
    return scroller ? scroller->widget() : window->widget();
}

}  // namespace common
