/*
 * Benchmarks two ways of bringing music into the collection, each against a plain baseline. The
 * song import proposes new CDs by artists the collection lacks and runs CollectionImport on a
 * fresh copy of the table files. It is timed against SQLite inserts of the exact rows that import
 * wrote, and then timed with and without whole-action commits. The music-files bench writes tagged
 * audio files, then times scanning them and proposing CDs against simply listing and reading every
 * file. Sizes scale with the collection's CD count against the generator's full size, and run
 * measures only what the wanted callback selects.
 */
#include "songimportbench.h"

#include <QDirIterator>
#include <QFile>
#include <QSet>
#include <algorithm>
#include <atomic>
#include <cmath>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench/collectionfiles.h"
#include "bench/figures.h"
#include "bench/infolder.h"
#include "bench/names.h"
#include "bench/rawsqlite.h"
#include "common/foldaz.h"
#include "data/catalogue.h"
#include "musicimport/collectionimport.h"
#include "musicimport/proposal.h"
#include "platform/audio/folderscan.h"
#include "platform/tables/commitscheduler.h"
#include "platform/tables/sharedfile.h"
#include "platform/tables/statement.h"
#include "support/musicfiles.h"

namespace songimportbench {

namespace {

using figures::Clock;
using figures::msSince;
using figures::note;
using musicimport::CdProposal;

// Fixed random start values: every run imports the same CDs and writes the same files.
constexpr std::uint32_t kCdsRngStart = 20261213;
constexpr std::uint32_t kFilesRngStart = 20261214;
// At full size (the generator's 100,000 CDs): the CDs imported, their songs, the files read.
constexpr int kFullCollectionCds = 100000;
constexpr int kImportedCds = 1000;
constexpr int kSongsPerCd = 12;
constexpr int kCdsPerArtist = 4;
constexpr int kMusicFiles = 10000;
// The goals are checked as given, however much the sizes were scaled down.
constexpr double kImportGoalMs = 2000;
constexpr double kFilesGoalMs = 10000;

// The three files an import writes, in the order it writes them.
const char* const kWritten[] = {catalogue::artista::table.data(), catalogue::cd::table.data(),
                                catalogue::musica::table.data()};

using benchfolder::InFolder;
using benchfolder::tableNamed;

// The collection's size against the generator's full size.
double scaleOf(const QDir& collection) {
    // Counts the CD rows: a collection of 25,000 CDs gives 0.25. If the count query returns no
    // row, the full scale 1.0 is used.
    rawsql::Db db(collectionfiles::tablePath(collection, tableNamed(catalogue::cd::table.data())));
    rawsql::Stmt count(db, QStringLiteral("SELECT count(*) FROM ") +
                               tables::quotedIdentifier(catalogue::cd::table));
    return count.step() ? double(count.integer(0)) / kFullCollectionCds : 1.0;
}

// At scale 0.25 this gives 250 CDs and 2,500 files. At scale 0.001 the CDs round to 1 and are
// raised to the least, 10.
int scaled(int full, double scale, int least) {
    return std::max(least, int(std::lround(full * scale)));
}

// New CDs by new artists (none the collection has, under its collation), a few CDs each, with
// the generator's kind of names, as a folder of ripped albums would propose them.
std::vector<CdProposal> newCds(const QDir& collection, int count) {
    using namespace catalogue;
    names::Rng rng(kCdsRngStart);
    rawsql::Db db(collectionfiles::tablePath(collection, tableNamed(artista::table.data())));
    rawsql::Stmt known(db, QStringLiteral("SELECT 1 FROM %1 WHERE %2 = ?1 COLLATE PTBR LIMIT 1")
                               .arg(tables::quotedIdentifier(artista::table),
                                    tables::quotedIdentifier(artista::Artista)));
    const auto field = [](const QString& text) {
        return musicimport::fieldText(text, musicimport::kNameWidth);
    };
    QSet<QString> artists;
    std::vector<CdProposal> cds;
    for (int tries = 0; int(cds.size()) < count; ++tries) {
        // Gives up after a hundred draws per wanted CD rather than looping forever when the
        // generator keeps producing names already taken.
        if (tries > count * 100) throw std::runtime_error("too few new artist names");
        const QString artist = field(names::artistName(rng));
        // foldAZ catches names repeated within this run, and the PTBR-collated query catches names
        // the collection already has. Both checks must pass before the artist is used.
        if (artists.contains(foldAZ(artist))) continue;
        const QByteArray utf8 = artist.toUtf8();
        known.bind(1, std::string_view(utf8.constData(), size_t(utf8.size())));
        const bool there = known.step();
        // Resetting lets the same prepared statement be rebound for the next candidate.
        known.reset();
        if (there) continue;
        artists.insert(foldAZ(artist));
        QSet<QString> titles;
        // c only advances when a title is accepted, so a title that folds to one this artist
        // already has is redrawn. The outer count check also cuts the last artist short.
        for (int c = 0; c < kCdsPerArtist && int(cds.size()) < count;) {
            CdProposal cd;
            cd.artist = artist;
            cd.title = field(names::cdTitle(rng));
            if (titles.contains(foldAZ(cd.title))) continue;
            titles.insert(foldAZ(cd.title));
            cd.style = musicimport::fieldText(names::style(rng), musicimport::kStyleWidth);
            for (int s = 0; s < kSongsPerCd; ++s) cd.songs << field(names::songName(rng));
            cds.push_back(cd);
            ++c;
        }
    }
    return cds;
}

// A file's rows after `afterRowid`, every field in catalogue order, as UTF-8 (a NULL as nothing).
using Rows = std::vector<std::vector<std::optional<std::string>>>;
// Selects every column and then an IS NULL flag for each column, so a NULL stays distinct from
// empty text. With three fields, result columns 0 to 2 hold the text and 3 to 5 the flags.
Rows rowsAfter(const QDir& dir, const catalogue::TableEntry& table, std::int64_t afterRowid) {
    QStringList columns, nulls;
    for (const catalogue::FieldEntry& field : table.fields) {
        columns << tables::quotedIdentifier(field.def.name);
        nulls << columns.last() + QStringLiteral(" IS NULL");
    }
    rawsql::Db db(collectionfiles::tablePath(dir, table));
    rawsql::Stmt select(
        db, QStringLiteral("SELECT %1, %2 FROM %3 WHERE rowid > ?1 ORDER BY rowid")
                .arg(columns.join(QStringLiteral(", ")), nulls.join(QStringLiteral(", ")),
                     tables::quotedIdentifier(table.name)));
    select.bindInt(1, afterRowid);
    const int width = int(columns.size());
    Rows rows;
    while (select.step()) {
        auto& row = rows.emplace_back();
        for (int c = 0; c < width; ++c)
            row.push_back(select.integer(width + c) ? std::nullopt
                                                    : std::optional<std::string>(select.text(c)));
    }
    return rows;
}

std::int64_t lastRowid(const QDir& dir, const catalogue::TableEntry& table) {
    rawsql::Db db(collectionfiles::tablePath(dir, table));
    rawsql::Stmt last(
        db, QStringLiteral("SELECT max(rowid) FROM ") + tables::quotedIdentifier(table.name));
    // The rows an import adds get rowids above this value, so it marks where the import's rows
    // begin.
    return last.step() ? last.integer(0) : 0;
}

void songImport(const benchrun::Options& options, benchrun::Scratch& scratch, const QString& name,
                int count, figures::Goals& goals) {
    const std::vector<CdProposal> proposed = newCds(options.collection, count);
    std::int64_t before[3];
    // Taken once, before any round touches a copy, so that rowsAfter later picks out only the rows
    // the import added.
    for (int t = 0; t < 3; ++t) before[t] = lastRowid(options.collection, tableNamed(kWritten[t]));

    Rows written[3];  // what the import wrote, which the baseline inserts in its turn
    std::vector<double> markMs, baselineFileMs[3];
    // Only baseline advances round, after naming its folder. The first baseline call therefore
    // leaves round at 1, which the check against 1 below treats as the warm-up.
    int round = 0;
    const auto ours = [&] {
        const QDir dir = scratch.folder(QStringLiteral("song-import-ours-%1").arg(round));
        collectionfiles::copyTableFiles(options.collection, dir);
        double ms = 0;
        {
            InFolder folder(dir);
            musicimport::CollectionImport import(true);
            // Each round works on its own copy of the proposals and on a fresh copy of the files,
            // so every round imports the same CDs into the same starting state.
            std::vector<CdProposal> cds = proposed;
            // Marking what is there already is done when the proposal is shown, before the user
            // chooses: not part of the import itself.
            Clock::time_point start = Clock::now();
            import.markExisting(cds);
            markMs.push_back(msSince(start));
            start = Clock::now();
            const musicimport::CollectionImport::Outcome outcome = import.run(cds);
            // Committing is inside the timed span, so the figure includes getting the import's
            // writes into the files.
            tables::commitAll();
            ms = msSince(start);
            if (outcome.cds != count || outcome.songs != count * kSongsPerCd)
                note(QStringLiteral("%1: imported %2 CDs and %3 songs")
                         .arg(name)
                         .arg(outcome.cds)
                         .arg(outcome.songs));
        }
        // The rows are captured only after the first round, from that round's copy, before the
        // folder is deleted.
        if (written[0].empty())
            for (int t = 0; t < 3; ++t)
                written[t] = rowsAfter(dir, tableNamed(kWritten[t]), before[t]);
        QDir(dir).removeRecursively();
        return ms;
    };
    const auto baseline = [&] {
        const QDir dir = scratch.folder(QStringLiteral("song-import-baseline-%1").arg(round++));
        collectionfiles::copyTableFiles(options.collection, dir);
        double ms = 0;
        {
            auto dbs = benchrun::openBaseline(dir);
            const Clock::time_point start = Clock::now();
            for (int t = 0; t < 3; ++t) {
                const Clock::time_point fileStart = Clock::now();
                const catalogue::TableEntry& table = tableNamed(kWritten[t]);
                rawsql::Db& db = *dbs.at(table.name);
                QStringList columns, values;
                for (const catalogue::FieldEntry& field : table.fields) {
                    columns << tables::quotedIdentifier(field.def.name);
                    values << QStringLiteral("?%1").arg(values.size() + 1);
                }
                // Each file gets its own transaction, so the baseline commits the three files one
                // after another with nothing tying them together.
                db.exec("BEGIN IMMEDIATE");
                {
                    rawsql::Stmt insert(db, QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                                .arg(tables::quotedIdentifier(table.name),
                                                     columns.join(QStringLiteral(", ")),
                                                     values.join(QStringLiteral(", "))));
                    for (const auto& row : written[t]) {
                        // Row values are in catalogue field order, matching the ?1..?n
                        // placeholders, and a stored NULL is bound back as NULL.
                        for (size_t c = 0; c < row.size(); ++c) {
                            if (row[c])
                                insert.bind(int(c) + 1, *row[c]);
                            else
                                insert.bindNull(int(c) + 1);
                        }
                        insert.step();
                        insert.reset();
                    }
                }
                db.exec("COMMIT");
                if (round > 1) baselineFileMs[t].push_back(msSince(fileStart));  // not the warm-up
            }
            ms = msSince(start);
        }
        QDir(dir).removeRecursively();
        return ms;
    };
    // Repetitions are capped at three, since each one copies the collection's files twice.
    goals.check(name, figures::measure(name, std::min(options.reps, 3), true, ours, baseline),
                kImportGoalMs);
    note(QStringLiteral("%1: the baseline's files (median): %2 ms %3, %4 ms %5, %6 ms %7")
             .arg(name, figures::formatMs(figures::median(baselineFileMs[0])),
                  QLatin1String(kWritten[0]), figures::formatMs(figures::median(baselineFileMs[1])),
                  QLatin1String(kWritten[1]), figures::formatMs(figures::median(baselineFileMs[2])),
                  QLatin1String(kWritten[2])));
    note(QStringLiteral("%1: marking the proposed CDs against the collection took %2 ms "
                        "(median), before the import")
             .arg(name, figures::formatMs(figures::median(markMs))));
    // What keeping the import whole across its three files costs: the same import with the
    // files committed one after another and no record of the action.
    figures::measure(name + QStringLiteral(", with the action's record vs without"),
                     std::min(options.reps, 3), true, ours, [&] {
                         // The comparison runs the same import with whole actions off, then
                         // switches them back on so later code sees the default again.
                         tables::commitscheduler::setWholeActions(false);
                         const double ms = ours();
                         tables::commitscheduler::setWholeActions(true);
                         return ms;
                     });
}

// Writes `count` tagged music files below `root`: albums of twelve tracks in folders
// Artist/Album, of every kind the import reads, most of them MP3 and FLAC as collections are.
void writeMusicFiles(const QString& root, int count) {
    using testmusic::Kind;
    // A fixed seed, so every run writes the same artists, albums, titles and kinds.
    names::Rng rng(kFilesRngStart);
    // Replacing '/' keeps a tag from creating an extra folder level in the path.
    const auto safe = [](QString text) { return text.replace(QLatin1Char('/'), QLatin1Char('-')); };
    int written = 0;
    for (int album = 0; written < count; ++album) {
        testmusic::Tags tags;
        tags.artist = names::artistName(rng);
        tags.album = names::cdTitle(rng);
        tags.genre = names::style(rng);
        tags.trackCount = kSongsPerCd;
        // The album index in the folder name keeps folders distinct even if the generator repeats
        // an artist and album pair.
        const QString folder =
            root +
            QStringLiteral("/%1/%2 (%3)").arg(safe(tags.artist), safe(tags.album)).arg(album);
        if (!QDir().mkpath(folder)) throw std::runtime_error("cannot make " + folder.toStdString());
        // Draws a kind for the whole album: 0 to 54 gives MP3 (55 percent), up to 79 FLAC, up to
        // 87 M4A, up to 93 Ogg Vorbis, up to 96 Opus, and the last three WAV.
        const std::uint32_t kindChoice = rng.below(100);
        const Kind kind = kindChoice < 55   ? Kind::Mp3
                          : kindChoice < 80 ? Kind::Flac
                          : kindChoice < 88 ? Kind::M4a
                          : kindChoice < 94 ? Kind::OggVorbis
                          : kindChoice < 97 ? Kind::Opus
                                            : Kind::Wav;
        // The last album stops early once count files exist, so it can have fewer than twelve
        // tracks.
        for (int track = 1; track <= kSongsPerCd && written < count; ++track, ++written) {
            tags.track = track;
            tags.title = names::songName(rng);
            // Track numbers are padded to two digits, for example 3 becomes "03 - " before the
            // title.
            const QString path = folder +
                                 QStringLiteral("/%1 - %2")
                                     .arg(track, 2, 10, QLatin1Char('0'))
                                     .arg(safe(tags.title)) +
                                 testmusic::extension(kind);
            if (!testmusic::writeTaggedFile(path, kind, tags))
                throw std::runtime_error("cannot write " + path.toStdString());
        }
    }
}

void musicFiles(benchrun::Scratch& scratch, const benchrun::Options& options, const QString& name,
                int count, figures::Goals& goals) {
    const QString root = scratch.folder(QStringLiteral("music-files")).absolutePath();
    // Writing the files is timed once and only noted, not compared with anything.
    const Clock::time_point start = Clock::now();
    writeMusicFiles(root, count);
    note(QStringLiteral("%1: writing the files took %2 ms")
             .arg(name, figures::formatMs(msSince(start))));

    // A cancellation flag that is never set, so the scan always runs to the end.
    const std::atomic<bool> never{false};
    int tracks = 0, cds = 0, problems = 0, read = 0;
    const auto ours = [&] {
        const Clock::time_point begin = Clock::now();
        const audio::FolderContents contents = audio::scanFolder(root, {}, never);
        const musicimport::Proposal proposal = musicimport::proposeFromFolder(contents);
        const double ms = msSince(begin);
        tracks = int(contents.tracks.size());
        cds = int(proposal.cds.size());
        problems = int(proposal.problems.size());
        return ms;
    };
    const auto baseline = [&] {
        const Clock::time_point begin = Clock::now();
        QStringList paths;
        QDirIterator entries(root, QDir::Files | QDir::NoDotAndDotDot,
                             QDirIterator::Subdirectories);
        while (entries.hasNext()) paths << entries.next();
        std::sort(paths.begin(), paths.end());
        qint64 bytes = 0;
        for (const QString& path : paths) {
            QFile file(path);
            if (file.open(QIODevice::ReadOnly)) bytes += file.readAll().size();
        }
        const double ms = msSince(begin);
        // The baseline counts as having read its files only if they held some bytes at all.
        read = bytes > 0 ? int(paths.size()) : 0;
        return ms;
    };
    goals.check(name, figures::measure(name, std::min(options.reps, 3), true, ours, baseline),
                kFilesGoalMs);
    // Reports when our scan found a different number of tracks than were written, left some
    // unread, or the baseline's count differs.
    if (tracks != count || problems != 0 || read != count)
        note(QStringLiteral("%1: ours read %2 files (%3 not read), the baseline %4")
                 .arg(name)
                 .arg(tracks)
                 .arg(problems)
                 .arg(read));
    note(QStringLiteral("%1: %2 CDs proposed").arg(name).arg(cds));
    QDir(root).removeRecursively();
}

}  // namespace

void run(const benchrun::Options& options, benchrun::Scratch& scratch,
         const std::function<bool(const char*)>& wanted) {
    const double scale = scaleOf(options.collection);
    const int cds = scaled(kImportedCds, scale, 10);
    const int files = scaled(kMusicFiles, scale, 100);
    const QByteArray importName = QStringLiteral("song import: %1 CDs with %2 songs")
                                      .arg(cds)
                                      .arg(cds * kSongsPerCd)
                                      .toUtf8();
    const QByteArray filesName =
        QStringLiteral("music files: reading %1 tagged files and proposing their CDs")
            .arg(files)
            .toUtf8();
    // The wanted callback is given the full names, sizes included, so a filter sees the same text
    // that the measurements print.
    const bool importWanted = wanted(importName.constData());
    const bool filesWanted = wanted(filesName.constData());
    // Returns before any work, so an unwanted bench does not even print an empty goal summary.
    if (!importWanted && !filesWanted) return;
    figures::Goals goals;
    if (importWanted) songImport(options, scratch, QString::fromUtf8(importName), cds, goals);
    if (filesWanted) musicFiles(scratch, options, QString::fromUtf8(filesName), files, goals);
    // The printed summary states the full-size goals, which the checks apply unchanged at any
    // scale.
    goals.print(
        "song import, goals (1,000 CDs with 12,000 songs 2,000 ms, reading 10,000 files "
        "and proposing 10,000 ms)");
}

}  // namespace songimportbench
