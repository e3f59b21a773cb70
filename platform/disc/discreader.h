#pragma once

#include <QString>
#include <vector>

// The audio disc in the drive, read with libcdio: its table of contents, its CD-Text when it has
// one, and its MusicBrainz disc id computed from the table of contents (libdiscid).
namespace disc {

struct DiscTrack {
    int number = 0;
    QString title;      // from CD-Text; empty without it
    QString performer;  // from CD-Text; empty without it
};

struct DiscContents {
    QString device;                 // the drive or disc image read
    QString title;                  // the album's title, from CD-Text
    QString performer;              // the album's performer, from CD-Text
    QString genre;                  // from CD-Text, when it gives one
    std::vector<DiscTrack> tracks;  // the audio tracks, in order
    bool hasCdText = false;         // the disc gave at least its title or one track title
    QString discId;                 // the MusicBrainz disc id (28 characters)
    QString toc;                    // the same table of contents as MusicBrainz's "toc" parameter
};

enum class DiscProblem { None, NoDrive, NoDisc, NotAudio, Unreadable };

struct DiscReading {
    DiscProblem problem = DiscProblem::None;
    QString message;  // one Portuguese sentence when there is a problem
    DiscContents contents;
};

// The drive read when none is named: the environment variable SONORELO_CD when set (a device
// such as /dev/sr1, or a disc image: a .cue sheet with its .bin), else the system's default
// drive.
QString defaultDevice();

// Reads the disc in `device`. Never throws. May take seconds with a real drive: call it off the
// user-interface thread.
DiscReading readDisc(const QString& device);

}  // namespace disc
