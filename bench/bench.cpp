// sonorelo-bench DIR: the figures of the table engine on a generated collection, each against
// raw SQLite doing the same work in the same run (same pragmas, the collation registered).
// One line per figure on standard output:
//   NAME: ours X ms, baseline Y ms, ratio Z
// Progress and anything odd go to standard error. Figures that write work on copies in a
// scratch folder, so the collection stays as generated.
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <vector>

#include "bench/benchrun.h"
#include "bench/collectionfiles.h"
#include "bench/figures.h"
#include "bench/infolder.h"
#include "bench/names.h"
#include "bench/rawsqlite.h"
#include "bench/songimportbench.h"
#include "data/catalogue.h"
#include "platform/tables/sharedfile.h"
#include "platform/tables/shortdate.h"
#include "platform/tables/statement.h"
#include "platform/tables/table.h"

namespace {

// Fixed random start value for the choice of keys: every run searches the same ones.
constexpr std::uint32_t kRngStart = 20240611;
// Each of the two FindKey figures times this many searches, each on a key taken from an existing
// row; their median is printed.
constexpr int kSearches = 1000;
// These keys are searched before the timed ones, untimed, on both sides, so that caches are filled
// the same way before the clock runs.
constexpr int kWarmUpSearches = 100;
// Rows added in one round of the append figure. At twelve songs per CD, they span 84 CD keys:
// indexes 0 to 83, since 999 / 12 is 83.
constexpr int kAppends = 1000;

using figures::Clock;
using figures::median;
using figures::msSince;
using figures::note;
using figures::report;

using benchfolder::InFolder;
using benchfolder::tableNamed;

// A table object as the data module makes it: exclusive, with its persistent fields.
std::unique_ptr<tables::Table> makeTable(const catalogue::TableEntry& table) {
    // The object name comes from `table.name` and the file name from `table.fileName`. Fields are
    // added in catalogue order, so the objects match what the baseline reads column by column.
    auto object = std::make_unique<tables::Table>();
    object->setObjectName(table.name);
    object->SetTableName(table.fileName);
    object->SetExclusive(true);
    for (const catalogue::FieldEntry& field : table.fields)
        object->AddField(field.def, field.objectName);
    return object;
}

using benchrun::openBaseline;

// Builds the quoted name of every catalogue field, in catalogue order, followed by rowid. For
// fields Artista and Titulo it gives the two quoted names and rowid, joined by ", ". The baseline
// search then reads as many columns as the engine copies.
QString selectAllColumns(const catalogue::TableEntry& table) {
    QStringList columns;
    for (const catalogue::FieldEntry& field : table.fields)
        columns << tables::quotedIdentifier(field.def.name);
    return columns.join(QStringLiteral(", ")) + QStringLiteral(", rowid");
}

// Reads every column of the current row as text, as the engine copies a row it lands on.
size_t readRow(const rawsql::Stmt& statement) {
    // The sum is what tells the caller a row was read. A found row whose columns are all empty
    // text sums to 0 and is counted as not found.
    size_t bytes = 0;
    for (int c = 0; c < statement.columns(); ++c) bytes += statement.text(c).size();
    return bytes;
}

// Runs each figure the options select. `pickKeys` must come first, because the FindKey and append
// figures read the key vectors it fills.
class Bench {
  public:
    explicit Bench(const benchrun::Options& options) : options_(options) {}

    void run();

  private:
    bool wanted(const char* name) const { return options_.wanted(name); }
    QDir scratch(const QString& name) { return scratch_.folder(name); }
    void pickKeys();

    double openFourTables();
    void walkByTitle();
    void findKeyCd();
    void findKeyMusica();
    void appendAndPost();
    void recordCount();
    void addIndexes();

