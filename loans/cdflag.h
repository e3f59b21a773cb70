#pragma once

#include <QString>

// The lent flag of the CD a loan names: CD.Retirada is "S" while the CD is lent, "N" while it is
// in the collection. A loan names its CD by artist and title alone, so the flag goes to the
// first CD of that pair in the artist-and-title order; with none, the user is told and no CD
// changes. The CD table is left on that order, on the CD found.
namespace cdflag {

void setLentFlag(const QString& artist, const QString& title, const QString& flag);

}  // namespace cdflag
