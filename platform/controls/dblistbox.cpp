/*
 * Keeps a single-selection list in step with one field. display() highlights the first item whose
 * text equals the field's value exactly, or clears the selection when no item matches or the value
 * is empty. A key press or a click that lands on a new item calls pickCurrent(). That method asks
 * the binding to start editing, then writes the item's text into the field. Events of the widget
 * and of its viewport pass through beforeEvent first, so a stale display is brought up to date
 * before it is painted or clicked.
 */
#include "dblistbox.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>

#include "errorhook.h"
#include "platform/tables/field.h"

namespace controls {

DBListBox::DBListBox(QWidget* parent) : QListWidget(parent) {
    setSelectionMode(QAbstractItemView::SingleSelection);
}

void DBListBox::setDataSource(tables::DataSource* source) {
    binding_.setDataSource(source);
    display();
}

void DBListBox::setDataField(const QString& name) {
    binding_.setFieldName(name);
    display();
}

void DBListBox::fieldChanged(tables::Field* changed) {
    if (changed == field()) display();
}

void DBListBox::display() {
    displayed();
    const tables::Field* bound = field();
    const QString value = bound ? bound->AsString() : QString();
    // Of several equal items, the one the user picked stays highlighted.
    if (currentItem() && currentItem()->isSelected() && currentItem()->text() == value) return;
    // An empty value is not searched for, so an item with empty text is never highlighted.
    const QList<QListWidgetItem*> found =
        value.isEmpty() ? QList<QListWidgetItem*>()
                        : findItems(value, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (found.isEmpty()) {
        setCurrentItem(nullptr);
        clearSelection();
    } else {
        setCurrentItem(found.front());
    }
}

void DBListBox::pickCurrent() {
    const QString text = currentItem()->text();
    // A refused edit beeps and shows the field's value again, so the list never keeps a pick that
    // the field does not hold.
    if (!binding_.startChange()) {
        QApplication::beep();
        display();
        return;
    }
    // When SetAsString raises, runReporting reports it and returns false, and the highlight goes
    // back to the field's value.
    if (!runReporting([&] { field()->SetAsString(text); })) display();
}

bool DBListBox::event(QEvent* event) {
    beforeEvent(*event);
    return QListWidget::event(event);
}

// The items are painted, and take the clicks, on the viewport.
bool DBListBox::viewportEvent(QEvent* event) {
    beforeEvent(*event);
    return QListWidget::viewportEvent(event);
}

void DBListBox::keyPressEvent(QKeyEvent* event) {
    const int before = currentRow();
    QListWidget::keyPressEvent(event);
    // Only a key that moved the current row writes, so a key that leaves the row in place leaves
    // the field alone.
    if (currentItem() && currentRow() != before) pickCurrent();
}

void DBListBox::mousePressEvent(QMouseEvent* event) {
    const int before = currentRow();
    QListWidget::mousePressEvent(event);
    const tables::Field* bound = field();
    // A click on the current item also writes when the field holds other text, such as after a
    // change elsewhere; a click on empty space does not write.
    if (currentItem() && itemAt(event->position().toPoint()) == currentItem() &&
        (currentRow() != before || !bound || currentItem()->text() != bound->AsString()))
        pickCurrent();
}

// Taking the focus does not pick an item: the highlight stays on the field's value.
void DBListBox::focusInEvent(QFocusEvent* event) {
    QListWidget::focusInEvent(event);
    display();
}

}  // namespace controls
