/*
 * Writes and reads RFC 4180 CSV as UTF-8. record builds one line ended by CRLF. Reader walks a
 * byte buffer it does not copy, holding a position and a running line number that counts LF, CRLF
 * and lone CRs. Each call to next returns one record until the data ends, and it throws a Problem
 * with line and column on malformed quoting or on bytes that are not UTF-8.
 */
#include "csv.h"

#include <QByteArrayView>

namespace csv {

namespace {

bool needsQuotes(const QString& field) {
    for (QChar c : field)
        if (c == QLatin1Char(',') || c == QLatin1Char('"') || c == QLatin1Char('\r') ||
            c == QLatin1Char('\n'))
            return true;
    return false;
}

// The offset of the first byte that does not belong to well-formed UTF-8 (overlong forms,
// surrogates and code points past U+10FFFF included), or -1.
qsizetype firstBadUtf8(const unsigned char* p, qsizetype size) {
    qsizetype i = 0;
    while (i < size) {
        const unsigned char c = p[i];
        if (c < 0x80) {
            ++i;
            continue;
        }
        int length = 0;
        unsigned char low = 0x80, high = 0xBF;
        // Lead bytes C0 and C1 can only begin overlong forms, so two-byte leads start at C2. The
        // second-byte bounds reject overlong forms after E0 and F0, surrogates after ED (ED A0 80
        // would be U+D800), and code points past U+10FFFF after F4.
        if (c >= 0xC2 && c <= 0xDF) {
            length = 2;
        } else if (c >= 0xE0 && c <= 0xEF) {
            length = 3;
            if (c == 0xE0) low = 0xA0;
            if (c == 0xED) high = 0x9F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            length = 4;
            if (c == 0xF0) low = 0x90;
            if (c == 0xF4) high = 0x8F;
        } else {
            return i;
        }
        // A sequence cut off by the end of the field is reported at its lead byte.
        if (i + length > size) return i;
        if (p[i + 1] < low || p[i + 1] > high) return i;
        for (int k = 2; k < length; ++k)
            if (p[i + k] < 0x80 || p[i + k] > 0xBF) return i;
        i += length;
    }
    return -1;
}

}  // namespace

QByteArray record(const QStringList& fields) {
    QByteArray line;
    for (qsizetype i = 0; i < fields.size(); ++i) {
        if (i > 0) line += ',';
        const QString& field = fields[i];
        // A lone empty field is quoted so that the reader does not skip it as a blank line: {""}
        // gives `""` CRLF, while {"", ""} gives `,` CRLF.
        if (needsQuotes(field) || (fields.size() == 1 && field.isEmpty())) {
            line += '"';
            line += QString(field).replace(QLatin1Char('"'), QStringLiteral("\"\"")).toUtf8();
            line += '"';
        } else {
            line += field.toUtf8();
        }
    }
    return line + "\r\n";
}

Reader::Reader(const char* data, qsizetype size)
    : data_(data),
      size_(size),
      // Only the file's own leading byte-order mark is dropped (below); one that begins a value
      // is part of it, and QString::fromUtf8 would drop it.
      decoder_(QStringConverter::Utf8,
               QStringConverter::Flag::Stateless | QStringConverter::Flag::ConvertInitialBom) {
    // The mark is skipped by starting past its three bytes.
    if (size_ >= 3 && data_[0] == '\xEF' && data_[1] == '\xBB' && data_[2] == '\xBF') pos_ = 3;
}

bool Reader::atLineEnd() const {
    return pos_ >= size_ || data_[pos_] == '\n' || data_[pos_] == '\r';
}

qsizetype Reader::crRunEnd(qsizetype from) const {
    while (from < size_ && data_[from] == '\r') ++from;
    return from;
}

void Reader::skipLineEnd() {
    if (pos_ >= size_) return;
    if (data_[pos_] == '\n') {
        ++pos_;
        ++line_;
        return;
    }
    // For example, CR CR LF counts as one line end, while CR CR followed by other text counts as
    // two.
    const qsizetype end = crRunEnd(pos_);
    if (end < size_ && data_[end] == '\n') {
        pos_ = end + 1;
        ++line_;
    } else {
        // Each lone CR ends a line; all after the first end blank lines, skipped here at once.
        line_ += end - pos_;
        pos_ = end;
    }
}

QString Reader::field(qsizetype begin, qsizetype end, qint64 line, int column) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(data_ + begin);
    const qsizetype bad = firstBadUtf8(bytes, end - begin);
    // `line` starts as the line where the slice begins. It is moved forward to the line of the bad
    // byte so that the Problem points at it.
    if (bad >= 0) {
        for (qsizetype i = 0; i < bad; ++i) {
            if (bytes[i] == '\n') {
                ++line;
            } else if (bytes[i] == '\r') {
                qsizetype run = i;
                while (run < bad && bytes[run] == '\r') ++run;
                if (bytes[run] != '\n') line += run - i;  // bytes[bad] is never an LF
                i = run - 1;
            }
        }
        throw Problem{line, column,
                      QStringLiteral("o byte 0x%1 não é texto UTF-8; salve o arquivo como UTF-8")
                          .arg(QString::number(bytes[bad], 16).toUpper())};
    }
    return decoder_.decode(QByteArrayView(data_ + begin, end - begin));
}

