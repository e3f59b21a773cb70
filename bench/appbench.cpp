// sonorelo-appbench DIR: the figures of the whole program on a generated collection, each beside
// a baseline measured in the same run. The start-up is set against the same start on empty
// table files; the walk of every CD with the CD window open against the same walk with
// no window open; the index rebuild, the reinitialise and the register windows' actions against
// raw SQLite doing the same work (same pragmas, the collation registered, one transaction per
// file, the commit included).
// One line per figure on standard output, as sonorelo-bench prints them:
//   NAME: ours X ms, baseline Y ms, ratio Z
// then the absolute start-up time and the peak resident memory of the program's runs. Progress
// and anything odd go to standard error. The program runs on copies in a scratch folder beside
// DIR, removed at the end, so the collection stays as generated.
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QWindow>
#include <QtTest/QTest>
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

#include "app/formprincipal.h"
#include "app/program.h"
#include "bench/artistwindowbench.h"
#include "bench/benchprogram.h"
#include "bench/benchrun.h"
#include "bench/boundwalk.h"
#include "bench/collectionfiles.h"
#include "bench/figures.h"
#include "bench/listingbench.h"
#include "bench/loanwindowsbench.h"
#include "bench/rawsqlite.h"
#include "common/errorreport.h"
#include "data/barraform2.h"
#include "data/catalogue.h"
#include "data/datamodule.h"
#include "data/indexaform.h"
#include "platform/tables/searchstructure.h"
#include "platform/tables/sharedfile.h"
#include "platform/tables/statement.h"
#include "platform/tables/tablefile.h"
#include "registers/cdform.h"

