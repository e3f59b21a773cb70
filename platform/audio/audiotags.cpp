#include "audiotags.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <taglib/fileref.h>
#include <taglib/infotag.h>
#include <taglib/mpegfile.h>
#include <taglib/tag.h>
#include <taglib/tpropertymap.h>
#include <taglib/wavfile.h>
#include <unistd.h>

#include <QFile>
#include <array>

#include "cleantext.h"
#include "filenames.h"

namespace audio {

namespace {

QString fromTagLib(const TagLib::String& text) {
    return cutText(cleanText(QString::fromUtf8(text.toCString(true))), kLongestTag);
}

QString firstValue(const TagLib::PropertyMap& properties, const char* key) {
    const auto found = properties.find(key);
    if (found == properties.end() || found->second.isEmpty()) return {};
    return fromTagLib(found->second.front());
}

// A WAV's chunks from the start: its format chunk whole, then its data chunk. A file cut before
// them (a copy broken off) has no audio to speak of.
bool wavHasAudio(TagLib::File* file) {
    file->seek(0);
    const TagLib::ByteVector header = file->readBlock(12);
    if (header.size() != 12 || !header.startsWith("RIFF") || !header.containsAt("WAVE", 8))
        return false;
    const long long length = file->length();
    bool format = false;
    long long offset = 12;
    for (int chunk = 0; chunk < 64 && offset + 8 <= length; ++chunk) {
        file->seek(static_cast<long>(offset));
        const TagLib::ByteVector chunkHeader = file->readBlock(8);
        if (chunkHeader.size() != 8) return false;
        const long long size = chunkHeader.toUInt(4U, false);
        if (chunkHeader.startsWith("fmt ")) format = offset + 8 + size <= length;
        if (chunkHeader.startsWith("data")) return format;
        offset += 8 + size + (size & 1);
    }
    return false;
}

// Reading tags only, TagLib accepts any bytes under an MP3 or WAV name: an MP3 must have an MPEG
// frame where the audio begins, and a WAV its format and data chunks.
bool hasAudio(TagLib::File* file) {
    if (auto* mpeg = dynamic_cast<TagLib::MPEG::File*>(file)) return mpeg->firstFrameOffset() >= 0;
    if (dynamic_cast<TagLib::RIFF::WAV::File*>(file) != nullptr) return wavHasAudio(file);
    return true;
}

QString notMusic(const QByteArray& file) {
    return QStringLiteral("O arquivo %1 não pôde ser lido como música.").arg(fileNameText(file));
}

QString notOpened(const QByteArray& file) {
    return QStringLiteral("O arquivo %1 não pôde ser aberto.").arg(fileNameText(file));
}

// Opened as TagLib will open it, not waiting on a pipe: a file it could not open or that is no
// regular file is said so, rather than called no music.
bool opensAsFile(const QByteArray& file) {
    const int fd = ::open(file.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return false;
    struct stat info {};
    const bool regular = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
    ::close(fd);
    return regular;
}

void readCommonFields(TagLib::Tag* tag, TrackTags& tags) {
    tags.artist = fromTagLib(tag->artist());
    tags.album = fromTagLib(tag->album());
    tags.title = fromTagLib(tag->title());
    tags.genre = fromTagLib(tag->genre());
    tags.track = static_cast<int>(tag->track());
}

// A WAV file's common fields come from its ID3v2 tag; many rippers write a RIFF INFO list
// instead, read when the ID3v2 tag is missing or empty.
void readWavInfo(TagLib::RIFF::WAV::File* wav, TrackTags& tags) {
    if (!wav->hasInfoTag()) return;
    if (wav->hasID3v2Tag() && !wav->ID3v2Tag()->isEmpty()) return;
    readCommonFields(wav->InfoTag(), tags);
}

void readFile(TagLib::File* file, TrackTags& tags) {
    readCommonFields(file->tag(), tags);
    const TagLib::PropertyMap properties = file->properties();
    tags.albumArtist = firstValue(properties, "ALBUMARTIST");
    tags.disc = leadingNumber(firstValue(properties, "DISCNUMBER"));
    if (tags.track == 0) tags.track = leadingNumber(firstValue(properties, "TRACKNUMBER"));
    if (auto* wav = dynamic_cast<TagLib::RIFF::WAV::File*>(file)) readWavInfo(wav, tags);
}

}  // namespace

bool isMusicFileName(const QString& fileName) {
    static const std::array<QLatin1StringView, 7> endings = {
        QLatin1StringView(".mp3"), QLatin1StringView(".flac"), QLatin1StringView(".ogg"),
        QLatin1StringView(".oga"), QLatin1StringView(".opus"), QLatin1StringView(".m4a"),
        QLatin1StringView(".wav")};
    for (const QLatin1StringView ending : endings) {
        if (fileName.endsWith(ending, Qt::CaseInsensitive) && fileName.size() > ending.size())
            return true;
    }
    return false;
}

TrackTags readTags(const QByteArray& file) {
    TrackTags tags;
    tags.file = file;
    tags.path = pathText(file);
    try {
        if (!opensAsFile(file)) {
            tags.problem = notOpened(file);
            return tags;
        }
        // Tags only: the audio properties would mean reading into the stream for nothing.
        TagLib::FileRef ref(TagLib::FileName(file.constData()), false);
        if (ref.isNull() || ref.tag() == nullptr || !hasAudio(ref.file())) {
            tags.problem = notMusic(file);
            return tags;
        }
        readFile(ref.file(), tags);
    } catch (...) {
        tags = TrackTags{};
        tags.file = file;
        tags.path = pathText(file);
        tags.problem = notMusic(file);
    }
    return tags;
}

TrackTags readTags(const QString& path) { return readTags(QFile::encodeName(path)); }

}  // namespace audio
