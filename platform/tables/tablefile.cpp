/*
 * Creates and inspects the SQLite table files. It finds a file by name without regard to letter
 * case, writes the CREATE TABLE text for a list of fields, and reads a field back from a declared
 * column type. widenedTableSql and redefineTable work as a pair: the first returns a new
 * definition only when a text column is narrower than wanted and the stored definition is exactly
 * what createTableSql would write; the second rebuilds the table under that definition inside the
 * caller's transaction. createTableFile makes a new file in WAL mode holding the table and its
 * stamp, and removes what it made when any step fails.
 */
#include "tablefile.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringList>
#include <algorithm>
#include <cerrno>

#include "collation.h"
#include "connection.h"
#include "filecheck.h"
#include "platform/files/systemwords.h"
#include "tableerror.h"

namespace tables {

QString findTableFile(const QDir& dir, const QString& name) {
    const QFileInfo given(dir, name);
    if (given.exists()) return given.absoluteFilePath();
    // Only the last part of the path is matched without case. The folder must exist as spelled,
    // and the first listed entry that matches is taken.
    const QDir folder = given.absoluteDir();
    for (const QString& entry :
         folder.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot))
        if (entry.compare(given.fileName(), Qt::CaseInsensitive) == 0)
            return folder.absoluteFilePath(entry);
    return given.absoluteFilePath();
}

QByteArray findTableFileBytes(const QString& name, const QByteArray& inFolder) {
    // Absolute names use the QString search from the root instead of the byte scan below.
    if (QDir::isAbsolutePath(name)) return QFile::encodeName(findTableFile(QDir::root(), name));
    const QByteArray wanted =
        inFolder.isEmpty() ? QFile::encodeName(name) : inFolder + '/' + QFile::encodeName(name);
    struct stat info {};
    if (::stat(wanted.constData(), &info) == 0) return wanted;
    // For example, "Data/CLIENTES.db" with no folder splits into folder "Data" and base
    // "CLIENTES.db", and an entry "clientes.db" there gives "Data/clientes.db". A name with no
    // slash is looked up in "." and returned bare.
    const qsizetype slash = wanted.lastIndexOf('/');
    const QByteArray folder = slash < 0 ? QByteArrayLiteral(".") : wanted.left(slash);
    const QString base = QFile::decodeName(slash < 0 ? wanted : wanted.mid(slash + 1));
    QByteArray found = wanted;
    if (DIR* dir = ::opendir(folder.constData())) {
        while (const dirent* entry = ::readdir(dir)) {
            // readdir's order decides which of several case variants is found. Only the comparison
            // decodes the name, so the returned bytes stay as the file system holds them.
            if (QFile::decodeName(entry->d_name).compare(base, Qt::CaseInsensitive) == 0) {
                found = slash < 0 ? QByteArray(entry->d_name) : folder + '/' + entry->d_name;
                break;
            }
        }
        ::closedir(dir);
    }
    return found;
}

QString columnSql(const FieldDef& field) {
    const QString name = quotedIdentifier(field.name);
    // A date column allows NULL or text matching the GLOB: four digits, a dash, two digits, a
    // dash, two digits.
    if (field.type == FieldType::Date)
        return name + QStringLiteral(" DATE CHECK (") + name + QStringLiteral(" IS NULL OR ") +
               name + QStringLiteral(" GLOB '[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9]')");
    // A text field n of width 40 gives n VARCHAR(40) NOT NULL DEFAULT '' CHECK (length(n) <= 40),
    // with n quoted. widenedTableSql compares stored definitions against this exact text, so
    // changing it stops files made with the old text from being widened.
    return name +
           QStringLiteral(" VARCHAR(%1) NOT NULL DEFAULT '' CHECK (length(").arg(field.width) +
           name + QStringLiteral(") <= %1)").arg(field.width);
}

QString createTableSql(const QString& tableName, const std::vector<FieldDef>& fields) {
    QStringList columns;
    for (const FieldDef& field : fields) columns << columnSql(field);
    return QStringLiteral("CREATE TABLE ") + quotedIdentifier(tableName) + QStringLiteral(" (") +
           columns.join(QStringLiteral(", ")) + QStringLiteral(")");
}

