// The checks of one table file (see checkTableFile).
#include "tablecheck.h"

#include <QFile>
#include <QRegularExpression>
#include <map>
#include <memory>

#include "platform/files/filehold.h"
#include "platform/tables/collation.h"
#include "platform/tables/connection.h"
#include "platform/tables/filecheck.h"
#include "platform/tables/logfiles.h"
#include "platform/tables/schemacheck.h"
#include "platform/tables/searchstructure.h"
#include "platform/tables/tableerror.h"
#include "platform/tables/tablefile.h"
#include "rulescheck.h"
#include "scratchcopy.h"
#include "tablefiles.h"

namespace collection {

namespace {

// Enough of a list of errors (of the integrity check, of records breaking the table's rules)
// to see what is wrong without flooding the terminal.
constexpr int kErrorLinesShown = 5;

// What the integrity check found wrong with one index: records missing from it (the first few
// of them named), or a count of entries that does not match the records.
struct IndexDamage {
    qint64 missing = 0;
    QStringList rows;
};

// "first; second; … (e mais N)": a list of errors cut to the lines shown.
QString errorList(const QStringList& shown, qint64 total) {
    QString text = shown.join(QStringLiteral("; "));
    if (total > shown.size()) text += QStringLiteral(" (e mais %1)").arg(total - shown.size());
    return text;
}

class FileCheck {
  public:
    FileCheck(const catalogue::TableEntry& table, const QByteArray& path, const QString& label)
        : table_(table), path_(path), label_(label) {}

    TableCheck run() {
        // A pipe or a device would make the first look wait for ever.
        if (const QString fault = tables::notRegularFault(path_, label_); !fault.isEmpty()) {
            this->fault(fault);
            return result_;
        }
        // A look only: the file is not held meanwhile, so a program starting now is not kept out.
        if (files::FileHold::heldExclusivelyElsewhere(path_)) {
            fault(tables::filemessages::inUse(label_));
            return result_;
        }
        std::unique_ptr<ScratchCopy> copy;
        if (tables::logfiles::hasHotJournal(path_) && !tables::lockedByAnotherProcess(path_)) {
            // The file is torn until the write is undone: it is undone on a copy.
            result_.notices << tables::filemessages::interruptedWrite(label_);
            if (!attempt([&] {
                    copy = std::make_unique<ScratchCopy>(path_, label_);
                    copy->settle();
                }))
                return result_;
            if (!tables::writableFile(path_)) fault(tables::filemessages::readOnlyFile(label_));
        }
        readPath_ = copy ? copy->path() : path_;
        const tables::FileReport report =
            tables::inspectTableFile(readPath_, label_, table_.expectation());
        result_.notices << report.notices;
        if (report.fault != tables::FileFault::None) {
            fault(report.message);
            return result_;
        }
        sqlTable_ = report.sqlTable;
        result_.inspected = true;
        viewMode_ =
            report.hasLog ? tables::Connection::Mode::ReadOnly : tables::Connection::Mode::Snapshot;
        if (!attempt([&] { db_ = tables::Connection(readPath_, label_, viewMode_); }))
            return result_;
        std::optional<tables::FileStamp> stamp = report.stamp;
        if (report.hasLog && !readThroughOwnLog(report.stamp, stamp)) return result_;
        const bool staleIndexes = reportStamp(stamp);

        attempt([&] { checkIntegrity(staleIndexes); });
        attempt([&] { checkSchema(); });
        attempt([&] { checkRules(); });
        attempt([&] {
            result_.records = db_.queryInt(QStringLiteral("SELECT count(*) FROM ") +
                                           tables::quotedIdentifier(sqlTable_));
        });
        attempt([&] { result_.indexStates = checkIndexes(); });
        attempt([&] { result_.searchState = checkSearch(); });
        return result_;
    }

  private:
    // A problem in words that name the file already.
    void fault(const QString& message) { result_.problems << message; }

    void problem(const QString& what) { fault(label_ + QStringLiteral(": ") + what); }

    // Runs one step of the check; a failure becomes a problem of this file, in the user's words.
    template <typename Step>
    bool attempt(Step step) {
        try {
            step();
            return true;
        } catch (const tables::TableError& error) {
            fault(error.message());
            return false;
        }
    }

    std::vector<QStringList> query(const QString& sql, const QString& parameter = {}) {
        return db_.rows(sql, parameter.isNull() ? QStringList() : QStringList{parameter});
    }

    std::optional<tables::FileStamp> readStamp() {
        if (query(QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ?1"),
                  QString::fromLatin1(tables::kStampTable))
                .empty())
            return std::nullopt;
        const auto rows =
            query(QStringLiteral("SELECT file_id, collator FROM sonorelo_stamp LIMIT 1"));
        if (rows.empty()) return std::nullopt;
        return tables::FileStamp{rows[0].value(0), rows[0].value(1)};
    }

