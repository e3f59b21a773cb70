/*
 * The artist register's handlers bind the name edit and navigator to the table Artista and keep
 * the buttons in step with a three-state machine. "Inserir" appends a record and "Editar" notes
 * the name the record had before editing. "Gravar" posts the record; when an existing artist's
 * name has changed, it then rewrites that name in the CD and song tables. "Apagar" deletes the
 * artist, then its CDs and songs, all matched by the name noted in ArtistaAnterior, which must be
 * set before either cascade runs.
 */
#include "artistaform.h"

#include "common/dialogs.h"
#include "common/entrykeys.h"
#include "common/errorreport.h"
#include "data/catalogue.h"
#include "data/datamodule.h"
#include "platform/controls/keypress.h"
#include "platform/tables/table.h"
#include "registers/cascade.h"
#include "ui_artistaform.h"

namespace {

// The current Artista record's name. It serves the empty check, the name noted before an edit or
// delete, and the name just saved.
QString artistName() {
    return DataModule1->Artista->FieldByName(catalogue::artista::Artista).AsString();
}

}  // namespace

TArtistaForm::TArtistaForm(QWidget* parent)
    : common::ChildForm(parent), ui(std::make_unique<Ui::TArtistaForm>()) {
    ui->setupUi(this);
    ui->DBEdit1->setDataSource(DataModule1->ArtistaSource);
    ui->DBEdit1->setDataField(catalogue::artista::Artista);
    ui->DBNavigator1->setDataSource(DataModule1->ArtistaSource);

    using common::guarded;
    connect(ui->BitBtn5, &QPushButton::clicked, this, guarded([this](bool) { BitBtn5Click(); }));
    connect(ui->BitBtn2, &QPushButton::clicked, this, guarded([this](bool) { BitBtn2Click(); }));
    connect(ui->BitBtn7, &QPushButton::clicked, this, guarded([this](bool) { BitBtn7Click(); }));
    connect(ui->BitBtn1, &QPushButton::clicked, this, guarded([this](bool) { BitBtn1Click(); }));
    connect(ui->BitBtn6, &QPushButton::clicked, this, guarded([this](bool) { BitBtn6Click(); }));
    controls::setKeyPressHandler(
        ui->DBEdit1, guarded([this](QChar& key) { DBEdit1KeyPress(ui->DBEdit1, key); }));
}

TArtistaForm::~TArtistaForm() = default;

// The navigator, "Inserir", "Editar", "Apagar", "Gravar" and "Cancela" as each state has them.
void TArtistaForm::enterState(State state) {
    state_ = state;
    const bool browsing = state == State::Browsing;
    ui->DBNavigator1->setEnabled(browsing);
    // "Inserir" stays on while inserting and "Editar" while editing, so either can be pressed
    // again. Each is off in the other's state.
    ui->BitBtn5->setEnabled(state != State::Editing);
    ui->BitBtn2->setEnabled(state != State::Inserting);
    ui->BitBtn6->setEnabled(browsing);
    ui->BitBtn7->setEnabled(!browsing);
    ui->BitBtn1->setEnabled(!browsing);
}

void TArtistaForm::FormShow() {
    DataModule1->Artista->SetIndexName(catalogue::index::iartista);
    DataModule1->Artista->First();
    // Only "Gravar" and "Cancela" are turned off here, as Browsing has them. The other buttons are
    // left as they are.
    ui->BitBtn1->setEnabled(false);
    ui->BitBtn7->setEnabled(false);
}

void TArtistaForm::FormClose() {
    enableCommand();
    DataModule1->Artista->SetKey();
    DataModule1->Artista->Post();
}

void TArtistaForm::BitBtn5Click() {
    DataModule1->Artista->Append();
    ui->DBEdit1->setFocus();
    enterState(State::Inserting);
}

void TArtistaForm::BitBtn2Click() {
    // Pressed again during an edit it keeps the name the record had when the edit began, which
    // the save renames the CDs and songs from.
    if (state_ != State::Editing) ArtistaAnterior = artistName();
    DataModule1->Artista->Edit();
    ui->DBEdit1->setFocus();
    enterState(State::Editing);
}

