// export DIR OUT: one CSV file per table, for a spreadsheet.
#include <sys/stat.h>

#include <QFile>
#include <QSaveFile>
#include <cerrno>
#include <cstring>
#include <memory>

#include "console.h"
#include "csv.h"
#include "platform/tables/filecheck.h"
#include "platform/tables/sqlitedb.h"
#include "platform/tables/tableerror.h"
#include "platform/tables/tablefile.h"
#include "readonlyview.h"
#include "tablefiles.h"

namespace tablestool {

namespace {

QString csvName(const catalogue::TableEntry& table) { return table.name + QStringLiteral(".csv"); }

// The table's records in the file's own order, the fields in catalogue order, as CSV.
void writeTable(const TableFile& file, QIODevice& out) {
    ReadOnlyView view(file.path, file.report.hasLog);
    if (!view.opened())
        throw tables::TableError(tables::filemessages::unreadable(file.label, view.errorText()));
    QStringList header, columns;
    for (const catalogue::FieldEntry& field : file.table->fields) {
        header << field.def.name;
        columns << tables::quotedIdentifier(field.def.name);
    }
    const auto put = [&](const QStringList& fields) {
        const QByteArray line = csv::record(fields);
        if (out.write(line) != line.size())
            throw tables::TableError(csvName(*file.table) + QStringLiteral(": ") +
                                     out.errorString());
    };
    put(header);
    tables::Statement rows(
        view.db(),
        QStringLiteral("SELECT ") + columns.join(QStringLiteral(", ")) + QStringLiteral(" FROM ") +
            tables::quotedIdentifier(file.report.sqlTable) + QStringLiteral(" ORDER BY rowid"),
        file.label);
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
    const QString outFolder = QFile::decodeName(out);
    const QString refusal = QStringLiteral("nothing was exported");

    std::vector<TableFile> files;
    if (!inspectCollection(Access::Read, refusal, files)) return kProblems;

    struct stat info {};
    if (::stat(out.constData(), &info) != 0 && ::mkdir(out.constData(), 0777) != 0) {
        printErr(QStringLiteral("sonorelo-tables: cannot make the folder %1: %2; ")
                     .arg(outFolder, QString::fromLocal8Bit(std::strerror(errno))) +
                 refusal);
        return kProblems;
    }
    QStringList inTheWay;
    for (const TableFile& file : files) {
        const QString path = outFolder + QLatin1Char('/') + csvName(*file.table);
        if (QFileInfo::exists(path)) inTheWay << path;
    }
    if (!inTheWay.isEmpty()) {
        printErr(QStringLiteral("sonorelo-tables: %1 exist%2 already; ")
                     .arg(inTheWay.join(QStringLiteral(", ")),
                          inTheWay.size() == 1 ? QStringLiteral("s") : QString()) +
                 refusal);
        return kProblems;
    }

    // Each file is written whole under a temporary name first; the four take their names once
    // all are written.
    std::vector<std::unique_ptr<QSaveFile>> outputs;
    QStringList written;
    try {
        for (const TableFile& file : files) {
            auto output =
                std::make_unique<QSaveFile>(outFolder + QLatin1Char('/') + csvName(*file.table));
            if (!output->open(QIODevice::WriteOnly))
                throw tables::TableError(output->fileName() + QStringLiteral(": ") +
                                         output->errorString());
            writeTable(file, *output);
            outputs.push_back(std::move(output));
        }
        for (const auto& output : outputs) {
            if (!output->commit())
                throw tables::TableError(output->fileName() + QStringLiteral(": ") +
                                         output->errorString());
            written << output->fileName();
        }
    } catch (const tables::TableError& error) {
        for (const QString& done : written) QFile::remove(done);
        printErr(QStringLiteral("sonorelo-tables: ") + error.message() + QStringLiteral("; ") +
                 refusal);
        return kProblems;
    }
    for (const QString& name : written) printOut(QStringLiteral("wrote ") + name);
    return kSuccess;
}

}  // namespace tablestool