    // A log beside the file is its own when the stamp, read through it, still carries the
    // file's identity; then the program merges it at its next start, and the rest of the check
    // looks at the file as the program will see it. A file from before stamps may have its
    // first stamp in its log only, which the program accepts too.
    bool readThroughOwnLog(const std::optional<tables::FileStamp>& ownStamp,
                           std::optional<tables::FileStamp>& stamp) {
        std::optional<tables::FileStamp> live;
        if (!attempt([&] { live = readStamp(); })) return false;
        if (ownStamp && (!live || live->fileId != ownStamp->fileId)) {
            fault(tables::filemessages::foreignLog(label_));
            return false;
        }
        result_.notices << QStringLiteral(
                               "%1: tem alterações no seu arquivo de log %1-wal ainda não "
                               "incorporadas a ele; o programa as incorpora ao abrir")
                               .arg(label_);
        stamp = live;
        return true;
    }

    // What the program does about the stamp at its next start; neither case is a problem.
    // Returns whether the indexes were built by another version of the collator.
    bool reportStamp(const std::optional<tables::FileStamp>& stamp) {
        if (!stamp) {
            result_.notices << label_ + QStringLiteral(
                                            ": sem carimbo; o programa o põe ao "
                                            "abrir");
            return false;
        }
        const QString ours = tables::collatorVersion();
        if (stamp->collator == ours) return false;
        result_.notices << tables::filemessages::staleCollator(label_, stamp->collator, ours);
        return true;
    }

    // Every error is counted, not only the hundred that SQLite lists by default; SQLite gives
    // the errors of the b-tree pass as lines of one row, under a heading that is no error.
    // Indexes built by another collator version are dropped and built again at the next start,
    // and their order under this version says nothing about the file: then only its structure
    // is checked. The errors are told in the user's words with what mends them (SQLite's own
    // go to the standard error): an index out of step with its records is rebuilt by the
    // "Manutenção"; damaged pages need a backup. Records that break the table's rules are
    // checkRules' to name, by their keys.
    void checkIntegrity(bool staleIndexes) {
        tables::Statement check =
            db_.prepare(staleIndexes ? QStringLiteral("PRAGMA quick_check(2147483647)")
                                     : QStringLiteral("PRAGMA integrity_check(2147483647)"));
        static const QRegularExpression missingRow(
            QStringLiteral("^row (\\d+) missing from index (.+)$"));
        static const QRegularExpression indexFault(
            QStringLiteral("^(?:wrong # of entries in|non-unique entry in UNIQUE) index (.+)$"));
        static const QRegularExpression ruleFault(
            QStringLiteral("^(?:NULL value in |CHECK constraint failed in |NOT NULL constraint)"));
        std::map<QString, IndexDamage> indexes;
        qint64 pageErrors = 0;
        QStringList sqliteShown;  // SQLite's own lines, for the standard error
        qint64 sqliteErrors = 0;
        while (check.step()) {
            const QString row = check.columnString(0);
            if (row == QLatin1String("ok")) continue;
            for (const QString& line : row.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
                if (line.startsWith(QLatin1String("*** ")) || ruleFault.match(line).hasMatch())
                    continue;
                if (++sqliteErrors <= kErrorLinesShown) sqliteShown << line;
                if (const auto m = missingRow.match(line); m.hasMatch()) {
                    IndexDamage& damage = indexes[m.captured(2)];
                    if (++damage.missing <= kErrorLinesShown) damage.rows << m.captured(1);
                } else if (const auto f = indexFault.match(line); f.hasMatch()) {
                    indexes.try_emplace(f.captured(1));
                } else {
                    ++pageErrors;
                }
            }
        }
        for (const auto& [name, damage] : indexes) {
            const QString what =
                damage.missing == 0 ? QStringLiteral("não confere com os registros")
                : damage.missing == 1
                    ? QStringLiteral("não tem o registro %1").arg(damage.rows.front())
                    : QStringLiteral("não tem %1 registros: %2%3")
                          .arg(damage.missing)
                          .arg(damage.rows.join(QStringLiteral(", ")),
                               damage.missing > damage.rows.size() ? QStringLiteral("…")
                                                                   : QString());
            problem(QStringLiteral("o índice %1 %2; a Manutenção (menu Opções) o refaz")
                        .arg(name, what));
        }
        if (pageErrors != 0) {
            problem(QStringLiteral("o arquivo está danificado (%1 em páginas dele); restaure uma "
                                   "cópia de segurança (menu Ferramentas, Cópias de segurança)")
                        .arg(pageErrors == 1 ? QStringLiteral("1 erro")
                                             : QStringLiteral("%1 erros").arg(pageErrors)));
        }
        if (sqliteErrors != 0)
            result_.details << label_ + QStringLiteral(": PRAGMA integrity_check: ") +
                                   errorList(sqliteShown, sqliteErrors);
    }

