#include "platform/disc/discreader.h"

#include <cdio/cdio.h>
#include <cdio/cdtext.h>
#include <discid/discid.h>

#include <QFileInfo>
#include <QStringDecoder>
#include <array>
#include <memory>

namespace disc {

namespace {

// Without a data track after them, the audio tracks end where the disc's lead-out begins; an
// enhanced CD's data session starts 11,400 sectors (the gap between sessions) after they end.
constexpr int kSessionGap = 11400;

DiscReading problem(DiscProblem kind, const QString& device) {
    DiscReading reading;
    reading.problem = kind;
    reading.contents.device = device;
    switch (kind) {
        case DiscProblem::NoDrive:
            reading.message = QStringLiteral("Não há unidade de CD neste computador.");
            break;
        case DiscProblem::NoDisc:
            reading.message = QStringLiteral("Não há disco na unidade de CD.");
            break;
        case DiscProblem::NotAudio:
            reading.message = QStringLiteral("O disco na unidade de CD não é um CD de áudio.");
            break;
        case DiscProblem::Unreadable:
            reading.message =
                QStringLiteral("Não foi possível ler o índice do disco na unidade de CD.");
            break;
        case DiscProblem::None:
            break;
    }
    return reading;
}

// libcdio gives CD-Text in UTF-8, having read it as Latin-1, which is what a disc holds. A cue
// sheet saved in UTF-8 (as most are today) comes out encoded twice: its accented letters each
// read as two Latin-1 ones. Such a text, taken back to Latin-1, is valid UTF-8, which a Latin-1
// text with accents practically never is; that is what tells the two apart.
QString textOf(const char* utf8) {
    if (utf8 == nullptr) return {};
    const QString text = QString::fromUtf8(utf8).trimmed();
    bool beyondAscii = false;
    for (const QChar c : text) {
        if (c.unicode() > 0xFF) return text;
        beyondAscii = beyondAscii || c.unicode() > 0x7F;
    }
    if (!beyondAscii) return text;
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString once = decoder.decode(text.toLatin1());
    return decoder.hasError() ? text : once;
}

QString cdText(const cdtext_t* cdtext, cdtext_field_t field, track_t track) {
    return cdtext == nullptr ? QString() : textOf(cdtext_get_const(cdtext, field, track));
}

// A disc's genre in CD-Text is a code from a fixed list and, optionally, a text; the text says
// more when there is one.
QString genreOf(const cdtext_t* cdtext) {
    if (cdtext == nullptr) return {};
    const QString text = cdText(cdtext, CDTEXT_FIELD_GENRE, 0);
    if (!text.isEmpty()) return text;
    const cdtext_genre_t code = cdtext_get_genre(cdtext);
    if (code == CDTEXT_GENRE_UNUSED || code == CDTEXT_GENRE_UNDEFINED) return {};
    return textOf(cdtext_genre2str(code));
}

struct CdioClose {
    void operator()(CdIo_t* cdio) const { cdio_destroy(cdio); }
};
struct DiscIdFree {
    void operator()(DiscId* id) const { discid_free(id); }
};

// The disc id and the table of contents MusicBrainz knows the disc by. `offsets` holds the
// lead-out at 0 and each track's start at its number, all counted from the start of the disc's
// lead-in (the LBA plus its 150 sectors).
bool identify(int first, int last, std::array<int, 100>& offsets, DiscContents& contents) {
    const std::unique_ptr<DiscId, DiscIdFree> id(discid_new());
    if (!id || discid_put(id.get(), first, last, offsets.data()) == 0) return false;
    contents.discId = QString::fromLatin1(discid_get_id(id.get()));
    contents.toc = QString::fromLatin1(discid_get_toc_string(id.get()));
    return true;
}

}  // namespace

QString defaultDevice() {
    const QString named = qEnvironmentVariable("SONORELO_CD");
    if (!named.isEmpty()) return named;
    char* device = cdio_get_default_device(nullptr);
    if (device == nullptr) return {};
    const QString found = QString::fromLocal8Bit(device);
    cdio_free(device);
    return found;
}

DiscReading readDisc(const QString& device) {
    const QFileInfo file(device);
    if (device.isEmpty() || !file.exists() || file.isDir()) {
        return problem(DiscProblem::NoDrive, device);
    }
    const std::unique_ptr<CdIo_t, CdioClose> cdio(
        cdio_open(QFile::encodeName(device).constData(), DRIVER_UNKNOWN));
    if (!cdio) return problem(DiscProblem::NoDisc, device);

    const track_t firstTrack = cdio_get_first_track_num(cdio.get());
    const track_t trackCount = cdio_get_num_tracks(cdio.get());
    if (firstTrack == CDIO_INVALID_TRACK || trackCount == CDIO_INVALID_TRACK || trackCount == 0) {
        return problem(DiscProblem::NoDisc, device);
    }
    const int lastTrack = firstTrack + trackCount - 1;

    int firstAudio = 0;
    int lastAudio = 0;
    for (int track = firstTrack; track <= lastTrack; ++track) {
        if (cdio_get_track_format(cdio.get(), track) != TRACK_FORMAT_AUDIO) continue;
        if (firstAudio == 0) firstAudio = track;
        lastAudio = track;
    }
    if (firstAudio == 0) return problem(DiscProblem::NotAudio, device);

    // As libdiscid reads a drive: a data track before the music counts among the disc's tracks,
    // a data session after it does not.
    std::array<int, 100> offsets{};
    for (int track = firstTrack; track <= lastAudio; ++track) {
        const lba_t start = cdio_get_track_lba(cdio.get(), track);
        if (start == CDIO_INVALID_LBA) return problem(DiscProblem::Unreadable, device);
        offsets[track] = start;
    }
    const bool dataFollows = lastAudio < lastTrack;
    const lba_t end = cdio_get_track_lba(
        cdio.get(), dataFollows ? track_t(lastAudio + 1) : track_t(CDIO_CDROM_LEADOUT_TRACK));
    if (end == CDIO_INVALID_LBA) return problem(DiscProblem::Unreadable, device);
    offsets[0] = dataFollows ? end - kSessionGap : end;

    DiscReading reading;
    DiscContents& contents = reading.contents;
    contents.device = device;
    if (!identify(firstTrack, lastAudio, offsets, contents)) {
        return problem(DiscProblem::Unreadable, device);
    }

    const cdtext_t* cdtext = cdio_get_cdtext(cdio.get());
    contents.title = cdText(cdtext, CDTEXT_FIELD_TITLE, 0);
    contents.performer = cdText(cdtext, CDTEXT_FIELD_PERFORMER, 0);
    contents.genre = genreOf(cdtext);
    contents.hasCdText = !contents.title.isEmpty();
    for (int track = firstAudio; track <= lastAudio; ++track) {
        if (cdio_get_track_format(cdio.get(), track_t(track)) != TRACK_FORMAT_AUDIO) continue;
        DiscTrack item;
        item.number = track;
        item.title = cdText(cdtext, CDTEXT_FIELD_TITLE, track_t(track));
        item.performer = cdText(cdtext, CDTEXT_FIELD_PERFORMER, track_t(track));
        contents.hasCdText = contents.hasCdText || !item.title.isEmpty();
        contents.tracks.push_back(item);
    }
    return reading;
}

}  // namespace disc
