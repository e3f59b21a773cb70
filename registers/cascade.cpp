#include "cascade.h"

#include <QStringList>

#include "common/foldaz.h"
#include "data/catalogue.h"
#include "platform/tables/collation.h"
#include "platform/tables/table.h"

namespace cascade {

namespace {

bool matches(tables::Table& table, const std::vector<Match>& match) {
    for (const Match& m : match)
        if (!equalFoldedAZ(table.FieldByName(m.field).AsString(), m.value)) return false;
    return true;
}

// Still among the records the index finds for the old values (equal under its collation).
bool inGroup(tables::Table& table, const std::vector<Match>& match) {
    for (const Match& m : match)
        if (tables::compareText(table.FieldByName(m.field).AsString(), m.value) != 0) return false;
    return true;
}

// The records to change, noted while walking the index's group: a rewrite may move a record
// within that index, so the group is read whole first.
std::vector<tables::Table::Bookmark> matchingRecords(tables::Table& table, const Cascade& cascade) {
    std::vector<tables::Table::Bookmark> found;
    table.SetIndexName(cascade.keyIndex);
    QStringList keys;
    for (const Match& m : cascade.match) keys << m.value;
    if (!table.FindKey(keys)) return found;
    while (!table.Eof() && inGroup(table, cascade.match)) {
        if (matches(table, cascade.match)) found.push_back(*table.GetBookmark());
        table.Next();
    }
    return found;
}

// Where the walk ends: on its index, past the last record.
void endOfWalk(tables::Table& table, const QString& walkIndex) {
    table.SetIndexName(walkIndex);
    table.Last();
    table.Next();
}

}  // namespace

void rewriteByWalk(tables::Table& table, const Cascade& cascade) {
    table.SetIndexName(cascade.walkIndex);
    table.First();
    while (!table.Eof()) {
        if (matches(table, cascade.match)) {
            table.Edit();
            table.FieldByName(cascade.field).SetAsString(cascade.value);
        }
        table.Next();
    }
}

void deleteByWalk(tables::Table& table, const Cascade& cascade) {
    table.SetIndexName(cascade.walkIndex);
    table.First();
    while (!table.Eof()) {
        if (matches(table, cascade.match))
            table.Delete();
        else
            table.Next();
    }
}

void rewrite(tables::Table& table, const Cascade& cascade) {
    table.SetFieldOfRecords(matchingRecords(table, cascade), table.FieldByName(cascade.field),
                            cascade.value);
    endOfWalk(table, cascade.walkIndex);
}

void remove(tables::Table& table, const Cascade& cascade) {
    table.DeleteRecords(matchingRecords(table, cascade));
    endOfWalk(table, cascade.walkIndex);
}

// The artist field is named alike in the CD and the song tables.
Cascade artistRecords(const QString& walkIndex, const QString& name) {
    Cascade records;
    records.walkIndex = walkIndex;
    records.keyIndex = catalogue::index::iartista;
    records.match = {{catalogue::cd::Artista, name}};
    return records;
}

Cascade artistRenamed(const QString& walkIndex, const QString& oldName, const QString& newName) {
    Cascade renamed = artistRecords(walkIndex, oldName);
    renamed.field = catalogue::cd::Artista;
    renamed.value = newName;
    return renamed;
}

Cascade songsRetitled(const QString& oldArtist, const QString& oldTitle, const QString& newTitle) {
    return {catalogue::index::imusica,
            catalogue::index::iartistatitulo,
            {{catalogue::musica::Artista, oldArtist}, {catalogue::musica::Titulo, oldTitle}},
            catalogue::musica::Titulo,
            newTitle};
}

}  // namespace cascade
