/*
 * Shows the list entry whose key equals the bound field's value, and writes the key of an entry
 * the user activates into that field. A change to the list table only sets listStale_. refill()
 * reads texts and keys through reader() when the combo is shown, when its popup opens, or when
 * showEntry() meets a value not yet listed. rowOfKey_ maps each key to its row, so showing a value
 * needs no scan. Signals are blocked while items and the current index are set, so only a user's
 * activation reaches choose().
 */
#include "dblookupcombobox.h"

#include <QApplication>
#include <QSignalBlocker>

#include "errorhook.h"
#include "platform/tables/field.h"
#include "platform/tables/table.h"

namespace controls {

DBLookupComboBox::DBLookupComboBox(QWidget* parent) : QComboBox(parent) {
    setEditable(false);
    // activated is emitted for the user's choice only, not for the setCurrentIndex calls in
    // showEntry().
    connect(this, &QComboBox::activated, this, &DBLookupComboBox::choose);
}

DBLookupComboBox::~DBLookupComboBox() = default;

void DBLookupComboBox::setDataSource(tables::DataSource* source) {
    binding_.setDataSource(source);
    display();
}

void DBLookupComboBox::setDataField(const QString& name) {
    binding_.setFieldName(name);
    display();
}

void DBLookupComboBox::setListSource(tables::DataSource* source) {
    list_.setDataSource(source);
    listChanged();
}

void DBLookupComboBox::setListField(const QString& name) {
    list_.setFieldName(name);
    listChanged();
}

void DBLookupComboBox::setKeyField(const QString& name) {
    keyField_ = name;
    listChanged();
}

QString DBLookupComboBox::Text() {
    redisplayIfStale();
    return currentIndex() >= 0 ? currentText() : QString();
}

void DBLookupComboBox::fieldChanged(tables::Field* field) {
    if (field == binding_.field()) display();
}

void DBLookupComboBox::listChanged() {
    listStale_ = true;
    // A closed list table lets go of its file.
    if (!list_.openTable()) reader_.reset();
}

void DBLookupComboBox::showPopup() {
    refillIfStale();
    redisplayIfStale();
    QComboBox::showPopup();
}

bool DBLookupComboBox::event(QEvent* event) {
    beforeEvent(*event);
    return QComboBox::event(event);
}

void DBLookupComboBox::showEvent(QShowEvent* event) {
    QComboBox::showEvent(event);
    refillIfStale();
}

void DBLookupComboBox::refillIfStale() {
    if (listStale_) runReporting([this] { refill(); });
}

// The list table object's twin: same file, not exclusive, the fields as the file has them.
tables::Table& DBLookupComboBox::reader(const tables::Table& list) {
    // The reader is rebuilt when it is missing or closed, or when it names another file than the
    // list table, compared without regard to case; otherwise one object serves every refill.
    if (!reader_ || !reader_->Active() ||
        reader_->TableName().compare(list.TableName(), Qt::CaseInsensitive) != 0) {
        reader_.reset();
        auto table = std::make_unique<tables::Table>();
        table->SetTableName(list.TableName());
        table->SetExclusive(false);
        table->Open();
        reader_ = std::move(table);
    }
    return *reader_;
}

void DBLookupComboBox::refill() {
    // Cleared before reading, so the display() at the end cannot lead showEntry() back into
    // refill(). A read that raises also stays cleared until the list table changes again.
    listStale_ = false;
    QStringList texts;
    QStringList keys;
    const tables::Table* list = list_.openTable();
    if (list && !list_.fieldName().isEmpty()) {
        tables::Table& table = reader(*list);
        // The reader takes the list table's index, so the entries come in that table's current
        // order.
        table.SetIndexName(list->IndexName());
        const tables::Field& text = table.FieldByName(list_.fieldName());
        const tables::Field& key =
            table.FieldByName(keyField_.isEmpty() ? list_.fieldName() : keyField_);
        for (table.First(); !table.Eof(); table.Next()) {
            texts << text.AsString();
            keys << key.AsString();
        }
    }
    {
        const QSignalBlocker blocker(this);
        clear();
        rowOfKey_.clear();
        for (qsizetype i = 0; i < texts.size(); ++i) addItem(texts[i], keys[i]);
        // Of several equal keys the first entry stands for them, as a search from the top
        // would find it: the hash is filled from the bottom up.
        rowOfKey_.reserve(keys.size());
        for (qsizetype i = keys.size() - 1; i >= 0; --i) rowOfKey_.insert(keys[i], int(i));
    }
    display();
}

void DBLookupComboBox::display() {
    runReporting([this] { showEntry(); });
}

void DBLookupComboBox::showEntry() {
    const tables::Field* field = binding_.field();
    const QString value = field ? field->AsString() : QString();
    // An empty value, or a key not in the hash, gives -1, and no entry is shown.
    const int index = value.isEmpty() ? -1 : rowOfKey_.value(value, -1);
    // The entry may be new in a list that has not been read since.
    if (index < 0 && !value.isEmpty() && listStale_ && isVisible()) {
        refill();
        return;
    }
    const QSignalBlocker blocker(this);
    setCurrentIndex(index);
    displayed();
}

void DBLookupComboBox::choose(int index) {
    const QString key = itemData(index).toString();
    // A refused edit beeps and shows the field's entry again, so the combo does not keep an entry
    // the field does not hold.
    if (index < 0 || !binding_.startChange()) {
        QApplication::beep();
        display();
        return;
    }
    if (!runReporting([&] { binding_.field()->SetAsString(key); })) {
        display();
        return;
    }
    // Emitted only after the key was stored; a failure raised by a receiver is reported, and the
    // field keeps the new key.
    runReporting([this] { emit chosen(); });
}

}  // namespace controls
