#include "cuesheet.h"

#include <QFileInfo>
#include <QStringDecoder>

#include "cleantext.h"
#include "filenames.h"

namespace audio {

namespace {

// A sheet larger than this is no cue sheet: 99 tracks with their titles, performers and indexes
// take a few kilobytes.
constexpr qint64 kLargestSheet = 1 << 20;

// The sheet's text: UTF-16 (either byte order) after its byte-order mark, UTF-8 when its bytes
// are valid UTF-8 (a byte-order mark dropped), Latin-1 otherwise, as the older ripping programs
// wrote it. `encoding` says which, so that a FILE name can be given back as the bytes it was.
QString decodeSheet(QByteArray bytes, QStringConverter::Encoding& encoding) {
    if (bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF")) {
        encoding = bytes.startsWith("\xFF") ? QStringConverter::Utf16LE : QStringConverter::Utf16BE;
        QStringDecoder utf16(encoding);
        return utf16(bytes.mid(2));
    }
    if (bytes.startsWith("\xEF\xBB\xBF")) bytes.remove(0, 3);
    QStringDecoder utf8(QStringConverter::Utf8);
    QString text = utf8(bytes);
    encoding = QStringConverter::Utf8;
    if (!utf8.hasError()) return text;
    encoding = QStringConverter::Latin1;
    return QString::fromLatin1(bytes);
}

// A FILE name as the bytes the file system knows it by: the sheet's own bytes for a sheet in an
// eight-bit encoding, UTF-8 for one in UTF-16.
QByteArray nameBytes(const QString& name, QStringConverter::Encoding encoding) {
    return encoding == QStringConverter::Latin1 ? name.toLatin1() : name.toUtf8();
}

// The folder a path lies in, with its closing slash; empty for a bare name.
QByteArray folderOf(const QByteArray& path) {
    const qsizetype slash = path.lastIndexOf('/');
    return slash < 0 ? QByteArray() : path.left(slash + 1);
}

// "a/./b/../c" as "a/c"; the path is absolute or relative to the working folder.
QByteArray cleanPath(const QByteArray& path) {
    QByteArrayList kept;
    for (const QByteArray& part : path.split('/')) {
        if (part.isEmpty() || part == ".") continue;
        if (part == ".." && !kept.isEmpty() && kept.last() != "..") {
            kept.removeLast();
            continue;
        }
        kept << part;
    }
    const QByteArray joined = kept.join('/');
    return path.startsWith('/') ? '/' + joined : joined;
}

// One line cut into its keyword and the rest.
struct Command {
    QString keyword;  // upper case
    QString rest;     // after the keyword, trimmed
};

Command splitCommand(const QString& line) {
    const QString trimmed = line.trimmed();
    qsizetype space = 0;
    while (space < trimmed.size() && !trimmed.at(space).isSpace()) ++space;
    if (space == trimmed.size()) return {trimmed.toUpper(), {}};
    return {trimmed.left(space).toUpper(), trimmed.mid(space + 1).trimmed()};
}

// A value and what follows it: a quoted value runs to its closing quote; an unquoted one is
// the first word when `oneWord` (a FILE name is followed by its type), else the whole rest.
struct Value {
    QString text;
    QString after;
};

Value takeValue(const QString& rest, bool oneWord) {
    if (rest.startsWith(QLatin1Char('"'))) {
        const qsizetype close = rest.indexOf(QLatin1Char('"'), 1);
        if (close < 0) return {rest.mid(1), {}};
        return {rest.mid(1, close - 1), rest.mid(close + 1).trimmed()};
    }
    if (!oneWord) return {rest, {}};
    const qsizetype space = rest.lastIndexOf(QLatin1Char(' '));
    if (space < 0) return {rest, {}};
    return {rest.left(space).trimmed(), rest.mid(space + 1)};
}

QString sheetName(const QString& path) { return QFileInfo(path).fileName(); }

QString refused(const QString& path, const QString& why) {
    return QStringLiteral("O arquivo cue %1 %2.").arg(sheetName(path), why);
}

// The line's words after REM GENRE, or nothing for any other remark.
QString remarkGenre(const QString& rest) {
    const Command remark = splitCommand(rest);
    if (remark.keyword != QLatin1String("GENRE")) return {};
    return takeValue(remark.rest, false).text;
}

class Parser {
  public:
    Parser(CueSheet& sheet, const QByteArray& file, QStringConverter::Encoding encoding)
        : sheet_(sheet), folder_(folderOf(file)), encoding_(encoding) {}

