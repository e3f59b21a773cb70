#pragma once

// Disc images as a test writes them: a cue sheet and its .bin of silence, which libcdio opens as
// it opens a drive. CD-Text goes in the sheet (TITLE, PERFORMER, GENRE), as libcdio reads it.
#include <QDir>
#include <QFile>
#include <QList>
#include <QString>
#include <QStringConverter>
#include <QStringList>

namespace discimage {

inline constexpr int kSectorBytes = 2352;

// "    INDEX 01 mm:ss:ff" for a track starting at `sector`.
inline QString indexOf(int sector) {
    return QStringLiteral("    INDEX 01 %1:%2:%3\n")
        .arg(sector / 75 / 60, 2, 10, QLatin1Char('0'))
        .arg(sector / 75 % 60, 2, 10, QLatin1Char('0'))
        .arg(sector % 75, 2, 10, QLatin1Char('0'));
}

// Writes `name`.cue and `name`.bin (silence, a sparse file of `sectors` sectors) in `folder` and
// returns the sheet's path, or nothing when a file could not be written. `album` holds the
// sheet's lines before its FILE (the album's CD-Text). Each track is "AUDIO" or a data mode,
// starting at its sector, with its CD-Text title when it has one ("title|performer" gives its
// performer too). libcdio opens only the .bin of the sheet's own name.
inline QString write(const QString& folder, const QString& name, const QString& album,
                     const QStringList& kinds, const QList<int>& starts, const QStringList& titles,
                     int sectors, QStringConverter::Encoding encoding = QStringConverter::Latin1) {
    QString sheet = album + QStringLiteral("FILE \"%1.bin\" BINARY\n").arg(name);
    for (int i = 0; i < kinds.size(); ++i) {
        sheet +=
            QStringLiteral("  TRACK %1 %2\n").arg(i + 1, 2, 10, QLatin1Char('0')).arg(kinds[i]);
        const QStringList text = titles.value(i).split(QLatin1Char('|'));
        if (!text[0].isEmpty()) sheet += QStringLiteral("    TITLE \"%1\"\n").arg(text[0]);
        if (text.size() > 1) sheet += QStringLiteral("    PERFORMER \"%1\"\n").arg(text[1]);
        sheet += indexOf(starts[i]);
    }
    QFile bin(QDir(folder).filePath(name + QStringLiteral(".bin")));
    if (!bin.open(QIODevice::WriteOnly) || !bin.resize(qint64(sectors) * kSectorBytes)) return {};
    QFile cue(QDir(folder).filePath(name + QStringLiteral(".cue")));
    if (!cue.open(QIODevice::WriteOnly)) return {};
    cue.write(QStringEncoder(encoding).encode(sheet));
    return cue.fileName();
}

}  // namespace discimage
