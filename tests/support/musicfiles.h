#pragma once

// Music files written by a test: the smallest files of each kind that TagLib takes for valid
// (built here byte by byte), then tagged with TagLib itself, as a tagger would. Fast enough to
// write thousands of them.
#include <taglib/fileref.h>
#include <taglib/tpropertymap.h>

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QString>
#include <QtEndian>
#include <array>
#include <cstdint>

namespace testmusic {

enum class Kind { Mp3, Flac, OggVorbis, Opus, M4a, Wav };

inline constexpr std::array<Kind, 6> allKinds = {Kind::Mp3,  Kind::Flac, Kind::OggVorbis,
                                                 Kind::Opus, Kind::M4a,  Kind::Wav};

// The name's ending a file of that kind has.
inline QString extension(Kind kind) {
    switch (kind) {
        case Kind::Mp3:
            return QStringLiteral(".mp3");
        case Kind::Flac:
            return QStringLiteral(".flac");
        case Kind::OggVorbis:
            return QStringLiteral(".ogg");
        case Kind::Opus:
            return QStringLiteral(".opus");
        case Kind::M4a:
            return QStringLiteral(".m4a");
        case Kind::Wav:
            return QStringLiteral(".wav");
    }
    return {};
}

// What a file is tagged with; an empty text or a zero number is not written.
struct Tags {
    QString albumArtist{};
    QString artist{};
    QString album{};
    QString title{};
    QString genre{};
    int track = 0;
    int trackCount = 0;  // written as "3/12" when given
    int disc = 0;
    int discCount = 0;  // written as "1/2" when given
};

namespace detail {

inline void appendLE(QByteArray& bytes, std::uint32_t value, int size) {
    for (int i = 0; i < size; ++i) bytes.append(static_cast<char>((value >> (8 * i)) & 0xFF));
}

inline void appendBE(QByteArray& bytes, std::uint64_t value, int size) {
    for (int i = size - 1; i >= 0; --i) bytes.append(static_cast<char>((value >> (8 * i)) & 0xFF));
}

// Three MPEG-1 Layer III frames (128 kbit/s, 44.1 kHz) of silence: 417 bytes each.
inline QByteArray mp3() {
    QByteArray frame("\xFF\xFB\x90\x00", 4);
    frame.append(417 - 4, '\0');
    return frame.repeated(3);
}

// "fLaC", one STREAMINFO block (44.1 kHz, stereo, 16 bits), and the start of a frame.
inline QByteArray flac() {
    QByteArray bytes("fLaC\x80\x00\x00\x22", 8);
    appendBE(bytes, 4096, 2);  // smallest block
    appendBE(bytes, 4096, 2);  // largest block
    appendBE(bytes, 0, 3);     // smallest frame, unknown
    appendBE(bytes, 0, 3);     // largest frame, unknown
    appendBE(
        bytes,
        (std::uint64_t{44100} << 44) | (std::uint64_t{1} << 41) | (std::uint64_t{15} << 36) | 4096,
        8);
    bytes.append(16, '\0');  // MD5 of the audio, unknown
    bytes.append("\xFF\xF8\x69\x08\x00\x0F\xFF", 7);
    bytes.append(16, '\0');
    return bytes;
}

// The checksum an Ogg page carries: CRC-32, polynomial 0x04C11DB7, not reflected, from zero.
inline std::uint32_t oggCrc(const QByteArray& page) {
    static const std::array<std::uint32_t, 256> table = [] {
        std::array<std::uint32_t, 256> t{};
        for (std::uint32_t i = 0; i < 256; ++i) {
            std::uint32_t r = i << 24;
            for (int bit = 0; bit < 8; ++bit)
                r = (r & 0x80000000u) ? (r << 1) ^ 0x04C11DB7u : r << 1;
            t[i] = r;
        }
        return t;
    }();
    std::uint32_t crc = 0;
    for (const char c : page)
        crc = (crc << 8) ^ table[((crc >> 24) ^ static_cast<std::uint8_t>(c)) & 0xFF];
    return crc;
}

// One Ogg page holding whole packets (each shorter than 255 * 255 bytes).
inline QByteArray oggPage(const QList<QByteArray>& packets, std::uint8_t type,
                          std::uint64_t granule, std::uint32_t sequence) {
    QByteArray lacing;
    QByteArray body;
    for (const QByteArray& packet : packets) {
        qsizetype left = packet.size();
        for (; left >= 255; left -= 255) lacing.append(static_cast<char>(255));
        lacing.append(static_cast<char>(left));
        body.append(packet);
    }
    QByteArray page("OggS", 4);
    page.append('\0');  // version
    page.append(static_cast<char>(type));
    for (int i = 0; i < 8; ++i) page.append(static_cast<char>((granule >> (8 * i)) & 0xFF));
    appendLE(page, 0x5A0E1E10, 4);  // stream serial number
    appendLE(page, sequence, 4);
    appendLE(page, 0, 4);  // checksum, filled in below
    page.append(static_cast<char>(lacing.size()));
    page.append(lacing);
    page.append(body);
    qToLittleEndian(oggCrc(page), page.data() + 22);
    return page;
}

inline QByteArray ogg(const QByteArray& head, const QByteArray& tags, const QByteArray& setup,
                      const QByteArray& audio, std::uint64_t lastGranule) {
    QList<QByteArray> secondPage{tags};
    if (!setup.isEmpty()) secondPage.append(setup);
    return oggPage({head}, 0x02, 0, 0) + oggPage(secondPage, 0x00, 0, 1) +
           oggPage({audio}, 0x04, lastGranule, 2);
}

inline QByteArray vorbis() {
    QByteArray head("\x01vorbis", 7);
    appendLE(head, 0, 4);        // version
    head.append('\x02');         // channels
    appendLE(head, 44100, 4);    // sample rate
    appendLE(head, 0, 4);        // highest bit rate
    appendLE(head, 128000, 4);   // nominal bit rate
    appendLE(head, 0, 4);        // lowest bit rate
    head.append("\xB8\x01", 2);  // block sizes 256 and 2048; framing bit
    QByteArray tags("\x03vorbis", 7);
    appendLE(tags, 4, 4);
    tags.append("test");
    appendLE(tags, 0, 4);  // no comments
    tags.append('\x01');
    QByteArray setup("\x05vorbis", 7);
    setup.append(8, '\0');
    return ogg(head, tags, setup, QByteArray(16, '\0'), 1024);
}

inline QByteArray opus() {
    QByteArray head("OpusHead\x01\x02", 10);
    appendLE(head, 312, 2);    // pre-skip
    appendLE(head, 48000, 4);  // input sample rate
    appendLE(head, 0, 2);      // output gain
    head.append('\0');         // channel mapping family
    QByteArray tags("OpusTags", 8);
    appendLE(tags, 4, 4);
    tags.append("test");
    appendLE(tags, 0, 4);  // no comments
    return ogg(head, tags, {}, QByteArray("\xFC\xFF\xFE", 3), 312 + 960);
}

inline QByteArray box(const char* type, const QByteArray& payload) {
    QByteArray bytes;
    appendBE(bytes, static_cast<std::uint64_t>(payload.size() + 8), 4);
    bytes.append(type, 4);
    bytes.append(payload);
    return bytes;
}

// ftyp, a moov with its movie header alone, and a few bytes of mdat.
inline QByteArray m4a() {
    QByteArray ftyp("M4A ", 4);
    appendBE(ftyp, 0, 4);
    ftyp.append("M4A mp42isom", 12);
    QByteArray mvhd;
    appendBE(mvhd, 0, 4);        // version and flags
    appendBE(mvhd, 0, 8);        // created, modified
    appendBE(mvhd, 1000, 4);     // time scale
    appendBE(mvhd, 0, 4);        // duration
    appendBE(mvhd, 0x10000, 4);  // rate 1.0
    appendBE(mvhd, 0x100, 2);    // volume 1.0
    mvhd.append(10, '\0');
    for (const std::uint32_t m : {0x10000u, 0u, 0u, 0u, 0x10000u, 0u, 0u, 0u, 0x40000000u})
        appendBE(mvhd, m, 4);
    mvhd.append(24, '\0');
    appendBE(mvhd, 2, 4);  // next track id
    return box("ftyp", ftyp) + box("moov", box("mvhd", mvhd)) + box("mdat", QByteArray(8, '\0'));
}

// RIFF/WAVE, 8 kHz mono 16-bit PCM, eight samples of silence.
inline QByteArray wav() {
    QByteArray bytes("RIFF", 4);
    appendLE(bytes, 36 + 16, 4);
    bytes.append("WAVEfmt ", 8);
    appendLE(bytes, 16, 4);
    appendLE(bytes, 1, 2);  // PCM
    appendLE(bytes, 1, 2);  // channels
    appendLE(bytes, 8000, 4);
    appendLE(bytes, 16000, 4);
    appendLE(bytes, 2, 2);   // block align
    appendLE(bytes, 16, 2);  // bits per sample
    bytes.append("data", 4);
    appendLE(bytes, 16, 4);
    bytes.append(16, '\0');
    return bytes;
}

inline TagLib::String toTagLib(const QString& text) {
    return TagLib::String(text.toUtf8().constData(), TagLib::String::UTF8);
}

inline QString numberField(int number, int count) {
    return count > 0 ? QStringLiteral("%1/%2").arg(number).arg(count) : QString::number(number);
}

}  // namespace detail

// The smallest valid file of the kind, without tags.
inline QByteArray untaggedBytes(Kind kind) {
    static const std::array<QByteArray, 6> files = {detail::mp3(),    detail::flac(),
                                                    detail::vorbis(), detail::opus(),
                                                    detail::m4a(),    detail::wav()};
    return files[static_cast<std::size_t>(kind)];
}

// A file of the kind cut short, as a copy interrupted half-way leaves it: no reader takes it
// for music.
inline QByteArray damagedBytes(Kind kind) { return untaggedBytes(kind).left(20); }

inline bool writeBytes(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           file.write(bytes) == bytes.size();
}

// Writes a file of the kind at `path` (its name should end as extension(kind) says) and tags
// it through TagLib's common property names, which each format maps to its own fields
// (ID3v2 TPE2 and TPOS, Xiph ALBUMARTIST and DISCNUMBER, MP4 aART and disk). Tags with
// nothing in them leave the file untagged. False when the file could not be written.
inline bool writeTaggedFile(const QString& path, Kind kind, const Tags& tags) {
    if (!writeBytes(path, untaggedBytes(kind))) return false;
    TagLib::PropertyMap properties;
    const auto put = [&properties](const char* key, const QString& value) {
        if (!value.isEmpty()) properties.insert(key, TagLib::StringList(detail::toTagLib(value)));
    };
    put("ALBUMARTIST", tags.albumArtist);
    put("ARTIST", tags.artist);
    put("ALBUM", tags.album);
    put("TITLE", tags.title);
    put("GENRE", tags.genre);
    if (tags.track > 0) put("TRACKNUMBER", detail::numberField(tags.track, tags.trackCount));
    if (tags.disc > 0) put("DISCNUMBER", detail::numberField(tags.disc, tags.discCount));
    if (properties.isEmpty()) return true;
    const QByteArray name = QFile::encodeName(path);
    TagLib::FileRef ref(TagLib::FileName(name.constData()), false);
    if (ref.isNull()) return false;
    ref.file()->setProperties(properties);
    return ref.save();
}

}  // namespace testmusic
