#include "barraform2.h"

#include "catalogue.h"
#include "collectionbackup.h"
#include "common/dialogs.h"
#include "common/errorreport.h"
#include "datamodule.h"
#include "platform/tables/tableerror.h"
#include "ui_barraform2.h"

Tbarraform2::Tbarraform2(QWidget* parent)
    : MaintenanceWindow(parent), ui_(std::make_unique<Ui::Tbarraform2>()) {
    ui_->setupUi(this);
    setBar(ui_->ProgressBar1);
}

Tbarraform2::~Tbarraform2() = default;

void Tbarraform2::setBackupShown(std::function<void(const QString&)> show) {
    showBackup_ = std::move(show);
}

void Tbarraform2::FormPaint() {
    const std::vector<tables::Table*> order = {DataModule1->Artista, DataModule1->CD,
                                               DataModule1->Retirada, DataModule1->Musica};
    // A change pending in another window is settled before the counting, so that a record it
    // stores is counted and deleted too.
    for (tables::Table* table : order) table->CheckBrowseMode();
    std::vector<int> counts;
    int sum = 0;
    for (tables::Table* table : order) {
        counts.push_back(table->RecordCount());
        sum += counts.back();
    }
    if (sum == 0) {
        Mensagem(QStringLiteral("Não existem registros para serem apagados"));
    } else if (backUp()) {
        // Nothing is deleted without its copy; after a failed one the window closes, and the
        // user may free the disk and try again.
        startBar(sum);
        for (size_t t = 0; t < order.size(); ++t) {
            // A table's search structure is not kept record by record while every record goes
            // (that would take most of the time): it is dropped first and made again, empty,
            // after the table's last record.
            const catalogue::SearchEntry* search = nullptr;
            for (const catalogue::SearchEntry& entry : catalogue::searchEntries())
                if (DataModule1->table(entry.table) == order[t]) search = &entry;
            if (search && counts[t] > 0) order[t]->DropSearch();
            order[t]->First();
            for (int i = 0; i < counts[t]; ++i) {
                order[t]->Delete();
                stepBar();
            }
            if (search && counts[t] > 0) order[t]->AddSearch(search->fields);
        }
    }
    if (commandItem()) commandItem()->setEnabled(true);
    release();
}

bool Tbarraform2::backUp() {
    try {
        const QString made = collectionbackup::makeFromProgram();
        if (showBackup_) showBackup_(collectionbackup::madeSentence(made));
        return true;
    } catch (const tables::TableError& error) {
        common::showError(
            tables::TableError(error.message() + QStringLiteral("; nenhum registro foi apagado")));
        return false;
    }
}
