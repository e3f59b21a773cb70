/*
 * Holds a control's source through a QPointer, so a source that has been destroyed reads as null
 * and is not unlinked. The control's link stays registered with whichever source is current.
 * Tables and fields are looked up again on each call, so no cached pointer outlives a table's
 * reopening.
 */
#include "fieldbinding.h"

#include "errorhook.h"
#include "platform/tables/field.h"
#include "platform/tables/table.h"

namespace controls {

FieldBinding::~FieldBinding() {
    if (source_) source_->removeLink(link_);
}

void FieldBinding::setDataSource(tables::DataSource* source) {
    // Setting the same source again does nothing, so the link is not added to one source twice.
    if (source_ == source) return;
    if (source_) source_->removeLink(link_);
    source_ = source;
    if (source_) source_->addLink(link_);
}

void FieldBinding::setFieldName(const QString& name) { fieldName_ = name; }

tables::Table* FieldBinding::openTable() const {
    tables::Table* table = source_ && source_->Enabled() ? source_->DataSet() : nullptr;
    return table && table->Active() ? table : nullptr;
}

tables::Field* FieldBinding::field() const {
    tables::Table* table = openTable();
    return table && !fieldName_.isEmpty() ? table->FindField(fieldName_) : nullptr;
}

tables::Field* FieldBinding::formatField() const {
    // Unlike field(), this ignores Enabled, so a control can keep its field's format while the
    // source is disabled.
    tables::Table* table = source_ ? source_->DataSet() : nullptr;
    return table && table->Active() && !fieldName_.isEmpty() ? table->FindField(fieldName_)
                                                             : nullptr;
}

bool FieldBinding::takesChanges() const {
    const tables::Table* table = openTable();
    return table && (table->State() == tables::TableState::Edit ||
                     table->State() == tables::TableState::Insert);
}

bool FieldBinding::startChange() {
    // A disabled source may be enabled by the handler its Edit runs first.
    if (!source_ || (source_->Enabled() && !field())) return false;
    bool takes = false;
    runReporting([&] { takes = source_->Edit(); });
    // The field is looked up again after Edit, because Edit runs handlers that may change the
    // table.
    return takes && field() != nullptr;
}

}  // namespace controls
