#pragma once

#include <QByteArray>
#include <QString>
#include <optional>
#include <vector>

#include "data/catalogue.h"

// The journal of the crash soak: what the soak child has done to the four tables, written so
// that a checker can tell, after the child has been killed, what the files must hold.
//
// One line of compact JSON per entry, each written with one write() and then fsync()ed:
//   {"intent":N,"what":"…","changes":[{"table":"CD","id":"c12","values":[…]},
//                                     {"table":"Musica","id":"m3","deleted":true}, …]}
//       written before action N touches the files: the state of every record it will touch
//       once it is done (values in the catalogue's field order, dates as YYYY-MM-DD, "" for an
//       empty date);
//   {"committed":N}
//       written once the event loop has waited after action N, i.e. once it is committed.
// Action 0 creates the fourteen indexes and changes no record. A last line without its
// newline is a write the kill cut short and is ignored.
namespace soak {

// The field of each table that tells its records apart: the soak child makes its value unique
// among all the records it ever makes in that table (a token at the end of the text), and no
// action changes it except an artist's rename, which gives the artist a fresh unique name.
int identityColumn(const catalogue::TableEntry& table);

struct Change {
    QString table;
    QString id;
    std::optional<std::vector<QString>> values;  // none: the record is deleted
};

struct Intent {
    int number = 0;
    QString what;
    std::vector<Change> changes;
};

QByteArray intentLine(const Intent& intent);
QByteArray committedLine(int number);

// Appends lines to the journal, each durable before append() returns.
class JournalWriter {
  public:
    explicit JournalWriter(const QString& path);
    ~JournalWriter();
    JournalWriter(const JournalWriter&) = delete;
    JournalWriter& operator=(const JournalWriter&) = delete;
    void append(const QByteArray& line);

  private:
    int fd_ = -1;
    QString path_;
};

// The journal as read back: the actions that were committed, in order, and the one that had
// begun and was not yet known to be committed when the child died.
struct Journal {
    std::vector<Intent> committed;
    std::optional<Intent> inFlight;
    QString error;  // the journal itself does not make sense
};

Journal readJournal(const QString& path);

}  // namespace soak
