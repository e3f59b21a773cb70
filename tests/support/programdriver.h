#pragma once

// Drives the whole program in process, as main() starts it: in a folder of its own, its frame
// shown and painted, its modal boxes answered from a timer, an action timed. The window tests'
// fixture, the benchmarks and anything else that runs the program outside its own main() share
// this one way of doing it.
#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QWindow>
#include <chrono>
#include <functional>
#include <stdexcept>

#include "app/formprincipal.h"
#include "app/program.h"
#include "boxes.h"

namespace programdriver {

using Clock = std::chrono::steady_clock;

inline double msSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// The milliseconds `action` takes.
inline double timeMs(const std::function<void()>& action) {
    const Clock::time_point start = Clock::now();
    action();
    return msSince(start);
}

// The program started as main() starts it, shut down (its forms destroyed, the working folder
// given back) when this goes. With a folder the program runs there; without one, in the working
// folder as it is.
class DrivenProgram {
  public:
    explicit DrivenProgram(const QString& folder = {}, bool show = true)
        : saved_(QDir::currentPath()) {
        if (!folder.isEmpty() && !QDir::setCurrent(folder))
            throw std::runtime_error("cannot enter " + folder.toStdString());
        entered_ = !folder.isEmpty();
        const Clock::time_point begin = Clock::now();
        Program::initialize();
        if (show) {
            showAndWait();
            startMs_ = msSince(begin);
        }
    }
    ~DrivenProgram() {
        Program::shutdown();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        if (entered_) QDir::setCurrent(saved_);
    }
    DrivenProgram(const DrivenProgram&) = delete;
    DrivenProgram& operator=(const DrivenProgram&) = delete;

    // From the start of initialize() to the frame on the screen and painted.
    double startMs() const { return startMs_; }

    // Shows the frame, which runs its start-up check, and processes events until the frame is
    // on the screen and has been painted.
    static void showAndWait() {
        PaintSeen painted;
        FormPrincipal->installEventFilter(&painted);
        Program::showMainForm();
        // Events are processed without a pause between them, so that the time to the first paint
        // is not rounded up; the limit is a guard against a hang only.
        const Clock::time_point giveUp = Clock::now() + std::chrono::minutes(1);
        for (;;) {
            const QWindow* window = FormPrincipal->windowHandle();
            if (window && window->isExposed() && painted.seen) break;
            if (Clock::now() > giveUp) {
                FormPrincipal->removeEventFilter(&painted);
                throw std::runtime_error("the main frame was never shown");
            }
            QCoreApplication::processEvents(QEventLoop::AllEvents);
        }
        FormPrincipal->removeEventFilter(&painted);
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    }

  private:
    struct PaintSeen : QObject {
        bool seen = false;
        bool eventFilter(QObject*, QEvent* event) override {
            if (event->type() == QEvent::Paint) seen = true;
            return false;
        }
    };

    QString saved_;
    bool entered_ = false;
    double startMs_ = 0;
};

}  // namespace programdriver
