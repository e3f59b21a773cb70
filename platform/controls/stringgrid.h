#pragma once

#include <QColor>
#include <QTableWidget>

class QTableView;

namespace controls {

// A grid of text cells whose first rows are fixed: they are rows of the grid like any other
// (row 0 is the heading row), but stay in place at the top while the other rows scroll under
// them, painted in their own colour. The other cells take the button-face colour. Qt's own
// headers are hidden; rows have one height; cells are not edited.
class StringGrid : public QTableWidget {
    Q_OBJECT
  public:
    explicit StringGrid(QWidget* parent = nullptr);

    int fixedRows() const { return fixedRows_; }
    void setFixedRows(int rows);
    QColor fixedColor() const { return fixedColor_; }
    void setFixedColor(const QColor& color);

    // The text of a cell; "" for a cell never written.
    QString cell(int column, int row) const;
    // Writes a cell's text, in the fixed colour when the row is fixed.
    void setCell(int column, int row, const QString& text);

  protected:
    // A cell's whole text shows as its tool tip, so a text cut at a narrow column can be read.
    bool viewportEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;

  private:
    void layoutFixedRows();
    void paintFixedRows();

    QTableView* fixed_;  // shows the fixed rows over the top of the viewport
    int fixedRows_ = 0;
    QColor fixedColor_ = Qt::white;
};

}  // namespace controls
