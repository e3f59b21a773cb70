#pragma once

#include <QString>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "platform/tables/table.h"

namespace localizar {

// One line of what was found: a CD whose artist or title holds the text, or a song that holds
// it, with the CD it is on.
struct Line {
    QString artista;
    QString titulo;
    QString numero;                             // empty when a song's CD is not in the collection
    QString retirada;                           // the CD's lent flag
    QString musica;                             // empty for a CD found by its artist or title
    std::optional<tables::Table::Bookmark> cd;  // none when a song's CD is not there
};

struct Found {
    std::vector<Line> lines;  // the CDs found first, then the songs, each in the file's order
    int total = 0;            // how many there are in all, beyond the lines kept
};

// The query behind "Localizar": the CDs whose artist or title contains a text, then the songs
// that contain it, ignoring letter case and accents, through the files' search structure. It
// reads through table objects of its own, so the data module's tables (the register's cursor
// among them) never move.
class Finder {
  public:
    // The lines kept; the total counts every match.
    static constexpr int kShown = 200;
    // The fewest characters a text needs to be looked for.
    static constexpr int kShortest = 2;

    // Opens its table objects on the collection's CD and song files.
    Finder();
    ~Finder();

    Found find(const QString& text);
    // Whether the CD or song file was written since the last `find`: what it found may be stale.
    bool stale() const;

  private:
    Line cdLine(tables::Table::Bookmark record);
    Line songLine(tables::Table::Bookmark record);
    QString cdText(const QString& field) const;

    std::unique_ptr<tables::Table> cds_;
    std::unique_ptr<tables::Table> songs_;
    std::uint64_t cdGeneration_ = 0;
    std::uint64_t songGeneration_ = 0;
};

}  // namespace localizar
