/*
 * Turns a design and a table's records into pages drawn in design pixels, scaled to the screen, a
 * printer or a PDF. ReportRows reads records through a table object of its own and keeps a
 * bookmark at each page start, so a later page is reached without walking from the first record.
 * ReportPrinter derives the rows per page from the printable height, keeps the records of the last
 * page read, and draws each page as the header band followed by one detail band per record.
 * DataTextPainter keeps one laid-out line per caption slot and per data slot, reused while the
 * text, font and direction stay the same.
 */
#include "reportprinter.h"

#include <QFileInfo>
#include <QFontMetricsF>
#include <QHash>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QTextLayout>
#include <algorithm>

#include "platform/tables/field.h"
#include "platform/tables/table.h"

namespace reporting {

namespace {

constexpr double kPointsPerDesignPixel = 72.0 / kDesignDpi;

// Converts points to design pixels: 595 points become 793.33.
QRectF toDesign(const QRectF& points) {
    const double f = 1.0 / kPointsPerDesignPixel;
    return {points.x() * f, points.y() * f, points.width() * f, points.height() * f};
}

// The elements of a band in the order a reader meets them: left to right, then top to bottom.
std::vector<const Element*> readingOrder(const Band& band) {
    std::vector<const Element*> order;
    for (const Element& element : band.elements) order.push_back(&element);
    // Sorted by x, then by y: an element at x 10, y 40 comes before one at x 20, y 0, and ties
    // keep their band order.
    std::stable_sort(order.begin(), order.end(), [](const Element* a, const Element* b) {
        return a->box.x() != b->box.x() ? a->box.x() < b->box.x() : a->box.y() < b->box.y();
    });
    return order;
}

// Draws one band at `top`, `left` in design pixels; `values` are the data texts in the band's
// order of its data elements.
void drawBand(QPainter& painter, const Band& band, double left, double top,
              const QStringList& values, DataTextPainter& texts) {
    // Data elements and labels are numbered separately in band order; a data element's number
    // picks its value, matching the order in which generate lists the fields, and both numbers key
    // DataTextPainter's kept layouts.
    int value = 0;
    int caption = 0;
    for (const Element& element : band.elements) {
        const QRectF box(left + element.box.x(), top + element.box.y(), element.box.width(),
                         element.box.height());
        switch (element.kind) {
            case ElementKind::Line:
                painter.setPen(QPen(Qt::black, 1));
                painter.drawLine(QPointF(box.left(), box.top()), QPointF(box.right(), box.top()));
                break;
            case ElementKind::Label:
                painter.setPen(element.color);
                painter.setFont(element.font);
                // The label's box size is not used: the caption is drawn in a 2000 × 200 rectangle
                // from the box's corner.
                texts.drawCaption(painter, QRectF(box.left(), box.top(), 2000, 200), element.text,
                                  caption++);
                break;
            case ElementKind::Data: {
                const int slot = value++;
                // A missing value reads as empty and is not drawn; the page header gets no values
                // at all, so its data elements stay blank.
                const QString text = values.value(slot);
                if (text.isEmpty()) break;
                painter.save();
                painter.setPen(element.color);
                painter.setFont(element.font);
                texts.draw(painter, box, text, slot);
                painter.restore();
                break;
            }
        }
    }
}

QString bandLine(const Band& band, const QStringList& values) {
    int value = 0;
    QHash<const Element*, QString> texts;
    // Numbered as in drawBand and keyed by element, so the sorted pointers find their texts; lines
    // get no text.
    for (const Element& element : band.elements)
        if (element.kind == ElementKind::Data)
            texts[&element] = values.value(value++);
        else if (element.kind == ElementKind::Label)
            texts[&element] = element.text;
    QStringList line;
    for (const Element* element : readingOrder(band))
        if (element->kind != ElementKind::Line) line << texts.value(element);
    return line.join(QLatin1Char('\t'));
}

}  // namespace

void drawDataText(QPainter& painter, const QRectF& box, const QString& text) {
    constexpr int kFlags = Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine;
    painter.save();
    painter.setClipRect(box);
    // Measured on the painter's device so that the width matches the output's resolution.
    const double width = QFontMetricsF(painter.font(), painter.device()).horizontalAdvance(text);
    // A text 150 wide in a box 120 wide is scaled to 0.8 of its width, unless kNarrowestStretch is
    // larger, in which case the clip cuts the rest.
    if (width <= box.width()) {
        // The whole text is drawn and the box cuts it: it is never wrapped.
        painter.drawText(QRectF(box.left(), box.top(), 4000, box.height()), kFlags, text);
    } else {
        // Narrower letters first: a telephone number or a name a little too long stays whole.
        const double stretch = std::max(kNarrowestStretch, box.width() / width);
        painter.translate(box.left(), box.top());
        painter.scale(stretch, 1.0);
        painter.drawText(QRectF(0, 0, 4000 / stretch, box.height()), kFlags, text);
    }
    painter.restore();
}

namespace {

// Wider than any box: a data text is never wrapped.
constexpr double kUnwrapped = 4000;

// Whether drawText would lay the text out unchanged: no line breaks, tabs or other controls it
// turns into spaces or separators first.
bool laidOutUnchanged(const QString& text) {
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        // C0 controls, DEL, C1 controls and the line and paragraph separators rule out the kept
        // layout.
        if (u < 0x20 || (u >= 0x7f && u <= 0x9f) || u == 0x2028 || u == 0x2029) return false;
    }
    return true;
}

}  // namespace