bool Reader::next(QStringList& fields) {
    fields.clear();
    // A blank line holds no record (a record of one empty field is written `""`).
    while (pos_ < size_ && atLineEnd()) skipLineEnd();
    if (pos_ >= size_) return false;
    recordLine_ = line_;
    for (int column = 1;; ++column) {
        if (pos_ < size_ && data_[pos_] == '"') {
            const qint64 startLine = line_;
            ++pos_;
            QString text;
            qsizetype begin = pos_;
            qint64 pieceLine = line_;
            for (;;) {
                if (pos_ >= size_)
                    throw Problem{startLine, column,
                                  QStringLiteral("um campo entre aspas não é fechado")};
                const char c = data_[pos_];
                if (c == '"') {
                    // Each piece between doubled quotes is checked and decoded on its own,
                    // starting from pieceLine, so a bad byte is reported on its own line.
                    text += field(begin, pos_, pieceLine, column);
                    if (pos_ + 1 < size_ && data_[pos_ + 1] == '"') {
                        text += QLatin1Char('"');
                        pos_ += 2;
                        begin = pos_;
                        pieceLine = line_;
                        continue;
                    }
                    ++pos_;
                    break;
                }
                if (c == '\r') {
                    // The CRs before an LF belong to its line end; lone ones end a line each.
                    const qsizetype end = crRunEnd(pos_);
                    // Inside quotes, a run of CRs before an LF adds nothing here; the LF adds the
                    // line below.
                    if (end >= size_ || data_[end] != '\n') line_ += end - pos_;
                    pos_ = end;
                    continue;
                }
                if (c == '\n') ++line_;
                ++pos_;
            }
            fields << text;
            // After the closing quote only a comma or the line end may follow, so `"ab"c` is
            // refused.
            if (!atLineEnd() && data_[pos_] != ',')
                throw Problem{line_, column,
                              QStringLiteral("texto depois das aspas que fecham um campo")};
        } else {
            const qsizetype begin = pos_;
            while (!atLineEnd() && data_[pos_] != ',') {
                if (data_[pos_] == '"')
                    throw Problem{line_, column,
                                  QStringLiteral("aspas dentro de um campo que não começa "
                                                 "com aspas (ponha o campo entre aspas e "
                                                 "dobre as aspas de dentro)")};
                ++pos_;
            }
            fields << field(begin, pos_, line_, column);
        }
        // A trailing comma leads into one more column, which starts at the line end and reads an
        // empty field: `a,` gives {"a", ""}.
        if (atLineEnd()) {
            skipLineEnd();
            return true;
        }
        ++pos_;  // the comma
    }
}

}  // namespace csv
