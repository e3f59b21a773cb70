/*
 * Puts a table in a listing's order on its first record, and finds a listing by its print name.
 */
#include "listing.h"

#include "platform/tables/table.h"

namespace listings {

void Listing::rewind(tables::Table& table) const {
    if (!index.isEmpty()) table.SetIndexName(index);
    table.First();
}

const Listing* find(const QString& name) {
    for (const Listing* listing : {&cds, &loans, &songs})
        if (name == listing->name) return listing;
    return nullptr;
}

}  // namespace listings
