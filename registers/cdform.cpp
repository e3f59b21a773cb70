#include "cdform.h"

#include <QApplication>
#include <QTimer>

#include "cascade.h"
#include "common/dialogs.h"
#include "common/entrykeys.h"
#include "common/errorreport.h"
#include "data/catalogue.h"
#include "data/datamodule.h"
#include "platform/controls/keypress.h"
#include "ui_cdform.h"

using tables::TableState;

namespace {

// A new CD that holds nothing but the flag "Inserir" gave it.
bool onlyTheFlag(tables::Table& cd) {
    using namespace catalogue::cd;
    for (catalogue::Name field : {Titulo, Numero, Aquisicao, Artista, Estilo})
        if (!cd.FieldByName(field).AsString().isEmpty()) return false;
    return true;
}

}  // namespace

TCDForm::TCDForm(QWidget* parent) : common::ChildForm(parent), ui(std::make_unique<Ui::TCDForm>()) {
    ui->setupUi(this);
    bindControls();
    connectHandlers();
}

TCDForm::~TCDForm() {
    // The controls going with the window move the focus; this window no longer follows it.
    disconnect(qApp, nullptr, this, nullptr);
}

void TCDForm::bindControls() {
    if (!DataModule1) return;
    tables::DataSource* source = DataModule1->CDSource;
    using namespace catalogue;
    const std::pair<controls::DBEdit*, Name> edits[] = {
        {ui->DBEdit1, cd::Titulo}, {ui->DBEdit5, cd::Numero},   {ui->DBEdit2, cd::Aquisicao},
        {ui->DBEdit4, cd::Estilo}, {ui->DBEdit3, cd::Retirada},
    };
    for (const auto& [edit, field] : edits) {
        edit->setDataSource(source);
        edit->setDataField(field);
    }
    ui->DBLookupComboBox1->setDataSource(source);
    ui->DBLookupComboBox1->setDataField(cd::Artista);
    ui->DBLookupComboBox1->setListSource(DataModule1->ArtistaSource);
    ui->DBLookupComboBox1->setListField(artista::Artista);
    ui->DBLookupComboBox1->setKeyField(artista::Artista);
    ui->DBNavigator1->setDataSource(source);
}

void TCDForm::connectHandlers() {
    using common::guarded;
    connect(ui->PageControl1, &QTabWidget::currentChanged, this,
            guarded([this](int index) { PageControl1Change(index); }));
    const std::pair<QAbstractButton*, void (TCDForm::*)()> buttons[] = {
        {ui->BitBtn5, &TCDForm::BitBtn5Click},
        {ui->BitBtn2, &TCDForm::BitBtn2Click},
        {ui->BitBtn7, &TCDForm::BitBtn7Click},
        {ui->BitBtn1, &TCDForm::BitBtn1Click},
        {ui->BitBtn6, &TCDForm::BitBtn6Click},
        {ui->BitBtn8, &TCDForm::BitBtn8Click},
        {ui->BitBtn3, &TCDForm::BitBtn3Click},
        {ui->RadioButton1, &TCDForm::RadioButton1Click},
        {ui->RadioButton2, &TCDForm::RadioButton2Click},
    };
    for (const auto& [button, handler] : buttons)
        connect(button, &QAbstractButton::clicked, this,
                guarded([this, handler = handler](bool) { (this->*handler)(); }));
    const std::pair<QWidget*, void (TCDForm::*)(QChar&)> keys[] = {
        {ui->DBEdit1, &TCDForm::DBEdit1KeyPress},
        {ui->DBEdit5, &TCDForm::DBEdit5KeyPress},
        {ui->DBEdit2, &TCDForm::DBEdit2KeyPress},
        {ui->DBLookupComboBox1, &TCDForm::DBLookupComboBox1KeyPress},
        {ui->DBEdit4, &TCDForm::DBEdit4KeyPress},
        {ui->t_musica, &TCDForm::t_musicaKeyPress},
    };
    for (const auto& [control, handler] : keys)
        controls::setKeyPressHandler(
            control, guarded([this, handler = handler](QChar& key) { (this->*handler)(key); }));
    connect(qApp, &QApplication::focusChanged, this,
            [this](QWidget* old, QWidget* now) { focusChanged(old, now); });
}

