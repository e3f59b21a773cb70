#include "displayatrest.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QTimer>
#include <algorithm>
#include <exception>
#include <utility>
#include <vector>

#include "errorhook.h"

namespace controls {

namespace {

struct Pending {
    // In the order they went stale, each once; a display destroyed meanwhile leaves an empty
    // slot.
    std::vector<DisplayAtRest*> displays;
    bool timerQueued = false;
    bool redisplaying = false;
    QAbstractEventDispatcher* hooked = nullptr;
    QCoreApplication* appHooked = nullptr;
};

Pending& pending() {
    static Pending p;
    return p;
}

// Both ways to the next rest: a zero timer runs once the running handler has returned, also
// in a loop kept busy by posted events or driven by processEvents(); the dispatcher's
// aboutToBlock comes before any wait for input, also in a modal box's own loop.
void queueRest() {
    Pending& p = pending();
    QCoreApplication* app = QCoreApplication::instance();
    if (!app) return;
    if (QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance();
        dispatcher && dispatcher != p.hooked) {
        p.hooked = dispatcher;
        QObject::connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, dispatcher,
                         &DisplayAtRest::redisplayAllStale);
        QObject::connect(dispatcher, &QObject::destroyed, [] { pending().hooked = nullptr; });
    }
    if (app != p.appHooked) {
        p.appHooked = app;
        // A timer still queued when the application goes never fires.
        QObject::connect(app, &QObject::destroyed, [] {
            pending().appHooked = nullptr;
            pending().timerQueued = false;
        });
    }
    if (p.timerQueued) return;
    p.timerQueued = true;
    QTimer::singleShot(0, app, [] {
        pending().timerQueued = false;
        DisplayAtRest::redisplayAllStale();
    });
}

// The events by which the user acts on what a control shows.
bool isInput(const QEvent& event) {
    switch (event.type()) {
        case QEvent::KeyPress:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
        case QEvent::Wheel:
        case QEvent::ContextMenu:
        case QEvent::InputMethod:
        case QEvent::DragEnter:
        case QEvent::Drop:
            return true;
        default:
            return false;
    }
}

}  // namespace

DisplayAtRest::~DisplayAtRest() {
    if (!queued_) return;
    auto& displays = pending().displays;
    std::replace(displays.begin(), displays.end(), this, static_cast<DisplayAtRest*>(nullptr));
}

void DisplayAtRest::markStale() {
    if (stale_) return;
    droppedTyping();
    if (!QCoreApplication::instance()) {
        // No event loop to wait for.
        runReporting([this] { redisplay(); });
        return;
    }
    stale_ = true;
    if (queued_) return;
    queued_ = true;
    pending().displays.push_back(this);
    queueRest();
}

void DisplayAtRest::redisplayIfStale() {
    if (!stale_) return;
    stale_ = false;
    runReporting([this] { redisplay(); });
}

void DisplayAtRest::redisplayAllStale() {
    Pending& p = pending();
    // A report of a failed redisplay runs a box with its own loop: the walk below goes on
    // once it has closed.
    if (p.redisplaying) return;
    p.redisplaying = true;
    // A redisplay may make other displays stale (they join the end) or destroy one (its slot
    // is emptied), so the list is walked by position.
    for (size_t i = 0; i < p.displays.size(); ++i) {
        if (DisplayAtRest* display = std::exchange(p.displays[i], nullptr)) {
            display->queued_ = false;
            display->redisplayIfStale();
        }
    }
    p.displays.clear();
    p.redisplaying = false;
}

bool DisplayAtRest::allShown() {
    const auto& displays = pending().displays;
    return std::none_of(displays.begin(), displays.end(),
                        [](const DisplayAtRest* display) { return display && display->stale_; });
}

void DisplayAtRest::beforeEvent(const QEvent& event) {
    if (!stale_) return;
    if (event.type() == QEvent::Paint)
        redisplayForPaint();
    else if (isInput(event))
        redisplayIfStale();
}

// The paint that follows draws the record shown here. A failure is not reported from inside a
// paint, where a box must not open: the display goes stale again, and the rest redisplays it
// and reports what fails.
void DisplayAtRest::redisplayForPaint() {
    stale_ = false;
    try {
        redisplay();
    } catch (const std::exception&) {
        markStale();
    }
}

}  // namespace controls
