#include "windowarrangement.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScrollBar>
#include <QStyle>

#include "common/childform.h"

namespace arrangement {

namespace {

QList<QMdiSubWindow*> openWindows(QMdiArea* area, bool minimised) {
    QList<QMdiSubWindow*> windows;
    for (QMdiSubWindow* window : area->subWindowList(QMdiArea::CreationOrder))
        if (window->isVisible() && window->isMinimized() == minimised) windows << window;
    return windows;
}

int scrollBarExtent(const QWidget* widget) {
    return widget->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, widget);
}

// A window's design size cut to the room. Cut in one direction, its form shows a scroll bar
// across the other, which gets that bar's room too where it fits.
QSize fitted(QSize design, QSize room, int bar) {
    QSize size = design.boundedTo(room);
    if (size.height() < design.height()) size.setWidth(qMin(design.width() + bar, room.width()));
    if (size.width() < design.width()) size.setHeight(qMin(design.height() + bar, room.height()));
    return size;
}

// Scrolls the client area back to its origin, so that the windows are laid out in the room the
// user sees and no scroll range is left over from where they were.
void scrollToOrigin(QMdiArea* area) {
    area->horizontalScrollBar()->setValue(0);
    area->verticalScrollBar()->setValue(0);
}

}  // namespace

QRect clientRoom(const QMdiArea* area) { return QRect(QPoint(0, 0), area->contentsRect().size()); }

void cascade(QMdiArea* area) {
    scrollToOrigin(area);
    const QRect room = clientRoom(area);
    const int step = area->style()->pixelMetric(QStyle::PM_TitleBarHeight) + 4;
    const int bar = scrollBarExtent(area);
    int offset = 0;
    for (QMdiSubWindow* window : openWindows(area, false)) {
        const QSize size = fitted(common::designSize(window), room.size(), bar);
        if (offset + size.width() > room.width() || offset + size.height() > room.height())
            offset = 0;
        window->setGeometry(QRect(room.topLeft() + QPoint(offset, offset), size));
        window->raise();
        offset += step;
    }
}

void tile(QMdiArea* area, bool horizontal) {
    const QList<QMdiSubWindow*> windows = openWindows(area, false);
    if (windows.isEmpty()) return;
    scrollToOrigin(area);
    QRect room = clientRoom(area);
    const int n = int(windows.size());
    // Along the tiling: an equal share, but never less than a window needs for its title bar
    // and a form that scrolls.
    int least = 0;
    for (QMdiSubWindow* window : windows) {
        const QSize minimum = window->minimumSizeHint();
        least = qMax(least, horizontal ? minimum.height() : minimum.width());
    }
    int length = horizontal ? room.height() : room.width();
    int share = length / n;
    if (share < least) {
        // They run past the edge, and the client area's scroll bar takes its room across.
        share = least;
        length = share * n;
        if (horizontal)
            room.setWidth(room.width() - scrollBarExtent(area));
        else
            room.setHeight(room.height() - scrollBarExtent(area));
    }
    for (int i = 0; i < n; ++i) {
        const int start = i * share;
        const int extent = i == n - 1 ? length - start : share;  // the last takes what is left
        const QRect cell = horizontal
                               ? QRect(room.left(), room.top() + start, room.width(), extent)
                               : QRect(room.left() + start, room.top(), extent, room.height());
        windows[i]->setGeometry(cell);
    }
}

void arrangeIcons(QMdiArea* area) {
    const QRect client = area->viewport()->rect();
    int x = 0;
    for (QMdiSubWindow* window : openWindows(area, true)) {
        window->move(x, client.height() - window->height());
        x += window->width();
    }
}

}  // namespace arrangement
