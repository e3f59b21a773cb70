// The checks of one table file (see checkTableFile).
#include "tablecheck.h"

#include <QFile>
#include <memory>

#include "platform/files/filehold.h"
#include "platform/tables/collation.h"
#include "platform/tables/connection.h"
#include "platform/tables/filecheck.h"
#include "platform/tables/logfiles.h"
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

// "first; second; … (e mais N)": a list of errors cut to the lines shown.
QString errorList(const QStringList& shown, qint64 total) {
    QString text = shown.join(QStringLiteral("; "));
    if (total > shown.size()) text += QStringLiteral(" (e mais %1)").arg(total - shown.size());
    return text;
}

// One key column of an index: its column and collation, as the catalogue wants them or as
// the file holds them.
struct Key {
    QString column;
    QString collation;
    bool descending = false;
};

QString describe(const std::vector<Key>& keys) {
    QStringList parts;
    for (const Key& key : keys)
        parts << key.column + QLatin1Char(' ') + key.collation +
                     (key.descending ? QStringLiteral(" DESC") : QString());
    return parts.join(QStringLiteral(", "));
}

bool sameKeys(const std::vector<Key>& a, const std::vector<Key>& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (a[i].column.compare(b[i].column, Qt::CaseInsensitive) != 0 ||
            a[i].collation.compare(b[i].collation, Qt::CaseInsensitive) != 0 ||
            a[i].descending != b[i].descending)
            return false;
    }
    return true;
}

const tables::FieldDef* findField(const catalogue::TableEntry& table, const QString& name) {
    for (const catalogue::FieldEntry& field : table.fields)
        if (field.def.name.compare(name, Qt::CaseInsensitive) == 0) return &field.def;
    return nullptr;
}

// The keys the catalogue asks for: text compared in the program's collation, dates binary.
std::vector<Key> expectedKeys(const catalogue::TableEntry& table,
                              const catalogue::IndexEntry& index) {
    std::vector<Key> keys;
    for (const QString& name : index.fields.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const tables::FieldDef* field = findField(table, name.trimmed());
        const bool date = field && field->type == tables::FieldType::Date;
        keys.push_back(
            {field ? field->name : name.trimmed(),
             date ? QStringLiteral("BINARY") : QString::fromLatin1(tables::kCollationName)});
    }
    return keys;
}

// The declared type that createTableSql gives each kind of field; the engine reads the kind
// back from it.
QString expectedType(const tables::FieldDef& field) {
    return field.type == tables::FieldType::Date ? QStringLiteral("DATE")
                                                 : QStringLiteral("VARCHAR(%1)").arg(field.width);
}

class FileCheck {
  public:
    FileCheck(const catalogue::TableEntry& table, const QByteArray& path, const QString& label)
        : table_(table), path_(path), label_(label) {}

