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

    // Sets each CD's `existing` (and `lacking`): against the collection, and against the CDs
    // before it. A CD there with all its songs, or earlier in the list, is no longer chosen.
    void markExisting(std::vector<CdProposal>& cds);

    // Why a chosen CD cannot be imported as it stands (no artist, no title, a date that is no
    // date, a number too long), naming the CD and the field; or nothing.
    QString problemOf(const CdProposal& cd) const;

    struct Outcome {
        int artists = 0;
        int cds = 0;
        int songs = 0;
        int completed = 0;    // CDs already there that received the songs they lacked
        QStringList skipped;  // one sentence per CD not imported, and why
    };
    // Imports the chosen CDs, in order. A CD already there receives the proposed songs it does
    // not have (compared by name, letters A to Z in either case taken as equal, a name proposed
    // twice counting twice), after its own, which stay as they are. Raises a TableError when a
    // write or a commit fails, after taking back what this import had written.
    Outcome run(const std::vector<CdProposal>& cds);

  private:
    struct StoredCd {
        QString artist;  // as the collection spells them
        QString title;
        QStringList songs;  // in the file's order
    };
    std::optional<StoredCd> storedCd(const QString& artist, const QString& title);
    std::optional<QString> storedArtist(const QString& artist);
    static QStringList lackingSongs(const StoredCd& stored, const QStringList& proposed);
    QString nextFreeNumber(std::set<int>& used, int& highest);

    std::unique_ptr<tables::Table> artista_;
    std::unique_ptr<tables::Table> cd_;
    std::unique_ptr<tables::Table> musica_;
};

}  // namespace musicimport
