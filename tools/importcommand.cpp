// import DIR IN: records from CSV files (as export writes them) appended to the tables, each
// value checked first; the first problem refuses the whole import.
#include <QDate>
#include <cerrno>
#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include "collectionwriter.h"
#include "console.h"
#include "csv.h"
#include "platform/files/systemwords.h"
#include "platform/tables/tableerror.h"
#include "platform/tables/tablefile.h"
#include "tablefiles.h"

namespace tablestool {

namespace {

// The number of characters (Unicode code points) of a text, as a field's width counts them.
qsizetype characters(const QString& text) {
    qsizetype count = 0;
    for (qsizetype i = 0; i < text.size(); ++i)
        if (!text[i].isLowSurrogate()) ++count;
    return count;
}

// Why a value cannot go into the field, or nothing when it can.
QString valueProblem(const tables::FieldDef& field, const QString& value) {
    if (field.type == tables::FieldType::Date) {
        if (value.isEmpty()) return {};
        static const QRegularExpression shape(QStringLiteral("^\\d{4}-\\d{2}-\\d{2}$"));
        if (!shape.match(value).hasMatch())
            return QStringLiteral("'%1' is not a date written AAAA-MM-DD").arg(value);
        if (!QDate::fromString(value, QStringLiteral("yyyy-MM-dd")).isValid())
            return QStringLiteral("'%1' is not a date of the calendar").arg(value);
        return {};
    }
    const qsizetype length = characters(value);
    if (length > field.width)
        return QStringLiteral("%1 characters, the field takes at most %2")
            .arg(length)
            .arg(field.width);
    return {};
}

// The header must name the table's fields in catalogue order (in any letter case).
void checkHeader(const catalogue::TableEntry& table, const QStringList& header) {
    QStringList expected;
    for (const catalogue::FieldEntry& field : table.fields) expected << field.def.name;
    const QString wanted =
        QStringLiteral("; the first line must be ") + expected.join(QLatin1Char(','));
    for (qsizetype i = 0; i < expected.size(); ++i) {
        if (i >= header.size())
            throw csv::Problem{
                1, int(i) + 1,
                QStringLiteral("the header lacks the field %1").arg(expected[i]) + wanted};
        if (header[i].compare(expected[i], Qt::CaseInsensitive) != 0)
            throw csv::Problem{1, int(i) + 1,
                               QStringLiteral("the header names '%1' where %2 belongs")
                                       .arg(header[i], expected[i]) +
                                   wanted};
    }
    if (header.size() > expected.size())
        throw csv::Problem{1, int(expected.size()) + 1,
                           QStringLiteral("the header names '%1', which is no field of %2")
                                   .arg(header[expected.size()], table.name) +
                               wanted};
}

// Reads one CSV file, into the writer when there is one; the first problem is thrown with its
// place.
qint64 importTable(const catalogue::TableEntry& table, const QByteArray& bytes,
                   CollectionWriter* writer) {
    csv::Reader reader(bytes.constData(), bytes.size());
    QStringList fields;
    if (!reader.next(fields))
        throw csv::Problem{1, 1,
                           QStringLiteral("the file is empty; its first line must be the "
                                          "header")};
    checkHeader(table, fields);
    const qsizetype width = qsizetype(table.fields.size());
    qint64 records = 0;
    while (reader.next(fields)) {
        const qint64 line = reader.recordLine();
        if (fields.size() != width)
            throw csv::Problem{line, int(std::min(fields.size(), width)) + 1,
                               QStringLiteral("the line has %1 field%2, the table %3")
                                   .arg(fields.size())
                                   .arg(fields.size() == 1 ? "" : "s")
                                   .arg(width)};
        for (qsizetype c = 0; c < width; ++c) {
            const tables::FieldDef& field = table.fields[size_t(c)].def;
            if (const QString why = valueProblem(field, fields[c]); !why.isEmpty())
                throw csv::Problem{line, int(c) + 1, field.name + QStringLiteral(": ") + why};
        }
        if (writer) writer->append(table, fields);
        ++records;
    }
    return records;
}

}  // namespace

int importCommand(const QByteArray& folder, const QByteArray& inArgument) {
    const QByteArray inBytes = absolutePath(inArgument);
    const QString in = files::shownPath(inBytes);
    if (!enterFolder(folder)) return kUsage;
    const QString refusal = QStringLiteral("nothing was imported");
    if (!isFolder(inBytes)) {
        printErr(QStringLiteral("sonorelo-tables: the folder %1 does not exist").arg(in));
        return kUsage;
    }

    // The CSV files there, read whole before anything is written.
    struct Source {
        const catalogue::TableEntry* table;
        QString path;
        QByteArray bytes;
    };
    std::vector<Source> sources;
    for (const catalogue::TableEntry& table : catalogue::tableEntries()) {
        const QByteArray path =
            tables::findTableFileBytes(table.name + QStringLiteral(".csv"), inBytes);
        QByteArray bytes;
        const int error = readFile(path, bytes);
        if (error == ENOENT) {
            printOut(QStringLiteral("%1: no %2.csv there; the table is left as it is")
                         .arg(in, table.name));
            continue;
        }
        if (error != 0) {
            printErr(QStringLiteral("sonorelo-tables: ") +
                     files::failure(files::shownPath(path), error) + QStringLiteral("; ") + refusal);
            return kProblems;
        }
        sources.push_back({&table, files::shownPath(path), bytes});
    }
    if (sources.empty()) {
        printErr(QStringLiteral("sonorelo-tables: %1 holds none of Artista.csv, CD.csv, "
                                "Retirada.csv, Musica.csv; ")
                     .arg(in) +
                 refusal);
        return kProblems;
    }

    // Every value is checked before the table files are opened, so that a refused import leaves
    // them exactly as they were.
    QStringList counts;
    for (const Source& source : sources) {
        try {
            const qint64 records = importTable(*source.table, source.bytes, nullptr);
            counts << QStringLiteral("%1 record%2 into %3")
                          .arg(records)
                          .arg(records == 1 ? "" : "s")
                          .arg(source.table->name);
        } catch (const csv::Problem& problem) {
            printErr(QStringLiteral("sonorelo-tables: %1, line %2, column %3: %4; ")
                         .arg(QFileInfo(source.path).fileName())
                         .arg(problem.line)
                         .arg(problem.column)
                         .arg(problem.what) +
                     refusal);
            return kProblems;
        }
    }

    std::vector<TableFile> files;
    if (!openCollection(Use::Write, refusal, files)) return kProblems;
    try {
        CollectionWriter writer(files);
        for (const Source& source : sources) importTable(*source.table, source.bytes, &writer);
        writer.commit();
    } catch (const tables::TableError& error) {
        printFailure(QStringLiteral("sonorelo-tables: "), error, QStringLiteral("; ") + refusal);
        return kProblems;
    }
    printOut(QStringLiteral("imported ") + counts.join(QStringLiteral(", ")));
    return kSuccess;
}

}  // namespace tablestool