    TableCheck run() {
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
        attempt([&] { checkColumns(); });
        attempt([&] { checkForeignObjects(); });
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
    // is checked.
    void checkIntegrity(bool staleIndexes) {
        tables::Statement check =
            db_.prepare(staleIndexes ? QStringLiteral("PRAGMA quick_check(2147483647)")
                                     : QStringLiteral("PRAGMA integrity_check(2147483647)"));
        QStringList shown;
        qint64 errors = 0;
        while (check.step()) {
            const QString row = check.columnString(0);
            if (row == QLatin1String("ok")) continue;
            for (const QString& line : row.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
                if (line.startsWith(QLatin1String("*** "))) continue;
                if (++errors <= kErrorLinesShown) shown << line;
            }
        }
        if (errors == 0) return;
        problem(QStringLiteral("a verificação de integridade falhou: ") + errorList(shown, errors));
    }

    // The columns' declared types and no columns beyond the catalogue's (that none is missing,
    // the inspection saw).
    void checkColumns() {
        const auto columns =
            query(QStringLiteral("SELECT name, type FROM pragma_table_info(?1)"), sqlTable_);
        // A file made for narrower text fields (an older version's) is widened at the program's
        // next start.
        const bool widened =
            !tables::widenedTableSql(db_, QStringLiteral("main"), sqlTable_, table_.fieldDefs())
                 .isEmpty();
        QStringList wrongType, extra;
        for (const QStringList& column : columns) {
            const tables::FieldDef* field = findField(table_, column.value(0));
            if (!field) {
                extra << column.value(0);
                continue;
            }
            const tables::FieldDef declared =
                tables::fieldFromDeclaredType(column.value(0), column.value(1));
            if (widened && field->type == tables::FieldType::Text &&
                declared.type == tables::FieldType::Text && declared.width < field->width) {
                result_.notices << QStringLiteral(
                                       "%1: o campo %2 guarda até %3 caracteres; o "
                                       "programa o alarga para %4, sem perder nenhum "
                                       "registro, ao iniciar da próxima vez")
                                       .arg(label_, field->name)
                                       .arg(declared.width)
                                       .arg(field->width);
                continue;
            }
            const QString type = expectedType(*field);
            if (column.value(1).trimmed().compare(type, Qt::CaseInsensitive) != 0)
                wrongType << QStringLiteral("%1 é %2, deveria ser %3")
                                 .arg(field->name, column.value(1), type);
        }
        if (!wrongType.isEmpty())
            problem(QStringLiteral("tabela %1: %2")
                        .arg(sqlTable_, wrongType.join(QStringLiteral("; "))));
        if (!extra.isEmpty())
            problem((extra.size() == 1
                         ? QStringLiteral("a tabela %1 tem a coluna inesperada %2")
                         : QStringLiteral("a tabela %1 tem as colunas inesperadas %2"))
                        .arg(sqlTable_, extra.join(QStringLiteral(", "))));
    }

    void checkRules() {
        for (const QString& broken : brokenRules(db_, readPath_, viewMode_, sqlTable_))
            problem(broken);
    }

    bool catalogueIndex(const QString& tableName, const QString& indexName) const {
        if (tableName.compare(sqlTable_, Qt::CaseInsensitive) != 0) return false;
        for (const catalogue::IndexEntry& index : catalogue::indexEntries())
            if (index.table.compare(table_.name, Qt::CaseInsensitive) == 0 &&
                index.name.compare(indexName, Qt::CaseInsensitive) == 0)
                return true;
        return false;
    }

    // Tables and indexes that are not the catalogue's: the program neither uses nor keeps them,
    // and an index it does not know still slows down its every write. (Triggers, views and
    // indexes that change what writes do are the inspection's to refuse.)
    void checkForeignObjects() {
        const auto objects =
            query(QStringLiteral("SELECT type, name, tbl_name FROM sqlite_master WHERE type IN "
                                 "('table', 'index') AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\' "
                                 "ORDER BY rowid"));
        for (const QStringList& object : objects) {
            const QString& name = object.value(1);
            if (tables::search::isStructureObject(sqlTable_, name)) continue;  // checkSearch's
            if (object.value(0) == QLatin1String("table")) {
                if (name != sqlTable_ && name != QLatin1String(tables::kStampTable))
                    problem(QStringLiteral("a tabela %1 não é deste programa").arg(name));
            } else if (!catalogueIndex(object.value(2), name)) {
                problem(QStringLiteral("o índice %1 da tabela %2 não é deste programa")
                            .arg(name, object.value(2)));
            }
        }
    }

    // Each of the catalogue's indexes of this table, in catalogue order: present, missing (the
    // program builds it; no problem) or present with a definition the engine would misuse.
    QStringList checkIndexes() {
        const auto list =
            query(QStringLiteral("SELECT name, \"unique\", partial FROM pragma_index_list(?1)"),
                  sqlTable_);
        QStringList states;
        for (const catalogue::IndexEntry& index : catalogue::indexEntries()) {
            if (index.table.compare(table_.name, Qt::CaseInsensitive) != 0) continue;
            const QStringList* row = nullptr;
            for (const QStringList& r : list)
                if (r.value(0).compare(index.name, Qt::CaseInsensitive) == 0) row = &r;
            if (!row) {
                states << index.name + QStringLiteral(" ausente");
                continue;
            }
            std::vector<Key> actual;
            for (const QStringList& key :
                 query(QStringLiteral("SELECT name, coll, desc FROM pragma_index_xinfo(?1) "
                                      "WHERE key = 1 ORDER BY seqno"),
                       row->value(0))) {
                actual.push_back(
                    {key.value(0).isNull() ? QStringLiteral("<expressão>") : key.value(0),
                     key.value(1), key.value(2) == QLatin1String("1")});
            }
            const std::vector<Key> expected = expectedKeys(table_, index);
            QStringList wrong;
            if (!sameKeys(actual, expected))
                wrong << QStringLiteral("chaves (%1), deveriam ser (%2)")
                             .arg(describe(actual), describe(expected));
            // Equal keys are allowed and must all be covered: the program keeps every record.
            if (row->value(1) == QLatin1String("1")) wrong << QStringLiteral("único");
            if (row->value(2) == QLatin1String("1")) wrong << QStringLiteral("parcial");
            if (wrong.isEmpty()) {
                states << index.name + QStringLiteral(" presente");
            } else {
                states << index.name + QStringLiteral(" ERRADO");
                problem(QStringLiteral("o índice %1 tem uma definição errada: %2")
                            .arg(row->value(0), wrong.join(QStringLiteral("; "))));
            }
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
