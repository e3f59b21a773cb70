#pragma once

#include <QString>

#include "data/catalogue.h"
#include "platform/reporting/reportdesign.h"
#include "reports/listings/listingdesigns.h"

namespace tables {
class Table;
}

// The three listings, each described once: the preview window and `sonorelo-tables print` make
// their pages from the same design, file and order, so that the two cannot differ.
namespace listings {

struct Listing {
    catalogue::Name name;   // as `sonorelo-tables print` takes it, e.g. "cd"
    catalogue::Name file;   // the table file it lists
    catalogue::Name index;  // the order it lists the records in; empty for the table's own order
    reporting::ReportDesign (*design)();

    // The report's before-print step: puts `table`, on the listing's file, in the listing's
    // order and on its first record.
    void rewind(tables::Table& table) const;
};

// All CDs, by artist.
inline constexpr Listing cds{catalogue::listing::cd, catalogue::cd::file,
                             catalogue::index::iartista, &listingdesigns::cds};
// All current loans, in the loan table's order of the moment.
inline constexpr Listing loans{
    catalogue::listing::retiradas, catalogue::retirada::file, {}, &listingdesigns::loans};
// All songs, by artist.
inline constexpr Listing songs{catalogue::listing::musicas, catalogue::musica::file,
                               catalogue::index::iartista, &listingdesigns::songs};

// The listing `sonorelo-tables print` calls `name`; null when there is none.
const Listing* find(const QString& name);

}  // namespace listings