    void line(const QString& text) {
        const Command command = splitCommand(text);
        if (command.keyword == QLatin1String("TRACK")) {
            track(command.rest);
        } else if (command.keyword == QLatin1String("TITLE")) {
            named(command.rest, &CueTrack::title, sheet_.title);
        } else if (command.keyword == QLatin1String("PERFORMER")) {
            named(command.rest, &CueTrack::performer, sheet_.performer);
        } else if (command.keyword == QLatin1String("FILE")) {
            file(command.rest);
        } else if (command.keyword == QLatin1String("REM") && !inTrack_) {
            const QString genre = cleanText(remarkGenre(command.rest));
            if (!genre.isEmpty()) sheet_.genre = genre;
        }
    }

  private:
    // A data track (the CD-ROM part of an enhanced CD) is no song: it and its lines are left out.
    void track(const QString& rest) {
        inTrack_ = true;
        const QStringList words = rest.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        const bool audio = words.size() < 2 ||
                           words.at(1).compare(QLatin1String("AUDIO"), Qt::CaseInsensitive) == 0;
        currentIsAudio_ = audio && !words.isEmpty();
        if (!currentIsAudio_) return;
        CueTrack track;
        track.number = leadingNumber(words.at(0));
        sheet_.tracks.push_back(track);
    }

    void named(const QString& rest, QString CueTrack::*trackField, QString& sheetField) {
        const QString value = cleanText(takeValue(rest, false).text);
        if (!inTrack_) {
            sheetField = value;
        } else if (currentIsAudio_) {
            sheet_.tracks.back().*trackField = value;
        }
    }

    void file(const QString& rest) {
        QString name = cleanText(takeValue(rest, true).text);
        if (name.isEmpty()) return;
        // Sheets written on Windows separate folders with backslashes.
        name.replace(QLatin1Char('\\'), QLatin1Char('/'));
        const QByteArray bytes = nameBytes(name, encoding_);
        sheet_.files.append(cleanPath(bytes.startsWith('/') ? bytes : folder_ + bytes));
    }

    CueSheet& sheet_;
    QByteArray folder_;
    QStringConverter::Encoding encoding_;
    bool inTrack_ = false;
    bool currentIsAudio_ = false;
};

}  // namespace

CueSheet parseCueSheet(const QByteArray& bytes, const QByteArray& file) {
    CueSheet sheet;
    sheet.file = file;
    sheet.path = pathText(file);
    QStringConverter::Encoding encoding = QStringConverter::Utf8;
    QString text = decodeSheet(bytes, encoding);
    Parser parser(sheet, file, encoding);
    // Line ends of every system: CR LF, LF, and the CR alone of the old Macintosh.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    for (const QStringView line : QStringTokenizer(text, QLatin1Char('\n'))) {
        parser.line(line.toString());
        if (sheet.tracks.size() > kMostTracks) break;
    }
    if (sheet.tracks.size() > kMostTracks) {
        sheet.problem = refused(sheet.path, QStringLiteral("tem mais de %1 faixas, mais do que um "
                                                           "CD pode ter; nada dele foi importado")
                                                .arg(kMostTracks));
        sheet.tracks.clear();
    } else if (sheet.tracks.empty()) {
        sheet.problem = refused(
            sheet.path, QStringLiteral("não tem nenhuma faixa de áudio; nada dele foi importado"));
    }
    return sheet;
}

CueSheet readCueSheet(const QByteArray& file) {
    QByteArray bytes;
    QString why;
    switch (readRegularFile(file, kLargestSheet, bytes)) {
        case FileRead::Read:
            return parseCueSheet(bytes, file);
        case FileRead::NotRegular:
            why = QStringLiteral("não é um arquivo comum");
            break;
        case FileRead::TooLarge:
            why = QStringLiteral("é grande demais para um arquivo cue (mais de 1 MB)");
            break;
        case FileRead::Failed:
            why = QStringLiteral("não pôde ser aberto");
            break;
    }
    CueSheet sheet;
    sheet.file = file;
    sheet.path = pathText(file);
    sheet.problem = refused(sheet.path, why + QStringLiteral("; nada dele foi importado"));
    return sheet;
}

}  // namespace audio
