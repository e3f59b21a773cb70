#include "schemacheck.h"

#include <map>
#include <utility>

#include "collation.h"
#include "connection.h"
#include "filecheck.h"
#include "searchstructure.h"
#include "tablefile.h"
#include "tableinfo.h"

namespace tables {

namespace {

// One key column of an index: its column and collation, as the program makes it or as the file
// holds it.
struct Key {
    // The name of the key's column, or "<expressão>" when the key is an expression.
    QString column;
    QString collation;
    bool descending = false;
};

// Example: an ascending key on artist with collation C and a descending key on date with BINARY
// give "artist C, date BINARY DESC".
QString describe(const std::vector<Key>& keys) {
    QStringList parts;
    for (const Key& key : keys)
        parts << key.column + QLatin1Char(' ') + key.collation +
                     (key.descending ? QStringLiteral(" DESC") : QString());
    return parts.join(QStringLiteral(", "));
}

// Keys are compared position by position, so the same columns in another order differ. Lists of
// different lengths never match; names and collations are compared ignoring case.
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

// Returns the first field whose name matches ignoring case, or nullptr when none does.
const FieldDef* findField(const std::vector<FieldDef>& fields, const QString& name) {
    for (const FieldDef& field : fields)
        if (field.name.compare(name, Qt::CaseInsensitive) == 0) return &field;
    return nullptr;
}

// Text compared in the program's collation, dates in binary order.
std::vector<Key> expectedKeys(const IndexExpectation& index, const std::vector<FieldDef>& fields) {
    // Example: fields Title (text) and Added (date), with index fields " title" and "Added", give
    // (Title, the program's collation) and (Added, BINARY). The key takes the field's own
    // spelling. A name with no field keeps its trimmed text and gets the program's collation.
    std::vector<Key> keys;
    for (const QString& name : index.fields) {
        const FieldDef* field = findField(fields, name.trimmed());
        const bool date = field && field->type == FieldType::Date;
        keys.push_back({field ? field->name : name.trimmed(),
                        date ? QStringLiteral("BINARY") : QString::fromLatin1(kCollationName)});
    }
    return keys;
}

// The declared type that createTableSql gives each kind of field; the engine reads the kind back
// from it.
QString expectedType(const FieldDef& field) {
    // Example: a text field of width 40 gives "VARCHAR(40)"; judgeColumns compares this after
    // trimming and ignoring case.
    return field.type == FieldType::Date ? QStringLiteral("DATE")
                                         : QStringLiteral("VARCHAR(%1)").arg(field.width);
}

// What the file says of one index: its key columns, and whether it is unique or partial.
struct IndexFacts {
    std::vector<Key> keys;
    bool unique = false;
    bool partial = false;
};

// Returns an empty string when the index matches; otherwise each difference is listed, joined by
// "; ".
QString differenceOf(const IndexFacts& actual, const IndexExpectation& expected,
                     const std::vector<FieldDef>& fields) {
    const std::vector<Key> wanted = expectedKeys(expected, fields);
    QStringList wrong;
    if (!sameKeys(actual.keys, wanted))
        wrong << QStringLiteral("chaves (%1), deveriam ser (%2)")
                     .arg(describe(actual.keys), describe(wanted));
    // Equal keys are allowed and must all be covered: the program keeps every record.
    if (actual.unique) wrong << QStringLiteral("único");
    if (actual.partial) wrong << QStringLiteral("parcial");
    return wrong.join(QStringLiteral("; "));
}

// An expression key gets a placeholder in place of a column name, so that it shows in the message
// and does not match the expected column.
Key keyOf(const KeyRow& key) {
    return {key.expression ? QStringLiteral("<expressão>") : key.column, key.collation,
            key.descending};
}

class Judge {
  public:
    // db and expected are held by reference, so they must outlive the Judge; judgeSchema runs it
    // at once on a temporary.
    Judge(const Connection& db, const QString& sqlTable, const QString& label,
          const SchemaExpectation& expected, std::vector<ColumnRow> columns,
          std::vector<IndexRow> indexes)
        : db_(db),
          sqlTable_(sqlTable),
          label_(label),
          expected_(expected),
          columns_(std::move(columns)),
          indexes_(std::move(indexes)) {}

    // Columns are judged before other objects, so column problems come first in the list of
    // problems.
    SchemaJudgement run() {
        judgeColumns();
        judgeObjects();
        return judgement_;
    }

  private:
    void problem(const QString& what) {
        judgement_.problems << label_ + QStringLiteral(": ") + what;
    }