    // Held by reference, so the options must outlive the Bench. `scratch_` is built from it, which
    // works only because this member is declared above it.
    const benchrun::Options& options_;
    benchrun::Scratch scratch_{options_, "sonorelo-bench"};
    // Seeded with the fixed start, so the sequence of draws, and with it the keys, is the same
    // from run to run.
    names::Rng rng_{kRngStart};
    // Each key holds the column values in the order of the picking SELECT: Artista then Titulo for
    // CD, and Musica alone for songs.
    std::vector<QStringList> cdKeys_, cdWarmUp_;
    std::vector<QStringList> songKeys_, songWarmUp_;
};

// Existing keys, taken from random rows of the collection.
void Bench::pickKeys() {
    // Draws rowids from 1 to about the largest rowid and skips those with no row. The loop
    // therefore runs until `count` existing rows were read, and the same row may be drawn twice.
    const auto pick = [&](const catalogue::TableEntry& table, const char* columns, int count,
                          std::vector<QStringList>& into) {
        rawsql::Db db(collectionfiles::tablePath(options_.collection, table));
        rawsql::Stmt last(
            db, QStringLiteral("SELECT max(rowid) FROM ") + tables::quotedIdentifier(table.name));
        // An empty table would leave nothing to draw from and the loop below would never end, so
        // it stops the run instead.
        if (!last.step() || last.integer(0) <= 0)
            throw std::runtime_error(table.fileName.toStdString() + " is empty");
        const std::int64_t maxRowid = last.integer(0);
        rawsql::Stmt row(db, QStringLiteral("SELECT ") + QLatin1String(columns) +
                                 QStringLiteral(" FROM ") + tables::quotedIdentifier(table.name) +
                                 QStringLiteral(" WHERE rowid = ?1"));
        while (int(into.size()) < count) {
            row.bindInt(1, 1 + std::int64_t(rng_.below(std::uint32_t(maxRowid))));
            if (row.step()) {
                QStringList key;
                for (int c = 0; c < row.columns(); ++c) key << row.qtext(c);
                into.push_back(key);
            }
            // The statement is reset after each draw so it can be bound and stepped again for the
            // next rowid.
            row.reset();
        }
    };
    // The timed keys are drawn before the warm-up keys from the same generator, so the two sets
    // are separate draws but may share keys.
    pick(tableNamed("CD"), "Artista, Titulo", kSearches, cdKeys_);
    pick(tableNamed("CD"), "Artista, Titulo", kWarmUpSearches, cdWarmUp_);
    pick(tableNamed("Musica"), "Musica", kSearches, songKeys_);
    pick(tableNamed("Musica"), "Musica", kWarmUpSearches, songWarmUp_);
}

void Bench::run() {
    // This runs whatever `--only` selects, so an empty CD or Musica table fails even a run of the
    // open figure alone.
    pickKeys();
    if (wanted("open four tables")) {
        // The engine's other figures are compared with raw SQLite, not held to a goal.
        figures::Goals goals;
        // This is the only figure held to a fixed goal, here 3 ms.
        goals.check(QStringLiteral("open four tables"), openFourTables(), 3);
        goals.print("table engine, goals (open four tables 3 ms)");
    }
    if (wanted("walk CDs in ititulo order reading two fields")) walkByTitle();
    if (wanted("FindKey iartista_titulo")) findKeyCd();
    if (wanted("FindKey imusica")) findKeyMusica();
    if (wanted("append and post 1000 records")) appendAndPost();
    if (wanted("RecordCount Musica")) recordCount();
    if (wanted("AddIndex fourteen indexes")) addIndexes();
    // The song-import figures share this run's scratch folder and its `--only` filter.
    songimportbench::run(options_, scratch_, [this](const char* name) { return wanted(name); });
}

double Bench::openFourTables() {
    const QDir dir = options_.collection;
    // The objects are built before the clock starts and closed after it stops, so only `Open` is
    // timed.
    const auto ours = [&] {
        InFolder folder(dir);
        std::vector<std::unique_ptr<tables::Table>> objects;
        for (const catalogue::TableEntry& table : catalogue::tableEntries())
            objects.push_back(makeTable(table));
        const Clock::time_point start = Clock::now();
        for (auto& object : objects) object->Open();
        const double ms = msSince(start);
        for (auto& object : objects) object->Close();
        return ms;
    };
    const auto baseline = [&] {
        std::vector<QString> paths;
        for (const catalogue::TableEntry& table : catalogue::tableEntries())
            paths.push_back(collectionfiles::tablePath(dir, table));
        std::vector<std::unique_ptr<rawsql::Db>> dbs;
        const Clock::time_point start = Clock::now();
        for (const QString& path : paths) {
            dbs.push_back(std::make_unique<rawsql::Db>(path));
            dbs.back()->programPragmas();
            dbs.back()->readSchema();
        }
        return msSince(start);
    };
    // Opening is cheap, so this figure gets twice the rounds of the others.
    return figures::measure("open four tables", options_.reps * 2, true, ours, baseline);
}

void Bench::walkByTitle() {
    const QDir dir = options_.collection;
    int oursRows = 0, baselineRows = 0;
    const auto ours = [&] {
        InFolder folder(dir);
        auto cd = makeTable(tableNamed("CD"));
        cd->Open();
        // The field lookups happen before the clock starts, so the loop times only moving and
        // reading.
        tables::Field* titulo = &cd->FieldByName(QStringLiteral("titulo"));
        tables::Field* artista = &cd->FieldByName(QStringLiteral("artista"));
        qsizetype characters = 0;
        int rows = 0;
        const Clock::time_point start = Clock::now();
        // Choosing the index is inside the timed part, just as the baseline's ORDER BY is part of
        // its timed statement.
        cd->SetIndexName(QStringLiteral("ititulo"));
        cd->First();
        while (!cd->Eof()) {
            characters += titulo->AsString().size();
            characters += artista->AsString().size();
            ++rows;
            cd->Next();
        }
        const double ms = msSince(start);
        // A walk that read no characters counts as zero rows, so that a walk reading only empty
        // fields also shows as a mismatch below.
        oursRows = characters > 0 ? rows : 0;
        return ms;
    };
    const auto baseline = [&] {
        auto db = openBaseline(dir, tableNamed("CD"));
        qsizetype characters = 0;
        int rows = 0;
        const Clock::time_point start = Clock::now();
        rawsql::Stmt walk(*db,
                          "SELECT Titulo, Artista FROM CD ORDER BY Titulo COLLATE PTBR, rowid");
        while (walk.step()) {
            characters += walk.qtext(0).size();
            characters += walk.qtext(1).size();
            ++rows;
        }
        const double ms = msSince(start);
        baselineRows = characters > 0 ? rows : 0;
        return ms;
    };
    figures::measure("walk CDs in ititulo order reading two fields", options_.reps, true, ours,
                     baseline);
    // A mismatch only adds a note; the figure is still printed.
    if (oursRows != baselineRows)
        note(QStringLiteral("walk: ours visited %1 CDs, the baseline %2")
                 .arg(oursRows)
                 .arg(baselineRows));
}

// The median time of one FindKey over the keys, against the same search as one SELECT.
void findKeyFigure(const char* name, const QDir& dir, const catalogue::TableEntry& table,
                   const QString& index, const QString& where, const QString& order,
                   const std::vector<QStringList>& warmUp, const std::vector<QStringList>& keys) {
    // Every search is timed on its own, and the median of these times is reported, not their
    // total.
    std::vector<double> oursMs, baselineMs;
    int oursMisses = 0, baselineMisses = 0;
    {
        InFolder folder(dir);
        auto object = makeTable(table);
        object->Open();
        object->SetIndexName(index);
        for (const QStringList& key : warmUp) object->FindKey(key);
        for (const QStringList& key : keys) {
            const Clock::time_point start = Clock::now();
            const bool found = object->FindKey(key);
            oursMs.push_back(msSince(start));
            if (!found) ++oursMisses;
        }
    }
    {
        auto db = openBaseline(dir, table);
        // The statement is prepared once, outside the timing, and reused by binding and resetting
        // it. ORDER BY with LIMIT 1 returns the first match in index order.
        rawsql::Stmt search(
            *db, QStringLiteral("SELECT ") + selectAllColumns(table) + QStringLiteral(" FROM ") +
                     tables::quotedIdentifier(table.name) + QStringLiteral(" WHERE ") + where +
                     QStringLiteral(" ORDER BY ") + order + QStringLiteral(" LIMIT 1"));
        const auto find = [&](const QStringList& key) {
            for (qsizetype i = 0; i < key.size(); ++i) {
                const QByteArray utf8 = key[i].toUtf8();
                // Each key value is bound as UTF-8 to ?1, ?2 and so on, in the order of the key.
                search.bind(int(i) + 1, std::string_view(utf8.constData(), size_t(utf8.size())));
            }
            // The whole row is read, as FindKey copies the row it lands on.
            const bool found = search.step() && readRow(search) > 0;
            search.reset();
            return found;
        };
        for (const QStringList& key : warmUp) find(key);
        for (const QStringList& key : keys) {
            const Clock::time_point start = Clock::now();
            const bool found = find(key);
            baselineMs.push_back(msSince(start));
            if (!found) ++baselineMisses;
        }
    }
    report(name, median(oursMs), median(baselineMs));
    // Every key came from an existing row, so any miss means a search did not find what is there.
    if (oursMisses || baselineMisses)
        note(QStringLiteral("%1: existing keys not found: ours %2, baseline %3")
                 .arg(QLatin1String(name))
                 .arg(oursMisses)
                 .arg(baselineMisses));
}

void Bench::findKeyCd() {
    // Both comparisons use the PTBR collation, and the order follows the index fields then rowid.
    findKeyFigure("FindKey iartista_titulo", options_.collection, tableNamed("CD"),
                  QStringLiteral("iartista_titulo"),
                  QStringLiteral("Artista = ?1 COLLATE PTBR AND Titulo = ?2 COLLATE PTBR"),
                  QStringLiteral("Artista COLLATE PTBR, Titulo COLLATE PTBR, rowid"), cdWarmUp_,
                  cdKeys_);
}

void Bench::findKeyMusica() {
    findKeyFigure("FindKey imusica", options_.collection, tableNamed("Musica"),
                  QStringLiteral("imusica"), QStringLiteral("Musica = ?1 COLLATE PTBR"),
                  QStringLiteral("Musica COLLATE PTBR, rowid"), songWarmUp_, songKeys_);
}

void Bench::appendAndPost() {
    const catalogue::TableEntry& musica = tableNamed("Musica");
    // Each side writes in its own copy of the Musica file, so the collection stays as generated.
    // The rows added accumulate in each copy from round to round.
    const QDir oursDir = scratch(QStringLiteral("append-ours"));
    const QDir baselineDir = scratch(QStringLiteral("append-baseline"));
    collectionfiles::copyTableFile(options_.collection, oursDir, musica);
    collectionfiles::copyTableFile(options_.collection, baselineDir, musica);

    // The songs of new CDs by existing artists; each round adds other names.
    int round = 0;
    // Each group of 12 consecutive songs shares one CD: i from 0 to 11 takes `cdKeys_[0]` and i =
    // 12 takes `cdKeys_[1]`. The round number in the title makes each round's titles differ from
    // those already added.
    const auto songs = [&] {
        std::vector<QStringList> rows;
        for (int i = 0; i < kAppends; ++i) {
            const QStringList& cd = cdKeys_[size_t(i / 12) % cdKeys_.size()];
            rows.push_back({cd[0], cd[1] + QStringLiteral(" (reedição %1)").arg(round),
                            QStringLiteral("Canção Nova nº %1").arg(i + 1)});
        }
        return rows;
    };
    const auto ours = [&] {
        const std::vector<QStringList> rows = songs();
        InFolder folder(oursDir);
        auto object = makeTable(musica);
        object->Open();
        tables::Field* artista = &object->FieldByName(QStringLiteral("Artista"));
        tables::Field* titulo = &object->FieldByName(QStringLiteral("Titulo"));
        tables::Field* song = &object->FieldByName(QStringLiteral("Musica"));
        const Clock::time_point start = Clock::now();
        for (const QStringList& row : rows) {
            object->Append();
            artista->SetAsString(row[0]);
            titulo->SetAsString(row[1]);
            song->SetAsString(row[2]);
            object->Post();
        }
        // The commit is inside the timed part, matching the baseline's COMMIT.
        tables::commitAll();
        return msSince(start);
    };
    const auto baseline = [&] {
        const std::vector<QStringList> rows = songs();
        // The round advances only here, after the baseline has built its rows.
        ++round;
        auto db = openBaseline(baselineDir, musica);
        const Clock::time_point start = Clock::now();
        // All of a round's inserts go into one transaction.
        db->exec("BEGIN IMMEDIATE");
        {
            rawsql::Stmt insert(*db,
                                "INSERT INTO Musica (Artista, Titulo, Musica) VALUES (?1, ?2, ?3)");
            for (const QStringList& row : rows) {
                for (int c = 0; c < 3; ++c) {
                    const QByteArray utf8 = row[c].toUtf8();
                    insert.bind(c + 1, std::string_view(utf8.constData(), size_t(utf8.size())));
                }
                insert.step();
                insert.reset();
            }
        }
        db->exec("COMMIT");
        return msSince(start);
    };
    figures::measure("append and post 1000 records", options_.reps, true, ours, baseline);
}

void Bench::recordCount() {
    const catalogue::TableEntry& musica = tableNamed("Musica");
    const QDir dir = options_.collection;
    std::vector<double> firstMs, cachedMs, baselineMs;
    int oursCount = 0, baselineCount = 0;
    // Round -1 is a warm-up whose times are thrown away, so `reps` + 1 rounds run.
    for (int round = -1; round < options_.reps; ++round) {
        {
            InFolder folder(dir);
            auto object = makeTable(musica);
            object->Open();
            Clock::time_point start = Clock::now();
            // The first count after `Open` is timed apart from the second, which gives the cached
            // figure.
            oursCount = object->RecordCount();
            const double first = msSince(start);
            start = Clock::now();
            // The smaller of the two readings is what is compared with the baseline below.
            oursCount = std::min(oursCount, object->RecordCount());
            const double cached = msSince(start);
            if (round >= 0) {
                firstMs.push_back(first);
                cachedMs.push_back(cached);
            }
        }
        {
            auto db = openBaseline(dir, musica);
            const Clock::time_point start = Clock::now();
            // Preparing the statement is inside the timed part, since each round opens a fresh
            // connection.
            rawsql::Stmt count(*db, "SELECT count(*) FROM Musica");
            if (count.step()) baselineCount = int(count.integer(0));
            const double ms = msSince(start);
            if (round >= 0) baselineMs.push_back(ms);
        }
    }
    report("RecordCount Musica", median(firstMs), median(baselineMs));
    // Both of our figures are set against the same baseline median.
    report("RecordCount Musica (cached)", median(cachedMs), median(baselineMs));
    if (oursCount != baselineCount)
        note(QStringLiteral("RecordCount: ours %1, baseline %2").arg(oursCount).arg(baselineCount));
}

void Bench::addIndexes() {
    const QDir oursDir = scratch(QStringLiteral("index-ours"));
    const QDir baselineDir = scratch(QStringLiteral("index-baseline"));
    // Each side gets a copy of every table file, so that dropping and creating indexes leaves the
    // collection alone.
    collectionfiles::copyTableFiles(options_.collection, oursDir);
    collectionfiles::copyTableFiles(options_.collection, baselineDir);

    const auto ours = [&] {
        // The indexes are dropped at the start of each round, so every round builds them from
        // none. The drop happens before the clock starts.
        benchrun::dropIndexes(oursDir);
        InFolder folder(oursDir);
        std::map<QString, std::unique_ptr<tables::Table>> objects;
        for (const catalogue::TableEntry& table : catalogue::tableEntries()) {
            objects[table.name] = makeTable(table);
            objects[table.name]->Open();
        }
        const Clock::time_point start = Clock::now();
        // `at` throws when an index names a table missing from the objects, ending the run with
        // that error.
        for (const catalogue::IndexEntry& index : catalogue::indexEntries())
            objects.at(index.table)
                ->AddIndex(index.name, index.fields, tables::IndexOption::CaseInsensitive);
        tables::commitAll();
        return msSince(start);
    };
    const auto baseline = [&] {
        benchrun::dropIndexes(baselineDir);
        return benchrun::createIndexes(baselineDir, false, false);
    };
    // Building indexes is costly, so this figure has its own round count.
    figures::measure("AddIndex fourteen indexes", options_.indexReps, false, ours, baseline);
    // This compares what the two folders hold after the last round.
    if (benchrun::indexSql(oursDir) != benchrun::indexSql(baselineDir))
        note(QStringLiteral(
            "AddIndex: the engine's indexes differ from the baseline's CREATE INDEX"));
}

const char kUsage[] =
    "usage: sonorelo-bench [--reps N] [--index-reps N] [--only TEXT] [--scratch DIR] DIR\n"
    "  DIR      a collection written by sonorelo-generate (left unchanged)\n"
    "  --reps   rounds of each cheap figure, the median printed (default 5)\n"
    "  --index-reps  rounds of the AddIndex figure (default 3)\n"
    "  --only   run only the figures whose name contains TEXT\n"
    "  --scratch  where the copies for the figures that write go (default: beside DIR)\n";

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchrun::Options options;
    // The default of 3 is set before parsing, so `--index-reps` can override it.
    options.indexReps = 3;
    // A status comes back when the program should stop at once, for example for usage, and it
    // becomes the exit code.
    if (const auto status = benchrun::parse(QCoreApplication::arguments(), options, kUsage))
        return *status;
    // The program's short date format is set before any table is opened.
    tables::ShortDateFormat::setProgramFormat(tables::ShortDateFormat{});
    // Any std::exception from a figure ends the run with exit code 1. Lines already printed stay
    // on standard output.
    try {
        Bench(options).run();
    } catch (const std::exception& error) {
        std::fprintf(stderr, "sonorelo-bench: %s\n", error.what());
        return 1;
    }
    return 0;
}
