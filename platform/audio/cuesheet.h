#pragma once

#include <QByteArray>
#include <QByteArrayList>
#include <QString>
#include <QStringList>
#include <vector>

// A cue sheet: the text file that lays out a disc's tracks (PERFORMER, TITLE, FILE, TRACK with
// its own TITLE and PERFORMER; REM GENRE). Written in UTF-8 (with or without a byte-order mark)
// or, when the bytes are not valid UTF-8, in Latin-1.
namespace audio {

struct CueTrack {
    int number = 0;
    QString title;
    QString performer;  // empty when the track names none
};

// A CD has at most 99 tracks.
inline constexpr std::size_t kMostTracks = 99;

struct CueSheet {
    QByteArray file;  // the sheet, as the file system names it
    QString path;     // the same, as text
    QString performer;
    QString title;
    QString genre;                 // REM GENRE, when present
    QByteArrayList files;          // each FILE named, as a path beside the sheet
    std::vector<CueTrack> tracks;  // in the sheet's order
    // Empty when the sheet was read; otherwise why it is refused, in one Portuguese sentence
    // naming it, and then it has no track.
    QString problem;
};

// Reads the sheet's bytes; `file` is only kept and used to resolve FILE names. A sheet with no
// audio track, or with more than a CD holds, is refused.
CueSheet parseCueSheet(const QByteArray& bytes, const QByteArray& file);
// Reads the file; one that cannot be read, is no regular file or is too large to be a sheet
// comes back with `problem`.
CueSheet readCueSheet(const QByteArray& file);

}  // namespace audio
