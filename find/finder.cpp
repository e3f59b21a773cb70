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
    Found found;
    if (text.trimmed().size() < kShortest) return found;

    tables::Table::TextMatches cds = cds_->FindText(text, kShown);
    const int room = kShown - int(std::min<size_t>(cds.records.size(), kShown));
    tables::Table::TextMatches songs = songs_->FindText(text, room);
    cds.records.resize(std::min<size_t>(cds.records.size(), kShown));
    songs.records.resize(std::min<size_t>(songs.records.size(), size_t(room)));

    found.total = cds.total + songs.total;
    found.lines.reserve(cds.records.size() + songs.records.size());
    for (tables::Table::Bookmark record : cds.records) found.lines.push_back(cdLine(record));
    for (tables::Table::Bookmark record : songs.records) found.lines.push_back(songLine(record));
    return found;
}

bool Finder::stale() const {
    return cds_->FileGeneration() != cdGeneration_ || songs_->FileGeneration() != songGeneration_;
}

}  // namespace localizar