FieldDef fieldFromDeclaredType(const QString& column, const QString& declaredType) {
    FieldDef def;
    def.name = column;
    const QString type = declaredType.toUpper();
    // Any declared type that starts with DATE, in any case, is a date; the edit mask is set only
    // here.
    if (type.startsWith(QLatin1String("DATE"))) {
        def.type = FieldType::Date;
        def.editMask = QStringLiteral("!99/99/00;1;_");
        return def;
    }
    const qsizetype open = type.indexOf(QLatin1Char('('));
    const qsizetype close = type.indexOf(QLatin1Char(')'));
    // The width is the number between the parentheses: "VARCHAR(40)" gives 40, and "DECIMAL(10,2)"
    // gives 0 because toInt fails on "10,2". With no parentheses the default width stays.
    if (open >= 0 && close > open) def.width = type.mid(open + 1, close - open - 1).toInt();
    return def;
}

QString widenedTableSql(const Connection& db, const QString& schema, const QString& sqlTable,
                        const std::vector<QStringList>& columns,
                        const std::vector<FieldDef>& wanted) {
    std::vector<FieldDef> declared;
    bool narrower = false;
    for (const QStringList& column : columns) {
        FieldDef field = fieldFromDeclaredType(column.value(0), column.value(1));
        for (const FieldDef& want : wanted) {
            // A text column counts as narrower only when a text field of the same name, ignoring
            // case, asks for a greater width.
            if (field.type == FieldType::Text && want.type == FieldType::Text &&
                want.name.compare(field.name, Qt::CaseInsensitive) == 0 &&
                want.width > field.width) {
                narrower = true;
                break;
            }
        }
        declared.push_back(field);
    }
    // The definition is read only for a table that has a column to widen.
    if (!narrower) return {};
    const QString definition = tableDefinition(db, schema, sqlTable);
    // The stored text must equal what createTableSql writes for the columns as declared. A table
    // defined any other way (other checks, other quoting) gets no new definition.
    if (definition.isEmpty() || definition != createTableSql(sqlTable, declared)) return {};
    // Every text field with the same name widens its column to the largest width asked, and
    // std::max never narrows one: NOME VARCHAR(30) with a wanted NOME of 40 becomes VARCHAR(40)
    // with a length check of 40.
    for (FieldDef& field : declared)
        for (const FieldDef& want : wanted)
            if (field.type == FieldType::Text && want.type == FieldType::Text &&
                want.name.compare(field.name, Qt::CaseInsensitive) == 0)
                field.width = std::max(field.width, want.width);
    return createTableSql(sqlTable, declared);
}

QString tableDefinition(const Connection& db, const QString& schema, const QString& sqlTable) {
    // The schema is quoted into the SQL and the table name bound as ?1; only the first row's sql
    // is used.
    const auto definition =
        db.rows(QStringLiteral("SELECT sql FROM %1.sqlite_master WHERE type = 'table' AND "
                               "name = ?1")
                    .arg(quotedIdentifier(schema)),
                {sqlTable});
    return definition.empty() ? QString() : definition.front().value(0);
}

QString widenedTableSql(const Connection& db, const QString& schema, const QString& sqlTable,
                        const std::vector<FieldDef>& wanted) {
    // A table that is not there has no columns, none of them narrower.
    return widenedTableSql(
        db, schema, sqlTable,
        db.rows(QStringLiteral("SELECT name, type FROM pragma_table_info(?1, ?2) ORDER BY cid"),
                {sqlTable, schema}),
        wanted);
}

