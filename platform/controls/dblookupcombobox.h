#pragma once

#include <QComboBox>
#include <QHash>
#include <memory>

#include "displayatrest.h"
#include "fieldbinding.h"

namespace controls {

// A data-aware lookup list: offers the ListField values of every record of the ListSource's
// table, in that table's current order, and stores the chosen record's KeyField value into its
// own DataField. The list is read through a table object of its own on the same file, so the
// shared table's current record never moves; it is read again when the list table has changed
// and the list is about to be seen. The entry of a key is found through a hash of the keys read.
// A move of the table is shown when the table comes to rest; a change of the field or of the
// table's state is shown at once.
class DBLookupComboBox : public QComboBox, public DisplayAtRest {
    Q_OBJECT
  public:
    explicit DBLookupComboBox(QWidget* parent = nullptr);
    ~DBLookupComboBox() override;

    void setDataSource(tables::DataSource* source);
    tables::DataSource* DataSource() const { return binding_.dataSource(); }
    void setDataField(const QString& name);
    QString DataField() const { return binding_.fieldName(); }
    void setListSource(tables::DataSource* source);
    tables::DataSource* ListSource() const { return list_.dataSource(); }
    void setListField(const QString& name);
    QString ListField() const { return list_.fieldName(); }
    void setKeyField(const QString& name);
    QString KeyField() const { return keyField_; }

    // The text shown: the list entry of the current record's DataField value, or "". Shows a
    // move not yet shown first.
    QString Text();

    void showPopup() override;

    void fieldChanged(tables::Field* field) override;
    void stateChanged() override { display(); }

  signals:
    // The user chose an entry and its key is now in the DataField.
    void chosen();

  protected:
    bool event(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

  private:
    // Follows the list table: any change may change the list.
    struct ListLink : tables::DataLink {
        explicit ListLink(DBLookupComboBox* owner) : owner(owner) {}
        void dataSetChanged() override { owner->listChanged(); }
        void fieldChanged(tables::Field*) override { owner->listChanged(); }
        void stateChanged() override { owner->listChanged(); }
        DBLookupComboBox* owner;
    };

    void listChanged();
    void refill();
    void refillIfStale();
    tables::Table& reader(const tables::Table& list);
    void redisplay() override { showEntry(); }
    // Shows the entry of the field's value, reading the list again when it may be new there;
    // a failure to read it is reported.
    void display();
    // The same, a failure raised to the caller.
    void showEntry();
    void choose(int index);

    FieldBinding binding_{this};
    ListLink listLink_{this};
    FieldBinding list_{&listLink_};
    QString keyField_;
    bool listStale_ = true;
    QHash<QString, int> rowOfKey_;  // the first entry of each key in the list as read
    std::unique_ptr<tables::Table> reader_;
};

}  // namespace controls
