/*
 * Helpers that tidy tag values. They turn control characters into spaces and trim the ends, cut a
 * text by characters, and read the number a field starts with.
 */
#include "cleantext.h"

namespace audio {

QString cleanText(QString text) {
    for (QChar& c : text) {
        if (c.category() == QChar::Other_Control) c = QLatin1Char(' ');
    }
    return text.trimmed();
}

QString cutText(QString text, int width) {
    qsizetype end = 0;
    // A high surrogate followed by another unit advances two units and counts as one character.
    // With width 2, "a" plus an emoji keeps all three units.
    for (int count = 0; end < text.size() && count < width; ++count)
        end += text[end].isHighSurrogate() && end + 1 < text.size() ? 2 : 1;
    text.truncate(end);
    return text;
}

int leadingNumber(const QString& text) {
    const QString trimmed = text.trimmed();
    qsizetype digits = 0;
    // At most six ASCII digits are read, so toInt cannot overflow. "3/12" gives 3.
    while (digits < trimmed.size() && digits < 6 && trimmed.at(digits).isDigit() &&
           trimmed.at(digits).unicode() < 128) {
        ++digits;
    }
    return digits == 0 ? 0 : trimmed.left(digits).toInt();
}

}  // namespace audio