// One text laid out on one line as QPainter::drawText lays out a single line left and top
// aligned: the painter's font and direction, a line wider than any text, at the rectangle's
// corner.
struct DataTextPainter::Laid {
    Laid(const QString& text, const QFont& font, Qt::LayoutDirection direction)
        : text(text), font(font), direction(direction), layout(text, font) {
        QTextOption option = layout.textOption();
        option.setTextDirection(direction);
        option.setAlignment(Qt::AlignLeft);
        layout.setTextOption(option);
        layout.setCacheEnabled(true);
        layout.beginLayout();
        QTextLine line = layout.createLine();
        line.setLineWidth(0x01000000);
        line.setPosition(QPointF(0, 0));
        layout.endLayout();
        width = line.horizontalAdvance();
        height = line.height();
    }

    QString text;
    QFont font;
    Qt::LayoutDirection direction;
    QTextLayout layout;
    double width = 0;
    double height = 0;
};

DataTextPainter::DataTextPainter() = default;
DataTextPainter::~DataTextPainter() = default;

const DataTextPainter::Laid* DataTextPainter::laidOut(QPainter& painter, const QString& text,
                                                      std::vector<std::unique_ptr<Laid>>& kept,
                                                      int slot) {
    // There is no layout for a negative slot or for a text with controls; the caller then draws
    // the plain way.
    if (slot < 0 || !laidOutUnchanged(text)) return nullptr;
    if (size_t(slot) >= kept.size()) kept.resize(size_t(slot) + 1);
    std::unique_ptr<Laid>& laid = kept[size_t(slot)];
    // Rebuilt whenever the text, font or direction differ, so a value repeated in the same slot on
    // consecutive records is laid out only once.
    if (!laid || laid->text != text || laid->direction != painter.layoutDirection() ||
        laid->font != painter.font())
        laid = std::make_unique<Laid>(text, painter.font(), painter.layoutDirection());
    return laid.get();
}

void DataTextPainter::draw(QPainter& painter, const QRectF& box, const QString& text, int slot) {
    if (text.isEmpty() || painter.pen().style() == Qt::NoPen) return;
    const Laid* laid = laidOut(painter, text, data_, slot);
    if (!laid || laid->height > box.height() || laid->width > kUnwrapped) {
        // Changed before it is laid out, or clipped by drawText itself: drawn the plain way.
        drawDataText(painter, box, text);
        return;
    }
    const QTextLine line = laid->layout.lineAt(0);
    painter.save();
    painter.setClipRect(box);
    if (laid->width <= box.width()) {
        line.draw(&painter, box.topLeft());
    } else {
        const double stretch = std::max(kNarrowestStretch, box.width() / laid->width);
        painter.translate(box.left(), box.top());
        painter.scale(stretch, 1.0);
        line.draw(&painter, QPointF(0, 0));
    }
    painter.restore();
}

void DataTextPainter::drawCaption(QPainter& painter, const QRectF& rect, const QString& text,
                                  int slot) {
    if (text.isEmpty() || painter.pen().style() == Qt::NoPen) return;
    const Laid* laid = laidOut(painter, text, captions_, slot);
    // When the text is too tall or too wide for the 2000 × 200 rectangle drawBand gives, or was
    // not laid out, plain drawText is used instead.
    if (!laid || laid->height > rect.height() || laid->width > rect.width()) {
        painter.drawText(rect, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, text);
        return;
    }
    laid->layout.lineAt(0).draw(&painter, rect.topLeft());
}