    // The columns' declared types, and no columns beyond the program's (that none is missing,
    // the inspection saw).
    void judgeColumns() {
        // Each column becomes a name and type pair, the form widenedTableSql takes.
        std::vector<QStringList> columns;
        for (const ColumnRow& column : columns_) columns.push_back({column.name, column.type});
        // A file made for narrower text fields (an older version's) is widened when the program
        // opens it.
        const bool widened =
            !widenedTableSql(db_, QStringLiteral("main"), sqlTable_, columns, expected_.fields)
                 .isEmpty();
        QStringList wrongType, extra;
        for (const QStringList& column : columns) {
            // Columns with no matching field are collected and reported together in a single
            // problem.
            const FieldDef* field = findField(expected_.fields, column.value(0));
            if (!field) {
                extra << column.value(0);
                continue;
            }
            // Example: a column declared VARCHAR(30) against a text field of width 40 is only a
            // notice ("30", "40") when widening applies. Without widening it is reported as a
            // wrong type.
            const FieldDef declared = fieldFromDeclaredType(column.value(0), column.value(1));
            if (widened && field->type == FieldType::Text && declared.type == FieldType::Text &&
                declared.width < field->width) {
                judgement_.notices << QStringLiteral(
                                          "%1: o campo %2 guarda até %3 caracteres; o "
                                          "programa o alarga para %4, sem perder nenhum "
                                          "registro, ao iniciar da próxima vez")
                                          .arg(label_, field->name)
                                          .arg(declared.width)
                                          .arg(field->width);
                continue;
            }
            // Apart from that case, the type must match exactly: VARCHAR(50) against a width of 40
            // is wrong too, while "varchar(40) " passes.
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

    // An index is the program's only if it is on the judged table and has one of the expected
    // names; an index with the same name on another table is not.
    const IndexExpectation* ownIndex(const QString& tableName, const QString& indexName) const {
        if (tableName.compare(sqlTable_, Qt::CaseInsensitive) != 0) return nullptr;
        for (const IndexExpectation& index : expected_.indexes)
            if (index.name.compare(indexName, Qt::CaseInsensitive) == 0) return &index;
        return nullptr;
    }

    // Tables and indexes that are not the program's (it neither uses nor keeps them, and an
    // index it does not know still slows down its every write), and its own indexes defined
    // otherwise than it makes them, which its cursors would misuse. Triggers, views and indexes
    // that change what writes do are the inspection's to refuse before this.
    void judgeObjects() {
        // The ESCAPE makes the underscore literal, so only SQLite's own sqlite_ objects are left
        // out. Rows come in the order sqlite_master holds them, and problems follow that order.
        const auto objects =
            db_.rows(QStringLiteral("SELECT type, name, tbl_name FROM sqlite_master WHERE type IN "
                                    "('table', 'index') AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\' "
                                    "ORDER BY rowid"));
        // Every index of the table with its keys in one reading, rather than two per index.
        std::map<QString, IndexFacts> facts;
        // Entries are keyed by lower-case name to match the lookup below. A row without keys adds
        // nothing, so that index is read through indexDifference instead.
        for (const IndexRow& row : indexes_) {
            if (row.keys.empty()) continue;
            IndexFacts& index = facts[row.name.toLower()];
            index.unique = row.unique;
            index.partial = row.partial;
            for (const KeyRow& key : row.keys) index.keys.push_back(keyOf(key));
        }
        for (const QStringList& object : objects) {
            const QString& name = object.value(1);
            // Objects that search::isStructureObject accepts for this table are passed over
            // entirely.
            if (search::isStructureObject(sqlTable_, name)) continue;
            if (object.value(0) == QLatin1String("table")) {
                // Only a table named exactly as sqlTable_, or the stamp table, is the program's.
                if (name != sqlTable_ && name != QLatin1String(kStampTable))
                    problem(QStringLiteral("a tabela %1 não é deste programa").arg(name));
                continue;
            }
            const IndexExpectation* own = ownIndex(object.value(2), name);
            if (!own) {
                problem(QStringLiteral("o índice %1 da tabela %2 não é deste programa")
                            .arg(name, object.value(2)));
                continue;
            }
            const auto known = facts.find(name.toLower());
            const QString difference = known != facts.end()
                                           ? differenceOf(known->second, *own, expected_.fields)
                                           : indexDifference(db_, name, *own, expected_.fields);
            if (!difference.isEmpty())
                problem(QStringLiteral("o índice %1 tem uma definição errada: %2")
                            .arg(name, difference));
        }
    }

    const Connection& db_;
    QString sqlTable_;
    QString label_;
    const SchemaExpectation& expected_;
    std::vector<ColumnRow> columns_;
    std::vector<IndexRow> indexes_;
    SchemaJudgement judgement_;
};

}  // namespace

// The key = 1 filter keeps only the key columns from index_xinfo, leaving out the extra columns
// SQLite stores. A null name marks an expression key. If the index is not found, the flag query
// returns no rows, and unique and partial both stay false.
QString indexDifference(const Connection& db, const QString& indexName,
                        const IndexExpectation& expected, const std::vector<FieldDef>& fields) {
    IndexFacts actual;
    {
        Statement keys =
            db.prepare(QStringLiteral("SELECT name, coll, desc FROM pragma_index_xinfo(?1) "
                                      "WHERE key = 1 ORDER BY seqno"));
        keys.bindText(1, indexName);
        while (keys.step())
            actual.keys.push_back(
                {keys.columnIsNull(0) ? QStringLiteral("<expressão>") : keys.columnString(0),
                 keys.columnString(1), keys.columnInt(2) != 0});
    }
    const auto flags = db.rows(
        QStringLiteral("SELECT \"unique\", partial FROM pragma_index_list("
                       "(SELECT tbl_name FROM sqlite_master WHERE type = 'index' AND name = ?1)) "
                       "WHERE name = ?1"),
        {indexName});
    actual.unique = !flags.empty() && flags.front().value(0) == QLatin1String("1");
    actual.partial = !flags.empty() && flags.front().value(1) == QLatin1String("1");
    return differenceOf(actual, expected, fields);
}

SchemaJudgement judgeSchema(const Connection& db, const QString& sqlTable, const QString& label,
                            const SchemaExpectation& expected) {
    return Judge(db, sqlTable, label, expected, tableColumns(db, sqlTable),
                 tableIndexes(db, sqlTable))
        .run();
}

// For a caller that has already read the table's columns and indexes; they are copied into the
// Judge.
SchemaJudgement judgeSchema(const Connection& db, const QString& sqlTable, const QString& label,
                            const SchemaExpectation& expected,
                            const std::vector<ColumnRow>& columns,
                            const std::vector<IndexRow>& indexes) {
    return Judge(db, sqlTable, label, expected, columns, indexes).run();
}

}  // namespace tables
