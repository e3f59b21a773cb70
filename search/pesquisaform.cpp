/*
 * Searches the collection by artist, CD title or song name, as the checked radio button picks, and
 * lists the matching records in the grid below a heading row. Ok resets the grid, then one search
 * sets the headings, puts a data-module table on an index, finds the first key and walks forward
 * with listMatches, writing cells with putCells. The searches change the index and current record
 * of the shared data-module tables.
 */
#include "pesquisaform.h"

#include "common/dialogs.h"
#include "common/entrykeys.h"
#include "common/errorreport.h"
#include "common/foldaz.h"
#include "data/catalogue.h"
#include "data/datamodule.h"
#include "platform/controls/keypress.h"
#include "platform/tables/table.h"
#include "ui_pesquisaform.h"

namespace {

QString text(tables::Table& table, catalogue::Name field) {
    return table.FieldByName(field).AsString();
}

}  // namespace

TPesquisaform::TPesquisaform(QWidget* parent)
    : common::ChildForm(parent), ui(std::make_unique<Ui::TPesquisaform>()) {
    ui->setupUi(this);
    using common::guarded;
    connect(ui->chk1, &QRadioButton::clicked, this, guarded([this](bool) { chk1Click(); }));
    connect(ui->chk2, &QRadioButton::clicked, this, guarded([this](bool) { chk2Click(); }));
    connect(ui->chk3, &QRadioButton::clicked, this, guarded([this](bool) { chk3Click(); }));
    connect(ui->BitBtn1, &QPushButton::clicked, this, guarded([this](bool) { BitBtn1Click(); }));
    controls::setKeyPressHandler(ui->texto, guarded([this](QChar& key) { textoKeyPress(key); }));
}

TPesquisaform::~TPesquisaform() = default;

// Column count comes from the widths; headings go into row 0, one a column, from the left.
void TPesquisaform::setColumns(const QStringList& headings, std::initializer_list<int> widths) {
    ui->dbg->setColumnCount(int(widths.size()));
    int column = 0;
    for (int width : widths) ui->dbg->setColumnWidth(column++, width);
    for (column = 0; column < headings.size(); ++column)
        ui->dbg->setCell(column, 0, headings[column]);
}

void TPesquisaform::FormShow() {
    ui->texto->setFocus();
    // Row 0 is the fixed heading row and row 1 the first, empty result row.
    ui->dbg->setRowCount(2);
    ui->dbg->setFixedRows(1);
    ui->dbg->setFixedColor(Qt::white);
    setColumns({QStringLiteral("Artista"), QStringLiteral("Título"), QStringLiteral("Emprestado"),
                QStringLiteral("No.")},
               {130, 130, 30, 30});
}

void TPesquisaform::FormClose() { enableCommand(); }

void TPesquisaform::chk1Click() { ui->texto->setFocus(); }
void TPesquisaform::chk2Click() { ui->texto->setFocus(); }
void TPesquisaform::chk3Click() { ui->texto->setFocus(); }

void TPesquisaform::textoKeyPress(QChar& key) { common::enterToNext(ui->texto, key); }

// Shrinking the grid to one row drops every result of the previous search; growing it back to two
// gives one blank result row.
void TPesquisaform::BitBtn1Click() {
    // The grid as it opened: the heading row and one empty result row.
    ui->dbg->setRowCount(1);
    ui->dbg->setRowCount(2);
    ui->dbg->setFixedRows(1);
    ui->dbg->setFixedColor(Qt::white);
    const QString searched = ui->texto->text();
    // Only the checked radio button picks the search; with none checked the grid is just cleared.
    if (ui->chk1->isChecked())
        searchArtist(searched);
    else if (ui->chk2->isChecked())
        searchTitle(searched);
    else if (ui->chk3->isChecked())
        searchSong(searched);
}

void TPesquisaform::notFound() {
    Mensagem(QStringLiteral("Não Encontrado"));
    ui->texto->setFocus();
}

// The index stays set on the table, so the Next calls that follow walk the records in that index's
// order.
bool TPesquisaform::findFirst(tables::Table& table, catalogue::Name index, const QString& text) {
    table.SetIndexName(index);
    return table.FindKey({text});
}

void TPesquisaform::listMatches(tables::Table& table, catalogue::Name field,
                                const QString& searched, const std::function<void(int row)>& fill) {
    const auto matches = [&] { return equalFoldedAZ(text(table, field), searched); };
    for (int row = 1; !table.Eof() && matches(); ++row) {
        fill(row);
        table.Next();
        // A row is added only when the next record also matches, so no empty row trails the list:
        // for three matches rows 1 to 3 are filled and the count goes from 2 to 4.
        if (!table.Eof() && matches()) ui->dbg->setRowCount(ui->dbg->rowCount() + 1);
    }
}

void TPesquisaform::putCells(int row, int column, tables::Table& table,
                             std::initializer_list<catalogue::Name> fields) {
    // The column advances once a field, so the fields fill adjacent cells left to right.
    for (catalogue::Name field : fields) ui->dbg->setCell(column++, row, text(table, field));
}

void TPesquisaform::searchArtist(const QString& searched) {
    setColumns({QStringLiteral("Artista"), QStringLiteral("Título"), QStringLiteral("Emprest"),
                QStringLiteral("No.")},
               {130, 130, 30, 30});
    using namespace catalogue;
    tables::Table& artists = *DataModule1->Artista;
    if (!findFirst(artists, index::iartista, searched)) return notFound();
    // The artist name as the Artista table spells it goes in column 0 of row 1; the CDs then fill
    // columns 1 to 3.
    ui->dbg->setCell(0, 1, text(artists, artista::Artista));
    tables::Table& cd = *DataModule1->CD;
    // An artist with no CD leaves only that name in the grid, with no message.
    if (!findFirst(cd, index::iartista, searched)) return;
    listMatches(cd, cd::Artista, searched, [&](int row) {
        putCells(row, 1, cd, {cd::Titulo, cd::Retirada, cd::Numero});
    });
}

void TPesquisaform::searchTitle(const QString& searched) {
    setColumns({QStringLiteral("Título"), QStringLiteral("Artista"), QStringLiteral("Emprest"),
                QStringLiteral("No.")},
               {130, 130, 30, 30});
    using namespace catalogue;
    tables::Table& cd = *DataModule1->CD;
    if (!findFirst(cd, index::ititulo, searched)) return notFound();
    listMatches(cd, cd::Titulo, searched, [&](int row) {
        putCells(row, 0, cd, {cd::Titulo, cd::Artista, cd::Retirada, cd::Numero});
    });
}

void TPesquisaform::searchSong(const QString& searched) {
    setColumns({QStringLiteral("Música"), QStringLiteral("Título"), QStringLiteral("Artista"),
                QStringLiteral("No.")},
               {130, 130, 35, 35});
    using namespace catalogue;
    tables::Table& songs = *DataModule1->Musica;
    tables::Table& cd = *DataModule1->CD;
    songs.SetIndexName(index::imusica);
    // The CD index is set before the walk so that each song's artist and title, a two-part key,
    // can find its CD.
    cd.SetIndexName(index::iartista_titulo);
    if (!songs.FindKey({searched})) return notFound();
    listMatches(songs, musica::Musica, searched, [&](int row) {
        putCells(row, 0, songs, {musica::Musica, musica::Titulo, musica::Artista});
        // Looking the CD up moves the CD table's current record; when no CD matches, the number
        // cell stays empty.
        if (cd.FindKey({text(songs, musica::Artista), text(songs, musica::Titulo)}))
            putCells(row, 3, cd, {cd::Numero});
    });
}
