#include "table.h"
#include "tableerror.h"

namespace tables {

std::uint64_t Table::FileGeneration() const { return file_ ? file_->generation() : 0; }

void Table::AddSearch(const QStringList&) {
    throw TableError(QStringLiteral("search: not built yet"));
}
bool Table::SearchPresent(const QStringList&) const { return false; }
Table::TextMatches Table::FindText(const QString&, int) {
    throw TableError(QStringLiteral("search: not built yet"));
}

}  // namespace tables