// Takes the default printer's portrait page in design pixels; without a printer, or when its page
// or printable area is empty, it falls back to A4 with a quarter-inch border.
Paper Paper::current() {
    Paper paper;
    const QPrinterInfo info = QPrinterInfo::defaultPrinter();
    if (!info.isNull()) {
        QPrinter printer(info, QPrinter::HighResolution);
        printer.setPageOrientation(QPageLayout::Portrait);
        const QPageLayout layout = printer.pageLayout();
        paper.size = toDesign(layout.fullRect(QPageLayout::Point)).size();
        paper.printable = toDesign(layout.paintRect(QPageLayout::Point));
        if (!paper.size.isEmpty() && !paper.printable.isEmpty()) return paper;
    }
    const QSizeF a4 = QPageSize(QPageSize::A4).size(QPageSize::Point) / kPointsPerDesignPixel;
    paper.size = a4;
    // A quarter inch is 24 design pixels, so A4's printable area is 745.33 × 1074.67, starting at
    // (24, 24).
    const double border = kDesignDpi / 4;
    paper.printable = QRectF(border, border, a4.width() - 2 * border, a4.height() - 2 * border);
    return paper;
}

ReportRows::ReportRows(const tables::Table& bound, const QStringList& fields, int rowsPerPage)
    : reader_(std::make_unique<tables::Table>()), fields_(fields), rowsPerPage_(rowsPerPage) {
    // A separate table object, opened as shared rather than exclusive on the bound table's name
    // and then given its index; the bound table itself is read only through a const reference.
    reader_->SetTableName(bound.TableName());
    reader_->SetExclusive(false);
    reader_->Open();
    reader_->SetIndexName(bound.IndexName());
}

ReportRows::~ReportRows() = default;

void ReportRows::moveTo(int record) {
    // at_ is the reader's record number, and a negative value means it is not yet placed. A step
    // back, or a jump more than a page ahead, starts again from a bookmark.
    if (at_ < 0 || record < at_ || record - at_ > rowsPerPage_) {
        // From the start of the nearest page reached before, or from the first record.
        const int page = std::min<int>(record / rowsPerPage_, int(pageStarts_.size()) - 1);
        if (page >= 0 && reader_->GotoBookmark(pageStarts_[size_t(page)])) {
            at_ = page * rowsPerPage_;
        } else {
            // A failed or missing bookmark falls back to the first record; the first page's
            // bookmark is taken only once.
            reader_->First();
            at_ = 0;
            if (pageStarts_.empty() && !reader_->Eof())
                pageStarts_.push_back(*reader_->GetBookmark());
        }
    }
    while (at_ < record && !reader_->Eof()) {
        reader_->Next();
        ++at_;
        // A page start is recorded only when it is the next unknown one and not at the end, so
        // pageStarts_ holds pages 0..n with no gaps.
        if (at_ % rowsPerPage_ == 0 && size_t(at_ / rowsPerPage_) == pageStarts_.size() &&
            !reader_->Eof())
            pageStarts_.push_back(*reader_->GetBookmark());
    }
}

std::vector<QStringList> ReportRows::rows(int first, int count) {
    std::vector<QStringList> found;
    moveTo(first);
    // Stops early at the end, so fewer than count rows come back when the table has fewer records.
    for (int i = 0; i < count && !reader_->Eof(); ++i) {
        if (i > 0) moveTo(first + i);
        if (reader_->Eof()) break;
        QStringList values;
        for (const QString& field : fields_) values << reader_->FieldByName(field).AsString();
        found.push_back(values);
    }
    return found;
}

int ReportPrinter::rowsPerPageFor(const ReportDesign& design, const Paper& paper) {
    const double room = paper.printable.height() - design.pageHeader.height;
    // A printable height of 1074.67 less a header of 60 leaves 1014.67; with details 20 high that
    // makes 50 rows. A zero detail height counts as 1, and at least one row always fits.
    return std::max(1, int(room / std::max(1, design.detail.height)));
}

// Pages round up: 101 records at 50 a page make 3, and no records still make one page that holds
// only the header.
ReportPrinter::ReportPrinter(const ReportDesign& design, const Paper& paper, int records,
                             std::unique_ptr<ReportRows> rows)
    : design_(design),
      paper_(paper),
      records_(records),
      rowsPerPage_(rowsPerPageFor(design, paper)),
      pageCount_(std::max(1, (records + rowsPerPage_ - 1) / rowsPerPage_)),
      rows_(std::move(rows)) {}

