#pragma once

#include <QString>
#include <QStringList>
#include <memory>
#include <optional>
#include <set>
#include <vector>

#include "platform/tables/table.h"
#include "proposal.h"

// Adds the proposed CDs to the collection: the artist when new, the CD (not lent, with the
// number typed or the next free one), its songs in track order. One import is one action: the
// three files it writes are each committed once, and when any write or commit fails the files
// are left as they were before it.
namespace musicimport {

class CollectionImport {
  public:
    // Opens its own table objects on the collection's Artista, CD and Musica files in the
    // working folder: joining the program's connections when it has them open, holding the
    // files exclusively otherwise (the command-line tool).
    explicit CollectionImport(bool exclusive);
    ~CollectionImport();
    CollectionImport(const CollectionImport&) = delete;
    CollectionImport& operator=(const CollectionImport&) = delete;

    // Sets each CD's `existing`: against the collection, and against the CDs before it.
    void markExisting(std::vector<CdProposal>& cds);

    // Why a chosen CD cannot be imported as it stands (no artist, no title, a date that is no
    // date, a number too long), naming the CD and the field; or nothing.
    QString problemOf(const CdProposal& cd) const;

    struct Outcome {
        int artists = 0;
        int cds = 0;
        int songs = 0;
        QStringList skipped;  // one sentence per CD not imported, and why
    };
    // Imports the chosen CDs, in order. Raises a TableError when a write or a commit fails,
    // after taking back what this import had written.
    Outcome run(const std::vector<CdProposal>& cds);

  private:
    struct StoredCd {
        QString artist;  // as the collection spells them
        QString title;
        bool hasSongs = false;
    };
    std::optional<StoredCd> storedCd(const QString& artist, const QString& title);
    std::optional<QString> storedArtist(const QString& artist);
    QString nextFreeNumber(std::set<int>& used, int& highest);

    std::unique_ptr<tables::Table> artista_;
    std::unique_ptr<tables::Table> cd_;
    std::unique_ptr<tables::Table> musica_;
};

}  // namespace musicimport
