#include "proposal.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMap>
#include <QRegularExpression>
#include <algorithm>
#include <cstdlib>
#include <map>
#include <memory>
#include <optional>
#include <set>

#include "common/foldaz.h"
#include "platform/audio/filenames.h"
#include "platform/tables/collation.h"

namespace musicimport {

namespace {

const QString kVarious = QStringLiteral("Vários");

// A field's text, with a note when the cut shortened it.
QString noted(const QString& text, int width, QStringList& notes) {
    const QString clean = fieldText(text, 0);
    if (characters(clean) > width) {
        const QString note = QStringLiteral("nomes cortados em %1 caracteres").arg(width);
        if (!notes.contains(note)) notes << note;
    }
    return fieldText(clean, width);
}

// A song's name when its file has no title: the file's name without its extension and
// without a leading track number ("03 - Nome.mp3", "03. Nome.flac", "03 Nome.ogg").
QString nameOfFile(const QString& path) {
    static const QRegularExpression leadingNumber(QStringLiteral("^\\d{1,3}\\s*[-._)]*\\s*"));
    QString name = QFileInfo(path).completeBaseName();
    QString stripped = name;
    stripped.remove(leadingNumber);
    return stripped.trimmed().isEmpty() ? name : stripped;
}

int numberOfFile(const QString& path) {
    static const QRegularExpression leadingNumber(QStringLiteral("^(\\d{1,3})"));
    const QRegularExpressionMatch match = leadingNumber.match(QFileInfo(path).fileName());
    return match.hasMatch() ? match.captured(1).toInt() : 0;
}

// The most frequent of the texts that are not empty; the first seen among equals.
QString mostFrequent(const QStringList& texts) {
    QHash<QString, int> counts;
    QString best;
    int bestCount = 0;
    for (const QString& text : texts) {
        if (text.isEmpty()) continue;
        const int count = ++counts[foldAZ(text)];
        if (count > bestCount) {
            best = text;
            bestCount = count;
        }
    }
    return best;
}

// One artist when every text names the same one (letters A to Z in either case alike), else
// "Vários"; empty when none names any.
QString commonArtist(const QStringList& artists) {
    QString found;
    for (const QString& artist : artists) {
        if (artist.isEmpty()) continue;
        if (found.isEmpty())
            found = artist;
        else if (!equalFoldedAZ(found, artist))
            return kVarious;
    }
    return found;
}

struct Song {
    int disc;
    int track;
    QByteArray file;
    QString name;
    QString artist;
    QString genre;
};

struct Album {
    QString artist;
    QString title;
    QString folder;
    QStringList notes;
    std::vector<Song> songs;
};

void sortSongs(std::vector<Song>& songs) {
    std::stable_sort(songs.begin(), songs.end(), [](const Song& a, const Song& b) {
        if (a.disc != b.disc) return a.disc < b.disc;
        // A file without a track number goes after those with one.
        const int ta = a.track > 0 ? a.track : 1 << 30, tb = b.track > 0 ? b.track : 1 << 30;
        if (ta != tb) return ta < tb;
        return a.file < b.file;
    });
}

CdProposal proposalOfAlbum(Album album) {
    sortSongs(album.songs);
    CdProposal cd;
    QStringList notes = album.notes;
    cd.artist = noted(album.artist, kNameWidth, notes);
    cd.title = noted(album.title, kNameWidth, notes);
    QStringList genres;
    std::set<int> discs;
    for (const Song& song : album.songs) {
        cd.songs << noted(song.name, kNameWidth, notes);
        genres << song.genre;
        discs.insert(song.disc);
    }
    cd.style = noted(mostFrequent(genres), kStyleWidth, notes);
    if (discs.size() > 1) notes << QStringLiteral("%1 discos reunidos em um CD").arg(discs.size());
    if (cd.artist.isEmpty()) notes << QStringLiteral("sem artista: digite-o");
    cd.origin = QDir::toNativeSeparators(album.folder);
    cd.notes = notes;
    return cd;
}

// A file as one path whatever way it was named (through a link, "..", a relative path).
QByteArray canonical(const QByteArray& file) {
    const std::unique_ptr<char, decltype(&std::free)> real(::realpath(file.constData(), nullptr),
                                                           &std::free);
    if (real) return QByteArray(real.get());
    return QFile::encodeName(QFileInfo(QFile::decodeName(file)).absoluteFilePath());
}

QByteArray folderOf(const QByteArray& file) {
    const qsizetype slash = file.lastIndexOf('/');
    return slash < 0 ? QByteArrayLiteral(".") : file.left(std::max<qsizetype>(slash, 1));
}

// The name of a file without its extension, as bytes.
QByteArray stemOf(const QByteArray& file) {
    QByteArray name = file.mid(file.lastIndexOf('/') + 1);
    const qsizetype dot = name.lastIndexOf('.');
    if (dot > 0) name.truncate(dot);
    return name;
}

// A music file beside a sheet under the sheet's own name ("disco.flac" for "disco.cue"): the
// sheet's audio, when the sheet could not be read to say so.
bool besideUnderItsName(const audio::CueSheet& sheet, const audio::TrackTags& track) {
    return folderOf(track.file) == folderOf(sheet.file) && stemOf(track.file) == stemOf(sheet.file);
}

}  // namespace

qsizetype characters(const QString& text) {
    qsizetype count = 0;
    for (QChar c : text)
        if (!c.isLowSurrogate()) ++count;
    return count;
}

QString fieldText(const QString& text, int width) {
    QString clean;
    clean.reserve(text.size());
    bool space = false;
    for (QChar c : text) {
        const char16_t u = c.unicode();
        const bool blank = u <= 0x20 || (u >= 0x7F && u <= 0xA0) || c.isSpace();
        if (blank) {
            space = !clean.isEmpty();
            continue;
        }
        if (space) clean += QLatin1Char(' ');
        space = false;
        clean += c;
    }
    if (width <= 0) return clean;
    qsizetype end = 0;
    for (int count = 0; end < clean.size() && count < width; ++count)
        end += clean[end].isHighSurrogate() && end + 1 < clean.size() ? 2 : 1;
    return clean.left(end).trimmed();
}

Proposal proposeFromFolder(const audio::FolderContents& contents) {
    Proposal proposal;
    std::vector<CdProposal> cds;

    // Each cue sheet is a CD of its own; the files it names are its audio, not songs. A sheet
    // that is refused holds back its audio as well: a disc image is no song.
    std::map<QByteArray, size_t> cdOfFile;  // a file a sheet names → the sheet's CD
    std::set<QByteArray> heldBack;
    std::vector<const audio::CueSheet*> refusedSheets;
    for (const audio::CueSheet& sheet : contents.sheets) {
        if (!sheet.problem.isEmpty()) {
            proposal.problems << sheet.problem;
            for (const QByteArray& file : sheet.files) heldBack.insert(canonical(file));
            refusedSheets.push_back(&sheet);
            continue;
        }
        for (const QByteArray& file : sheet.files) cdOfFile[canonical(file)] = cds.size();
        Album album;
        QStringList performers;
        for (const audio::CueTrack& track : sheet.tracks) {
            performers << fieldText(track.performer, 0);
            album.songs.push_back({0, track.number, QByteArray(),
                                   track.title.trimmed().isEmpty()
                                       ? QStringLiteral("Faixa %1").arg(track.number)
                                       : track.title,
                                   track.performer, sheet.genre});
        }
        album.artist = fieldText(sheet.performer, 0);
        if (album.artist.isEmpty()) album.artist = commonArtist(performers);
        album.title = fieldText(sheet.title, 0);
        if (album.title.isEmpty()) {
            album.title = QFileInfo(sheet.path).completeBaseName();
            album.notes << QStringLiteral("sem TITLE: título tirado do nome da folha");
        }
        album.folder = sheet.path;
        cds.push_back(proposalOfAlbum(std::move(album)));
    }
    const auto sheetOf = [&](const audio::TrackTags& track) -> std::optional<size_t> {
        if (cdOfFile.empty()) return std::nullopt;
        // Resolved (a system call per file) only when some cue sheet names files.
        const auto found = cdOfFile.find(canonical(track.file));
        if (found == cdOfFile.end()) return std::nullopt;
        return found->second;
    };
    const auto held = [&](const audio::TrackTags& track) {
        if (!heldBack.empty() && heldBack.count(canonical(track.file))) return true;
        for (const audio::CueSheet* sheet : refusedSheets)
            if (sheet->files.isEmpty() && besideUnderItsName(*sheet, track)) return true;
        return false;
    };
    // The files that could not be read, kept until the CDs of their folders are known.
    std::vector<const audio::TrackTags*> unread;

    // The tagged files, first by folder and album, to tell a compilation without an album
    // artist (its tracks' artists differ) from an artist's album; then by artist and album
    // across folders, so that the two discs of an album in two folders make one CD.
    struct FolderAlbum {
        QByteArray folderBytes;
        QString folder;
        QString albumArtist;
        QString album;
        std::vector<Song> songs;
        QStringList artists;
    };
    std::vector<FolderAlbum> folderAlbums;
    QHash<QString, size_t> folderAlbumOf;
    for (const audio::TrackTags& track : contents.tracks) {
        if (held(track)) continue;
        const std::optional<size_t> sheetCd = sheetOf(track);
        if (!track.problem.isEmpty()) {
            proposal.problems << track.problem;
            if (sheetCd) {
                cds[*sheetCd].unreadable << audio::fileNameText(track.file);
            } else {
                unread.push_back(&track);
            }
            continue;
        }
        if (sheetCd) continue;
        const QByteArray folderBytes = folderOf(track.file);
        const QString folder = audio::pathText(folderBytes);
        const QString album = fieldText(track.album, 0);
        const QString albumArtist = fieldText(track.albumArtist, 0);
        const QString key =
            albumArtist.isEmpty()
                ? QStringLiteral("P\x1f") + QString::fromLatin1(folderBytes) + QChar(0x1f) +
                      foldAZ(album)
                : QStringLiteral("A\x1f") + foldAZ(albumArtist) + QChar(0x1f) + foldAZ(album) +
                      (album.isEmpty() ? QChar(0x1f) + QString::fromLatin1(folderBytes)
                                       : QString());
        auto found = folderAlbumOf.find(key);
        if (found == folderAlbumOf.end()) {
            found = folderAlbumOf.insert(key, folderAlbums.size());
            folderAlbums.push_back({folderBytes, folder, albumArtist, album, {}, {}});
        }
        FolderAlbum& group = folderAlbums[*found];
        const QString name = fieldText(track.title, 0);
        group.songs.push_back({track.disc, track.track > 0 ? track.track : numberOfFile(track.path),
                               track.file, name.isEmpty() ? nameOfFile(track.path) : name,
                               fieldText(track.artist, 0), fieldText(track.genre, 0)});
        group.artists << fieldText(track.artist, 0);
    }

    std::vector<Album> albums;
    QHash<QString, size_t> albumOf;
    for (FolderAlbum& group : folderAlbums) {
        QStringList notes;
        QString artist = group.albumArtist;
        if (artist.isEmpty()) artist = commonArtist(group.artists);
        if (artist.isEmpty()) {
            artist = QFileInfo(group.folder).dir().dirName();
            notes << QStringLiteral("sem artista nas etiquetas: artista tirado da pasta");
        }
        QString title = group.album;
        QString key;
        if (title.isEmpty()) {
            title = QFileInfo(group.folder).fileName();
            notes << QStringLiteral("sem álbum nas etiquetas: título tirado da pasta");
            key = QStringLiteral("P\x1f") + QString::fromLatin1(group.folderBytes) + QChar(0x1f) +
                  foldAZ(artist);
        } else {
            key = QStringLiteral("A\x1f") + foldAZ(artist) + QChar(0x1f) + foldAZ(title);
        }
        auto found = albumOf.find(key);
        if (found == albumOf.end()) {
            found = albumOf.insert(key, albums.size());
            albums.push_back({artist, title, group.folder, notes, {}});
        }
        Album& album = albums[*found];
        for (Song& song : group.songs) album.songs.push_back(std::move(song));
    }
    // A file that could not be read belongs, as far as anyone can tell, to the CDs of the files
    // beside it: each of them is incomplete.
    std::multimap<QByteArray, size_t> cdsOfFolder;
    for (Album& album : albums) {
        std::set<QByteArray> folders;
        for (const Song& song : album.songs) folders.insert(folderOf(song.file));
        for (const QByteArray& folder : folders) cdsOfFolder.emplace(folder, cds.size());
        cds.push_back(proposalOfAlbum(std::move(album)));
    }
    for (const audio::TrackTags* track : unread) {
        const auto [first, last] = cdsOfFolder.equal_range(folderOf(track->file));
        for (auto it = first; it != last; ++it)
            cds[it->second].unreadable << audio::fileNameText(track->file);
    }
    for (CdProposal& cd : cds) cd.chosen = cd.unreadable.isEmpty();
    proposal.skipped = contents.skipped;

    std::stable_sort(cds.begin(), cds.end(), [](const CdProposal& a, const CdProposal& b) {
        if (const int c = tables::compareText(a.artist, b.artist); c != 0) return c < 0;
        return tables::compareText(a.title, b.title) < 0;
    });
    proposal.cds = std::move(cds);
    return proposal;
}

CdProposal proposeFromDisc(const disc::DiscContents& contents) {
    Album album;
    QStringList performers;
    for (const disc::DiscTrack& track : contents.tracks) {
        performers << fieldText(track.performer, 0);
        const QString title = fieldText(track.title, 0);
        album.songs.push_back(
            {0, track.number, QByteArray(),
             title.isEmpty() ? QStringLiteral("Faixa %1").arg(track.number) : title,
             track.performer, contents.genre});
    }
    album.artist = fieldText(contents.performer, 0);
    if (album.artist.isEmpty()) album.artist = commonArtist(performers);
    album.title = fieldText(contents.title, 0);
    album.folder = contents.device;
    return proposalOfAlbum(std::move(album));
}

CdProposal proposeFromRelease(const disc::Release& release, const disc::DiscContents& contents) {
    Album album;
    for (qsizetype i = 0; i < release.tracks.size(); ++i)
        album.songs.push_back(
            {0, int(i) + 1, QByteArray(), release.tracks[i],
             i < release.trackArtists.size() ? release.trackArtists[i] : QString(), release.genre});
    album.artist = fieldText(release.artist, 0);
    album.title = fieldText(release.title, 0);
    album.folder = contents.device;
    CdProposal cd = proposalOfAlbum(std::move(album));
    cd.origin = QStringLiteral("MusicBrainz");
    return cd;
}

}  // namespace musicimport