void TCDForm::enable(std::initializer_list<QWidget*> controls, bool on) {
    for (QWidget* control : controls) control->setEnabled(on);
}

void TCDForm::paintEvent(QPaintEvent* event) {
    common::ChildForm::paintEvent(event);
    if (setUpDone_) return;
    setUpDone_ = true;
    // Right after the first paint rather than inside it: a box the set-up may show must not
    // open in the middle of painting.
    QTimer::singleShot(0, this, common::guarded([this] { FormPaint(); }));
}

// The set-up, once an opening; later repaints change nothing.
void TCDForm::FormPaint() {
    ui->PageControl1->setCurrentWidget(ui->TabSheet1);
    DataModule1->Artista->First();
    DataModule1->CD->SetIndexName(catalogue::index::ititulo);
    DataModule1->CD->First();
    ui->DBEdit1->setFocus();
    enable({ui->BitBtn1, ui->BitBtn7}, false);
    setUpRan_ = true;
    emit setUpRun();
}

void TCDForm::showCdPage() { ui->PageControl1->setCurrentWidget(ui->TabSheet1); }

void TCDForm::PageControl1Change(int index) {
    if (ui->PageControl1->widget(index) == ui->TabSheet2) {
        ui->t_musica->clear();
        ui->t_musica->setFocus();
    } else {
        ui->DBEdit1->setFocus();
    }
}

// A CD left pending by a further "Inserir" or by closing the window is stored only as "Gravar"
// stores it: with its artist and title, an edit carrying its title into its songs. Settling
// alone would store a new CD without them (its flag counts as a change), which "Apagar" then
// refuses to delete, and an edited title without the cascade, which parts the CD from its songs.
void TCDForm::storePendingCD() {
    tables::Table& cd = *DataModule1->CD;
    const bool inserted = cd.State() == TableState::Insert;
    const bool edited = cd.State() == TableState::Edit && editNoted_;
    // Anything else pending is not this window's; the table's own rule settles it.
    if (!inserted && !edited) return;
    DataModule1->CDSource->updateRecord();
    if (!cd.Modified() || (inserted && onlyTheFlag(cd)) || !CDPreenchido()) {
        cd.Cancel();
        editNoted_ = false;
        return;
    }
    cd.Post();
    editNoted_ = false;
    if (edited) songTitleCascade(cd.FieldByName(catalogue::cd::Titulo).AsString());
}

void TCDForm::BitBtn5Click() {
    storePendingCD();
    DataModule1->CD->Append();
    DataModule1->CD->FieldByName(catalogue::cd::Retirada).SetAsString(QStringLiteral("N"));
    ui->DBEdit1->setFocus();
    enable({ui->DBNavigator1, ui->BitBtn2, ui->BitBtn6}, false);
    enable({ui->BitBtn1, ui->BitBtn7}, true);
}

void TCDForm::BitBtn2Click() {
    tables::Table& cd = *DataModule1->CD;
    // Pressed again during the same edit, the values noted when it began stay: the songs are
    // still stored under them.
    if (!editNoted_ || cd.State() != TableState::Edit) {
        ArtistaAnteriorCD = cd.FieldByName(catalogue::cd::Artista).AsString();
        TituloAnteriorCD = cd.FieldByName(catalogue::cd::Titulo).AsString();
    }
    ui->DBEdit1->setFocus();
    cd.Edit();
    editNoted_ = cd.State() == TableState::Edit;
    enable({ui->DBNavigator1, ui->BitBtn5, ui->BitBtn6}, false);
    enable({ui->BitBtn1, ui->BitBtn7}, true);
}

