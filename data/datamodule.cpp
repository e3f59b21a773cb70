/*
 * Sets up the module every window shares: four table objects owned by the module, each configured
 * from its catalogue entry, with pointers to their fields and a data source for each. Construction
 * only configures; DataModuleCreate opens the tables. The index and search helpers find a table by
 * its catalogue name and act on it while it is open.
 */
#include "datamodule.h"

#include "catalogue.h"
#include "interruptedaction.h"

// The global through which the windows reach the module; it starts null.
TDataModule1* DataModule1 = nullptr;

TDataModule1::TDataModule1(QObject* parent) : QObject(parent) {
    setObjectName(QStringLiteral("DataModule1"));
    using namespace catalogue;
    Artista = makeTable(artista::table);
    CD = makeTable(cd::table);
    Retirada = makeTable(retirada::table);
    Musica = makeTable(musica::table);

    // These lookups depend on makeTable having already added every field of each catalogue entry.
    ArtistaArtista = &Artista->FieldByName(artista::Artista);
    CDTitulo = &CD->FieldByName(cd::Titulo);
    CDAquisicao = &CD->FieldByName(cd::Aquisicao);
    CDArtista = &CD->FieldByName(cd::Artista);
    CDEstilo = &CD->FieldByName(cd::Estilo);
    CDRetirada = &CD->FieldByName(cd::Retirada);
    CDNumero = &CD->FieldByName(cd::Numero);
    RetiradaData_Retirada = &Retirada->FieldByName(retirada::Data_Retirada);
    RetiradaResponsavel = &Retirada->FieldByName(retirada::Responsavel);
    RetiradaTelefone = &Retirada->FieldByName(retirada::Telefone);
    RetiradaData_Entrega = &Retirada->FieldByName(retirada::Data_Entrega);
    RetiradaTitulo = &Retirada->FieldByName(retirada::Titulo);
    RetiradaArtista = &Retirada->FieldByName(retirada::Artista);
    MusicaArtista = &Musica->FieldByName(musica::Artista);
    MusicaTitulo = &Musica->FieldByName(musica::Titulo);
    MusicaMusica = &Musica->FieldByName(musica::Musica);

    // The last argument turns automatic editing on for the Retirada and Musica sources only.
    ArtistaSource = makeSource(QStringLiteral("ArtistaSource"), Artista, false);
    CDSource = makeSource(QStringLiteral("CDSource"), CD, false);
    RetiradaSource = makeSource(QStringLiteral("RetiradaSource"), Retirada, true);
    MusicaSource = makeSource(QStringLiteral("MusicaSource"), Musica, true);
}

tables::Table* TDataModule1::makeTable(const QString& name) {
    // An unknown name throws std::out_of_range, which stops construction before any table object
    // is made for it.
    const catalogue::TableEntry& entry = catalogue::tableEntry(name);
    auto* table = new tables::Table(this);
    table->setObjectName(entry.name);
    table->SetTableName(entry.fileName);
    table->SetExclusive(true);
    for (const catalogue::FieldEntry& field : entry.fields)
        table->AddField(field.def, field.objectName);
    // The file is judged at open as the tables' tool judges it.
    table->SetOwnIndexes(catalogue::ownIndexes(entry.name));
    return table;
}

tables::DataSource* TDataModule1::makeSource(const QString& name, tables::Table* table,
                                             bool autoEdit) {
    auto* source = new tables::DataSource(this);
    source->setObjectName(name);
    source->SetDataSet(table);
    source->SetAutoEdit(autoEdit);
    return source;
}

// Matches case-insensitively against the object names makeTable set from the catalogue, and gives
// nullptr when nothing matches. The helpers below use the result directly, so they must be given
// catalogue table names.
tables::Table* TDataModule1::table(const QString& name) const {
    for (tables::Table* t : {Artista, CD, Retirada, Musica})
        if (t->objectName().compare(name, Qt::CaseInsensitive) == 0) return t;
    return nullptr;
}

void TDataModule1::addIndex(const catalogue::IndexEntry& index) {
    table(index.table)->AddIndex(index.name, index.fields, tables::IndexOption::CaseInsensitive);
}

void TDataModule1::addSearch(const catalogue::SearchEntry& search) {
    table(search.table)->AddSearch(search.fields);
}

bool TDataModule1::searchPresent(const catalogue::SearchEntry& search) const {
    return table(search.table)->SearchPresent(search.fields);
}

// Walks the indexes in rebuild order. With indexes 1 to 4 present and 5 missing, it returns
// inumero on CD.
std::optional<catalogue::IndexEntry> TDataModule1::firstMissingIndex() const {
    for (const catalogue::IndexEntry& index : catalogue::indexEntries())
        if (!table(index.table)->IndexPresent(index.name)) return index;
    return std::nullopt;
}

void TDataModule1::DataModuleCreate() {
    // An action a crash cut between the files is completed before any of them is used.
    interruptedaction::finish();
    // If one open throws, the tables after it stay closed.
    Artista->Open();
    CD->Open();
    Retirada->Open();
    Musica->Open();
}
