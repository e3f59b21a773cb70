// sonorelo-soakcheck DIR JOURNAL
//
// The checking half of the crash soak (bench/soak.sh): after the soak child has been killed,
// reads the four table files of DIR read-only, with SQLite and the program's collation, and
// compares them with what the child's journal says they must hold:
//   - after every committed action, each record it saved is there once, with the journalled
//     values, and each record it deleted is gone; a record the journal does not account for
//     is there neither;
//   - the action in flight at the kill may have reached a file or not, but all of it or
//     nothing in each file: its records in one file are all as before it or all as after it;
//   - once the index creation is committed, the fourteen indexes are there.
// Prints one line, "K L T": the records checked, the records lost (missing, with other values,
// duplicated, undeleted, or not accounted for, plus any committed index missing), and 1 when
// the action in flight was found committed in some of its files and not in others (each file
// is atomic on its own; the four files are not committed as one), else 0. Each loss is
// described on standard error.
// Exits 0 when the files and the journal could be read and the files pass SQLite's integrity
// check, 1 when not, 2 on a usage error.

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QStringList>
#include <cstdio>
#include <map>
#include <optional>
#include <set>

#include "data/catalogue.h"
#include "platform/tables/collation.h"
#include "platform/tables/connection.h"
#include "platform/tables/searchstructure.h"
#include "platform/tables/tableerror.h"
#include "platform/tables/tablefile.h"
#include "soakjournal.h"

namespace {

using Values = std::vector<QString>;

void report(const QString& line) { std::fprintf(stderr, "%s\n", line.toUtf8().constData()); }

// What a record is, as far as the journal knows: its last values and whether it is there.
struct Known {
    Values values;
    bool live = true;
};
using State = std::map<QString, Known>;  // by the child's record id

// Stored values that no journalled value can equal: a NULL where text belongs, and an empty
// text where a date belongs (an empty date is NULL).
const QString kNullText = QStringLiteral("\u0001NULL");
const QString kEmptyTextDate = QStringLiteral("\u0001''");

struct FileContents {
    std::map<QString, std::vector<Values>> rows;  // by the value of the identity field
    std::set<QString> indexes;                    // lower case, "name(col,col)"
};

QString indexKey(const QString& name, const QStringList& columns) {
    return (name + QLatin1Char('(') + columns.join(QLatin1Char(',')) + QLatin1Char(')')).toLower();
}

// Reads one table file; nothing when it cannot be read or fails the integrity check.
std::optional<FileContents> readFile(const QDir& dir, const catalogue::TableEntry& table) {
    const QString path = tables::findTableFile(dir, table.fileName);
    const int identity = soak::identityColumn(table);
    FileContents contents;
    try {
        const tables::Connection db(QFile::encodeName(path), path,
                                    tables::Connection::Mode::ReadOnly);
        tables::Statement integrity = db.prepare(QStringLiteral("PRAGMA integrity_check"));
        while (integrity.step()) {
            if (integrity.columnString(0) != QLatin1String("ok")) {
                report(
                    QStringLiteral("%1: integrity check: %2").arg(path, integrity.columnString(0)));
                return std::nullopt;
            }
        }

        // The search structure, where it is there (a kill before its first commit leaves none,
        // which the program's start-up rebuilds), says exactly what the records say.
        for (const catalogue::SearchEntry& search : catalogue::searchEntries()) {
            if (search.table != table.name) continue;
            const std::int64_t differ = tables::search::disagreements(db, table.name);
            if (differ > 0) {
                report(QStringLiteral("%1: the search structure disagrees with the records in %2 "
                                      "entries")
                           .arg(path)
                           .arg(differ));
                return std::nullopt;
            }
        }

        QStringList columns;
        for (const catalogue::FieldEntry& field : table.fields)
            columns << tables::quotedIdentifier(field.def.name);
        tables::Statement select =
            db.prepare(QStringLiteral("SELECT ") + columns.join(QStringLiteral(", ")) +
                       QStringLiteral(" FROM ") + tables::quotedIdentifier(table.name));
        while (select.step()) {
            Values values;
            for (size_t i = 0; i < table.fields.size(); ++i) {
                const bool date = table.fields[i].def.type == tables::FieldType::Date;
                const QString text = select.columnString(int(i));
                if (select.columnIsNull(int(i)))
                    values.push_back(date ? QString() : kNullText);
                else
                    values.push_back(date && text.isEmpty() ? kEmptyTextDate : text);
            }
            contents.rows[values[size_t(identity)]].push_back(values);
        }

        tables::Statement indexes = db.prepare(QStringLiteral(
            "SELECT il.name, group_concat(ii.name, ',') FROM pragma_index_list(?1) AS il, "
            "pragma_index_info(il.name) AS ii WHERE il.origin = 'c' GROUP BY il.name"));
        indexes.bindText(1, table.name);
        while (indexes.step())
            contents.indexes.insert(
                indexKey(indexes.columnString(0), indexes.columnString(1).split(QLatin1Char(','))));
    } catch (const tables::TableError& error) {
        report(error.message());
        return std::nullopt;
    }
    return contents;
}

QString describe(const Values& values) {
    QStringList shown;
    for (const QString& value : values) shown << QLatin1Char('\'') + value + QLatin1Char('\'');
    return shown.join(QStringLiteral(", "));
}

// The records of one table that differ from the state, each described.
QStringList differences(const catalogue::TableEntry& table, const State& state,
                        const FileContents& file) {
    const size_t identity = size_t(soak::identityColumn(table));
    QStringList found;
    std::set<QString> accounted;
    for (const auto& [id, known] : state) {
        const QString key = known.values[identity];
        accounted.insert(key);
        const auto it = file.rows.find(key);
        const size_t copies = it == file.rows.end() ? 0 : it->second.size();
        const QString who = QStringLiteral("%1 %2 (%3)").arg(table.name, id, key);
        if (!known.live) {
            if (copies > 0) found << who + QStringLiteral(": deleted, but still there");
        } else if (copies == 0) {
            found << who + QStringLiteral(": missing");
        } else if (copies > 1) {
            found << who + QStringLiteral(": there %1 times").arg(copies);
        } else if (it->second.front() != known.values) {
            found << who + QStringLiteral(": holds %1 instead of %2")
                               .arg(describe(it->second.front()), describe(known.values));
        }
    }
    for (const auto& [key, rows] : file.rows)
        if (!accounted.count(key))
            for (const Values& row : rows)
                found << table.name +
                             QStringLiteral(": a record the journal does not account for: ") +
                             describe(row);
    return found;
}

void apply(std::map<QString, State>& states, const soak::Intent& intent) {
    for (const soak::Change& change : intent.changes) {
        Known& known = states[change.table][change.id];
        if (change.values)
            known = {*change.values, true};
        else
            known.live = false;  // keeps its last values, by which its record is recognised
    }
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: sonorelo-soakcheck DIR JOURNAL\n");
        return 2;
    }
    const QDir dir(QString::fromLocal8Bit(argv[1]));
    const soak::Journal journal = soak::readJournal(QString::fromLocal8Bit(argv[2]));
    if (!journal.error.isEmpty()) {
        report(QStringLiteral("the journal: ") + journal.error);
        return 1;
    }

