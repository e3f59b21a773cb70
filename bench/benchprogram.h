#pragma once

// What the window benchmarks share: failing a run, the program started in a collection folder,
// and the baseline's connections.
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QMdiArea>
#include <QtTest/QTest>
#include <map>
#include <memory>
#include <cstdio>
#include <stdexcept>

#include "app/formprincipal.h"
#include "app/program.h"
#include "bench/collectionfiles.h"
#include "bench/figures.h"
#include "bench/rawsqlite.h"
#include "data/catalogue.h"

namespace benchprogram {

[[noreturn]] inline void failWith(const QString& text) {
    throw std::runtime_error(text.toStdString());
}

inline QString textOf(const rawsql::Stmt& statement, int column) {
    const std::string_view text = statement.text(column);
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

// The program started in a folder, as main() starts it, and shut down when this goes.
class ProgramIn {
  public:
    explicit ProgramIn(const QDir& dir) : saved_(QDir::currentPath()) {
        if (!QDir::setCurrent(dir.absolutePath()))
            failWith(QStringLiteral("cannot enter ") + dir.absolutePath());
        Program::initialize();
        Program::showMainForm();
        if (!QTest::qWaitForWindowExposed(FormPrincipal))
            failWith(QStringLiteral("the main frame was never shown"));
        if (!FormPrincipal->mdiArea()->subWindowList().isEmpty())
            failWith(QStringLiteral("start-up opened a window: are the indexes missing?"));
    }
    ~ProgramIn() {
        Program::shutdown();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QDir::setCurrent(saved_);
    }
    ProgramIn(const ProgramIn&) = delete;
    ProgramIn& operator=(const ProgramIn&) = delete;

  private:
    QString saved_;
};

// The baseline connections as the engine opens them: the collation, the same pragmas, the
// schema read that takes the lock.
inline std::map<QString, std::unique_ptr<rawsql::Db>> openBaseline(const QDir& dir) {
    std::map<QString, std::unique_ptr<rawsql::Db>> dbs;
    for (const catalogue::TableEntry& table : catalogue::tableEntries()) {
        auto db = std::make_unique<rawsql::Db>(collectionfiles::tablePath(dir, table));
        db->programPragmas();
        db->readSchema();
        dbs[table.name] = std::move(db);
    }
    return dbs;
}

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
