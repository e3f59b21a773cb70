#pragma once

#include <QObject>
#include <functional>
#include <vector>

namespace tables {

class Field;
class Table;

// What a data-aware control (or a report band) implements to follow a table through its data
// source.
class DataLink {
  public:
    virtual ~DataLink() = default;
    // The current record, the whole record's values or the table's open state changed.
    virtual void dataSetChanged() {}
    // One field of the current record changed (by code or by another control).
    virtual void fieldChanged(Field* field) { (void)field; }
    // The table's state (browsing, editing, inserting, key entry, closed) changed.
    virtual void stateChanged() {}
    // The table is about to settle or post: write any text still pending into the field.
    virtual void updateData() {}
};

// Links one table to the controls that show and edit it.
class DataSource : public QObject {
    Q_OBJECT
  public:
    explicit DataSource(QObject* parent = nullptr);
    ~DataSource() override;

    Table* DataSet() const { return table_; }
    void SetDataSet(Table* table);

    // Off: typing into a bound control while the table is browsing is refused.
    // On: the first keystroke puts the table into editing of the current record.
    bool AutoEdit() const { return autoEdit_; }
    void SetAutoEdit(bool on) { autoEdit_ = on; }

    // Off: the linked controls show no record and take no change, as while the table is
    // closed; the table itself is untouched. Switching redisplays them.
    bool Enabled() const { return enabled_; }
    void SetEnabled(bool on);

    // Run first by Edit(), whenever a control is about to change its field: the source's owner
    // may make a record ready for the change there (enable the source, start a new record).
    void SetBeforeEdit(std::function<void()> handler) { beforeEdit_ = std::move(handler); }

    // Called by a control that is about to change its field: starts editing when AutoEdit
    // allows it, and answers whether the table now takes changes.
    bool Edit();

    void addLink(DataLink* link);
    void removeLink(DataLink* link);

    // Called by the table.
    void notifyDataSetChanged();
    void notifyFieldChanged(Field* field);
    void notifyStateChanged();
    void updateRecord();

  private:
    Table* table_ = nullptr;
    bool autoEdit_ = true;
    bool enabled_ = true;
    std::function<void()> beforeEdit_;
    std::vector<DataLink*> links_;
};

}  // namespace tables
