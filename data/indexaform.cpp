#include "indexaform.h"

#include "catalogue.h"
#include "datamodule.h"
#include "ui_indexaform.h"

Tindexaform::Tindexaform(QWidget* parent)
    : MaintenanceWindow(parent), ui_(std::make_unique<Ui::Tindexaform>()) {
    ui_->setupUi(this);
    setBar(ui_->ProgressBar1);
}

Tindexaform::~Tindexaform() = default;

void Tindexaform::FormPaint() {
    startBar(int(catalogue::indexEntries().size()));
    // Each addition first settles a change pending on its table.
    for (const catalogue::IndexEntry& index : catalogue::indexEntries()) {
        DataModule1->addIndex(index);
        stepBar();
    }
    if (commandItem()) commandItem()->setEnabled(true);
    release();
}
