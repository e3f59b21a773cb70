#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>

namespace tables {

class Connection;

// The search structure of a table file: a full-text index of trigrams (SQLite's FTS5) over the
// search form of some text columns (case and accents folded, see searchText), kept in the file
// beside the table. The file itself keeps it in step: three triggers write the search form of
// every record inserted, changed or deleted, in the same statement and so in the same
// transaction. The index reads the records back through a view that gives each one's search
// form, which lets FTS5 rebuild it and check it against the records.
//
// For a table T the objects are the view "T_busca_texto", the index "T_busca" (with FTS5's own
// tables "T_busca_data", "T_busca_idx" and "T_busca_config") and the triggers "T_busca_inclui",
// "T_busca_apaga" and "T_busca_altera". Their SQL is made here and only here, so that the file
// check recognises them as the program's own by comparing it.
namespace search {

QString indexName(const QString& table);

// Each object's CREATE statement, in the order they are made, in the schema named (an attached
// file; SQLite keeps the statement without it) or in the file itself.
QStringList createStatements(const QString& table, const QStringList& columns,
                             const QString& schema = {});
// Drops every object of the structure that is there, in the schema named (an attached file) or
// in the file itself.
QStringList dropStatements(const QString& table, const QString& schema = {});
// The statement that fills the index from the records.
QString rebuildStatement(const QString& table, const QString& schema = {});

// Whether `name` is an object of the search structure of `table` (the view, the index, FTS5's own
// tables, the triggers).
bool isStructureObject(const QString& table, const QString& name);

// What the schema rows (type, name, sql of sqlite_master) hold of the structure of `table`: the
// columns it covers when every object is there exactly as createStatements makes it; nothing when
// there is no structure or any object of it is missing or differs.
std::optional<QStringList> coveredColumns(const QString& table,
                                          const std::vector<QStringList>& schemaRows);
std::optional<QStringList> coveredColumns(const Connection& db, const QString& table);

// What finds the records containing `folded` (a search form without the end mark, two
// characters or more): an FTS5 query, and, where that query only narrows the records down, the
// text each must then be checked to contain. Nothing to run when nothing can match.
// - Two characters: every trigram of the index that begins with them (the end mark makes one of
//   the last two characters of each text), read from its vocabulary.
// - Three characters: that trigram.
// - Up to six characters: the phrase of its trigrams.
// - More: the records holding every trigram of a cover of the text (every third one and the
//   last), each then checked for the whole text; a phrase would read the positions of every
//   trigram, the common ones included.
struct Query {
    QString match;
    QString contains;  // empty when every record the query finds contains the text
    bool empty() const { return match.isEmpty(); }
};
Query textQuery(const Connection& db, const QString& table, const QString& folded);

// How many entries of the index (a trigram at a place in a record) disagree with the records:
// the index is built afresh from the records in a private temporary table and the two are
// compared entry by entry, both ways; 0 when the index says exactly what the records say.
// Reads only; raises when there is no structure or the index cannot be read.
std::int64_t disagreements(const Connection& db, const QString& table);

}  // namespace search
}  // namespace tables
