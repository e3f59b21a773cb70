#include "messagebox.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QEvent>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QLayout>
#include <QMessageBox>
#include <QScreen>
#include <QStyle>
#include <QWindow>

namespace common {

namespace {

// Fits each message box while its show event is delivered: after its window exists and before
// it is mapped, and before the box computes its own size from its contents.
class MessageBoxFit : public QObject {
  public:
    using QObject::QObject;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show && !event->spontaneous())
            if (auto* box = qobject_cast<QMessageBox*>(watched)) fitToCaption(box);
        return false;
    }
};

}  // namespace

Qt::WindowFlags messageBoxFlags() {
    return Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint;
}

int captionWidth(const QString& caption, const QWidget* window) {
    // The window manager draws the caption in a font of its own: measure it in the widest of the
    // system's title font, the toolkit's title-bar font and the window's own, bold as most title
    // bars draw it.
    int text = 0;
    for (QFont font : {QFontDatabase::systemFont(QFontDatabase::TitleFont),
                       QApplication::font("QMdiSubWindowTitleBar"), window->font()}) {
        font.setBold(true);
        text = qMax(text, QFontMetrics(font).horizontalAdvance(caption));
    }
    // A title bar's buttons are about as wide as it is high. Room for the icon, three buttons
    // (some window managers keep minimise and maximise whatever a window asks) and the margins.
    const int button = window->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, window);
    return text + 6 * button;
}

void fitToCaption(QMessageBox* box) {
    // The type stays a dialog, so only the flags change: the window, if it exists already, is
    // told before it is mapped.
    box->overrideWindowFlags(messageBoxFlags());
    if (QWindow* window = box->windowHandle()) window->setFlags(messageBoxFlags());

    // The box fixes its own size from its layout when it is shown, so the width goes to the
    // button row, which spans the whole layout.
    auto* buttons = box->findChild<QDialogButtonBox*>(QStringLiteral("qt_msgbox_buttonbox"));
    if (!buttons || !box->layout()) return;
    const QMargins outer = box->contentsMargins() + box->layout()->contentsMargins();
    const int chrome = outer.left() + outer.right();
    int width = captionWidth(box->windowTitle(), box);
    if (const QScreen* screen = box->screen())
        width = qMin(width, screen->availableGeometry().width());
    buttons->setMinimumWidth(qMax(0, width - chrome));
}

void fitEveryMessageBox(QApplication* application) {
    application->installEventFilter(new MessageBoxFit(application));
}

}  // namespace common
