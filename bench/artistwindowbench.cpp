#include "artistwindowbench.h"

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QtTest/QTest>
#include <algorithm>
#include <functional>
#include <map>
#include <optional>
#include <stdexcept>
#include <vector>

#include "app/formprincipal.h"
#include "app/program.h"
#include "bench/benchprogram.h"
#include "bench/collectionfiles.h"
#include "bench/figures.h"
#include "bench/rawsqlite.h"
#include "common/childform.h"
#include "data/catalogue.h"
#include "data/datamodule.h"
#include "platform/tables/commitscheduler.h"
#include "platform/tables/table.h"

namespace artistwindowbench {

namespace {

using figures::Clock;
using figures::msSince;
using figures::note;

constexpr int kCascadeCds = 200;

using benchprogram::failWith;
using benchprogram::ProgramIn;

QString tablePath(const QDir& dir, const char* table) {
    return collectionfiles::tablePath(dir, catalogue::tableEntry(QLatin1String(table)));
}

// An artist of the collection with the number of CDs and songs that name it.
struct Artist {
    QString name;
    int cds = 0;
    int songs = 0;
};

// The artists whose name no other artist shares but for letter case or accents (so that the
// cascades' A-to-Z fold and the baseline's collation pick the same records), those with nearest
// to 200 CDs first.
std::vector<Artist> artistsByCascadeSize(const QDir& dir) {
    std::map<QString, Artist> byName;
    const auto count = [&](const char* table, int Artist::*counter) {
        rawsql::Db db(tablePath(dir, table));
        rawsql::Stmt names(db, QStringLiteral("SELECT Artista FROM ") + QLatin1String(table));
        while (names.step()) {
            Artist& artist = byName[benchprogram::textOf(names, 0)];
            ++(artist.*counter);
        }
    };
    count("CD", &Artist::cds);
    count("Musica", &Artist::songs);
    std::map<QString, int> spellings;
    for (auto& [name, artist] : byName) {
        artist.name = name;
        ++spellings[name.toCaseFolded()];
    }
    std::vector<Artist> found;
    for (const auto& [name, artist] : byName)
        if (artist.cds > 0 && spellings[name.toCaseFolded()] == 1) found.push_back(artist);
    std::stable_sort(found.begin(), found.end(), [](const Artist& a, const Artist& b) {
        return std::abs(a.cds - kCascadeCds) < std::abs(b.cds - kCascadeCds);
    });
    return found;
}

// Watches the whole application for when the artist field is painted and when the question
// "Confirma exclusão?" is answered (its box hidden); the run's box answerer answers it.
class Watcher : public QObject {
  public:
    Watcher() { qApp->installEventFilter(this); }
    ~Watcher() override { qApp->removeEventFilter(this); }

    bool fieldPainted = false;
    std::optional<Clock::time_point> answered;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint && watched->objectName() == QLatin1String("DBEdit1"))
            fieldPainted = true;
        else if (event->type() == QEvent::Hide &&
                 watched->objectName() == QLatin1String("Confirma"))
            answered = Clock::now();
        return false;
    }
};

// The artist window of the running program, driven by its controls' names.
class Window {
  public:
    explicit Window(Watcher& watcher) : watcher_(watcher) {}

    // Opens it from the tool bar; answers how long until its field was painted.
    double open() {
        watcher_.fieldPainted = false;
        const Clock::time_point start = Clock::now();
        QTest::mouseClick(FormPrincipal->BitBtn1, Qt::LeftButton);
        form_ = FormPrincipal->mdiArea()->findChild<QWidget*>(QStringLiteral("ArtistaForm"));
        if (!form_) failWith(QStringLiteral("Cadastra Artista opened no window"));
        waitForPaint();
        return msSince(start);
    }

    void close() {
        QPointer<QWidget> closing = form_;
        qobject_cast<common::ChildForm*>(form_.data())->subWindow()->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        if (closing) failWith(QStringLiteral("the artist window did not close"));
    }

    // Moves to the next record with the navigator; answers how long until it was painted.
    double next() {
        watcher_.fieldPainted = false;
        const Clock::time_point start = Clock::now();
        QTest::mouseClick(form_->findChild<QAbstractButton*>(QStringLiteral("Next")),
                          Qt::LeftButton);
        waitForPaint();
        return msSince(start);
    }

