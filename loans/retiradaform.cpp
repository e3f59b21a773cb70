#include "retiradaform.h"

#include "common/dialogs.h"
#include "common/entrykeys.h"
#include "common/errorreport.h"
#include "data/catalogue.h"
#include "data/datamodule.h"
#include "loans/cdflag.h"
#include "loans/pendingloan.h"
#include "loans/titlelist.h"
#include "platform/controls/keypress.h"
#include "platform/tables/table.h"
#include "ui_retiradaform.h"

namespace {

QString loanField(catalogue::Name name) {
    return DataModule1->Retirada->FieldByName(name).AsString();
}

}  // namespace

TRetiradaForm::TRetiradaForm(QWidget* parent)
    : common::ChildForm(parent),
      ui(std::make_unique<Ui::TRetiradaForm>()),
      pending_(new PendingLoan(*DataModule1->Retirada, this)) {
    ui->setupUi(this);
    // The entries edit the window's own loan: a loan that another window's use of the table
    // stored or dropped is never shown, changed or posted here.
    tables::DataSource* source = pending_->source();
    using namespace catalogue;
    const std::pair<controls::DBEdit*, Name> edits[] = {
        {ui->DBEdit1, retirada::Data_Retirada},
        {ui->DBEdit2, retirada::Responsavel},
        {ui->DBEdit3, retirada::Telefone},
        {ui->DBEdit4, retirada::Data_Entrega},
    };
    for (const auto& [edit, field] : edits) {
        edit->setDataSource(source);
        edit->setDataField(field);
    }
    ui->combo_titulo->setDataSource(source);
    ui->combo_titulo->setDataField(retirada::Titulo);
    ui->DBLookupComboBox1->setDataSource(source);
    ui->DBLookupComboBox1->setDataField(retirada::Artista);
    ui->DBLookupComboBox1->setListSource(DataModule1->ArtistaSource);
    ui->DBLookupComboBox1->setListField(artista::Artista);
    ui->DBLookupComboBox1->setKeyField(artista::Artista);

    using common::guarded;
    connect(ui->DBLookupComboBox1, &controls::DBLookupComboBox::chosen, this,
            guarded([this] { DBLookupComboBox1Click(); }));
    connect(ui->BitBtn1, &QPushButton::clicked, this, guarded([this](bool) { BitBtn1Click(); }));
    controls::setKeyPressHandler(ui->DBEdit1,
                                 guarded([this](QChar& key) { DBEdit1KeyPress(key); }));
    controls::setKeyPressHandler(ui->DBEdit4,
                                 guarded([this](QChar& key) { DBEdit4KeyPress(key); }));
    for (QWidget* control :
         {static_cast<QWidget*>(ui->DBLookupComboBox1), static_cast<QWidget*>(ui->combo_titulo),
          static_cast<QWidget*>(ui->DBEdit2), static_cast<QWidget*>(ui->DBEdit3)})
        controls::setKeyPressHandler(
            control, guarded([control](QChar& key) { common::enterToNext(control, key); }));
    setFocusPolicy(Qt::ClickFocus);
    controls::setKeyPressHandler(this, guarded([this](QChar& key) { FormKeyPress(key); }));
    // Titles offered for the artist of a loan that is gone would fill the next loan with them.
    pending_->setOnLetGo([this] { ui->combo_titulo->clear(); });
}

TRetiradaForm::~TRetiradaForm() = default;

void TRetiradaForm::FormShow() {
    pending_->start();
    ui->DBLookupComboBox1->setFocus();
}

void TRetiradaForm::FormClose() {
    enableCommand();
    DataModule1->Retirada->Cancel();
    for (tables::Table* table : {DataModule1->Retirada, DataModule1->CD}) {
        table->SetKey();
        table->Post();
    }
}

void TRetiradaForm::DBLookupComboBox1Click() { fillTitles(catalogue::index::ititulo); }

void TRetiradaForm::fillTitles(const QString& walkIndex) {
    const QStringList titles =
        titlelist::availableTitles(*DataModule1->CD, walkIndex, ui->DBLookupComboBox1->Text());
    ui->combo_titulo->clear();
    ui->combo_titulo->addItems(titles);
}

void TRetiradaForm::BitBtn1Click() {
    tables::Table& loans = *DataModule1->Retirada;
    // The loan stored and checked is the window's own, blank if another window let it go.
    pending_->hold();
    const QString artist = loanField(catalogue::retirada::Artista);
    const QString title = loanField(catalogue::retirada::Titulo);
    if (artist.isEmpty() || title.isEmpty()) {
        Mensagem(QStringLiteral("Operação Inválida"));
        ui->DBLookupComboBox1->setFocus();
        loans.Cancel();
        // The window takes a fresh blank loan, as after a loan stored; the chooser shows no
        // artist now, so the title list is empty.
        pending_->start();
        return;
    }
    loans.Post();
    pending_->start();
    cdflag::setLentFlag(artist, title, QStringLiteral("S"));
    ui->DBLookupComboBox1->setFocus();
    fillTitles(catalogue::index::iartista_titulo);
}

void TRetiradaForm::DBEdit1KeyPress(QChar& key) { common::dateEnter(ui->DBEdit1, key); }

void TRetiradaForm::DBEdit4KeyPress(QChar& key) { common::dateEnter(ui->DBEdit4, key); }

// The form's own keys: those typed while no control of it has the focus (a click on the form
// itself gives it the focus). A control's key passed on to the form is not one of them.
void TRetiradaForm::FormKeyPress(QChar& key) {
    // The frame's focus widget, which it keeps while a box is open in front of it.
    QWidget* focus = window()->focusWidget();
    if (focus && focus != this && isAncestorOf(focus)) return;
    common::enterToNext(this, key);
}
