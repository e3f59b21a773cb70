#include "cuesheet.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

#include "cleantext.h"

namespace audio {

namespace {

// The sheet's text: UTF-8 when its bytes are valid UTF-8 (a byte-order mark dropped), Latin-1
// otherwise, as the older ripping programs wrote it.
QString decodeSheet(QByteArray bytes) {
    if (bytes.startsWith("\xEF\xBB\xBF")) bytes.remove(0, 3);
    QStringDecoder utf8(QStringConverter::Utf8);
    QString text = utf8(bytes);
    if (!utf8.hasError()) return text;
    return QString::fromLatin1(bytes);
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

// The line's words after REM GENRE, or nothing for any other remark.
QString remarkGenre(const QString& rest) {
    const Command remark = splitCommand(rest);
    if (remark.keyword != QLatin1String("GENRE")) return {};
    return takeValue(remark.rest, false).text;
}

class Parser {
  public:
    explicit Parser(CueSheet& sheet) : sheet_(sheet) {}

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
        const QDir beside = QFileInfo(sheet_.path).absoluteDir();
        sheet_.files.append(QDir::cleanPath(beside.absoluteFilePath(name)));
    }

    CueSheet& sheet_;
    bool inTrack_ = false;
    bool currentIsAudio_ = false;
};

}  // namespace

CueSheet parseCueSheet(const QByteArray& bytes, const QString& path) {
    CueSheet sheet;
    sheet.path = path;
    Parser parser(sheet);
    const QString text = decodeSheet(bytes);
    for (QStringView line : QStringTokenizer(text, QLatin1Char('\n'))) {
        parser.line(line.toString());
    }
    if (sheet.tracks.empty()) {
        sheet.problem =
            QStringLiteral("O arquivo cue %1 não tem nenhuma faixa de áudio.").arg(sheetName(path));
    }
    return sheet;
}

CueSheet readCueSheet(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        CueSheet sheet;
        sheet.path = path;
        sheet.problem =
            QStringLiteral("O arquivo cue %1 não pôde ser aberto.").arg(sheetName(path));
        return sheet;
    }
    return parseCueSheet(file.readAll(), path);
}

}  // namespace audio