ReportPrinter::~ReportPrinter() = default;

// The page shown is drawn again at every repaint: its records are kept until another page is
// read.
const std::vector<QStringList>& ReportPrinter::pageRecords(int page) {
    if (page != keptPage_) {
        kept_.clear();
        keptPage_ = page;
        if (rows_ && page >= 1 && page <= pageCount_) {
            const int first = (page - 1) * rowsPerPage_;
            // The last page asks only for what remains: of 101 records at 50 a page, page 3 reads
            // 1.
            kept_ = rows_->rows(first, std::min(rowsPerPage_, records_ - first));
        }
    }
    return kept_;
}

void ReportPrinter::drawPage(int page, QPainter& painter) {
    DataTextPainter texts;
    drawPage(page, painter, texts);
}

void ReportPrinter::drawPage(int page, QPainter& painter, DataTextPainter& texts) {
    const double left = paper_.printable.left() + mmToDesign(design_.leftMarginMm);
    double top = paper_.printable.top();
    // No values are passed, so the header's data elements stay blank.
    drawBand(painter, design_.pageHeader, left, top, {}, texts);
    top += design_.pageHeader.height;
    for (const QStringList& values : pageRecords(page)) {
        drawBand(painter, design_.detail, left, top, values, texts);
        top += design_.detail.height;
    }
}

QStringList ReportPrinter::pageLines(int page) {
    QStringList lines;
    if (page < 1 || page > pageCount_) return lines;
    lines << bandLine(design_.pageHeader, {});
    for (const QStringList& values : pageRecords(page)) lines << bandLine(design_.detail, values);
    return lines;
}

void ReportPrinter::paintPages(QPainter& painter, double scale,
                               const std::function<bool()>& newPage) {
    // Kept across pages: an artist's songs run on over several.
    DataTextPainter texts;
    for (int page = 1; page <= pageCount_; ++page) {
        // Every page after the first needs a new page first; a refusal ends printing with a
        // PrintError.
        if (page > 1 && !newPage())
            throw PrintError(QStringLiteral("A impressão foi interrompida"));
        // Saved and restored so that the scale does not build up from page to page.
        painter.save();
        painter.scale(scale, scale);
        drawPage(page, painter, texts);
        painter.restore();
    }
}

void ReportPrinter::print() {
    const QPrinterInfo info = QPrinterInfo::defaultPrinter();
    if (info.isNull())
        throw PrintError(QStringLiteral(
            "Não há impressora instalada neste computador. Salve o relatório em PDF para "
            "imprimi-lo em outro lugar"));
    QPrinter printer(info, QPrinter::HighResolution);
    printer.setPageOrientation(QPageLayout::Portrait);
    // Full page puts the painter's origin at the paper's corner, which is where the printable
    // rectangle's design coordinates are measured from.
    printer.setFullPage(true);
    printer.setDocName(QStringLiteral("Sonorelo"));
    QPainter painter;
    if (!painter.begin(&printer))
        throw PrintError(
            QStringLiteral("A impressora %1 não pôde ser usada").arg(info.printerName()));
    // A 600 DPI printer scales design pixels by 6.25.
    paintPages(painter, printer.resolution() / kDesignDpi, [&] { return printer.newPage(); });
    if (!painter.end())
        throw PrintError(
            QStringLiteral("A impressora %1 não terminou a impressão").arg(info.printerName()));
}

void ReportPrinter::writePdf(QIODevice& device, const QString& label) {
    QPdfWriter writer(&device);
    constexpr int kResolution = 1200;
    writer.setResolution(kResolution);
    // The page is exactly the paper's size, with no margins, so the design coordinates match those
    // of the print path.
    writer.setPageSize(QPageSize(paper_.size * kPointsPerDesignPixel, QPageSize::Point, QString(),
                                 QPageSize::ExactMatch));
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    writer.setCreator(QStringLiteral("Sonorelo"));
    QPainter painter;
    if (!painter.begin(&writer))
        throw PrintError(QStringLiteral("Não foi possível gravar o arquivo %1").arg(label));
    // 1200 / 96 = 12.5 device pixels per design pixel.
    paintPages(painter, kResolution / kDesignDpi, [&] { return writer.newPage(); });
    if (!painter.end())
        throw PrintError(QStringLiteral("Não foi possível gravar o arquivo %1").arg(label));
}

}  // namespace reporting
