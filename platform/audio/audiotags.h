#pragma once

#include <QString>

// What one music file says about itself, read with TagLib: the fields the song import groups
// files by and names songs with.
namespace audio {

struct TrackTags {
    QString path;         // the file, as given
    QString albumArtist;  // empty when the file has none
    QString artist;
    QString album;
    QString title;
    QString genre;
    int track = 0;  // 0 when the file gives no track number
    int disc = 0;   // 0 when the file gives no disc number
    // Empty when the file was read; otherwise why not, in one Portuguese sentence naming the
    // file (damaged, not a music file of a known kind, unreadable).
    QString problem;
};

// The music files the import reads, by their name's ending (letter case aside): .mp3, .flac,
// .ogg, .oga, .opus, .m4a, .wav.
bool isMusicFileName(const QString& fileName);

// Reads one file's tags. Never throws; a file that cannot be read comes back with `problem`.
// Safe to call from a worker thread.
TrackTags readTags(const QString& path);

}  // namespace audio
