/*
 * Draws one page of a ReportPrinter in the viewport, scaled first by the screen's logical DPI over
 * 96 and then by the zoom percentage. The scroll bar ranges are the zoomed page size less the
 * viewport size, and they are recomputed on zoom changes and resizes. paintEvent centres a page
 * smaller than the viewport, or otherwise offsets it by the scroll values. The shown page's text
 * lines become the accessible description whenever the printer or the page changes.
 */
#include "reportpreview.h"

#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <cmath>

#include "reportprinter.h"

namespace reporting {

namespace {

// Halves go to the even neighbour.
int roundHalfEven(double value) { return int(std::nearbyint(value)); }

}  // namespace

ReportPreview::ReportPreview(QWidget* parent) : QAbstractScrollArea(parent) {
    viewport()->setBackgroundRole(QPalette::Dark);
    viewport()->setAutoFillBackground(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // The view follows a scroll bar while it is dragged.
    horizontalScrollBar()->setTracking(true);
    verticalScrollBar()->setTracking(true);
}

void ReportPreview::setPrinter(ReportPrinter* printer) {
    printer_ = printer;
    page_ = 1;
    updateScrollBars();
    scrollHome();
    describe();
    viewport()->update();
}

int ReportPreview::pageCount() const { return printer_ ? printer_->pageCount() : 0; }

// At 120 logical DPI a design pixel is 1.25 screen pixels; at 96 it is 1.
double ReportPreview::screenScale() const { return logicalDpiX() / kDesignDpi; }

QSize ReportPreview::paperSize() const {
    if (!printer_) return {};
    // The fallback A4 of 793.33 × 1122.67 design pixels is 793 × 1123 on a 96 DPI screen.
    const QSizeF size = printer_->paper().size * screenScale();
    return QSize(qRound(size.width()), qRound(size.height()));
}

QSize ReportPreview::pageSizeAtZoom() const {
    const QSize paper = paperSize();
    return QSize(qRound(paper.width() * zoom_ / 100.0), qRound(paper.height() * zoom_ / 100.0));
}

void ReportPreview::setZoom(int percent) {
    // Percentages below 1 become 1, so the page never shrinks to nothing.
    zoom_ = std::max(1, percent);
    updateScrollBars();
    scrollHome();
    viewport()->update();
}

void ReportPreview::setPageNumber(int page) {
    if (!printer_ || page < 1 || page > printer_->pageCount()) return;
    page_ = page;
    scrollHome();
    describe();
    viewport()->update();
}

QString ReportPreview::pageText() const {
    if (!printer_) return {};
    return printer_->pageLines(page_).join(QLatin1Char('\n'));
}

int ReportPreview::fitWidthZoom() const {
    const QSize paper = paperSize();
    if (paper.isEmpty()) return zoom_;
    // A viewport 800 wide over paper 793 wide gives round(800 / 793 × 98) = round(98.87) = 99.
    return roundHalfEven(double(viewport()->width()) / paper.width() * 98);
}

int ReportPreview::fitPageZoom() const {
    const QSize paper = paperSize();
    if (paper.isEmpty()) return zoom_;
    const int byHeight = roundHalfEven(double(viewport()->height()) / paper.height() * 98);
    // The smaller of the two zooms fits the page both ways.
    return std::min(fitWidthZoom(), byHeight);
}

void ReportPreview::zoomToFit() { setZoom(fitPageZoom()); }
void ReportPreview::zoomToWidth() { setZoom(fitWidthZoom()); }

void ReportPreview::updateScrollBars() {
    const QSize page = pageSizeAtZoom();
    const QSize area = viewport()->size();
    // A page 1190 wide in an area 800 wide scrolls over 0..390; a page that fits has range 0 and
    // does not scroll.
    horizontalScrollBar()->setRange(0, std::max(0, page.width() - area.width()));
    horizontalScrollBar()->setPageStep(area.width());
    horizontalScrollBar()->setSingleStep(20);
    verticalScrollBar()->setRange(0, std::max(0, page.height() - area.height()));
    verticalScrollBar()->setPageStep(area.height());
    verticalScrollBar()->setSingleStep(20);
}

void ReportPreview::scrollHome() {
    horizontalScrollBar()->setValue(0);
    verticalScrollBar()->setValue(0);
}

void ReportPreview::describe() {
    // A screen reader reads the page as its text.
    viewport()->setAccessibleDescription(pageText());
    setAccessibleDescription(viewport()->accessibleDescription());
}

void ReportPreview::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    // The area changed, so the ranges must follow it; the zoom and the page stay.
    updateScrollBars();
}

void ReportPreview::paintEvent(QPaintEvent*) {
    if (!printer_) return;
    QPainter painter(viewport());
    const QSize page = pageSizeAtZoom();
    const QSize area = viewport()->size();
    // A page 600 wide in an area 800 wide starts at x = 100; a page 1190 wide scrolled to 390
    // starts at -390 and ends at the area's right edge.
    const int x = page.width() < area.width() ? (area.width() - page.width()) / 2
                                              : -horizontalScrollBar()->value();
    const int y = page.height() < area.height() ? (area.height() - page.height()) / 2
                                                : -verticalScrollBar()->value();
    painter.fillRect(QRect(QPoint(x, y), page), Qt::white);
    painter.setPen(Qt::black);
    // Shrunk by one pixel so the border falls inside the filled page.
    painter.drawRect(QRect(QPoint(x, y), page).adjusted(0, 0, -1, -1));
    painter.setRenderHint(QPainter::TextAntialiasing);
    // The offset is in screen pixels because it is applied before the scale; drawPage then works
    // in design pixels.
    painter.translate(x, y);
    const double scale = screenScale() * zoom_ / 100.0;
    painter.scale(scale, scale);
    printer_->drawPage(page_, painter);
}

}  // namespace reporting
