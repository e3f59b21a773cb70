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
    const auto& indexes = catalogue::indexEntries();
    startBar(int(indexes.size()));
    // Each addition first settles a change pending on its table. A table's search structure is
    // rebuilt with its last index, in the same step of the bar.
    for (size_t i = 0; i < indexes.size(); ++i) {
        DataModule1->addIndex(indexes[i]);
        bool lastOfTable = true;
        for (size_t later = i + 1; later < indexes.size(); ++later)
            if (indexes[later].table == indexes[i].table) lastOfTable = false;
        if (lastOfTable)
            for (const catalogue::SearchEntry& search : catalogue::searchEntries())
                if (search.table == indexes[i].table) DataModule1->addSearch(search);
        stepBar();
    }
    if (commandItem()) commandItem()->setEnabled(true);
    release();
}
