#pragma once

#include <QByteArray>
#include <QString>

struct sqlite3;

namespace tables {

// The name under which the Portuguese, letter-case-insensitive order is known to SQLite.
inline constexpr const char* kCollationName = "PTBR";

// Compares two UTF-8 texts in Portuguese order, ignoring letter case but not accents
// ("a" = "A", "e" < "é" < "f"). Returns <0, 0 or >0.
int compareText(const char* a, int lengthA, const char* b, int lengthB);
int compareText(const QString& a, const QString& b);

// The version of the collator behind the collation; stamped into each table file so that
// indexes built under another version are known to be stale.
QString collatorVersion();

// The SQL function that gives a text's search form with its end mark (see sonorelo_search_text),
// which the search structure's view and triggers call.
inline constexpr const char* kSearchFunctionName = "sonorelo_busca";

// A text's search form, without the end mark: letter case and accents ignored ("JOÃO" → "joao").
QString searchText(const QString& text);

// Registers the collation and the search function on a connection; every connection the engine
// opens gets them.
void registerCollation(sqlite3* db);

}  // namespace tables
