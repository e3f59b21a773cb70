#pragma once

#include <malloc.h>

// What the window benchmarks share: failing a run, the program started in a collection folder,
// its boxes answered, and the baseline's connections.
#include <QAbstractButton>
#include <QAction>
#include <QDir>
#include <QFile>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QPointer>
#include <QtTest/QTest>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>

#include "app/formprincipal.h"
#include "bench/benchrun.h"
#include "bench/collectionfiles.h"
#include "bench/figures.h"
#include "bench/rawsqlite.h"
#include "common/childform.h"
#include "data/catalogue.h"
#include "platform/tables/sharedfile.h"
#include "support/programdriver.h"

namespace benchprogram {

[[noreturn]] inline void failWith(const QString& text) {
    throw std::runtime_error(text.toStdString());
}

inline QString textOf(const rawsql::Stmt& statement, int column) { return statement.qtext(column); }

using benchrun::openBaseline;

// The program started in a collection folder as the tests start it (frame shown and painted),
// shut down when this goes; a window opened at start-up means the indexes are missing.
class ProgramIn : public programdriver::DrivenProgram {
  public:
    explicit ProgramIn(const QDir& dir) : DrivenProgram(dir.absolutePath()) {
        if (!FormPrincipal->mdiArea()->subWindowList().isEmpty())
            failWith(QStringLiteral("start-up in %1 opened a window: are the indexes missing?")
                         .arg(dir.absolutePath()));
    }
};

// The handler's end, the repaint and the commit when the loop next waits.
inline void settled() {
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    tables::commitAll();
}

// One window of the running program at a time, opened with a command of the frame and found by
// its controls' names; closed when another is opened and when this goes.
class Window {
  public:
    ~Window() { close(); }

    // Closes the window open, then opens one of that class with `command` and answers how long
    // until `ready` returned and the loop settled.
    template <class Form>
    double open(QAction* command, const std::function<void(Form*)>& ready) {
        close();
        return programdriver::timeMs([&] {
            command->trigger();
            auto* form = FormPrincipal->mdiArea()->findChild<Form*>();
            if (!form) failWith(QStringLiteral("a command opened no window"));
            form_ = form;
            ready(form);
            settled();
        });
    }

    // The window of that class, opened (untimed) unless it is the one open.
    template <class Form>
    Form* ensure(QAction* command, const std::function<void(Form*)>& ready) {
        if (!qobject_cast<Form*>(form_.data())) open<Form>(command, ready);
        return static_cast<Form*>(form_.data());
    }

    template <class Control = QWidget>
    Control* control(const char* name) const {
        auto* found = form_ ? form_->findChild<Control*>(QLatin1String(name)) : nullptr;
        if (!found) failWith(QStringLiteral("the window has no ") + QLatin1String(name));
        return found;
    }

    void click(const char* name) const {
        QTest::mouseClick(control<QAbstractButton>(name), Qt::LeftButton);
    }

    void close() {
        if (!form_) return;
        QPointer<QMdiSubWindow> closing = form_->subWindow();
        closing->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        if (closing) failWith(QStringLiteral("a window did not close"));
    }

  private:
    QPointer<common::ChildForm> form_;
};

// Answers every modal box with Enter, as a user pressing OK. The confirmation is expected; any
// other box is something the program reported: it is written out and counted, and the figure
// is void.
class Boxes {
  public:
    Boxes()
        : answerer_([this](QMessageBox* box) {
              if (box->objectName() == QLatin1String("Confirma")) {
                  confirmed_ = figures::Clock::now();
              } else {
                  ++unexpected_;
                  figures::note(QStringLiteral("the program showed a box: %1: %2")
                                    .arg(box->windowTitle(), box->text()));
              }
              BoxAnswerer::pressEnter()(box);
          }) {}

    // When the last confirmation was answered.
    std::optional<figures::Clock::time_point> confirmed() const { return confirmed_; }
    void forgetConfirmation() { confirmed_.reset(); }
    int unexpected() const { return unexpected_; }
    // Fails the run when any box but a confirmation has been shown so far.
    void checkNone(const QString& where) const {
        if (unexpected_) failWith(where + QStringLiteral(" showed a box"));
    }

  private:
    std::optional<figures::Clock::time_point> confirmed_;
    int unexpected_ = 0;
    BoxAnswerer answerer_;
};

// What the whole program may use, with the preview or a long action going.
inline constexpr double kMemoryGoalMb = 100;

// Peak resident memory of this process in MB (VmHWM), negative when it cannot be read.
inline double peakResidentMb() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly | QIODevice::Text)) return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (!line.startsWith("VmHWM:")) continue;
        bool ok = false;
        const double kb = line.mid(6).trimmed().split(' ').value(0).toDouble(&ok);
        return ok ? kb / 1024 : -1;
    }
    return -1;
}

// Starts the peak over from what is resident now, so that the next reading is the peak of one
// run of the program rather than of everything this process did before it.
inline bool restartPeakResident() {
    // What earlier figures of this process freed goes back to the system first, so that the
    // peak starts from what is in use rather than from what the allocator kept of them.
    malloc_trim(0);
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    return clear.open(QIODevice::WriteOnly) && clear.write("5", 1) == 1;
}

inline void reportMemory(const QString& what, double mb, bool sinceStart) {
    if (mb < 0) {
        figures::note(QStringLiteral("peak resident memory, %1: cannot be read").arg(what));
        return;
    }
    std::printf("peak resident memory, %s: %.1f MB%s (goal under %.0f MB)\n", qPrintable(what), mb,
                sinceStart ? " (of the whole process)" : "", kMemoryGoalMb);
    std::fflush(stdout);
}

}  // namespace benchprogram
