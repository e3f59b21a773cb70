#pragma once

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "filecheck.h"

// The record of one action that changes several table files. The files commit one after
// another; a crash between two commits would leave some of them with the action and the others
// without. So before the first commit the action's writes, file by file, are put on the disk in
// one record beside the files, and once every file has committed the record goes. A record found
// there means a crash came in between: the files that do not hold the action get its writes, and
// then every file holds it.
//
// Each file's stamp counts its commits, and the action's commit marks each file with the action's
// own number (SQLite's user version of the file); the record notes each file's identity and
// count before the action and the action's number, so that a file holding the action (one commit
// more, its number) is told from one without it (the count before), and a record that does not
// belong to these files is refused, never replayed.
namespace tables {
class Connection;
}

namespace tables::actionrecord {

// The record's name, beside the table files.
inline constexpr char kFileName[] = "sonorelo.acao";

struct Part {
    QByteArray fileName;  // as the folder spells it
    QString fileId;       // the file's stamp
    std::int64_t commitsBefore = 0;
    std::string writes;  // WriteLog::bytes()
};

struct Record {
    std::uint32_t number = 0;  // the action's own, never 0
    std::vector<Part> parts;
};

// A new action's number.
std::uint32_t newNumber();
// Marks the file of `db`, in its open transaction, as holding the action `number`.
void mark(const Connection& db, std::uint32_t number);

// Raises TableError saying what is wrong ("está cortado") when the bytes are not a whole record.
Record decode(const QByteArray& bytes);

// A file's part of an action being recorded: its writes handed over in pieces (a write log's
// readInto), `size` bytes in all.
struct Outgoing {
    QByteArray fileName;
    QString fileId;
    std::int64_t commitsBefore = 0;
    std::uint64_t size = 0;
    std::function<bool(const std::function<void(const char* data, size_t size)>& sink)> writes;
};

QByteArray pathIn(const QByteArray& folder);
// The record in `folder`; raises TableError saying what is wrong with it.
Record read(const QByteArray& folder);
bool present(const QByteArray& folder);
// Puts the record on the disk under its name, whole or not at all, its writes streamed from
// their logs; raises TableError in the user's words.
void write(const QByteArray& folder, std::uint32_t number, const std::vector<Outgoing>& parts);
void write(const QByteArray& folder, const Record& record);
// Removes it; the files hold the whole action by then, so a removal a crash undoes only means
// that the next start finds every file holding it already.
void remove(const QByteArray& folder);

// What a record found in a folder says of each file, without changing anything.
enum class FileState { HoldsIt, LacksIt };
struct Found {
    Record record;
    std::vector<FileState> states;  // one per part
};

// What the start will do with a record that examine() found sound, in the user's words: which
// files it completes.
QString notice(const Found& found);
// The part of `found` that the file named `fileName` lacks, or null.
const Part* lacking(const Found& found, const QByteArray& fileName);

// What each file of the collection must be; nothing when the name is no table file of it.
using Expectations = std::function<std::optional<FileExpectation>(const QByteArray& fileName)>;

// Reads the record in `folder` and the files it names (each inspected first, as the program
// inspects a file before it opens it), and tells which hold the action. Raises TableError in
// the user's words, naming the record, when it is damaged, names files that are not there or
// not of this collection, or does not match what a file holds. `readFile` gives the path to read
// a file at (a private copy, say); by default the file in the folder.
Found examine(const QByteArray& folder, const Expectations& expectations,
              const std::function<QByteArray(const QByteArray& fileName)>& readFile = {});

// Finishes the action a record in `folder` describes: the files that lack it get its writes,
// each in one transaction, and the record goes. Holds every file exclusively meanwhile (a file
// in use elsewhere is refused as such). Nothing when there is no record. Raises TableError in
// the user's words, and writes nothing, when examine() refuses the record.
void finish(const QByteArray& folder, const Expectations& expectations);

// Applies the writes a file lacks to the file at `path` (a private copy of it, say), in one
// transaction.
void applyTo(const QByteArray& path, const QString& label, std::uint32_t number, const Part& part);

}  // namespace tables::actionrecord
