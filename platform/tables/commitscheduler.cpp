#include "commitscheduler.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QStringList>
#include <QTimer>
#include <QtDebug>
#include <algorithm>
#include <vector>

#include "sharedfile.h"
#include "tableerror.h"

namespace tables::commitscheduler {

namespace {

struct State {
    std::vector<SharedFile*> pending;
    std::function<void(const TableError&)> onError;
    QAbstractEventDispatcher* hooked = nullptr;
    QCoreApplication* quitHooked = nullptr;
    bool timerQueued = false;
    // Failures waiting to be shown, and whether a box is showing one now: a box runs an event
    // loop of its own, and a failure met there waits for the box to close instead of opening
    // another inside it.
    QStringList unreported;
    bool reporting = false;
};

State& state() {
    static State s;
    return s;
}

void showUnreported() {
    State& s = state();
    if (s.reporting) return;
    s.reporting = true;
    while (!s.unreported.isEmpty()) report(TableError(s.unreported.takeFirst()));
    s.reporting = false;
}

void commitFromEventLoop() {
    try {
        commitAll();
    } catch (const TableError& error) {
        state().unreported << error.message();
    }
    showUnreported();
}

void hookEventLoop() {
    State& s = state();
    QCoreApplication* app = QCoreApplication::instance();
    if (!app) return;
    QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance();
    if (dispatcher && dispatcher != s.hooked) {
        s.hooked = dispatcher;
        QObject::connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, dispatcher,
                         &commitFromEventLoop);
        QObject::connect(dispatcher, &QObject::destroyed, [] { state().hooked = nullptr; });
    }
    if (app != s.quitHooked) {
        s.quitHooked = app;
        QObject::connect(app, &QCoreApplication::aboutToQuit, app, &commitFromEventLoop);
        QObject::connect(app, &QObject::destroyed, [] { state().quitHooked = nullptr; });
    }
    // A loop kept busy by posted events may not block for a while; the zero timer still ends
    // the transaction once the running handler has returned.
    if (!s.timerQueued) {
        s.timerQueued = true;
        QTimer::singleShot(0, app, [] {
            state().timerQueued = false;
            commitFromEventLoop();
        });
    }
}

}  // namespace

void schedule(SharedFile* file) {
    State& s = state();
    if (std::find(s.pending.begin(), s.pending.end(), file) == s.pending.end())
        s.pending.push_back(file);
    hookEventLoop();
}

void forget(SharedFile* file) {
    auto& pending = state().pending;
    pending.erase(std::remove(pending.begin(), pending.end(), file), pending.end());
}

void commitAll() {
    std::vector<SharedFile*> files;
    files.swap(state().pending);
    QStringList failures;
    for (SharedFile* file : files) {
        try {
            file->commit();
        } catch (const TableError& error) {
            failures << error.message();
        }
    }
    if (!failures.isEmpty()) throw TableError(failures.join(QLatin1Char('\n')));
}

void setErrorHandler(std::function<void(const TableError&)> handler) {
    state().onError = std::move(handler);
}

void report(const TableError& error) {
    if (state().onError) {
        state().onError(error);
    } else {
        qWarning("%s", qPrintable(error.message()));
        writeDetail(error);
    }
}

}  // namespace tables::commitscheduler