    // What the program's opening judges of the schema too, in the same words: columns, tables
    // and indexes that are not the program's, and its own indexes defined otherwise.
    void checkSchema() {
        const tables::SchemaJudgement judged = tables::judgeSchema(
            db_, sqlTable_, label_, {table_.fieldDefs(), catalogue::ownIndexes(table_.name)});
        result_.problems << judged.problems;
        result_.notices << judged.notices;
    }

    // Records are named by the fields of the table's longest index, which tell them apart best.
    void checkRules() {
        QStringList keyFields;
        for (const tables::IndexExpectation& index : catalogue::ownIndexes(table_.name))
            if (index.fields.size() > keyFields.size()) keyFields = index.fields;
        for (QString& key : keyFields)
            if (const tables::FieldDef* field = findField(key)) key = field->name;
        const RuleBreaks breaks = brokenRules(db_, readPath_, viewMode_, sqlTable_, keyFields);
        for (const QString& broken : breaks.problems) problem(broken);
        result_.details << breaks.details;
    }

    const tables::FieldDef* findField(const QString& name) const {
        for (const catalogue::FieldEntry& field : table_.fields)
            if (field.def.name.compare(name, Qt::CaseInsensitive) == 0) return &field.def;
        return nullptr;
    }

    // Each of the catalogue's indexes of this table, in catalogue order: present, missing (the
    // program builds it; no problem) or present with a definition the engine would misuse (the
    // schema's judgement names it).
    QStringList checkIndexes() {
        const auto list =
            query(QStringLiteral("SELECT name FROM pragma_index_list(?1)"), sqlTable_);
        QStringList states;
        for (const tables::IndexExpectation& index : catalogue::ownIndexes(table_.name)) {
            QString name;
            for (const QStringList& row : list)
                if (row.value(0).compare(index.name, Qt::CaseInsensitive) == 0) name = row.value(0);
            if (name.isEmpty())
                states << index.name + QStringLiteral(" ausente");
            else if (tables::indexDifference(db_, name, index, table_.fieldDefs()).isEmpty())
                states << index.name + QStringLiteral(" presente");
            else
                states << index.name + QStringLiteral(" ERRADO");
        }
        return states;
    }

    // The search structure, where the catalogue gives the table one: present over the catalogue's
    // fields, and saying exactly what the records say (see search::disagreements).
    QString checkSearch() {
        const catalogue::SearchEntry* entry = nullptr;
        for (const catalogue::SearchEntry& e : catalogue::searchEntries())
            if (e.table.compare(table_.name, Qt::CaseInsensitive) == 0) entry = &e;
        if (!entry) return {};
        const std::optional<QStringList> covered = tables::search::coveredColumns(db_, sqlTable_);
        if (!covered) return QStringLiteral("ausente");
        if (covered->join(QLatin1Char(';'))
                .compare(entry->fields.join(QLatin1Char(';')), Qt::CaseInsensitive) != 0) {
            problem(QStringLiteral("a busca cobre %1, deveria cobrir %2")
                        .arg(covered->join(QStringLiteral(", ")),
                             entry->fields.join(QStringLiteral(", "))));
            return QStringLiteral("ERRADA");
        }
        const std::int64_t differ = tables::search::disagreements(db_, sqlTable_);
        if (differ != 0) {
            problem(QStringLiteral("a busca não confere com os registros (%1 entradas diferem); "
                                   "a Manutenção a refaz")
                        .arg(differ));
            return QStringLiteral("ERRADA");
        }
        return QStringLiteral("presente");
    }

    const catalogue::TableEntry& table_;
    QByteArray path_;
    QString label_;
    QByteArray readPath_;  // the file, or the private copy where a write was undone
    QString sqlTable_;
    tables::Connection::Mode viewMode_ = tables::Connection::Mode::Snapshot;
    tables::Connection db_;
    TableCheck result_;
};

}  // namespace

QString TableCheck::summary(const QString& label) const {
    QString line =
        label + QStringLiteral(": ") +
        (records ? QStringLiteral("%1 registro%2").arg(*records).arg(*records == 1 ? "" : "s")
                 : QStringLiteral("registros não contados"));
    if (!indexStates.isEmpty())
        line += QStringLiteral("; índices: ") + indexStates.join(QStringLiteral(", "));
    if (!searchState.isEmpty()) line += QStringLiteral("; busca ") + searchState;
    return line;
}

TableCheck checkTableFile(const catalogue::TableEntry& table, const QByteArray& path,
                          const QString& label) {
    return FileCheck(table, path, label).run();
}

}  // namespace collection
