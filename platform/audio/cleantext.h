#pragma once

#include <QString>

namespace audio {

// A value read from a tag or a cue sheet as the import shows it: control characters (a tab, a
// stray newline, a NUL some taggers leave at the end) become spaces, and the ends are trimmed.
QString cleanText(QString text);

// The text cut to at most `width` characters, a pair of surrogates counting as one and never
// split.
QString cutText(QString text, int width);

// The number a field starts with ("3", "03", "3/12"); 0 when it starts with none.
int leadingNumber(const QString& text);

}  // namespace audio
