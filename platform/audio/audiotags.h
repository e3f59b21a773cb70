#pragma once

#include <QByteArray>
#include <QString>

// What one music file says about itself, read with TagLib: the fields the song import groups
// files by and names songs with.
namespace audio {

struct TrackTags {
    QByteArray file;      // the file, as the file system names it
    QString path;         // the same, as text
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
// Texts longer than any field are cut (to kLongestTag characters), so that a tag of megabytes
// travels no further. Safe to call from a worker thread.
TrackTags readTags(const QByteArray& file);
TrackTags readTags(const QString& path);

inline constexpr int kLongestTag = 255;

}  // namespace audio