namespace {

using figures::Clock;
using figures::formatMs;
using figures::median;
using figures::msSince;
using figures::note;
using figures::report;

using benchprogram::kMemoryGoalMb;
// The goal for the median start-up on the collection, in ms, printed beside the figure and checked
// in `startUp`.
constexpr double kStartGoalMs = 500;
// Start-up does nothing in proportion to the collection: on the benchmark collection it takes at
// most this many times the same start on empty tables.
constexpr double kStartGrowthGoal = 1.3;
// Used both in `run`'s `wanted` test and as the measured figure's label, so the two always match.
constexpr char kBoundWalk[] = "walk all CDs with the CD window open";

using benchprogram::Boxes;
using benchprogram::failWith;
using benchprogram::openBaseline;
using benchprogram::peakResidentMb;
using benchprogram::ProgramIn;
using benchprogram::reportMemory;
using benchprogram::restartPeakResident;
using benchprogram::textOf;
using programdriver::timeMs;

// Runs the event loop, as the program's own does, until the maintenance window has done its
// work and gone. Its work holds the loop from its first paint to its end, so the check below
// runs only before the work starts and after it ends.
void runUntilGone(MaintenanceWindow* form, const Boxes& watcher) {
    // Goes null once the window is destroyed, which the timer check and the tests after the loop
    // rely on.
    QPointer<MaintenanceWindow> watched = form;
    // The count of boxes before the run; a rise during it means the window showed an error box.
    const int unexpectedBefore = watcher.unexpected();
    QEventLoop loop;
    QTimer check;
    const Clock::time_point begin = Clock::now();
    QObject::connect(&check, &QTimer::timeout, [&] {
        // Hang guard only: a window whose work never began (never painted) or that stays after
        // an error box.
        if (!watched || watcher.unexpected() > unexpectedBefore ||
            (watched->steps() == 0 && msSince(begin) > 60000))
            loop.quit();
    });
    // Polled every 20 ms, though it only gets a turn while the window's work is not holding the
    // loop.
    check.start(20);
    // Destruction quits the loop at once, without waiting for the next poll.
    QObject::connect(form, &QObject::destroyed, &loop, &QEventLoop::quit);
    // A window already gone sends no more `destroyed`, so the loop is not entered at all.
    if (watched) loop.exec();
    // Still alive after the loop means the hang guard or an error box ended it; the message names
    // the window and how far its bar got.
    if (watched)
        failWith(QStringLiteral("the window %1 did not finish (bar at %2 steps)")
                     .arg(watched->objectName())
                     .arg(watched->steps()));
}

// The four table files with no record and the fourteen indexes, as a new installation has them
// after its first start.
void makeEmptyCollection(const QDir& dir) {
    // One file per catalogue table; each gets only the indexes whose `table` names it, then its
    // search statements.
    for (const catalogue::TableEntry& table : catalogue::tableEntries()) {
        const QString path = dir.filePath(table.fileName);
        tables::createTableFile(path, table.name, table.fieldDefs());
        rawsql::Db db(path);
        for (const catalogue::IndexEntry& index : catalogue::indexEntries())
            if (index.table == table.name) db.exec(collectionfiles::createIndexSql(index));
        for (const QString& statement : benchrun::searchSql(table.name, false)) db.exec(statement);
    }
}

// The number of records of each table, in the order of the catalogue.
std::vector<std::int64_t> recordCounts(const QDir& dir) {
    // One count per catalogue table, read by raw SQLite straight from the files, not through the
    // program.
    std::vector<std::int64_t> counts;
    for (const catalogue::TableEntry& table : catalogue::tableEntries()) {
        rawsql::Db db(collectionfiles::tablePath(dir, table));
        rawsql::Stmt count(
            db, QStringLiteral("SELECT count(*) FROM ") + tables::quotedIdentifier(table.name));
        // A table whose count yields no row is entered as -1.
        counts.push_back(count.step() ? count.integer(0) : -1);
    }
    return counts;
}

// Summed as stored, so a -1 entry lowers the total.
std::int64_t total(const std::vector<std::int64_t>& counts) {
    std::int64_t sum = 0;
    for (std::int64_t c : counts) sum += c;
    return sum;
}

// A CD whose artist and title no other CD has, with exactly `songs` songs under them, letter
// case included.
// The CD window's figures, in the order they are measured.
const char* const kCdWindowFigures[] = {
    "CD window: open it, set up and painted",
    "CD window: navigator Next",
    "CD window: save a new CD",
    "CD window: save an edited CD with its song-title cascade",
    "CD window: fill the song page of a CD with 20 songs",
};

// A CD as stored in the CD table: its `rowid`, with artist and title byte for byte.
struct CdWithSongs {
    std::int64_t rowid = 0;
    QString artist;
    QString title;
};

// Groups of songs are gathered under the PTBR collation with exactly `songs` members. A group is
// kept only if its exact spelling also counts `songs`, and if exactly one CD matches it under PTBR
// and that CD matches byte for byte. For `songs` = 12, a group of 12 in which one song differs in
// letter case fails the exact count and is passed over.
CdWithSongs cdWithSongs(rawsql::Db& musica, rawsql::Db& cd, int songs) {
    rawsql::Stmt groups(musica,
                        "SELECT Artista, Titulo FROM Musica GROUP BY Artista COLLATE PTBR, "
                        "Titulo COLLATE PTBR HAVING count(*) = ?1");
    // The wanted number of songs, bound once for the `HAVING` test.
    groups.bindInt(1, songs);
    rawsql::Stmt exact(musica, "SELECT count(*) FROM Musica WHERE Artista = ?1 AND Titulo = ?2");
    rawsql::Stmt cds(cd,
                     "SELECT rowid, Artista = ?1 AND Titulo = ?2 FROM CD "
                     "WHERE Artista = ?1 COLLATE PTBR AND Titulo = ?2 COLLATE PTBR");
    while (groups.step()) {
        const QByteArray artist = textOf(groups, 0).toUtf8(), title = textOf(groups, 1).toUtf8();
        exact.bind(1, artist.toStdString());
        exact.bind(2, title.toStdString());
        const bool allExact = exact.step() && exact.integer(0) == songs;
        // Reset so the same prepared statement can be bound again for the next group.
        exact.reset();
        cds.bind(1, artist.toStdString());
        cds.bind(2, title.toStdString());
        CdWithSongs found;
        int count = 0;
        while (cds.step()) {
            ++count;
            // Column 1 is 1 only when artist and title match exactly; the `rowid` is kept only
            // from such a row.
            if (cds.integer(1)) found.rowid = cds.integer(0);
        }
        cds.reset();
        // A `rowid` of 0 counts as "no exact CD", along with more than one CD under the collation.
        if (allExact && count == 1 && found.rowid) {
            found.artist = QString::fromUtf8(artist);
            found.title = QString::fromUtf8(title);
            return found;
        }
    }
    // Reached only when no group passes every test.
    failWith(QStringLiteral("the collection has no CD of its own with %1 songs").arg(songs));
}

// How many songs the program's tables file under the CD's artist with its title as it is now.
int songsTitled(const CdWithSongs& cd) {
    // The title is read from the program's CD record as it is now, so it reflects any edit saved
    // through the window.
    DataModule1->CD->GotoBookmark(cd.rowid);
    const QString title = DataModule1->CDTitulo->AsString();
    DataModule1->Musica->SetIndexName(QStringLiteral("iartistatitulo"));
    int carried = 0;
    // `FindKey` places the table on the first song under artist and title; songs are counted
    // onward while their title stays equal. After the cascade keeps all twelve in step, this gives
    // 12.
    if (DataModule1->Musica->FindKey({cd.artist, title}))
        for (; !DataModule1->Musica->Eof() && DataModule1->MusicaTitulo->AsString() == title;
             DataModule1->Musica->Next())
            ++carried;
    return carried;
}

// Runs the figures the options select, in a fixed order; each figure works on scratch copies of
// its own, removed when it ends.
class Bench {
  public:
    Bench(const benchrun::Options& options, double applicationMs)
        : options_(options), applicationMs_(applicationMs) {}

