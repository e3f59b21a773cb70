#include "finder.h"

#include <algorithm>

#include "data/catalogue.h"

namespace localizar {

namespace {

// A reading table object on one of the collection's files; not exclusive, so it joins the
// connection the data module's tables hold.
std::unique_ptr<tables::Table> reader(const QString& table) {
    auto reading = std::make_unique<tables::Table>();
    reading->SetTableName(catalogue::tableEntry(table).fileName);
    reading->SetExclusive(false);
    reading->Open();
    return reading;
}

}  // namespace

Finder::Finder() : cds_(reader(catalogue::cd::table)), songs_(reader(catalogue::musica::table)) {
    // A song's CD is found by its artist and title.
    cds_->SetIndexName(catalogue::index::iartista_titulo);
}

Finder::~Finder() = default;

QString Finder::cdText(const QString& field) const { return cds_->FieldByName(field).AsString(); }

Line Finder::cdLine(tables::Table::Bookmark record) {
    using namespace catalogue;
    Line line;
    if (!cds_->GotoBookmark(record)) return line;
    line.artista = cdText(cd::Artista);
    line.titulo = cdText(cd::Titulo);
    line.numero = cdText(cd::Numero);
    line.retirada = cdText(cd::Retirada);
    line.cd = record;
    return line;
}

Line Finder::songLine(tables::Table::Bookmark record) {
    using namespace catalogue;
    Line line;
    if (!songs_->GotoBookmark(record)) return line;
    line.artista = songs_->FieldByName(musica::Artista).AsString();
    line.titulo = songs_->FieldByName(musica::Titulo).AsString();
    line.musica = songs_->FieldByName(musica::Musica).AsString();
    if (cds_->FindKey({line.artista, line.titulo})) {
        line.numero = cdText(cd::Numero);
        line.retirada = cdText(cd::Retirada);
        line.cd = cds_->GetBookmark();
    }
    return line;
}

Found Finder::find(const QString& text) {
    cdGeneration_ = cds_->FileGeneration();
    songGeneration_ = songs_->FileGeneration();
    text_ = text;
    total_ = 0;
    counting_.clear();
    Found found;
    if (text.trimmed().size() < kShortest) return found;

    // Each file's first matches, uncounted: a file with fewer than the lines kept has them all;
    // a common text's matches in a large file are counted afterwards, in parts.
    tables::Table::TextMatches cds = cds_->FindText(text, kShown, false);
    tables::Table::TextMatches songs = songs_->FindText(text, kShown, false);
    for (auto [table, matches] : {std::pair{cds_.get(), &cds}, std::pair{songs_.get(), &songs}}) {
        if (int(matches->records.size()) < kShown)
            total_ += int(matches->records.size());
        else
            counting_.push_back({table, 0, table->LastBookmark()});
    }
    const size_t room = size_t(kShown) - std::min(cds.records.size(), size_t(kShown));
    cds.records.resize(std::min(cds.records.size(), size_t(kShown)));
    songs.records.resize(std::min(songs.records.size(), room));

    found.lines.reserve(cds.records.size() + songs.records.size());
    for (tables::Table::Bookmark record : cds.records) found.lines.push_back(cdLine(record));
    for (tables::Table::Bookmark record : songs.records) found.lines.push_back(songLine(record));
    found.total = total_;
    found.counting = counting();
    return found;
}

bool Finder::countMore() {
    // A part of 100,000 bookmarks: a few milliseconds for a common text in the song file.
    constexpr tables::Table::Bookmark kPart = 100000;
    if (counting_.empty()) return false;
    Counting& part = counting_.front();
    const tables::Table::Bookmark to = std::min(part.next + kPart - 1, part.last);
    total_ += part.table->CountText(text_, part.next, to);
    part.next = to + 1;
    if (part.next > part.last) counting_.erase(counting_.begin());
    return counting();
}

bool Finder::stale() const {
    return cds_->FileGeneration() != cdGeneration_ || songs_->FileGeneration() != songGeneration_;
}

}  // namespace localizar
