#pragma once

#include <QByteArray>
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

struct CueSheet {
    QString path;
    QString performer;
    QString title;
    QString genre;                 // REM GENRE, when present
    QStringList files;             // each FILE named, as an absolute path beside the sheet
    std::vector<CueTrack> tracks;  // in the sheet's order
    // Empty when the sheet was read; otherwise why not, in one Portuguese sentence naming it.
    QString problem;
};

// Reads the sheet's bytes; `path` is only kept and used to resolve FILE names.
CueSheet parseCueSheet(const QByteArray& bytes, const QString& path);
// Reads the file; an unreadable file or one with no track comes back with `problem`.
CueSheet readCueSheet(const QString& path);

}  // namespace audio