    void run();

  private:
    // Whether a figure runs is left wholly to the options.
    bool wanted(const char* name) const { return options_.wanted(name); }
    QDir scratch(const QString& name) { return scratch_.folder(name); }
    QDir copyOfCollection(const QString& name) { return scratch_.copyOfCollection(name); }
    static void removeCopy(const QDir& dir) { QDir(dir).removeRecursively(); }

    void startUp();
    void walkWithBoundControls();
    void indexRebuild();
    void reinitialise();
    void artistWindow();
    void cdWindow();
    void loansAndSearch();
    void songsListing();

    const benchrun::Options& options_;
    double applicationMs_;  // making the application object, before any figure
    // Built from `options_`, which is declared earlier and so is set before this member is.
    benchrun::Scratch scratch_{options_, "sonorelo-appbench"};
    // Counts the boxes the program shows; figures compare its count before and after their work.
    Boxes watcher_;
};

void Bench::run() {
    if (wanted("start-up to frame shown")) startUp();
    if (wanted(kBoundWalk)) walkWithBoundControls();
    if (wanted("index rebuild (fourteen present) vs raw CREATE INDEX")) indexRebuild();
    if (wanted("reinitialise every record")) reinitialise();
    if (wanted("artist window")) artistWindow();
    // Any one of the CD window's figures runs `cdWindow` once; the `break` stops it from running
    // again for the other names.
    for (const char* name : kCdWindowFigures)
        if (wanted(name)) {
            cdWindow();
            break;
        }
    if (wanted("late loans") || wanted("checkout") || wanted("return") || wanted("search") ||
        wanted("find as you type"))
        loansAndSearch();
    // As with the CD window: one run of the listing whatever number of its figures is wanted.
    for (const char* name : listingbench::kFigureNames)
        if (wanted(name)) {
            songsListing();
            break;
        }
}

// The songs listing reads and writes nothing of the collection: it runs on the collection itself.
void Bench::songsListing() {
    // Any box shown during the listing counts against it.
    const int unexpectedBefore = watcher_.unexpected();
    // At least five rounds, then doubled: `--reps` 3 gives 10 rounds and `--reps` 7 gives 14.
    listingbench::run(options_.collection, std::max(options_.reps, 5) * 2,
                      [this](const char* name) { return wanted(name); });
    if (watcher_.unexpected() > unexpectedBefore)
        failWith(QStringLiteral("the songs listing showed a box"));
}

void Bench::loansAndSearch() {
    note(QStringLiteral("copying the collection for the loan and search windows"));
    // Separate copies for the program and the baseline, so neither side's writes reach the other.
    const QDir oursDir = copyOfCollection(QStringLiteral("loans-ours"));
    const QDir baselineDir = copyOfCollection(QStringLiteral("loans-baseline"));
    const int unexpectedBefore = watcher_.unexpected();
    loanwindowsbench::run(oursDir, baselineDir, std::max(options_.reps, 5) * 2,
                          [this](const char* name) { return wanted(name); });
    if (watcher_.unexpected() > unexpectedBefore)
        failWith(QStringLiteral("a loan or search window showed a box"));
    removeCopy(oursDir);
    removeCopy(baselineDir);
}

void Bench::startUp() {
    const QDir full = copyOfCollection(QStringLiteral("start-full"));
    const QDir empty = scratch(QStringLiteral("start-empty"));
    // The empty side holds no record but the same indexes and search structures, so the only
    // difference is the records.
    makeEmptyCollection(empty);

    double peakMb = -1;
    bool peakSinceStart = false;
    const auto once = [&](const QDir& dir, bool measureMemory) {
        // If the peak cannot be restarted, it covers the whole process. Once that has happened the
        // flag stays true, and `reportMemory` is told so.
        if (measureMemory) peakSinceStart = !restartPeakResident() || peakSinceStart;
        ProgramIn program(dir);
        // Memory is taken only on the collection's starts, as the highest over all rounds.
        if (measureMemory) peakMb = std::max(peakMb, peakResidentMb());
        watcher_.checkNone(QStringLiteral("start-up"));
        return program.startMs();
    };
    // The first round warms what Qt loads once per process (fonts, style) and is left out of
    // the medians; its start on the collection is what a user sees first.
    double firstMs = -1;
    // `firstMs` keeps the very first start on the collection, which is left out of the median yet
    // printed as what a user sees first.
    const figures::Figure start = figures::measureBoth(
        "start-up to frame shown", options_.reps, true,
        [&] {
            const double ms = once(full, true);
            if (firstMs < 0) firstMs = ms;
            return ms;
        },
        [&] { return once(empty, false); });
    // The median over the counted rounds on the collection.
    const double oursMs = start.ours;
    std::printf(
        "start-up to frame shown, absolute: ours %s ms (the first start in this process "
        "%s ms, after %s ms making the application object), goal under %.0f ms\n",
        qPrintable(formatMs(oursMs)), qPrintable(formatMs(firstMs)),
        qPrintable(formatMs(applicationMs_)), kStartGoalMs);
    std::fflush(stdout);
    reportMemory(QStringLiteral("start-up on the collection"), peakMb, peakSinceStart);
    figures::Goals goals;
    goals.check(QStringLiteral("start-up to frame shown"), oursMs, kStartGoalMs);
    // For example, 260 ms on the collection against 200 ms on empty tables is a ratio of 1.3, just
    // at the goal.
    goals.checkRatio(QStringLiteral("start-up to frame shown, against empty tables"), start,
                     kStartGrowthGoal);
    goals.checkMb(QStringLiteral("peak resident memory"), peakMb, kMemoryGoalMb);
    // The text repeats the goals by hand; it does not follow the constants if they change.
    goals.print(
        "start-up, goals (under 500 ms, at most 1.3 × the start on empty tables, under "
        "100 MB)");
    // Each `ProgramIn` has ended with its lambda call, so the copies are no longer in use.
    removeCopy(full);
    removeCopy(empty);
}

// Each round walks every CD once with the CD window open and once with no window;
// the first round of each is left out of the medians.
void Bench::walkWithBoundControls() {
    // One copy and one program serve both sides; the two walks only read.
    const QDir dir = copyOfCollection(QStringLiteral("walk-controls"));
    {
        ProgramIn program(dir);
        // Both walks use the title index, so they visit the CDs in the same order.
        DataModule1->CD->SetIndexName(QStringLiteral("ititulo"));
        int oursRows = 0, baselineRows = 0;
        const auto ours = [&] {
            // The window lives only within this lambda, so the baseline walk runs with no window
            // open.
            boundwalk::CdWindow window;
            const int redisplaysBefore = window.redisplays();
            const double ms = boundwalk::walkAllCds(*DataModule1->CD, &oursRows);
            for (const QString& problem : window.problems())
                note(QStringLiteral("walk with the CD window open: %1").arg(problem));
            // The redisplays during the walk are noted when they outnumber the window's bound
            // controls.
            if (const int redisplays = window.redisplays() - redisplaysBefore;
                redisplays > window.boundControls())
                note(QStringLiteral("walk with the CD window open: %1 redisplays of %2 bound "
                                    "controls")
                         .arg(redisplays)
                         .arg(window.boundControls()));
            return ms;
        };
        const auto baseline = [&] {
            // Pending events are handled before timing, so they do not fall inside the baseline's
            // walk.
            QCoreApplication::processEvents();
            return boundwalk::walkAllCds(*DataModule1->CD, &baselineRows);
        };
        figures::measure(kBoundWalk, options_.reps, true, ours, baseline);
        // Both walks and the table's record count must agree, or the figure compares unequal work.
        if (oursRows != baselineRows || oursRows != DataModule1->CD->RecordCount())
            note(QStringLiteral("walk with the CD window open: visited %1 CDs, without %2")
                     .arg(oursRows)
                     .arg(baselineRows));
        // Any box at all, not only one shown during this figure, fails the walk.
        if (watcher_.unexpected()) failWith(QStringLiteral("the walk showed an error"));
    }
    // The inner scope has ended the program, which lets go of the files before the copy is
    // removed.
    removeCopy(dir);
}

void Bench::indexRebuild() {
    note(QStringLiteral("copying the collection for the index rebuild"));
    const QDir oursDir = copyOfCollection(QStringLiteral("index-ours"));
    const QDir baselineDir = copyOfCollection(QStringLiteral("index-baseline"));

    double peakMb = -1;
    bool peakSinceStart = false;
    const auto ours = [&] {
        // Each round starts a fresh program on the same copy, so every rebuild finds the fourteen
        // indexes present.
        ProgramIn program(oursDir);
        // Restarted after the start-up, so the peak covers the rebuild rather than the start.
        peakSinceStart = !restartPeakResident() || peakSinceStart;
        const Clock::time_point start = Clock::now();
        FormPrincipal->Manuteno1->trigger();
        auto* form = FormPrincipal->mdiArea()->findChild<Tindexaform*>();
        if (!form) failWith(QStringLiteral("Manutenção opened no index rebuild window"));
        runUntilGone(form, watcher_);
        // The commit is inside the timing, since the program's own loop would make it too.
        tables::commitAll();
        const double ms = msSince(start);
        peakMb = std::max(peakMb, peakResidentMb());
        // The rebuild must leave every catalogue index in place.
        if (const auto missing = DataModule1->firstMissingIndex())
            failWith(QStringLiteral("after the rebuild the index %1 of %2 is missing")
                         .arg(missing->name, missing->table));
        if (!FormPrincipal->Manuteno1->isEnabled())
            note(QStringLiteral("after the rebuild Manutenção stays disabled"));
        return ms;
    };
    std::vector<double> oursMs, createMs, dropCreateMs;
    for (int round = 0; round < options_.indexReps; ++round) {
        oursMs.push_back(ours());
        // The baseline's indexes are dropped, made anew (create only), then made again with each
        // dropped first, as the rebuild does with all present.
        benchrun::dropIndexes(baselineDir);
        // Raw SQLite making the fourteen anew, and dropping each first as the rebuild does.
        createMs.push_back(benchrun::createIndexes(baselineDir, false));
        dropCreateMs.push_back(benchrun::createIndexes(baselineDir, true));
    }
    report("index rebuild (fourteen present) vs raw CREATE INDEX", median(oursMs),
           median(createMs));
    report("index rebuild (fourteen present) vs raw DROP + CREATE INDEX", median(oursMs),
           median(dropCreateMs));
    reportMemory(QStringLiteral("index rebuild"), peakMb, peakSinceStart);
    figures::Goals goals;
    goals.checkMb(QStringLiteral("peak resident memory"), peakMb, kMemoryGoalMb);
    goals.print("index rebuild, goals (under 100 MB)");
    // The two copies' index definitions should end the same.
    if (benchrun::indexSql(oursDir) != benchrun::indexSql(baselineDir))
        note(QStringLiteral("index rebuild: the program's indexes differ from the baseline's"));
    removeCopy(oursDir);
    removeCopy(baselineDir);
}

void Bench::reinitialise() {
    // Taken from the untouched collection, only for the memory report's label.
    const std::vector<std::int64_t> before = recordCounts(options_.collection);

    note(QStringLiteral("copying the collection for the reinitialise (the program)"));
    const QDir oursDir = copyOfCollection(QStringLiteral("reinit-ours"));
    double oursMs = 0, peakMb = -1;
    bool peakSinceStart = false;
    {
        ProgramIn program(oursDir);
        // A single run, so the flag is simply set, not carried over from earlier rounds.
        peakSinceStart = !restartPeakResident();
        // Timing starts when the confirmation box is answered, not when the command fires, so time
        // spent waiting on the box is left out.
        watcher_.forgetConfirmation();
        FormPrincipal->Reinicializar1->trigger();  // returns once the box has been answered
        const std::optional<Clock::time_point> start = watcher_.confirmed();
        auto* form = FormPrincipal->mdiArea()->findChild<Tbarraform2*>();
        if (!start || !form) failWith(QStringLiteral("Reinicializar opened no window"));
        runUntilGone(form, watcher_);
        tables::commitAll();
        oursMs = msSince(*start);
        peakMb = peakResidentMb();
        // The program's own tables should all be empty.
        for (tables::Table* table :
             {DataModule1->Artista, DataModule1->CD, DataModule1->Retirada, DataModule1->Musica})
            if (const int left = table->RecordCount())
                note(QStringLiteral("reinitialise: the program left %1 records in %2")
                         .arg(left)
                         .arg(table->objectName()));
    }
    // Checked again from the files by raw SQLite after the program has closed them.
    if (const std::int64_t left = total(recordCounts(oursDir)))
        note(QStringLiteral("reinitialise: %1 records are still in the program's files").arg(left));
    removeCopy(oursDir);

    note(QStringLiteral("copying the collection for the reinitialise (the baseline)"));
    const QDir baselineDir = copyOfCollection(QStringLiteral("reinit-baseline"));
    double baselineMs = 0;
    {
        auto dbs = openBaseline(baselineDir);
        const Clock::time_point start = Clock::now();
        for (const catalogue::TableEntry& table : catalogue::tableEntries()) {
            rawsql::Db& db = *dbs.at(table.name);
            const QString name = tables::quotedIdentifier(table.name);
            // One write transaction per table file, the commit included in the time.
            db.exec("BEGIN IMMEDIATE");
            // As the program does: the search structure dropped, and made again once empty.
            for (const QString& drop : tables::search::dropStatements(table.name)) db.exec(drop);
            // The `rowid`s are listed first, and that statement is ended before any row is
            // deleted.
            std::vector<std::int64_t> rowids;
            {
                rawsql::Stmt list(db, QStringLiteral("SELECT rowid FROM ") + name +
                                          QStringLiteral(" ORDER BY rowid"));
                while (list.step()) rowids.push_back(list.integer(0));
            }
            {
                rawsql::Stmt remove(db, QStringLiteral("DELETE FROM ") + name +
                                            QStringLiteral(" WHERE rowid = ?1"));
                // One `DELETE` per record, the same prepared statement rebound each time.
                for (std::int64_t rowid : rowids) {
                    remove.bindInt(1, rowid);
                    remove.step();
                    remove.reset();
                }
            }
            for (const QString& statement : benchrun::searchSql(table.name, false))
                db.exec(statement);
            db.exec("COMMIT");
        }
        baselineMs = msSince(start);
    }
    if (const std::int64_t left = total(recordCounts(baselineDir)))
        note(
            QStringLiteral("reinitialise: %1 records are still in the baseline's files").arg(left));
    removeCopy(baselineDir);

    // A single run on each side, so no median is involved.
    report("reinitialise every record", oursMs, baselineMs);
    reportMemory(QStringLiteral("reinitialise of %1 records").arg(total(before)), peakMb,
                 peakSinceStart);
    figures::Goals goals;
    goals.checkMb(QStringLiteral("peak resident memory"), peakMb, kMemoryGoalMb);
    goals.print("reinitialise, goals (under 100 MB)");
}

void Bench::artistWindow() {
    note(QStringLiteral("copying the collection for the artist window"));
    const QDir oursDir = copyOfCollection(QStringLiteral("artist-ours"));
    const QDir baselineDir = copyOfCollection(QStringLiteral("artist-baseline"));
    // `--reps` is passed as given, without the floor and doubling the CD window uses.
    artistwindowbench::run(oursDir, baselineDir, options_.reps, watcher_);
    if (watcher_.unexpected()) failWith(QStringLiteral("the artist window showed an error"));
    removeCopy(oursDir);
    removeCopy(baselineDir);
}

// The CD register open on the collection, each action measured as the user sees it: from the
// click to the handler's end, the repaint and the commit that follows when the loop next waits.
// Each baseline is raw SQLite reading or writing the same records in a copy of its own.
void Bench::cdWindow() {
    note(QStringLiteral("copying the collection for the CD window"));
    const QDir oursDir = copyOfCollection(QStringLiteral("cd-ours"));
    const QDir baselineDir = copyOfCollection(QStringLiteral("cd-baseline"));
    {
        // The baseline's files are opened before the program starts on its own copy.
        auto dbs = openBaseline(baselineDir);
        rawsql::Db& artistaDb = *dbs.at(QStringLiteral("Artista"));
        rawsql::Db& cdDb = *dbs.at(QStringLiteral("CD"));
        rawsql::Db& musicaDb = *dbs.at(QStringLiteral("Musica"));
        // `edited` has 12 songs for the cascade figure, `listed` has 20 for the song page figure.
        const CdWithSongs edited = cdWithSongs(musicaDb, cdDb, 12);
        const CdWithSongs listed = cdWithSongs(musicaDb, cdDb, 20);
        const int unexpectedBefore = watcher_.unexpected();

        ProgramIn program(oursDir);
        // The frame is made the active window, so the window's clicks and focus reach it off
        // screen.
        QApplication::setActiveWindow(FormPrincipal);
        benchprogram::Window window;
        // The time runs from the click until `benchprogram::settled` returns.
        const auto pressSettled = [&](const char* name) {
            return timeMs([&] {
                window.click(name);
                benchprogram::settled();
            });
        };
        // Opening: the frame's command, the window's first paint and the set-up after it.
        const auto open = [&] {
            // Opening counts until `BitBtn7` turns disabled, which the window's set-up does after
            // the first paint.
            return window.open<TCDForm>(FormPrincipal->CD1, [&](TCDForm*) {
                // Hang guard only: the set-up follows the first paint at once.
                const Clock::time_point giveUp = Clock::now() + std::chrono::seconds(30);
                while (window.control("BitBtn7")->isEnabled()) {
                    if (Clock::now() > giveUp)
                        failWith(QStringLiteral("the CD window never set up"));
                    QCoreApplication::processEvents(QEventLoop::AllEvents);
                }
            });
        };
        // This first open is not measured; each measured round of the first figure opens the
        // window again.
        open();  // warms what Qt loads once, left out
        const auto goTo = [](const CdWithSongs& cd) {
            if (!DataModule1->CD->GotoBookmark(cd.rowid))
                failWith(QStringLiteral("a chosen CD is not in the program's copy"));
        };
        // The baseline's statements: one transaction each write, committed.
        const auto run = [](rawsql::Stmt& statement, const std::vector<std::string>& texts) {
            for (size_t i = 0; i < texts.size(); ++i) statement.bind(int(i) + 1, texts[i]);
            while (statement.step())
                for (int c = 0; c < statement.columns(); ++c) (void)statement.text(c);
            statement.reset();
        };
        const auto write = [&run](rawsql::Db& db, rawsql::Stmt& statement,
                                  const std::vector<std::string>& texts) {
            db.exec("BEGIN IMMEDIATE");
            run(statement, texts);
            db.exec("COMMIT");
        };
        rawsql::Stmt firstArtist(artistaDb,
                                 "SELECT rowid, Artista FROM Artista ORDER BY rowid LIMIT 1");
        rawsql::Stmt artists(artistaDb, "SELECT Artista FROM Artista ORDER BY rowid");
        rawsql::Stmt firstCd(cdDb,
                             "SELECT rowid, * FROM CD ORDER BY Titulo COLLATE PTBR, rowid LIMIT 1");
        // Takes a CD with the same title and a larger `rowid` first, otherwise the first CD with a
        // greater title. From ("Abc", 7), another "Abc" at `rowid` 9 comes next, and if there is
        // none, the smallest title after "Abc".
        rawsql::Stmt nextCd(cdDb,
                            "SELECT * FROM (SELECT rowid, * FROM CD WHERE Titulo = ?1 COLLATE PTBR "
                            "AND rowid > ?2 ORDER BY rowid LIMIT 1) UNION ALL SELECT * FROM "
                            "(SELECT rowid, * FROM CD WHERE Titulo > ?1 COLLATE PTBR ORDER BY "
                            "Titulo COLLATE PTBR, rowid LIMIT 1) LIMIT 1");
        rawsql::Stmt insert(cdDb,
                            "INSERT INTO CD (Titulo, Aquisicao, Artista, Estilo, Retirada, Numero) "
                            "VALUES (?1, NULL, ?2, '', 'N', '')");
        rawsql::Stmt retitle(cdDb, "UPDATE CD SET Titulo = ?1 WHERE rowid = ?2");
        // SQLite's lower() folds A to Z only: the cascade's comparison.
        rawsql::Stmt retitleSongs(
            musicaDb,
            "UPDATE Musica SET Titulo = ?3 WHERE Artista = ?1 COLLATE PTBR AND Titulo = ?2 "
            "COLLATE PTBR AND lower(Artista) = lower(?1) AND lower(Titulo) = lower(?2)");
        rawsql::Stmt songs(musicaDb,
                           "SELECT Artista, Titulo, Musica FROM Musica WHERE Artista = ?1 COLLATE "
                           "PTBR AND Titulo = ?2 COLLATE PTBR ORDER BY Artista COLLATE PTBR, "
                           "Titulo COLLATE PTBR, rowid");
        // The baseline's walk starts at the first CD in title order; `nextRowid` and `nextTitle`
        // carry its place from round to round.
        if (!firstCd.step()) failWith(QStringLiteral("the baseline's CD table is empty"));
        std::int64_t nextRowid = firstCd.integer(0);
        std::string nextTitle(firstCd.text(1));
        firstCd.reset();
        int inserted = 0, edits = 0, baselineInserted = 0, baselineEdits = 0;
        // Round 0 gives the title in capitals, round 1 the stored title, and so on, so every save
        // really changes the title.
        const auto editedTitle = [&](int round) {
            return round % 2 ? edited.title : edited.title.toUpper();
        };
        // The artist of the record the program opened on, given to each new CD saved through the
        // window.
        const QString someArtist = DataModule1->CDArtista->AsString();

        struct Figure {
            const char* name;
            double goalMs;
            std::function<void()> setUp;
            std::function<double()> ours, baseline;
        };
        const Figure table[] = {
            {kCdWindowFigures[0],
             100,
             {},
             open,
             [&] {
                 return timeMs([&] {
                     run(firstArtist, {});
                     run(firstCd, {});
                     run(artists, {});
                 });
             }},
            {kCdWindowFigures[1],
             100,
             {},
             [&] {
                 return timeMs([&] {
                     QTest::mouseClick(window.control("DBNavigator1")
                                           ->findChild<QAbstractButton*>(QStringLiteral("Next")),
                                       Qt::LeftButton);
                     benchprogram::settled();
                 });
             },
             [&] {
                 return timeMs([&] {
                     nextCd.bind(1, nextTitle);
                     nextCd.bindInt(2, nextRowid);
                     if (nextCd.step()) {
                         nextRowid = nextCd.integer(0);
                         nextTitle = std::string(nextCd.text(1));
                         for (int c = 2; c < nextCd.columns(); ++c) (void)nextCd.text(c);
                     }
                     nextCd.reset();
                 });
             }},
            {kCdWindowFigures[2],
             100,
             {},
             [&] {
                 window.click("BitBtn5");
                 // Titles "Bancada 0", "Bancada 1" and so on keep each new CD distinct.
                 DataModule1->CDTitulo->SetAsString(QStringLiteral("Bancada %1").arg(inserted++));
                 DataModule1->CDArtista->SetAsString(someArtist);
                 const double ms = pressSettled("BitBtn7");
                 // The save must leave the table browsing, or the figure measured a failed save.
                 if (DataModule1->CD->State() != tables::TableState::Browse)
                     failWith(QStringLiteral("Gravar left the new CD pending"));
                 return ms;
             },
             [&] {
                 const std::string title =
                     QStringLiteral("Bancada %1").arg(baselineInserted++).toStdString();
                 // The baseline's new CDs get `edited`'s artist rather than `someArtist`.
                 return timeMs([&] { write(cdDb, insert, {title, edited.artist.toStdString()}); });
             }},
            {kCdWindowFigures[3], 50, [&] { goTo(edited); },
             [&] {
                 window.click("BitBtn2");
                 DataModule1->CDTitulo->SetAsString(editedTitle(edits++));
                 return pressSettled("BitBtn7");
             },
             [&] {
                 // In the first round this is `editedTitle(-1)`. Since -1 % 2 is -1, that gives
                 // the stored title, while `editedTitle(0)` gives it in capitals, matching what
                 // the program does in its first round.
                 const std::string before = editedTitle(baselineEdits - 1).toStdString();
                 const std::string now = editedTitle(baselineEdits++).toStdString();
                 return timeMs([&] {
                     cdDb.exec("BEGIN IMMEDIATE");
                     retitle.bind(1, now);
                     retitle.bindInt(2, edited.rowid);
                     run(retitle, {});
                     cdDb.exec("COMMIT");
                     write(musicaDb, retitleSongs, {edited.artist.toStdString(), before, now});
                 });
             }},
            {kCdWindowFigures[4], 100, [&] { goTo(listed); },
             [&] {
                 // The window has been opened anew by the first figure: its controls are found
                 // each time.
                 auto* pages = window.control<QTabWidget>("PageControl1");
                 auto* list = window.control<QListWidget>("ListBox1");
                 const double ms = timeMs([&] {
                     // Only the switch to page 1 and its filling are timed; the count check and
                     // the switch back fall outside the timing.
                     pages->setCurrentIndex(1);
                     benchprogram::settled();
                 });
                 if (list->count() != 20)
                     failWith(QStringLiteral("the song page listed %1 songs, not 20")
                                  .arg(list->count()));
                 pages->setCurrentIndex(0);
                 // The switch back is settled here, so the next round fills the page again from
                 // scratch.
                 QCoreApplication::processEvents(QEventLoop::AllEvents);
                 return ms;
             },
             [&] {
                 return timeMs([&] {
                     run(songs, {listed.artist.toStdString(), listed.title.toStdString()});
                 });
             }},
        };

        figures::Goals goals;
        for (const Figure& figure : table) {
            if (!wanted(figure.name)) continue;
            // `setUp` runs once before all the rounds, not before each one.
            if (figure.setUp) figure.setUp();
            goals.check(QLatin1String(figure.name),
                        figures::measure(QLatin1String(figure.name), std::max(options_.reps, 5) * 2,
                                         false, figure.ours, figure.baseline),
                        figure.goalMs);
        }
        // After the edits, all 12 songs should carry the CD's current title.
        if (edits > 0 && songsTitled(edited) != 12)
            note(
                QStringLiteral("the song-title cascade left %1 of the 12 songs with the CD's title")
                    .arg(songsTitled(edited)));
        if (watcher_.unexpected() > unexpectedBefore)
            failWith(QStringLiteral("the CD window showed a box"));
        goals.print(
            "CD window, goals (save with the cascade under 50 ms, the others under 100 ms)");
    }
    // The inner scope has closed the program and the baseline's connections before their copies
    // are removed.
    removeCopy(oursDir);
    removeCopy(baselineDir);
}

const char kUsage[] =
    "usage: sonorelo-appbench [--reps N] [--index-reps N] [--only TEXT] [--scratch DIR] DIR\n"
    "  DIR      a collection written by sonorelo-generate (left unchanged)\n"
    "  --reps   rounds of the start-up and artist window figures, the median printed\n"
    "           (default 5)\n"
    "  --index-reps  rounds of the index rebuild figure (default 1)\n"
    "  --only   run only the figures whose name contains TEXT\n"
    "  --scratch  where the copies go (default: beside DIR)\n";

// Qt's message handler, less one warning the off-screen platform gives for every child window.
QtMessageHandler qtHandler = nullptr;
void filterMessages(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    // Only messages containing this text are dropped; every other message goes to the handler in
    // place before.
    if (text.contains(QLatin1String("does not support propagateSizeHints"))) return;
    qtHandler(type, context, text);
}

}  // namespace

int main(int argc, char** argv) {
    // No screen needed: the program's windows are drawn off screen unless told otherwise.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // Installed before the application exists, so messages from its creation are filtered too.
    qtHandler = qInstallMessageHandler(filterMessages);
    const Clock::time_point begin = Clock::now();
    common::Application app(argc, argv);
    // The time to make the application object, printed beside the start-up figure.
    const double applicationMs = msSince(begin);
    benchrun::Options options;
    // A status means the arguments asked for usage or were wrong: the program exits with it and
    // runs no figure.
    if (const auto status = benchrun::parse(QCoreApplication::arguments(), options, kUsage))
        return *status;
    try {
        // Any figure that throws stops the whole run, and the message goes to standard error with
        // status 1.
        Bench(options, applicationMs).run();
    } catch (const std::exception& error) {
        std::fprintf(stderr, "sonorelo-appbench: %s\n", error.what());
        return 1;
    }
    return 0;
}