void redefineTable(const Connection& db, const QString& schema, const QString& sqlTable,
                   const QString& definition) {
    const QString in = quotedIdentifier(schema) + QLatin1Char('.');
    const QString table = quotedIdentifier(sqlTable);
    const QString head = QStringLiteral("CREATE TABLE ") + table;
    // The definition must start with CREATE TABLE and the quoted table name, because only the text
    // after that head is reused for the interim table; otherwise it throws, with the definition as
    // detail.
    if (!definition.startsWith(head))
        throw TableError(QStringLiteral("%1: a nova definição da tabela %2 não é válida")
                             .arg(db.label(), sqlTable),
                         definition);
    // The new definition first lives under a name of the program's own (its stamp table's
    // prefix), apart from any table a user may have added.
    const QString interim = quotedIdentifier(QStringLiteral("sonorelo_redefined"));
    // "CREATE INDEX name ON …" names its schema before the index's name.
    static const QRegularExpression indexHead(QStringLiteral("^CREATE (UNIQUE )?INDEX "));
    // Index definitions are read before the drop, because dropping a table drops its indexes. Rows
    // with NULL sql, which SQLite keeps for constraint indexes, are left out.
    QStringList indexes;
    for (const QStringList& index :
         db.rows(QStringLiteral("SELECT sql FROM %1sqlite_master WHERE type = 'index' AND "
                                "tbl_name = ?1 AND sql IS NOT NULL ORDER BY rowid")
                     .arg(in),
                 {sqlTable})) {
        const QRegularExpressionMatch match = indexHead.match(index.value(0));
        if (!match.hasMatch())
            throw TableError(QStringLiteral("%1: um índice da tabela %2 tem uma definição que o "
                                            "programa não sabe refazer")
                                 .arg(db.label(), sqlTable),
                             index.value(0));
        // The quoted schema and a dot are put just before the index name, so CREATE INDEX ix ON
        // t(a) is rebuilt in the same schema as the table.
        indexes << index.value(0).left(match.capturedEnd()) + in +
                       index.value(0).mid(match.capturedEnd());
    }
    QStringList columns;
    for (const QStringList& column :
         db.rows(QStringLiteral("SELECT name FROM pragma_table_info(?1, ?2) ORDER BY cid"),
                 {sqlTable, schema}))
        columns << quotedIdentifier(column.value(0));
    // rowid is copied explicitly, so each record keeps its rowid and the table's order stays.
    const QString list = QStringLiteral("rowid, ") + columns.join(QStringLiteral(", "));

    // The order of steps matters: the copy needs both tables, the rename needs the old name free,
    // and the indexes, whose text names the table, are recreated only once the table has that name
    // again.
    db.execute(QStringLiteral("CREATE TABLE ") + in + interim + definition.mid(head.size()));
    db.execute(QStringLiteral("INSERT INTO %1%2 (%3) SELECT %3 FROM %1%4 ORDER BY rowid")
                   .arg(in, interim, list, table));
    db.execute(QStringLiteral("DROP TABLE ") + in + table);
    db.execute(QStringLiteral("ALTER TABLE %1%2 RENAME TO %3").arg(in, interim, table));
    for (const QString& index : indexes) db.execute(index);
}

void createTableFile(const QString& path, const QString& tableName,
                     const std::vector<FieldDef>& fields) {
    const QString label = QFileInfo(path).fileName();
    const QFileInfo info(path);
    // The existence check ignores letter case, so a file whose name differs only in case is
    // refused too.
    if (QFileInfo(findTableFile(info.absoluteDir(), info.fileName())).exists())
        throw TableError(label + QStringLiteral(": o arquivo já existe"));
    // Made new and empty first: a file that appears meanwhile is never overwritten.
    const int fd =
        ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) throw TableError(files::failure(label, errno));
    ::close(fd);
    try {
        Connection db(QFile::encodeName(path), label, Connection::Mode::ReadWrite);
        // Set before the transaction starts, because SQLite cannot switch into WAL mode inside
        // one.
        db.execute(QStringLiteral("PRAGMA journal_mode=WAL"));
        Transaction creation(db);
        db.execute(createTableSql(tableName, fields));
        // The stamp: this file's identity and the collator its indexes will be built with.
        db.execute(createStampSql());
        {
            Statement stamp = db.prepare(
                QStringLiteral("INSERT INTO sonorelo_stamp (file_id, collator) VALUES (?1, ?2)"));
            stamp.bindText(1, newFileId());
            stamp.bindText(2, collatorVersion());
            stamp.run();
        }
        creation.commit();
        db.close();
    } catch (...) {
        QFile::remove(path);
        QFile::remove(path + QStringLiteral("-wal"));
        QFile::remove(path + QStringLiteral("-shm"));
        throw;
    }
}

}  // namespace tables
