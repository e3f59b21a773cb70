#pragma once

#include <QString>
#include <QStringList>

namespace tables {
class Table;
}

// The checkout's list of titles: the titles of the CDs of one artist (exact text, letter case
// included) whose lent flag is exactly "N", in the order of the CD table's index `walkIndex`.
//
// The window's loop walks the whole CD table, RecordCount records, on `walkIndex`: on 100,000
// CDs that is most of a tenth of a second a pick. Exact equality implies equality under the
// indexes' letter-case-insensitive collation, so every CD the loop lists is among those that the
// artist index finds for the name. The fast form reads just those, orders the titles as the walk
// meets them (by title under the collation, records of equal titles in the engine's order, which
// is the order they were stored), and leaves the table as the walk leaves it: on `walkIndex`, on
// its last record, past its end.
namespace titlelist {

// The loop as the window states it: First, then RecordCount times test and Next.
QStringList availableTitlesByWalk(tables::Table& cd, const QString& walkIndex,
                                  const QString& artist);

// The same list and the same final position, through the artist index.
QStringList availableTitles(tables::Table& cd, const QString& walkIndex, const QString& artist);

}  // namespace titlelist
