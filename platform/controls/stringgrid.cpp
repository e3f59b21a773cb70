/*
 * Lays a second table view of the same model over the top of the grid's viewport to show the first
 * fixedRows_ rows in place while the grid scrolls. Both views share the model and the selection
 * model. Column widths and horizontal scrolling are copied from the grid to the overlay as they
 * change. layoutFixedRows hides the overlay's other rows and sizes it to the fixed rows' height,
 * and it runs again after every change that can move those rows: a new count, a resize, rows or
 * columns added or removed. paintFixedRows gives the fixed cells their colour.
 */
#include "stringgrid.h"

#include <QHeaderView>
#include <QHelpEvent>
#include <QScrollBar>
#include <QTableView>
#include <QToolTip>

namespace controls {

namespace {
// The grid and the overlay both use it, so their rows line up.
constexpr int kRowHeight = 16;
}

StringGrid::StringGrid(QWidget* parent) : QTableWidget(parent), fixed_(new QTableView(this)) {
    horizontalHeader()->hide();
    verticalHeader()->hide();
    // A minimum of 1 lets rows stay at kRowHeight even where a style's minimum section size would
    // be larger.
    verticalHeader()->setMinimumSectionSize(1);
    verticalHeader()->setDefaultSectionSize(kRowHeight);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setShowGrid(true);
    setTextElideMode(Qt::ElideNone);  // a text wider than its cell is cut at the edge
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    QPalette cells = palette();
    cells.setColor(QPalette::Base, cells.color(QPalette::Button));
    setPalette(cells);

    // The fixed rows: a view of the same cells laid over the top of the viewport, which neither
    // scrolls vertically nor takes the focus.
    fixed_->setModel(model());
    fixed_->setSelectionModel(selectionModel());
    fixed_->setFocusPolicy(Qt::NoFocus);
    fixed_->horizontalHeader()->hide();
    fixed_->verticalHeader()->hide();
    fixed_->verticalHeader()->setMinimumSectionSize(1);
    fixed_->verticalHeader()->setDefaultSectionSize(kRowHeight);
    fixed_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    fixed_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    fixed_->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    fixed_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    fixed_->setTextElideMode(Qt::ElideNone);
    fixed_->setFrameShape(QFrame::NoFrame);
    fixed_->setStyleSheet(QStringLiteral("QTableView { border: none; }"));
    fixed_->hide();
    // The viewport goes under the overlay, so the overlay paints on top of the scrolling rows.
    viewport()->stackUnder(fixed_);

    connect(horizontalHeader(), &QHeaderView::sectionResized, this,
            [this](int column, int, int size) {
                fixed_->setColumnWidth(column, size);
                layoutFixedRows();
            });
    // The overlay hides its scroll bar but still scrolls with it, so its columns stay under the
    // grid's.
    connect(horizontalScrollBar(), &QScrollBar::valueChanged, fixed_->horizontalScrollBar(),
            &QScrollBar::setValue);
    // A row added under the fixed ones only needs hiding in the overlay.
    connect(model(), &QAbstractItemModel::rowsInserted, this,
            [this](const QModelIndex&, int first, int last) {
                // A row inserted among the fixed ones pushes the others down, so the whole overlay
                // is laid out again.
                if (first < fixedRows_) {
                    layoutFixedRows();
                    return;
                }
                // For example, with 2 fixed rows, rows inserted at 5 to 7 are only hidden in the
                // overlay; its height stays the same.
                for (int row = first; row <= last; ++row) fixed_->setRowHidden(row, true);
            });
    connect(model(), &QAbstractItemModel::rowsRemoved, this, [this] { layoutFixedRows(); });
    connect(model(), &QAbstractItemModel::columnsInserted, this, [this] { layoutFixedRows(); });
    connect(model(), &QAbstractItemModel::columnsRemoved, this, [this] { layoutFixedRows(); });
}

void StringGrid::setFixedRows(int rows) {
    // A negative count means no fixed rows.
    fixedRows_ = qMax(0, rows);
    layoutFixedRows();
}

void StringGrid::setFixedColor(const QColor& color) {
    fixedColor_ = color;
    paintFixedRows();
}

QString StringGrid::cell(int column, int row) const {
    const QTableWidgetItem* it = item(row, column);
    return it ? it->text() : QString();
}

void StringGrid::setCell(int column, int row, const QString& text) {
    QTableWidgetItem* it = item(row, column);
    if (!it) {
        it = new QTableWidgetItem;
        setItem(row, column, it);
    }
    it->setText(text);
    // Only a cell written after setFixedRows gets the colour here; cells already in place are
    // coloured by paintFixedRows.
    if (row < fixedRows_) it->setBackground(fixedColor_);
}

void StringGrid::paintFixedRows() {
    // Only cells that have an item are painted; the loop stops at rowCount when fewer rows exist
    // than are fixed.
    for (int row = 0; row < qMin(fixedRows_, rowCount()); ++row)
        for (int column = 0; column < columnCount(); ++column)
            if (QTableWidgetItem* it = item(row, column)) it->setBackground(fixedColor_);
}

void StringGrid::layoutFixedRows() {
    // For example, with 3 fixed rows and only 2 rows, the overlay shows 2; with no rows at all it
    // is hidden.
    const int rows = qMin(fixedRows_, rowCount());
    if (rows == 0) {
        fixed_->hide();
        return;
    }
    int height = 0;
    // Each row past the fixed ones is hidden in the overlay. Two fixed rows of 16 give a height of
    // 32, and the overlay gets 33 pixels.
    for (int row = 0; row < rowCount(); ++row) {
        fixed_->setRowHidden(row, row >= rows);
        if (row < rows) height += rowHeight(row);
    }
    for (int column = 0; column < columnCount(); ++column)
        fixed_->setColumnWidth(column, columnWidth(column));
    const QRect area = viewport()->geometry();
    // One pixel more: the grid line under the last fixed row.
    fixed_->setGeometry(area.x(), area.y(), area.width(), qMin(area.height(), height + 1));
    fixed_->horizontalScrollBar()->setValue(horizontalScrollBar()->value());
    fixed_->show();
    paintFixedRows();
}

bool StringGrid::viewportEvent(QEvent* event) {
    if (event->type() != QEvent::ToolTip) return QTableWidget::viewportEvent(event);
    const auto* help = static_cast<QHelpEvent*>(event);
    const QModelIndex index = indexAt(help->pos());
    const QString text = index.isValid() ? cell(index.column(), index.row()) : QString();
    if (text.isEmpty())
        QToolTip::hideText();
    else
        QToolTip::showText(help->globalPos(), text, viewport(), visualRect(index));
    // Returning true keeps the default tool tip from showing; a cell with no text hides any tool
    // tip already shown.
    return true;
}

void StringGrid::resizeEvent(QResizeEvent* event) {
    QTableWidget::resizeEvent(event);
    // A new viewport size changes the overlay's width, so it is laid out again.
    layoutFixedRows();
}

void StringGrid::scrollContentsBy(int dx, int dy) {
    QTableWidget::scrollContentsBy(dx, dy);
    // The overlay is redrawn on every scroll so it stays painted over the contents that moved
    // under it.
    fixed_->viewport()->update();
}

// The keyboard's cell cursor moves among the scrolling rows only.
QModelIndex StringGrid::moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) {
    QModelIndex moved = QTableWidget::moveCursor(action, modifiers);
    // With 1 fixed row, Up from row 1 yields row 0, which becomes row 1 again. When every row is
    // fixed, the move stands.
    if (moved.isValid() && moved.row() < fixedRows_ && fixedRows_ < rowCount())
        moved = model()->index(fixedRows_, moved.column());
    return moved;
}

}  // namespace controls
