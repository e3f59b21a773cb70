#pragma once

#include <QAbstractScrollArea>
#include <QSize>
#include <QString>

namespace reporting {

class ReportPrinter;

// Shows one page of a generated report at a zoom: a whole percentage of the page at its real
// size in screen pixels. A page smaller than the area is centred in it; otherwise the scroll
// bars reach all of it. Changing the zoom or the page scrolls back to the top-left corner.
class ReportPreview : public QAbstractScrollArea {
    Q_OBJECT
    Q_PROPERTY(int zoom READ zoom)
    Q_PROPERTY(int pageNumber READ pageNumber)
    Q_PROPERTY(int pageCount READ pageCount)
    Q_PROPERTY(QSize paperSize READ paperSize)
    Q_PROPERTY(QString pageText READ pageText)
  public:
    explicit ReportPreview(QWidget* parent = nullptr);

    // The pages shown; none (nullptr) leaves the area empty. Shows page 1.
    void setPrinter(ReportPrinter* printer);

    int zoom() const { return zoom_; }
    void setZoom(int percent);
    int pageNumber() const { return page_; }
    // Ignored outside 1..pageCount.
    void setPageNumber(int page);
    int pageCount() const;
    // The paper at zoom 100, in screen pixels.
    QSize paperSize() const;
    // What the page shown prints, a line a band.
    QString pageText() const;

    // The zoom at which the whole page, or its width, fills the area, with a margin of about 2 %:
    // round(W / PW × 98) and round(H / PH × 98), halves to the even neighbour.
    void zoomToFit();
    void zoomToWidth();
    int fitWidthZoom() const;
    int fitPageZoom() const;

  protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

  private:
    double screenScale() const;  // screen pixels a design pixel at zoom 100
    QSize pageSizeAtZoom() const;
    void updateScrollBars();
    void scrollHome();
    void describe();

    ReportPrinter* printer_ = nullptr;
    int zoom_ = 100;
    int page_ = 1;
};

}  // namespace reporting
