#pragma once

#include <QByteArray>
#include <QString>
#include <QStringDecoder>
#include <QStringList>

// Comma-separated values as RFC 4180 writes them: records ended by CRLF, a field quoted when it
// holds a comma, a quote, CR or LF, a quote inside a quoted field doubled; UTF-8 text.
namespace csv {

// One record, CRLF included. A record whose one field is empty is written `""`, so that it
// is not taken for a blank line.
QByteArray record(const QStringList& fields);

// Where a file breaks the rules, and how: line and column counted from 1, the column being the
// field's number in its record.
struct Problem {
    qint64 line = 0;
    int column = 0;
    QString what;
};

// Reads records from a whole file's bytes, which must outlive it. A line ends in LF, in CRLF, in
// any run of CRs followed by LF (left by a line-end conversion done twice), or in a lone CR; line
// numbers count line ends so, as an editor shows them. A blank line is no record and is skipped.
// A UTF-8 byte-order mark at the very start of the file is skipped; U+FEFF anywhere else is
// text and kept. The last record may lack its line end.
class Reader {
  public:
    Reader(const char* data, qsizetype size);

    // Reads the next record into `fields`; false at the end of the file. Throws Problem when
    // the record breaks the rules: a quote inside an unquoted field, text after a closing
    // quote, a quoted field never closed, bytes that are not UTF-8.
    bool next(QStringList& fields);
    // The line on which the record last read begins.
    qint64 recordLine() const { return recordLine_; }

  private:
    QString field(qsizetype begin, qsizetype end, qint64 line, int column);
    bool atLineEnd() const;
    // The offset just past the run of CRs that begins at `from` (`from` itself when there is
    // none).
    qsizetype crRunEnd(qsizetype from) const;
    void skipLineEnd();

    const char* data_;
    qsizetype size_;
    qsizetype pos_ = 0;
    qint64 line_ = 1;
    qint64 recordLine_ = 1;
    QStringDecoder decoder_;
};

}  // namespace csv
