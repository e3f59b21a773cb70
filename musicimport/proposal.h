#pragma once

#include <QString>
#include <QStringList>
#include <vector>

#include "platform/audio/folderscan.h"
#include "platform/disc/discreader.h"
#include "platform/disc/musicbrainz.h"

// What the song import proposes to add: one CD per album found, with its songs in track order,
// as the collection would store it (each text cut to its field's width).
namespace musicimport {

struct CdProposal {
    QString artist;
    QString title;
    QString style;
    QString number;       // empty: the next free number when imported
    QString acquisition;  // the acquisition date as typed (dd/mm/aa), usually blank
    QStringList songs;    // in track order
    QString origin;       // the folder, cue sheet or disc it came from, as the user knows it
    QStringList notes;    // what the user should know: a name cut, a title taken from a folder
    // The files of this CD that could not be read, by name: the CD is incomplete, and is not
    // chosen unless the user chooses it knowing so.
    QStringList unreadable;
    // A CD of the same artist and title (letters A to Z in either case taken as equal) is
    // already in the collection (without songs, with all of these, or lacking some of them) or
    // earlier in the same proposal.
    enum class Existing { No, WithoutSongs, WithSongs, LacksSongs, EarlierInList };
    Existing existing = Existing::No;
    QStringList lacking;  // LacksSongs: these songs, which the stored CD does not have
    bool chosen = true;
};

struct Proposal {
    std::vector<CdProposal> cds;
    QStringList problems;  // files that could not be read, one sentence each
    QStringList skipped;   // folders and files not looked at, one sentence each
};

// The widths the collection gives these fields.
inline constexpr int kNameWidth = 40;   // artist, title, song
inline constexpr int kStyleWidth = 20;  // style
inline constexpr int kNumberWidth = 3;  // number

// A text as a field stores it: control characters (line ends, tabs) made spaces, runs of
// spaces made one, no space at either end, cut to `width` characters.
QString fieldText(const QString& text, int width);
// The number of characters of a text, as a field's width counts them (a surrogate pair is one).
qsizetype characters(const QString& text);

// The CDs of a folder's music files and cue sheets. Files are grouped by album artist (or
// artist, or the track artists of a folder's album when they differ: a compilation) and album;
// a file without an album goes with the others of its folder, under the folder's name. Songs
// follow disc number, then track number, then file name. A cue sheet gives its own CD; the music
// files it names are not proposed again, nor those of a sheet that is refused. A file that
// cannot be read makes the CDs of its folder (or the sheet naming it) incomplete. The CDs follow
// artist, then title.
Proposal proposeFromFolder(const audio::FolderContents& contents);

// The CD of a disc read in the drive, from its CD-Text.
CdProposal proposeFromDisc(const disc::DiscContents& contents);
// The CD of a release found for the disc on MusicBrainz.
CdProposal proposeFromRelease(const disc::Release& release, const disc::DiscContents& contents);

}  // namespace musicimport