    void press(const char* button) {
        auto* found = form_->findChild<QAbstractButton*>(QLatin1String(button));
        if (!found || !found->isEnabled())
            failWith(QStringLiteral("the button %1 is not there or disabled").arg(button));
        QTest::mouseClick(found, Qt::LeftButton);
    }

    // Replaces the field's text, typed a character at a time (QTest's own typing takes ASCII
    // only, and the names are Portuguese).
    void type(const QString& text) {
        auto* field = form_->findChild<QLineEdit*>(QStringLiteral("DBEdit1"));
        QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
        for (QChar c : text) {
            QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
            QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
            QApplication::sendEvent(field, &press);
            QApplication::sendEvent(field, &release);
        }
        if (field->text() != text) failWith(QStringLiteral("could not type ") + text);
    }

    // Goes to the artist as a user would find it: in the window's alphabetical order.
    static void select(const QString& name) {
        if (!DataModule1->Artista->FindKey({name}))
            failWith(QStringLiteral("the artist %1 is not there").arg(name));
    }

    // Presses a button and lets the commit that ends the user's action happen.
    double pressAndCommit(const char* button) {
        const Clock::time_point start = Clock::now();
        press(button);
        tables::commitscheduler::commitAll();
        return msSince(start);
    }

  private:
    void waitForPaint() {
        const Clock::time_point giveUp = Clock::now() + std::chrono::seconds(30);
        while (!watcher_.fieldPainted) {
            if (Clock::now() > giveUp) failWith(QStringLiteral("the artist field was not painted"));
            QCoreApplication::processEvents(QEventLoop::AllEvents);
        }
    }

    Watcher& watcher_;
    QPointer<QWidget> form_;
};

bool cdsOf(const QString& name) {
    DataModule1->CD->SetIndexName(QStringLiteral("iartista"));
    return DataModule1->CD->FindKey({name});
}

// Raw SQLite on the baseline copy: one connection a file, as the engine opens them.
class Baseline {
  public:
    explicit Baseline(const QDir& dir) : dbs_(benchprogram::openBaseline(dir)) {}

    rawsql::Db& db(const char* table) { return *dbs_.at(QLatin1String(table)); }

    // One statement in a transaction of its own, committed.
    void inTransaction(const char* table, const QString& sql, const QStringList& texts,
                       std::optional<std::int64_t> rowid = std::nullopt) {
        rawsql::Db& file = db(table);
        file.exec("BEGIN IMMEDIATE");
        {
            rawsql::Stmt statement(file, sql);
            int index = 1;
            for (const QString& text : texts) statement.bind(index++, text.toUtf8().toStdString());
            if (rowid) statement.bindInt(index, *rowid);
            statement.step();
        }
        file.exec("COMMIT");
    }

    std::int64_t artistRowid(const QString& name) {
        rawsql::Stmt find(db("Artista"), "SELECT rowid FROM Artista WHERE Artista = ?1");
        find.bind(1, name.toUtf8().toStdString());
        if (!find.step()) failWith(QStringLiteral("baseline: no artist ") + name);
        return find.integer(0);
    }

  private:
    std::map<QString, std::unique_ptr<rawsql::Db>> dbs_;
};

QString countRange(const std::vector<Artist>& artists, int Artist::*counter) {
    int low = artists.front().*counter, high = low;
    for (const Artist& artist : artists) {
        low = std::min(low, artist.*counter);
        high = std::max(high, artist.*counter);
    }
    return low == high ? QString::number(low) : QStringLiteral("%1 to %2").arg(low).arg(high);
}

}  // namespace

