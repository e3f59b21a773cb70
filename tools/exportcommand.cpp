// export DIR OUT: one CSV file per table, for a spreadsheet.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <memory>

#include "commandfiles.h"
#include "console.h"
#include "csv.h"
#include "platform/files/atomicfile.h"
#include "platform/files/systemwords.h"
#include "platform/tables/tableerror.h"

namespace tablestool {

namespace {

// The same name is used for the leftover targets, the in-the-way check and the paths written, so
// the three agree.
QString csvName(const catalogue::TableEntry& table) { return table.name + QStringLiteral(".csv"); }

// The table's records in the file's own order, the fields in catalogue order, as CSV.
void writeTable(const TableFile& file, files::AtomicFile& out) {
    // The export only reads through this view.
    const tables::Connection view = file.openForReading();
    // The header holds the field names as written. The select list holds them quoted as
    // identifiers, so names that are not plain SQL still work.
    QStringList header, columns;
    for (const catalogue::FieldEntry& field : file.table->fields) {
        header << field.def.name;
        columns << tables::quotedIdentifier(field.def.name);
    }
    // A short write throws, and exportCommand catches this and drops the whole export.
    const auto put = [&](const QStringList& fields) {
        const QByteArray line = csv::record(fields);
        if (out.write(line) != line.size()) throw tables::TableError(out.failure());
    };
    put(header);
    // Ordering by rowid keeps the table's own record order, which a plain SELECT does not promise.
    tables::Statement rows = view.prepare(
        QStringLiteral("SELECT ") + columns.join(QStringLiteral(", ")) + QStringLiteral(" FROM ") +
        tables::quotedIdentifier(file.report.sqlTable) + QStringLiteral(" ORDER BY rowid"));
    QStringList fields;
    while (rows.step()) {
        fields.clear();
        for (int c = 0; c < rows.columnCount(); ++c) fields << rows.columnString(c);
        put(fields);
    }
}

}  // namespace

int exportCommand(const QByteArray& folder, const QByteArray& outArgument) {
    const QByteArray out = absolutePath(outArgument);
    if (!enterFolder(folder)) return kUsage;
    const QString outFolder = files::shownPath(out);
    const QString refusal = QStringLiteral("nada foi exportado");

    std::vector<TableFile> collection;
    if (!openCollection(Use::Read, refusal, collection)) return kProblems;

    struct stat info {};
    // OUT is made only when it does not exist, and only one level deep, since mkdir does not
    // create parents.
    if (::stat(out.constData(), &info) != 0 && ::mkdir(out.constData(), 0777) != 0) {
        printErr(QStringLiteral("sonorelo-tables: não foi possível criar a pasta %1: %2; ")
                     .arg(outFolder, files::wordsForError(errno)) +
                 refusal);
        return kProblems;
    }
    // What a killed export or print left here goes first: files of the program's own temporary
    // names that no run holds and nothing changed for a minute.
    QByteArrayList targets;
    for (const TableFile& file : collection) targets << csvName(*file.table).toUtf8();
    files::AtomicFile::removeAbandoned(out, targets);
    QStringList inTheWay;
    for (const TableFile& file : collection) {
        const QByteArray path = out + '/' + csvName(*file.table).toUtf8();
        // lstat also counts a dangling symbolic link as in the way.
        if (::lstat(path.constData(), &info) == 0) inTheWay << files::shownPath(path);
    }
    if (!inTheWay.isEmpty()) {
        printErr(QStringLiteral("sonorelo-tables: %1 %2; ")
                     .arg(inTheWay.join(QStringLiteral(", ")), inTheWay.size() == 1
                                                                   ? QStringLiteral("já existe")
                                                                   : QStringLiteral("já existem")) +
                 refusal);
        return kProblems;
    }

    // Each file is written whole under a temporary name first; the four take their names once
    // all are written, none over a file that appeared meanwhile.
    std::vector<std::unique_ptr<files::AtomicFile>> outputs;
    QStringList written;
    std::vector<QByteArray> writtenPaths;
    try {
        for (const TableFile& file : collection) {
            const QByteArray path = out + '/' + csvName(*file.table).toUtf8();
            auto output = std::make_unique<files::AtomicFile>(path, files::shownPath(path),
                                                              files::AtomicFile::Existing::Refuse);
            if (!output->open(QIODevice::WriteOnly)) throw tables::TableError(output->failure());
            writeTable(file, *output);
            // Every file is kept uncommitted until all the tables are written, so a failure in any
            // table leaves no final name in place.
            outputs.push_back(std::move(output));
        }
        // outputs was filled in collection order, so outputs[i] belongs to collection[i].
        for (size_t i = 0; i < outputs.size(); ++i) {
            if (!outputs[i]->commit()) throw tables::TableError(outputs[i]->failure());
            writtenPaths.push_back(out + '/' + csvName(*collection[i].table).toUtf8());
            written << files::shownPath(writtenPaths.back());
        }
    } catch (const tables::TableError& error) {
        // Files that already took their names are removed, so a failure part way through leaves
        // none of the CSV files.
        for (const QByteArray& done : writtenPaths) ::unlink(done.constData());
        printFailure(QStringLiteral("sonorelo-tables: "), error, QStringLiteral("; ") + refusal);
        return kProblems;
    }
    // Written names are printed only once every commit has succeeded.
    for (const QString& name : written) printOut(QStringLiteral("gravado ") + name);
    return kSuccess;
}

}  // namespace tablestool
