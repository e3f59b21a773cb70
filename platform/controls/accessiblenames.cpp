/*
 * Gives unnamed controls of a window accessible names taken from label captions, tab titles or
 * button hints.
 */
#include "accessiblenames.h"

#include <QAbstractButton>
#include <QLabel>
#include <QTabWidget>

namespace controls {

namespace {

// "&Texto:" as it is read: "Texto".
QString spoken(QString caption) {
    QString plain;
    for (qsizetype i = 0; i < caption.size(); ++i) {
        // An ampersand makes the next character be taken as it is, so "&&" keeps one "&" and
        // "&Texto:" becomes "Texto:"; a lone "&" at the end is kept.
        if (caption[i] == QLatin1Char('&') && i + 1 < caption.size()) ++i;
        plain += caption[i];
    }
    plain = plain.trimmed();
    if (plain.endsWith(QLatin1Char(':'))) plain.chop(1);
    return plain.trimmed();
}

}  // namespace

void nameControls(QWidget* window) {
    for (QLabel* label : window->findChildren<QLabel*>()) {
        QWidget* buddy = label->buddy();
        if (buddy && buddy->accessibleName().isEmpty() && !label->text().isEmpty())
            buddy->setAccessibleName(spoken(label->text()));
    }
    // A set of pages is read by the names of its pages.
    for (QTabWidget* pages : window->findChildren<QTabWidget*>()) {
        if (!pages->accessibleName().isEmpty()) continue;
        QStringList titles;
        for (int page = 0; page < pages->count(); ++page) titles << spoken(pages->tabText(page));
        // With no pages the joined name is empty, so a later call tries again.
        pages->setAccessibleName(titles.join(QStringLiteral(", ")));
    }
    for (QAbstractButton* button : window->findChildren<QAbstractButton*>())
        if (button->text().isEmpty() && button->accessibleName().isEmpty() &&
            !button->toolTip().isEmpty())
            button->setAccessibleName(button->toolTip());
}

}  // namespace controls