void TCDForm::BitBtn1Click() {
    DataModule1->CD->Cancel();
    editNoted_ = false;
    enable({ui->DBNavigator1, ui->BitBtn2, ui->BitBtn5, ui->BitBtn6}, true);
    enable({ui->BitBtn7, ui->BitBtn1}, false);
}

void TCDForm::BitBtn7Click() {
    tables::Table& cd = *DataModule1->CD;
    enable({ui->DBNavigator1, ui->BitBtn2, ui->BitBtn5, ui->BitBtn6}, true);
    enable({ui->BitBtn7, ui->BitBtn1}, false);
    const bool noted = editNoted_;
    editNoted_ = false;
    if (!CDPreenchido()) {
        ui->DBEdit1->setFocus();
        cd.Cancel();
        return;
    }
    // Only the edit this window began carries its title: the noted values are that edit's.
    const bool edited = cd.State() == TableState::Edit && noted;
    try {
        cd.Post();
    } catch (...) {
        showStillPending(noted);
        throw;
    }
    const QString savedTitle = cd.FieldByName(catalogue::cd::Titulo).AsString();
    if (edited) songTitleCascade(savedTitle);
    ui->BitBtn5->setFocus();
}

// After a save the table refused: the buttons show the record still pending, so that it can be
// put right and saved again, or cancelled.
void TCDForm::showStillPending(bool noted) {
    tables::Table& cd = *DataModule1->CD;
    const bool editing = cd.State() == TableState::Edit;
    if (!editing && cd.State() != TableState::Insert) return;
    editNoted_ = editing && noted;
    enable({ui->DBNavigator1, ui->BitBtn6, editing ? ui->BitBtn5 : ui->BitBtn2}, false);
    enable({ui->BitBtn7, ui->BitBtn1}, true);
}

// Every song whose artist and title equal the CD's old ones under the A-to-Z fold takes the
// saved title. The stated loop walks imusica from its first record; the fast form visits only
// the songs iartistatitulo finds for the old pair and leaves Musica where the walk would.
void TCDForm::songTitleCascade(const QString& savedTitle) {
    cascade::rewrite(*DataModule1->Musica,
                     cascade::songsRetitled(ArtistaAnteriorCD, TituloAnteriorCD, savedTitle));
}

void TCDForm::BitBtn6Click() {
    if (!CDPreenchido()) {
        ui->DBEdit1->setFocus();
        return;
    }
    enable({ui->BitBtn2, ui->BitBtn5, ui->BitBtn7, ui->BitBtn1}, false);
    if (Confirma(QStringLiteral("Confirma exclusão?"))) DataModule1->CD->Delete();
    ui->DBEdit1->setFocus();
    enable({ui->BitBtn2, ui->BitBtn5}, true);
    enable({ui->BitBtn7, ui->BitBtn1}, false);
}

bool TCDForm::CDPreenchido() {
    tables::Table& cd = *DataModule1->CD;
    if (cd.FieldByName(catalogue::cd::Artista).AsString().isEmpty() ||
        cd.FieldByName(catalogue::cd::Titulo).AsString().isEmpty()) {
        Mensagem(QStringLiteral("Operação Inválida."));
        return false;
    }
    return true;
}

void TCDForm::DBEdit1KeyPress(QChar& key) { common::enterToNext(ui->DBEdit1, key); }
void TCDForm::DBEdit5KeyPress(QChar& key) { common::enterToNext(ui->DBEdit5, key); }
void TCDForm::DBEdit2KeyPress(QChar& key) { common::dateEnter(ui->DBEdit2, key); }
void TCDForm::DBLookupComboBox1KeyPress(QChar& key) {
    common::enterToNext(ui->DBLookupComboBox1, key);
}
void TCDForm::DBEdit4KeyPress(QChar& key) { common::enterToNext(ui->DBEdit4, key); }

void TCDForm::FormClose() {
    enableCommand();
    storePendingCD();
    for (tables::Table* table : {DataModule1->CD, DataModule1->Artista, DataModule1->Musica}) {
        table->SetKey();
        table->Post();
    }
}
