#pragma once

#include <QRectF>
#include <QSizeF>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <vector>

#include "reportdesign.h"

class QIODevice;
class QPainter;

namespace tables {
class Table;
}

namespace reporting {

// A failure of printing or of writing a file, in words for the user.
class PrintError : public std::runtime_error {
  public:
    explicit PrintError(const QString& message) : std::runtime_error(message.toStdString()) {}
};

// The narrowest a data text's letters are drawn, as a share of their width, to fit its box.
inline constexpr double kNarrowestStretch = 0.8;

// Draws a data text in `box` with the painter's font and pen, on one line from the box's
// top-left corner: as it is when it fits; otherwise with its letters narrowed just enough to fit,
// down to kNarrowestStretch of their width, and what then still does not fit cut at the box's
// edge. The text stays whole as text (a PDF holds all of it); only what is seen is cut.
void drawDataText(QPainter& painter, const QRectF& box, const QString& text);

// Draws data texts as drawDataText does, and captions as drawText draws them on one line from
// a rectangle's top-left corner, each text shaped once: the width a data text is measured by and
// the glyphs it is drawn with come from one layout, and the layout of the text a slot (a column
// of a band, a caption) drew last is kept, so that a text repeated on the next rows (a song's
// artist and CD) or pages (the captions) is not shaped again. For one painter on one device.
class DataTextPainter {
  public:
    DataTextPainter();
    ~DataTextPainter();
    DataTextPainter(const DataTextPainter&) = delete;
    DataTextPainter& operator=(const DataTextPainter&) = delete;

    // As drawDataText(painter, box, text).
    void draw(QPainter& painter, const QRectF& box, const QString& text, int slot);
    // As painter.drawText(rect, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, text).
    void drawCaption(QPainter& painter, const QRectF& rect, const QString& text, int slot);

  private:
    struct Laid;
    // The layout of `text` in the painter's font and direction, kept in `slot`; null where
    // drawText would change the text before laying it out.
    const Laid* laidOut(QPainter& painter, const QString& text,
                        std::vector<std::unique_ptr<Laid>>& kept, int slot);

    std::vector<std::unique_ptr<Laid>> data_;
    std::vector<std::unique_ptr<Laid>> captions_;
};

// The sheet the pages are laid out on, in design pixels: the system's current printer's paper,
// portrait, and the part of it the printer prints on; A4 with a quarter-inch border where the
// machine has no printer.
struct Paper {
    QSizeF size;
    QRectF printable;
    static Paper current();
};

// The records a report prints, read through a table object of its own on the table's file and
// order, so that drawing a page never moves the table the report is bound to. A page is reached
// from the record that began it, noted the first time the page was reached.
class ReportRows {
  public:
    ReportRows(const tables::Table& bound, const QStringList& fields, int rowsPerPage);
    ~ReportRows();
    ReportRows(const ReportRows&) = delete;
    ReportRows& operator=(const ReportRows&) = delete;

    // The display texts of the fields of up to `count` records from record `first` (0-based).
    std::vector<QStringList> rows(int first, int count);

  private:
    void moveTo(int record);

    std::unique_ptr<tables::Table> reader_;
    QStringList fields_;
    int rowsPerPage_;
    std::vector<std::int64_t> pageStarts_;  // the first record of each page reached so far
    int at_ = -1;                           // the record the reader is on; -1 none
};

// The printer object: the pages of one generated report and their count. The
// pages are laid out by count alone (every band has a fixed height and nothing wraps) and each is
// drawn when it is shown, printed or written, from the records that fall on it.
class ReportPrinter {
  public:
    ReportPrinter(const ReportDesign& design, const Paper& paper, int records,
                  std::unique_ptr<ReportRows> rows);
    ~ReportPrinter();

    int pageCount() const { return pageCount_; }
    int rowsPerPage() const { return rowsPerPage_; }
    const Paper& paper() const { return paper_; }
    const QString& title() const { return design_.title; }

    // Draws page `page` (1-based) with the painter in design pixels, the paper's corner at 0,0.
    void drawPage(int page, QPainter& painter);
    // What the page prints: a line a band, its elements left to right joined by tabs.
    QStringList pageLines(int page);

    // Prints every page in order, one a sheet, on the system's current printer, without a
    // dialog. Throws PrintError when there is no printer or it cannot be used.
    void print();
    // Writes every page as a PDF document on the same paper, text as text, to `device` (open
    // for writing); throws PrintError naming `label` when the document cannot be made. Whether
    // the bytes reached their file is the device's to say.
    void writePdf(QIODevice& device, const QString& label);

    static int rowsPerPageFor(const ReportDesign& design, const Paper& paper);

  private:
    const std::vector<QStringList>& pageRecords(int page);
    void drawPage(int page, QPainter& painter, DataTextPainter& texts);
    void paintPages(QPainter& painter, double scale, const std::function<bool()>& newPage);

    ReportDesign design_;
    Paper paper_;
    int records_;
    int rowsPerPage_;
    int pageCount_;
    std::unique_ptr<ReportRows> rows_;
    int keptPage_ = 0;
    std::vector<QStringList> kept_;
};

}  // namespace reporting
