/*
 * Builds the loan-return window. The constructor binds six edits and the navigator to the shared
 * Retirada data source, so they all show whichever loan the table is on. FormShow positions that
 * table, and "Ok" deletes the loan on show, then sets its CD's flag back to "N" through cdflag.
 */
#include "retornoform.h"

#include "common/dialogs.h"
#include "common/errorreport.h"
#include "data/catalogue.h"
#include "data/datamodule.h"
#include "loans/cdflag.h"
#include "platform/tables/table.h"
#include "ui_retornoform.h"

TRetornoform::TRetornoform(QWidget* parent)
    : common::ChildForm(parent), ui(std::make_unique<Ui::TRetornoform>()) {
    ui->setupUi(this);
    tables::DataSource* source = DataModule1->RetiradaSource;
    using namespace catalogue::retirada;
    const std::pair<controls::DBEdit*, catalogue::Name> edits[] = {
        {ui->DBEdit6, Artista},      {ui->DBEdit5, Titulo},        {ui->DBEdit3, Telefone},
        {ui->DBEdit4, Data_Entrega}, {ui->DBEdit1, Data_Retirada}, {ui->DBEdit2, Responsavel},
    };
    for (const auto& [edit, field] : edits) {
        edit->setDataSource(source);
        edit->setDataField(field);
    }
    ui->DBNavigator1->setDataSource(source);
    connect(ui->BitBtn1, &QPushButton::clicked, this,
            common::guarded([this](bool) { BitBtn1Click(); }));
}

TRetornoform::~TRetornoform() = default;

// Opens on the first loan of the table's order at that moment, then walks the loans by artist.
void TRetornoform::FormShow() {
    DataModule1->Retirada->First();
    DataModule1->Retirada->SetIndexName(catalogue::index::iartista);
}

void TRetornoform::FormClose() { enableCommand(); }

void TRetornoform::BitBtn1Click() {
    tables::Table& loans = *DataModule1->Retirada;
    const QString artist = loans.FieldByName(catalogue::retirada::Artista).AsString();
    const QString title = loans.FieldByName(catalogue::retirada::Titulo).AsString();
    // Without both names the CD whose flag must change cannot be named, so nothing is deleted.
    if (artist.isEmpty() || title.isEmpty()) {
        Mensagem(QStringLiteral("Operação Inválida"));
        return;
    }
    // The names were copied before Delete because afterwards the table's current record is another
    // loan.
    loans.Delete();
    cdflag::setLentFlag(artist, title, QStringLiteral("N"));
}
