/*
 * Passes the character of each key press on a control to a handler that the window supplies,
 * through an event filter object owned by that control. setKeyPressHandler keeps at most one such
 * filter per control: it installs one, swaps its handler, or removes it when given an empty
 * handler. Before the handler runs, a control that is a DisplayAtRest is told to redisplay if
 * stale. The handler consumes the press only by leaving the character null.
 */
#include "keypress.h"

#include <QEvent>
#include <QKeyEvent>
#include <QWidget>

#include "displayatrest.h"
#include "errorhook.h"

namespace controls {

namespace {

// The character a key press carries, or QChar() for keys that carry none (arrows, Tab).
QChar characterOf(const QKeyEvent& event) {
    switch (event.key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            return QLatin1Char('\r');
        case Qt::Key_Tab:
        case Qt::Key_Backtab:
            return {};
        default:
            return event.text().isEmpty() ? QChar() : event.text().front();
    }
}

// Parented to the control, so it is destroyed with it and setKeyPressHandler can find it among the
// control's children.
class KeyPressFilter : public QObject {
  public:
    KeyPressFilter(QWidget* control, KeyPressHandler handler)
        : QObject(control), handler_(std::move(handler)) {}

    void setHandler(KeyPressHandler handler) { handler_ = std::move(handler); }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::KeyPress || !handler_)
            return QObject::eventFilter(watched, event);
        QChar key = characterOf(*static_cast<QKeyEvent*>(event));
        // Keys without a character go on unfiltered, so Tab still moves the focus.
        if (key.isNull()) return false;
        // The window's handler reads what the control shows: a move must be shown by then.
        if (auto* display = dynamic_cast<DisplayAtRest*>(watched)) display->redisplayIfStale();
        const KeyPressHandler handler = handler_;  // the handler may replace itself
        if (!runReporting([&] { handler(key); })) return false;
        // key was non-null before the handler, so the press is consumed only when the handler set
        // it to null; otherwise the control still gets it.
        return key.isNull();
    }

  private:
    KeyPressHandler handler_;
};

}  // namespace

void setKeyPressHandler(QWidget* control, KeyPressHandler handler) {
    KeyPressFilter* filter = nullptr;
    // If several filters were ever children, the last one found is the one reused or removed.
    for (QObject* child : control->children())
        if (auto* found = dynamic_cast<KeyPressFilter*>(child)) filter = found;
    if (!handler) {
        if (filter) {
            control->removeEventFilter(filter);
            // Taken out of the children at once so a later call no longer finds it; deleteLater
            // because this may run inside its own eventFilter.
            filter->setParent(nullptr);
            filter->deleteLater();
        }
        return;
    }
    if (filter) {
        filter->setHandler(std::move(handler));
        return;
    }
    control->installEventFilter(new KeyPressFilter(control, std::move(handler)));
}

}  // namespace controls