void TArtistaForm::BitBtn7Click() {
    // Noted before enterState resets state_ to Browsing: the insert test and a refused post both
    // need the state the save began in.
    const State saving = state_;
    enterState(State::Browsing);
    // An empty name cancels the pending record, and the window stays browsing.
    if (!ArtistaPreenchido()) {
        ui->DBEdit1->setFocus();
        DataModule1->Artista->Cancel();
        return;
    }
    // Opened with "Inserir", or a new record that "Editar" began on an empty table.
    const bool inserted =
        saving == State::Inserting || DataModule1->Artista->State() == tables::TableState::Insert;
    // If the post throws, the exception leaves this method and the cascade below never runs.
    postKeepingTheEntry(saving);
    const QString saved = artistName();
    ui->BitBtn5->setFocus();
    // A new artist has no CDs or songs to rename. The comparison is case-sensitive: editing
    // "Queen" to "QUEEN" still runs the cascade.
    if (inserted) return;
    if (saved == ArtistaAnterior) return;
    renameCascade(saved);
}

void TArtistaForm::BitBtn1Click() {
    DataModule1->Artista->Cancel();
    ui->DBEdit1->setFocus();
    enterState(State::Browsing);
}

void TArtistaForm::BitBtn6Click() {
    if (!ArtistaPreenchido()) {
        ui->DBEdit1->setFocus();
        return;
    }
    // Noted before the delete, because the current record's name is what deleteCascade matches.
    ArtistaAnterior = artistName();
    for (QWidget* button : {ui->BitBtn2, ui->BitBtn5, ui->BitBtn7, ui->BitBtn1})
        button->setEnabled(false);
    if (Confirma(QStringLiteral("Confirma exclusão?"))) {
        DataModule1->Artista->Delete();
        deleteCascade();
    }
    ui->DBEdit1->setFocus();
    enterState(State::Browsing);
}

void TArtistaForm::DBEdit1KeyPress(QWidget* sender, QChar& key) {
    common::enterToNext(sender, key);
}

bool TArtistaForm::ArtistaPreenchido() {
    if (!artistName().isEmpty()) return true;
    Mensagem(QStringLiteral("Operação Inválida"));
    return false;
}

// A post the table refuses leaves the record pending with what was typed; the window goes back
// to inserting or editing it, so that it is saved again or cancelled rather than left behind
// buttons that say it is saved.
void TArtistaForm::postKeepingTheEntry(State saving) {
    try {
        DataModule1->Artista->Post();
    } catch (...) {
        // The table's state after the failure decides whether anything is still pending.
        const tables::TableState left = DataModule1->Artista->State();
        if (left == tables::TableState::Insert || left == tables::TableState::Edit) {
            // The window's own state wins. Only when it was Browsing does the table's state
            // choose: Insert gives Inserting, Edit gives Editing.
            enterState(saving != State::Browsing            ? saving
                       : left == tables::TableState::Insert ? State::Inserting
                                                            : State::Editing);
            ui->DBEdit1->setFocus();
        }
        // Rethrown so that BitBtn7Click stops before the rename cascade.
        throw;
    }
}

void TArtistaForm::renameCascade(const QString& savedName) {
    // CDs are walked in ititulo order and songs in imusica order; both are found through their
    // artist index and given the saved name.
    cascade::rewrite(*DataModule1->CD,
                     cascade::artistRenamed(catalogue::index::ititulo, ArtistaAnterior, savedName));
    cascade::rewrite(*DataModule1->Musica,
                     cascade::artistRenamed(catalogue::index::imusica, ArtistaAnterior, savedName));
}

void TArtistaForm::deleteCascade() {
    cascade::remove(*DataModule1->CD,
                    cascade::artistRecords(catalogue::index::ititulo, ArtistaAnterior));
    cascade::remove(*DataModule1->Musica,
                    cascade::artistRecords(catalogue::index::imusica, ArtistaAnterior));
}
