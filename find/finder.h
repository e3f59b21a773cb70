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
    bool counting = false;    // the total is still being counted (Finder::countMore)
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

    // The lines at once, and the total when each file has fewer matches than the lines kept;
    // otherwise the total is counted in parts by countMore.
    Found find(const QString& text);
    // Counts one more part of the total of the last `find`, a short step that a window takes
    // between keystrokes; false when the total is complete.
    bool countMore();
    bool counting() const { return !counting_.empty(); }
    int total() const { return total_; }
    // Whether the CD or song file was written since the last `find`: what it found may be stale.
    bool stale() const;

  private:
    Line cdLine(tables::Table::Bookmark record);
    Line songLine(tables::Table::Bookmark record);
    QString cdText(const QString& field) const;

    // A file whose matches are still being counted, from bookmark `next` to `last`.
    struct Counting {
        tables::Table* table;
        tables::Table::Bookmark next;
        tables::Table::Bookmark last;
    };

    std::unique_ptr<tables::Table> cds_;
    std::unique_ptr<tables::Table> songs_;
    std::uint64_t cdGeneration_ = 0;
    std::uint64_t songGeneration_ = 0;
    QString text_;
    int total_ = 0;
    std::vector<Counting> counting_;
};

}  // namespace localizar
