#pragma once

#include <QStringList>
#include <QTableWidget>

// Every line of a grid, its cells joined by "|", so that a test compares a list with one table of
// expected lines.
inline QStringList tableLines(const QTableWidget* grid) {
    QStringList all;
    for (int row = 0; row < grid->rowCount(); ++row) {
        QStringList cells;
        for (int column = 0; column < grid->columnCount(); ++column)
            cells << (grid->item(row, column) ? grid->item(row, column)->text() : QString());
        all << cells.join(QLatin1Char('|'));
    }
    return all;
}
