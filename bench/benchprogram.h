#pragma once

// What the window benchmarks share: failing a run, the program started in a collection folder,
// and the baseline's connections.
#include <QCoreApplication>
#include <QDir>
#include <QMdiArea>
#include <QtTest/QTest>
#include <map>
#include <memory>
#include <stdexcept>

#include "app/formprincipal.h"
#include "app/program.h"
#include "bench/collectionfiles.h"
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

}  // namespace benchprogram