    std::map<QString, State> before;
    for (const soak::Intent& intent : journal.committed) apply(before, intent);
    std::map<QString, State> after = before;
    std::set<QString> inFlightTables;
    if (journal.inFlight) {
        apply(after, *journal.inFlight);
        for (const soak::Change& change : journal.inFlight->changes)
            inFlightTables.insert(change.table);
    }
    const bool indexesCommitted = !journal.committed.empty();

    long checked = 0, lost = 0;
    bool readable = true;
    QStringList reached, missed;  // the files the action in flight is wholly in, wholly not in
    for (const catalogue::TableEntry& table : catalogue::tableEntries()) {
        const std::optional<FileContents> file = readFile(dir, table);
        if (!file) {
            readable = false;
            continue;
        }
        const QStringList asBefore = differences(table, before[table.name], *file);
        QStringList found = asBefore;
        const State* state = &before[table.name];
        if (inFlightTables.count(table.name)) {
            const QStringList asAfter = differences(table, after[table.name], *file);
            const bool isBefore = asBefore.isEmpty(), isAfter = asAfter.isEmpty();
            if (isAfter && !isBefore) reached << table.fileName;
            if (isBefore && !isAfter) missed << table.fileName;
            const bool closerAfter = asAfter.size() < asBefore.size();
            if (closerAfter) {
                found = asAfter;
                state = &after[table.name];
            }
            if (!isBefore && !isAfter)
                report(QStringLiteral("%1: the action in flight (%2) is neither wholly there nor "
                                      "wholly absent; as against the state %3 it:")
                           .arg(table.name, journal.inFlight->what,
                                closerAfter ? QStringLiteral("after") : QStringLiteral("before")));
        }
        checked += long(state->size());
        lost += found.size();
        for (const QString& line : found) report(line);

        if (indexesCommitted) {
            for (const catalogue::IndexEntry& index : catalogue::indexEntries()) {
                if (index.table != table.name) continue;
                if (!file->indexes.count(
                        indexKey(index.name, index.fields.split(QLatin1Char(';'))))) {
                    report(QStringLiteral(
                               "%1: index %2 (%3) missing though its creation was committed")
                               .arg(table.name, index.name, index.fields));
                    ++lost;
                }
            }
        }
    }
    const bool torn = !reached.isEmpty() && !missed.isEmpty();
    if (torn)
        report(QStringLiteral("torn: %1: committed in %2, not in %3")
                   .arg(journal.inFlight->what, reached.join(QStringLiteral(", ")),
                        missed.join(QStringLiteral(", "))));
    std::printf("%ld %ld %d\n", checked, lost, torn ? 1 : 0);
    return readable ? 0 : 1;
}
