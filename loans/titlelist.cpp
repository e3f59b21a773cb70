#include "titlelist.h"

#include <algorithm>
#include <vector>

#include "data/catalogue.h"
#include "platform/tables/collation.h"
#include "platform/tables/table.h"

namespace titlelist {

namespace {

QString text(tables::Table& cd, catalogue::Name field) { return cd.FieldByName(field).AsString(); }

bool available(tables::Table& cd, const QString& artist) {
    return text(cd, catalogue::cd::Retirada) == QLatin1String("N") &&
           text(cd, catalogue::cd::Artista) == artist;
}

}  // namespace

QStringList availableTitlesByWalk(tables::Table& cd, const QString& walkIndex,
                                  const QString& artist) {
    QStringList titles;
    cd.SetIndexName(walkIndex);
    cd.First();
    const int count = cd.RecordCount();
    for (int i = 0; i < count; ++i) {
        if (available(cd, artist)) titles << text(cd, catalogue::cd::Titulo);
        cd.Next();
    }
    return titles;
}

QStringList availableTitles(tables::Table& cd, const QString& walkIndex, const QString& artist) {
    struct Found {
        QString title;
        tables::Table::Bookmark record;
    };
    std::vector<Found> found;
    cd.SetIndexName(catalogue::index::iartista);
    if (cd.FindKey({artist})) {
        for (; !cd.Eof() && tables::compareText(text(cd, catalogue::cd::Artista), artist) == 0;
             cd.Next())
            if (available(cd, artist))
                found.push_back({text(cd, catalogue::cd::Titulo), *cd.GetBookmark()});
    }
    // Every record found has the same artist, so both walk orders come down to the title, and
    // records of equal keys follow one another in the order they were stored.
    std::sort(found.begin(), found.end(), [](const Found& a, const Found& b) {
        const int order = tables::compareText(a.title, b.title);
        return order != 0 ? order < 0 : a.record < b.record;
    });
    // The walk's end: First, then a Next for each record; the last one leaves the table past its
    // end, on its last record (and still at its beginning when it has only one).
    cd.SetIndexName(walkIndex);
    cd.First();
    const int count = cd.RecordCount();
    if (count > 1) cd.Last();
    if (count > 0) cd.Next();
    QStringList titles;
    titles.reserve(qsizetype(found.size()));
    for (const Found& f : found) titles << f.title;
    return titles;
}

}  // namespace titlelist
