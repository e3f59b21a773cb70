/*
 * Ties one Table to the DataLink objects that show it. It registers with the table through
 * attachSource and detachSource, passes each of the table's notifications to every link, and
 * decides through Edit whether a control may change its field. Links are held as plain pointers,
 * and each one must remove itself before it is destroyed.
 */
#include "datasource.h"

#include <algorithm>

#include "table.h"

namespace tables {

DataSource::DataSource(QObject* parent) : QObject(parent) {}

DataSource::~DataSource() {
    // Without this the table would keep a pointer to a destroyed source.
    if (table_) table_->detachSource(this);
}

void DataSource::SetDataSet(Table* table) {
    // Setting the same table again notifies no link.
    if (table_ == table) return;
    if (table_) table_->detachSource(this);
    table_ = table;
    if (table_) table_->attachSource(this);
    // Links redisplay for the new table, or for none when table is null.
    notifyDataSetChanged();
}

void DataSource::SetEnabled(bool on) {
    if (enabled_ == on) return;
    enabled_ = on;
    notifyDataSetChanged();
    notifyStateChanged();
}

bool DataSource::Edit() {
    // The handler runs before the checks, so if it enables the source or sets a table, the checks
    // below already see it.
    if (beforeEdit_) beforeEdit_();
    if (!table_ || !enabled_) return false;
    // Edit starts only from Browse; in any other state the answer is just the current state.
    if (autoEdit_ && table_->State() == TableState::Browse) table_->Edit();
    return table_->State() == TableState::Edit || table_->State() == TableState::Insert;
}

void DataSource::addLink(DataLink* link) {
    // A link added twice is still told only once.
    if (std::find(links_.begin(), links_.end(), link) == links_.end()) links_.push_back(link);
}

void DataSource::removeLink(DataLink* link) {
    links_.erase(std::remove(links_.begin(), links_.end(), link), links_.end());
}

// A link may add or remove links while it is told; each call works on a copy of the list.
void DataSource::notifyDataSetChanged() {
    const auto links = links_;
    for (DataLink* link : links) link->dataSetChanged();
}

void DataSource::notifyFieldChanged(Field* field) {
    const auto links = links_;
    for (DataLink* link : links) link->fieldChanged(field);
}

void DataSource::notifyStateChanged() {
    const auto links = links_;
    for (DataLink* link : links) link->stateChanged();
}

void DataSource::updateRecord() {
    const auto links = links_;
    for (DataLink* link : links) link->updateData();
}

}  // namespace tables