void run(const QDir& ours, const QDir& baselineDir, int reps, const benchprogram::Boxes& boxes) {
    const std::vector<Artist> candidates = artistsByCascadeSize(ours);
    if (int(candidates.size()) < 5 * reps + 1)
        failWith(QStringLiteral("the collection has too few artists for the cascade figures"));
    const Artist renamed = candidates.front();
    const std::vector<Artist> deleted(candidates.begin() + 1, candidates.begin() + 1 + reps);
    // Deleted with the action's record, and without it, for what the record costs.
    const std::vector<Artist> deletedAgain(candidates.begin() + 1 + reps,
                                           candidates.begin() + 1 + 3 * reps);
    // Deleted with the search structure, and without it, for what the structure costs.
    const std::vector<Artist> deletedLast(candidates.begin() + 1 + 3 * reps,
                                          candidates.begin() + 1 + 5 * reps);
    note(QStringLiteral(
             "artist window: renaming %1 (%2 CDs, %3 songs); deleting %4 artists of %5 CDs")
             .arg(renamed.name)
             .arg(renamed.cds)
             .arg(renamed.songs)
             .arg(reps)
             .arg(countRange(deleted, &Artist::cds)));

    Watcher watcher;
    ProgramIn program(ours);
    Baseline baseline(baselineDir);
    Window window(watcher);
    const auto timed = programdriver::timeMs;
    figures::Goals goals;
    // A figure with a goal in milliseconds (0: none) and one on its ratio to raw SQLite (0: none).
    const auto measure = [&](const QString& name, const std::function<double()>& oursMs,
                             const std::function<double()>& baselineMs, double goalMs = 0,
                             double goalRatio = 0) {
        const figures::Figure figure = figures::measureBoth(name, reps, false, oursMs, baselineMs);
        boxes.checkNone(QStringLiteral("the artist window"));
        goals.check(name, figure.ours, goalMs);
        if (goalRatio > 0) goals.checkRatio(name, figure, goalRatio);
    };

    // Opening: the first time in this process loads the pictures and fonts and is left out.
    const double firstOpen = window.open();
    const char* const firstSql =
        "SELECT rowid, Artista FROM Artista ORDER BY Artista COLLATE PTBR, rowid LIMIT 1";
    measure(
        QStringLiteral("artist window: open (goal 100 ms)"),
        [&] {
            window.close();
            return window.open();
        },
        [&] {
            return timed([&] {
                rawsql::Stmt first(baseline.db("Artista"), firstSql);
                if (!first.step()) failWith(QStringLiteral("baseline: no first artist"));
                (void)first.text(1);
            });
        },
        100);
    note(QStringLiteral("artist window: the first opening in this process took %1 ms")
             .arg(figures::formatMs(firstOpen)));

    // Moving from the first record on; the baseline steps the same order by its last key.
    rawsql::Stmt first(baseline.db("Artista"), firstSql);
    first.step();
    std::int64_t rowid = first.integer(0);
    std::string key(first.text(1));
    rawsql::Stmt step(baseline.db("Artista"),
                      "SELECT rowid, Artista FROM Artista WHERE (Artista, rowid) > "
                      "(?1 COLLATE PTBR, ?2) ORDER BY Artista COLLATE PTBR, rowid LIMIT 1");
    measure(
        QStringLiteral("artist window: next record with the navigator (goal 100 ms)"),
        [&] { return window.next(); },
        [&] {
            return timed([&] {
                step.bind(1, key);
                step.bindInt(2, rowid);
                if (!step.step()) failWith(QStringLiteral("baseline: no next artist"));
                rowid = step.integer(0);
                key = std::string(step.text(1));
                step.reset();
            });
        },
        100);

    // Saving an inserted artist, typed in first.
    int inserted = 0, baselineInserted = 0;
    const auto newName = [](int n) { return QStringLiteral("Artista de medida %1").arg(n); };
    measure(
        QStringLiteral("artist window: save an inserted artist (goal 100 ms)"),
        [&] {
            window.press("BitBtn5");
            window.type(newName(++inserted));
            const double ms = window.pressAndCommit("BitBtn7");
            if (DataModule1->Artista->State() != tables::TableState::Browse)
                failWith(QStringLiteral("after Gravar the table Artista is not browsing"));
            return ms;
        },
        [&] {
            return timed([&] {
                baseline.inTransaction("Artista",
                                       QStringLiteral("INSERT INTO Artista (Artista) VALUES (?1)"),
                                       {newName(++baselineInserted)});
            });
        },
        100);

    // The rename cascade, back and forth between two names.
    const QString otherName = renamed.name.left(30) + QStringLiteral(" (novo)");
    int renames = 0, baselineRenames = 0;
    const auto renameOnce = [&] {
        const QString from = renames % 2 ? otherName : renamed.name;
        const QString to = renames++ % 2 ? renamed.name : otherName;
        Window::select(from);
        window.press("BitBtn2");
        window.type(to);
        const double ms = window.pressAndCommit("BitBtn7");
        if (!cdsOf(to) || cdsOf(from))
            failWith(QStringLiteral("the rename did not reach the CDs of ") + from);
        return ms;
    };
    measure(
        QStringLiteral("artist window: rename cascade of %1 CDs and %2 songs (goal 50 ms)")
            .arg(renamed.cds)
            .arg(renamed.songs),
        renameOnce,
        [&] {
            const QString from = baselineRenames % 2 ? otherName : renamed.name;
            const QString to = baselineRenames++ % 2 ? renamed.name : otherName;
            const std::int64_t artist = baseline.artistRowid(from);
            return timed([&] {
                baseline.inTransaction(
                    "Artista", QStringLiteral("UPDATE Artista SET Artista = ?1 WHERE rowid = ?2"),
                    {to}, artist);
                for (const char* table : {"CD", "Musica"})
                    baseline.inTransaction(
                        table,
                        QStringLiteral("UPDATE %1 SET Artista = ?1 WHERE Artista = ?2 COLLATE PTBR")
                            .arg(QLatin1String(table)),
                        {to, from});
            });
        },
        50);

    // The delete cascade, of a different artist of about the same size each round, timed from
    // the answer to the question.
    size_t deletes = 0, baselineDeletes = 0;
    const auto deleteOnce = [&](const Artist& artist) {
        Window::select(artist.name);
        watcher.answered.reset();
        window.press("BitBtn6");
        tables::commitscheduler::commitAll();
        const Clock::time_point end = Clock::now();
        if (!watcher.answered) failWith(QStringLiteral("Apagar asked nothing"));
        if (cdsOf(artist.name))
            failWith(QStringLiteral("the CDs of %1 are still there").arg(artist.name));
        return std::chrono::duration<double, std::milli>(end - *watcher.answered).count();
    };
    measure(
        QStringLiteral(
            "artist window: delete cascade of %1 CDs and %2 songs (goals 150 ms, 1.3 × raw)")
            .arg(countRange(deleted, &Artist::cds), countRange(deleted, &Artist::songs)),
        [&] { return deleteOnce(deleted[deletes++]); },
        [&] {
            const Artist& artist = deleted[baselineDeletes++];
            const std::int64_t artistRowid = baseline.artistRowid(artist.name);
            return timed([&] {
                baseline.inTransaction("Artista",
                                       QStringLiteral("DELETE FROM Artista WHERE rowid = ?1"), {},
                                       artistRowid);
                for (const char* table : {"CD", "Musica"})
                    baseline.inTransaction(
                        table,
                        QStringLiteral("DELETE FROM %1 WHERE Artista = ?1 COLLATE PTBR")
                            .arg(QLatin1String(table)),
                        {artist.name});
            });
        },
        150, 1.3);

    // What keeping an action over several files whole costs: the same cascades with the
    // action's record (ours) and with the files committed one after another without it.
    const auto withoutRecord = [](const std::function<double()>& action) {
        tables::commitscheduler::setWholeActions(false);
        const double ms = action();
        tables::commitscheduler::setWholeActions(true);
        return ms;
    };
    measure(QStringLiteral("artist window: rename cascade, with the action's record vs without"),
            renameOnce, [&] { return withoutRecord(renameOnce); });
    size_t again = 0;
    measure(
        QStringLiteral("artist window: delete cascade, with the action's record vs without"),
        [&] { return deleteOnce(deletedAgain[again++]); },
        [&] { return withoutRecord([&] { return deleteOnce(deletedAgain[again++]); }); });

    // What the search structure costs the cascades: the same cascades with it and then, on the
    // same files, after dropping it from the CD and song tables. Last, since nothing else here
    // may run without it.
    std::vector<double> renameWith, renameWithout, deleteWith, deleteWithout;
    size_t last = 0;
    for (int round = 0; round < reps; ++round) {
        renameWith.push_back(renameOnce());
        deleteWith.push_back(deleteOnce(deletedLast[last++]));
    }
    DataModule1->CD->DropSearch();
    DataModule1->Musica->DropSearch();
    tables::commitscheduler::commitAll();
    for (int round = 0; round < reps; ++round) {
        renameWithout.push_back(renameOnce());
        deleteWithout.push_back(deleteOnce(deletedLast[last++]));
    }
    boxes.checkNone(QStringLiteral("the artist window"));
    figures::report(QStringLiteral("artist window: rename cascade, with the search structure vs "
                                   "without"),
                    figures::median(renameWith), figures::median(renameWithout));
    figures::report(QStringLiteral("artist window: delete cascade, with the search structure vs "
                                   "without"),
                    figures::median(deleteWith), figures::median(deleteWithout));
    goals.print(
        "artist window, goals (open, next record and save 100 ms, rename cascade 50 ms, delete "
        "cascade 150 ms and 1.3 × raw)");
}

}  // namespace artistwindowbench
