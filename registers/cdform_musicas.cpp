// The page "Músicas" of the CD register: the songs of the current CD.
#include <QListWidget>
#include <algorithm>

#include "cdform.h"
#include "common/dialogs.h"
#include "common/entrykeys.h"
#include "common/errorreport.h"
#include "data/catalogue.h"
#include "data/datamodule.h"
#include "platform/tables/collation.h"
#include "ui_cdform.h"

// The page's set-up runs when the focus comes into the page from another control of this
// window; the focus coming back to the window from another window does not count.
void TCDForm::focusChanged(QWidget*, QWidget* now) {
    if (!now || !isAncestorOf(now)) return;
    const bool entered = ui->TabSheet2->isAncestorOf(now) &&
                         !(lastFocus_ && ui->TabSheet2->isAncestorOf(lastFocus_));
    lastFocus_ = now;
    if (entered) common::runGuarded([this] { TabSheet2Enter(); });
}

void TCDForm::fillSongList() {
    tables::Table& cd = *DataModule1->CD;
    tables::Table& musica = *DataModule1->Musica;
    ui->ListBox1->clear();
    ui->t_artista->setText(cd.FieldByName(catalogue::cd::Artista).AsString());
    ui->t_titulo->setText(cd.FieldByName(catalogue::cd::Titulo).AsString());
    musica.SetIndexName(catalogue::index::iartistatitulo);
    if (musica.FindKey({ui->t_artista->text(), ui->t_titulo->text()})) {
        // The search ignores letter case; the listing stops at the first record that differs
        // from the CD in it.
        while (!musica.Eof() &&
               musica.FieldByName(catalogue::musica::Artista).AsString() == ui->t_artista->text() &&
               musica.FieldByName(catalogue::musica::Titulo).AsString() == ui->t_titulo->text()) {
            addSongLine(musica.FieldByName(catalogue::musica::Musica).AsString());
            musica.Next();
        }
    }
    focusSongField();
}

void TCDForm::TabSheet2Enter() { fillSongList(); }

void TCDForm::t_musicaKeyPress(QChar& key) { common::enterToNext(ui->t_musica, key); }

void TCDForm::BitBtn8Click() {
    const std::pair<QLineEdit*, const char*> checks[] = {
        {ui->t_musica, "Campo MÚSICA deve estar preenchido"},
        {ui->t_artista, "Campo ARTISTA deve estar preenchido"},
        {ui->t_titulo, "Campo TÍTULO deve estar preenchido"},
    };
    for (const auto& [box, message] : checks) {
        if (box->text().isEmpty()) {
            Mensagem(QString::fromUtf8(message));
            focusSongField();
            return;
        }
    }
    tables::Table& musica = *DataModule1->Musica;
    musica.Append();
    musica.FieldByName(catalogue::musica::Artista).SetAsString(ui->t_artista->text());
    musica.FieldByName(catalogue::musica::Titulo).SetAsString(ui->t_titulo->text());
    musica.FieldByName(catalogue::musica::Musica).SetAsString(ui->t_musica->text());
    musica.Post();
    addSongLine(ui->t_musica->text());
    focusSongField();
}

void TCDForm::BitBtn3Click() {
    DataModule1->Musica->SetIndexName(catalogue::index::iartistatitulomusica);
    const QList<QListWidgetItem*> selected = ui->ListBox1->selectedItems();
    if (!selected.isEmpty() && findListedSong(selected.first()->text())) {
        DataModule1->Musica->Delete();
        delete selected.first();
    }
    focusSongField();
}

// Makes current the record a line of the list stands for: its CD's artist and title and its
// song exactly, letter case included. The index matches ignoring case, and a record of another
// CD whose names differ only in case may come first.
bool TCDForm::findListedSong(const QString& song) {
    tables::Table& musica = *DataModule1->Musica;
    const QStringList key = {ui->t_artista->text(), ui->t_titulo->text(), song};
    if (!musica.FindKey(key)) return false;
    const catalogue::Name fields[] = {catalogue::musica::Artista, catalogue::musica::Titulo,
                                      catalogue::musica::Musica};
    for (; !musica.Eof(); musica.Next()) {
        bool exact = true;
        for (int i = 0; i < 3; ++i) {
            const QString value = musica.FieldByName(fields[i]).AsString();
            if (tables::compareText(value, key[i]) != 0) return false;  // past the index's group
            exact = exact && value == key[i];
        }
        if (exact) return true;
    }
    return false;
}

void TCDForm::RadioButton1Click() {
    alphabetical_ = false;
    fillSongList();
}

void TCDForm::RadioButton2Click() {
    alphabetical_ = true;
    sortSongLines();
    focusSongField();
}

// A line goes at the end, or while "Alfabética" is chosen after every line that does not sort
// after it, in the order of the indexes.
void TCDForm::addSongLine(const QString& song) {
    int row = ui->ListBox1->count();
    if (alphabetical_)
        while (row > 0 && tables::compareText(ui->ListBox1->item(row - 1)->text(), song) > 0) --row;
    ui->ListBox1->insertItem(row, song);
}

void TCDForm::sortSongLines() {
    QStringList lines;
    for (int row = 0; row < ui->ListBox1->count(); ++row) lines << ui->ListBox1->item(row)->text();
    std::stable_sort(lines.begin(), lines.end(), [](const QString& a, const QString& b) {
        return tables::compareText(a, b) < 0;
    });
    ui->ListBox1->clear();
    ui->ListBox1->addItems(lines);
}

// The song field takes the focus with its whole text selected, so that the next name typed
// replaces it.
void TCDForm::focusSongField() {
    ui->t_musica->setFocus();
    ui->t_musica->selectAll();
}
