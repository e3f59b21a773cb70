/*
 * Builds the catalogue's tables, indexes and search entries once each, as function-local statics,
 * from the header's constant names, and answers lookups by table name. A field entry pairs a field
 * definition with the data module's object name, made by joining the table's name and the field's.
 * An index entry keeps its fields as one lower-case ";"-joined string, which ownIndexes splits
 * again. Every lookup here compares names without regard to case.
 */
#include "catalogue.h"

#include <QStringList>
#include <initializer_list>
#include <stdexcept>

namespace catalogue {

namespace {

// The object name is the table name followed by the field name: "CD" and "Titulo" give "CDTitulo".
// A text field has a width and no edit mask.
FieldEntry text(Name table, Name name, int width) {
    return {{name, tables::FieldType::Text, width, {}}, QString(table) + name};
}

// A date field has width 0 and the shared date mask.
FieldEntry date(Name table, Name name) {
    return {{name, tables::FieldType::Date, 0, kDateMask}, QString(table) + name};
}

// The field names are lower-cased and joined with ";", so {cd::Artista, cd::Titulo} gives
// "artista;titulo".
IndexEntry secondary(int order, Name table, Name name, std::initializer_list<Name> fields) {
    QStringList keys;
    for (Name field : fields) keys << QString(field).toLower();
    return {order, table, name, keys.join(QLatin1Char(';'))};
}

}  // namespace

std::vector<tables::FieldDef> TableEntry::fieldDefs() const {
    std::vector<tables::FieldDef> defs;
    for (const FieldEntry& field : fields) defs.push_back(field.def);
    return defs;
}

// The column names and field definitions are added in the same order as the entry's fields.
tables::FileExpectation TableEntry::expectation() const {
    tables::FileExpectation expected{name, {}, {}};
    for (const FieldEntry& field : fields) {
        expected.columns << field.def.name;
        expected.fields.push_back(field.def);
    }
    return expected;
}

// Matching is case-insensitive, so "cd" finds CD's four indexes, orders 2 to 5. SkipEmptyParts
// keeps an empty fields string from giving an empty column name.
std::vector<tables::IndexExpectation> ownIndexes(const QString& table) {
    std::vector<tables::IndexExpectation> own;
    for (const IndexEntry& index : indexEntries())
        if (index.table.compare(table, Qt::CaseInsensitive) == 0)
            own.push_back({index.name, index.fields.split(QLatin1Char(';'), Qt::SkipEmptyParts)});
    return own;
}

const std::vector<TableEntry>& tableEntries() {
    static const std::vector<TableEntry> entries = {
        {artista::table, artista::file, {text(artista::table, artista::Artista, 40)}},
        {cd::table,
         cd::file,
         {text(cd::table, cd::Titulo, 40), date(cd::table, cd::Aquisicao),
          text(cd::table, cd::Artista, 40), text(cd::table, cd::Estilo, 20),
          text(cd::table, cd::Retirada, 1), text(cd::table, cd::Numero, 3)}},
        {retirada::table,
         retirada::file,
         {date(retirada::table, retirada::Data_Retirada),
          text(retirada::table, retirada::Responsavel, 40),
          text(retirada::table, retirada::Telefone, 15),
          date(retirada::table, retirada::Data_Entrega),
          text(retirada::table, retirada::Titulo, 40),
          text(retirada::table, retirada::Artista, 40)}},
        {musica::table,
         musica::file,
         {text(musica::table, musica::Artista, 40), text(musica::table, musica::Titulo, 40),
          text(musica::table, musica::Musica, 40)}},
    };
    return entries;
}

// Returns the first entry whose name matches. A name outside the catalogue throws
// std::out_of_range instead of returning an entry.
const TableEntry& tableEntry(const QString& name) {
    for (const TableEntry& entry : tableEntries())
        if (entry.name.compare(name, Qt::CaseInsensitive) == 0) return entry;
    throw std::out_of_range("no such table in the catalogue");
}

const std::vector<IndexEntry>& indexEntries() {
    using namespace index;
    // The order numbers follow the list, 1 to 14. iartista appears on four tables, so an index is
    // known only by its table and name together.
    static const std::vector<IndexEntry> entries = {
        secondary(1, artista::table, iartista, {artista::Artista}),
        secondary(2, cd::table, iartista, {cd::Artista}),
        secondary(3, cd::table, iartista_titulo, {cd::Artista, cd::Titulo}),
        secondary(4, cd::table, ititulo, {cd::Titulo}),
        secondary(5, cd::table, inumero, {cd::Numero}),
        secondary(6, musica::table, iartistatitulo, {musica::Artista, musica::Titulo}),
        secondary(7, musica::table, iartistatitulomusica,
                  {musica::Artista, musica::Titulo, musica::Musica}),
        secondary(8, musica::table, imusica, {musica::Musica}),
        secondary(9, musica::table, iartista, {musica::Artista}),
        secondary(10, retirada::table, iartista, {retirada::Artista}),
        secondary(11, retirada::table, idata_entrega, {retirada::Data_Entrega}),
        secondary(12, retirada::table, idata_retirada, {retirada::Data_Retirada}),
        secondary(13, retirada::table, iresponsavel, {retirada::Responsavel}),
        secondary(14, retirada::table, ititulo, {retirada::Titulo}),
    };
    return entries;
}

const std::vector<SearchEntry>& searchEntries() {
    // Unlike the index entries' fields, these field names keep their case.
    static const std::vector<SearchEntry> entries = {
        {QString(cd::table), {QString(cd::Artista), QString(cd::Titulo)}},
        {QString(musica::table), {QString(musica::Musica)}},
    };
    return entries;
}

}  // namespace catalogue
