#pragma once

#include <QLatin1StringView>
#include <QString>
#include <QStringList>
#include <vector>

#include "platform/tables/fielddef.h"
#include "platform/tables/filecheck.h"

// The catalogue: the four tables, their files and fields, the fourteen secondary indexes and the
// three listings, each name written once. The names are constants, so that a misspelt one fails
// to compile; the tables and indexes below are built from the same constants. The table-files
// tool, the data module, the windows, the index rebuild and the start-up check all read it.
namespace catalogue {

using Name = QLatin1StringView;

// Each table: its object and SQL name, its file in the collection folder, its fields.
namespace artista {
inline constexpr Name table{"Artista"};
inline constexpr Name file{"Artista.DB"};
inline constexpr Name Artista{"Artista"};
}  // namespace artista

namespace cd {
inline constexpr Name table{"CD"};
inline constexpr Name file{"CD.db"};
inline constexpr Name Titulo{"Titulo"};
inline constexpr Name Aquisicao{"Aquisicao"};
inline constexpr Name Artista{"Artista"};
inline constexpr Name Estilo{"Estilo"};
inline constexpr Name Retirada{"Retirada"};
inline constexpr Name Numero{"Numero"};
}  // namespace cd

namespace retirada {
inline constexpr Name table{"Retirada"};
inline constexpr Name file{"Retirada.DB"};
inline constexpr Name Data_Retirada{"Data_Retirada"};
inline constexpr Name Responsavel{"Responsavel"};
inline constexpr Name Telefone{"Telefone"};
inline constexpr Name Data_Entrega{"Data_Entrega"};
inline constexpr Name Titulo{"Titulo"};
inline constexpr Name Artista{"Artista"};
}  // namespace retirada

namespace musica {
inline constexpr Name table{"Musica"};
inline constexpr Name file{"Musica.db"};
inline constexpr Name Artista{"Artista"};
inline constexpr Name Titulo{"Titulo"};
inline constexpr Name Musica{"Musica"};
}  // namespace musica

// The secondary indexes by name; several tables have one of the same name (iartista).
namespace index {
inline constexpr Name iartista{"iartista"};
inline constexpr Name iartista_titulo{"iartista_titulo"};
inline constexpr Name ititulo{"ititulo"};
inline constexpr Name inumero{"inumero"};
inline constexpr Name iartistatitulo{"iartistatitulo"};
inline constexpr Name iartistatitulomusica{"iartistatitulomusica"};
inline constexpr Name imusica{"imusica"};
inline constexpr Name idata_entrega{"idata_entrega"};
inline constexpr Name idata_retirada{"idata_retirada"};
inline constexpr Name iresponsavel{"iresponsavel"};
}  // namespace index

// The listings, by the names `sonorelo-tables print` takes.
namespace listing {
inline constexpr Name cd{"cd"};
inline constexpr Name retiradas{"retiradas"};
inline constexpr Name musicas{"musicas"};
}  // namespace listing

struct FieldEntry {
    tables::FieldDef def;
    QString objectName;  // the data module's persistent field, e.g. "CDTitulo"
};

struct TableEntry {
    QString name;      // table object and SQL table, e.g. "CD"
    QString fileName;  // e.g. "CD.db"
    std::vector<FieldEntry> fields;
    std::vector<tables::FieldDef> fieldDefs() const;
    // What the file must hold for the program to use it: the table and its fields' columns.
    tables::FileExpectation expectation() const;
};

struct IndexEntry {
    int order;       // the order in which the rebuild creates them, 1 to 14
    QString table;   // e.g. "Musica"
    QString name;    // e.g. "iartistatitulo"
    QString fields;  // ";"-separated, lower case, e.g. "artista;titulo"
};

// The fields whose text "Localizar" finds, per table, as the search structure covers them.
struct SearchEntry {
    QString table;       // e.g. "CD"
    QStringList fields;  // e.g. {"Artista", "Titulo"}
};

// The edit mask of the three date fields.
inline const QString kDateMask = QStringLiteral("!99/99/00;1;_");

// In the order the data module opens them: Artista, CD, Retirada, Musica.
const std::vector<TableEntry>& tableEntries();
const TableEntry& tableEntry(const QString& name);

// In rebuild order.
const std::vector<IndexEntry>& indexEntries();
// The indexes the program makes on `table` ("CD"), as the file inspection judges them.
std::vector<tables::IndexExpectation> ownIndexes(const QString& table);

// The tables with a search structure: CD (artist, title) and Musica (the song).
const std::vector<SearchEntry>& searchEntries();

}  // namespace catalogue
