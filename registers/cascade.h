#pragma once

#include <QString>
#include <vector>

namespace tables {
class Table;
}

// The cascades of the register windows: the records of a table whose names equal old ones
// under the A-to-Z fold are given a new value, or deleted.
//
// The windows' loops walk the whole table in an order whose index does not hold the compared
// fields, so that rewriting never moves a record within the walk: on 1,200,000 songs that is
// more than a second a cascade. Equality under the A-to-Z fold implies equality under the
// indexes' letter-case-insensitive collation, so every record a cascade changes is among those
// that an index on the compared fields finds for the old values. The fast forms visit just
// those, apply the same fold test to each, and leave the table as the walk leaves it: on the
// walk's index, past its last record, with the same records changed or deleted.
namespace cascade {

struct Match {
    QString field;  // compared under the A-to-Z fold
    QString value;  // the old value
};

// What the walk compares and, for a rewrite, what it writes.
struct Cascade {
    QString walkIndex;         // the index the loop walks, e.g. "ititulo"
    QString keyIndex;          // an index whose first keys are the matched fields, in order
    std::vector<Match> match;  // every one must fold-equal
    QString field;             // the field rewritten (empty for a delete)
    QString value;             // its new value
};

// The cascades the register windows run, here so that whatever runs them runs the same ones:
// the CDs or songs of an artist, walked in `walkIndex` order (which holds no artist, so
// rewriting one never moves it in the walk) and found through the table's artist index,
// deleted or given a new artist; the songs of a CD, walked in imusica order and found through
// iartistatitulo, given a new title.
Cascade artistRecords(const QString& walkIndex, const QString& name);
Cascade artistRenamed(const QString& walkIndex, const QString& oldName, const QString& newName);
Cascade songsRetitled(const QString& oldArtist, const QString& oldTitle, const QString& newTitle);

// The loops as the windows state them: First, then to the end, rewriting (Edit, set, moving on
// posts) or deleting (the record that takes a deleted one's place is examined next).
void rewriteByWalk(tables::Table& table, const Cascade& cascade);
void deleteByWalk(tables::Table& table, const Cascade& cascade);

// The same results through `keyIndex`.
void rewrite(tables::Table& table, const Cascade& cascade);
void remove(tables::Table& table, const Cascade& cascade);

}  // namespace cascade
