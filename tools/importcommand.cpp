// import DIR IN: records from CSV files (as export writes them) appended to the tables, each
// value checked first; the first problem refuses the whole import.
#include <dirent.h>
#include <sys/stat.h>

#include <QDate>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <algorithm>
#include <cerrno>

#include "collectionwriter.h"
#include "commandfiles.h"
#include "console.h"
#include "csv.h"
#include "platform/files/systemwords.h"
#include "platform/tables/tableerror.h"

namespace tablestool {

namespace {

// The number of characters (Unicode code points) of a text, as a field's width counts them.
qsizetype characters(const QString& text) {
    qsizetype count = 0;
    for (qsizetype i = 0; i < text.size(); ++i)
        if (!text[i].isLowSurrogate()) ++count;
    return count;
}

// A value as a message quotes it: between single quotes, cut after its first 60 characters so
// that a huge value (a whole file read as one header line, say) does not fill the screen.
QString quoted(const QString& value) {
    constexpr int kShown = 60;
    qsizetype end = 0;
    for (int shown = 0; end < value.size() && shown < kShown; ++shown)
        end += value[end].isHighSurrogate() && end + 1 < value.size() ? 2 : 1;
    if (end == value.size()) return QLatin1Char('\'') + value + QLatin1Char('\'');
    return QLatin1Char('\'') + value.left(end) + QStringLiteral("…'");
}

// Whether two names are the same but for the letter case of A to Z: every other character,
// accented capitals and letters whose Unicode case folding would make them A to Z ("ſ", the
// long s, folds to "s"; the Kelvin sign to "k") included, must be identical.
bool sameNameAZ(QByteArrayView a, QByteArrayView b) {
    if (a.size() != b.size()) return false;
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
    for (qsizetype i = 0; i < a.size(); ++i)
        if (lower(a[i]) != lower(b[i])) return false;
    return true;
}

bool sameTextAZ(const QString& a, const QString& b) {
    return sameNameAZ(QByteArrayView(a.toUtf8()), QByteArrayView(b.toUtf8()));
}

// The entries of `folder` named `name` in any letter case of A to Z, in the order of their
// bytes; the folder's names need not be UTF-8.
QByteArrayList entriesNamed(const QByteArray& folder, const QByteArray& name) {
    QByteArrayList found;
    if (DIR* dir = ::opendir(folder.constData())) {
        while (const dirent* entry = ::readdir(dir))
            if (sameNameAZ(QByteArrayView(entry->d_name), name)) found << entry->d_name;
        ::closedir(dir);
    }
    std::sort(found.begin(), found.end());
    return found;
}

// Why a text cannot be stored because of a control character (U+0000 to U+001F, U+007F to
// U+009F: line ends and tabs among them), which would garble the lists, grids and listings that
// show it; or nothing.
QString controlProblem(const QString& text) {
    qsizetype position = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i].isLowSurrogate()) continue;
        ++position;
        const char16_t c = text[i].unicode();
        if (c <= 0x1F || (c >= 0x7F && c <= 0x9F))
            return QStringLiteral(
                       "o caractere %1 é o caractere de controle U+%2, que um texto "
                       "não pode conter")
                .arg(position)
                .arg(QString::number(c, 16).toUpper().rightJustified(4, QLatin1Char('0')));
    }
    return {};
}

// Why a value cannot go into the field of the table, or nothing when it can.
QString valueProblem(const catalogue::TableEntry& table, const tables::FieldDef& field,
                     const QString& value) {
    if (QString why = controlProblem(value); !why.isEmpty()) return why;
    if (field.type == tables::FieldType::Date) {
        if (value.isEmpty()) return {};
        static const QRegularExpression shape(QStringLiteral("^\\d{4}-\\d{2}-\\d{2}$"));
        if (!shape.match(value).hasMatch())
            return QStringLiteral("%1 não é uma data escrita AAAA-MM-DD").arg(quoted(value));
        if (!QDate::fromString(value, QStringLiteral("yyyy-MM-dd")).isValid())
            return QStringLiteral("%1 não é uma data do calendário").arg(quoted(value));
        return {};
    }
    // The CD's lent flag: the windows test for exactly these two.
    if (table.name == catalogue::cd::table && field.name == catalogue::cd::Retirada &&
        value != QLatin1String("S") && value != QLatin1String("N"))
        return (value.isEmpty()
                    ? QStringLiteral("a marca de empréstimo está vazia")
                    : QStringLiteral("%1 não é uma marca de empréstimo").arg(quoted(value))) +
               QStringLiteral(": use S (emprestado) ou N (disponível)");
    const qsizetype length = characters(value);
    if (length > field.width)
        return QStringLiteral("%1 caracteres, o campo aceita no máximo %2")
            .arg(length)
            .arg(field.width);
    return {};
}

// The header must name the table's fields in catalogue order, exactly but for the letter case of
// A to Z. It is the first record, on `line` (after any blank lines).
void checkHeader(const catalogue::TableEntry& table, const QStringList& header, qint64 line) {
    QStringList expected;
    for (const catalogue::FieldEntry& field : table.fields) expected << field.def.name;
    const QString wanted =
        QStringLiteral("; a primeira linha deve ser ") + expected.join(QLatin1Char(','));
    for (qsizetype i = 0; i < header.size(); ++i)
        if (const QString why = controlProblem(header[i]); !why.isEmpty())
            throw csv::Problem{line, int(i) + 1, QStringLiteral("o cabeçalho: ") + why + wanted};
    for (qsizetype i = 0; i < expected.size(); ++i) {
        if (i >= header.size())
            throw csv::Problem{
                line, int(i) + 1,
                QStringLiteral("falta o campo %1 no cabeçalho").arg(expected[i]) + wanted};
        if (!sameTextAZ(header[i], expected[i]))
            throw csv::Problem{line, int(i) + 1,
                               QStringLiteral("o cabeçalho tem %1 onde deveria estar %2")
                                       .arg(quoted(header[i]), expected[i]) +
                                   wanted};
    }
    if (header.size() > expected.size())
        throw csv::Problem{line, int(expected.size()) + 1,
                           QStringLiteral("o cabeçalho tem %1, que não é um campo de %2")
                                   .arg(quoted(header[expected.size()]), table.name) +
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
                           QStringLiteral("o arquivo está vazio; a primeira linha deve ser o "
                                          "cabeçalho")};
    checkHeader(table, fields, reader.recordLine());
    const qsizetype width = qsizetype(table.fields.size());
    qint64 records = 0;
    while (reader.next(fields)) {
        const qint64 line = reader.recordLine();
        if (fields.size() != width)
            throw csv::Problem{line, int(std::min(fields.size(), width)) + 1,
                               QStringLiteral("a linha tem %1 campo%2, a tabela %3")
                                   .arg(fields.size())
                                   .arg(fields.size() == 1 ? "" : "s")
                                   .arg(width)};
        for (qsizetype c = 0; c < width; ++c) {
            const tables::FieldDef& field = table.fields[size_t(c)].def;
            if (const QString why = valueProblem(table, field, fields[c]); !why.isEmpty())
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
    const QString refusal = QStringLiteral("nada foi importado");
    if (!isFolder(inBytes)) {
        struct stat info {};
        printErr(
            QStringLiteral("sonorelo-tables: ") +
            (::stat(inBytes.constData(), &info) == 0
                 ? QStringLiteral("%1 não é uma pasta; dê a pasta dos arquivos CSV").arg(in)
                 : files::missingFolderWords(inBytes) + QStringLiteral("; confira o caminho")));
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
        // The table's file in any letter case of A to Z; two such files (Artista.csv and
        // artista.csv) would leave it to chance which one is read, so both are named and the
        // import refused.
        const QByteArray csvName = (table.name + QStringLiteral(".csv")).toUtf8();
        const QByteArrayList named = entriesNamed(inBytes, csvName);
        if (named.size() > 1) {
            QStringList shown;
            for (const QByteArray& name : named) shown << files::shownPath(name);
            const QString last = shown.takeLast();
            printErr(
                QStringLiteral("sonorelo-tables: a pasta %1 tem %2 arquivos para a tabela "
                               "%3, %4 e %5, cujos nomes só diferem nas letras maiúsculas e "
                               "minúsculas; deixe nela só o que deve ser importado; ")
                    .arg(in)
                    .arg(named.size() == 2 ? QStringLiteral("dois") : QString::number(named.size()))
                    .arg(table.name, shown.join(QStringLiteral(", ")), last) +
                refusal);
            return kProblems;
        }
        const QByteArray path = inBytes + '/' + (named.isEmpty() ? csvName : named.front());
        QByteArray bytes;
        const int error = readFile(path, bytes);
        if (error == ENOENT) {
            printOut(QStringLiteral("%1: não há %2.csv ali; a tabela fica como está")
                         .arg(in, table.name));
            continue;
        }
        if (error != 0) {
            printErr(QStringLiteral("sonorelo-tables: ") +
                     files::failure(files::shownPath(path), error) + QStringLiteral("; ") +
                     refusal);
            return kProblems;
        }
        sources.push_back({&table, files::shownPath(path), bytes});
    }
    if (sources.empty()) {
        printErr(QStringLiteral("sonorelo-tables: %1 não tem nenhum de Artista.csv, CD.csv, "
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
            counts << QStringLiteral("%1 registro%2 em %3")
                          .arg(records)
                          .arg(records == 1 ? "" : "s")
                          .arg(source.table->name);
        } catch (const csv::Problem& problem) {
            printErr(QStringLiteral("sonorelo-tables: %1, linha %2, coluna %3: %4; ")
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
    printOut(QStringLiteral("importados: ") + counts.join(QStringLiteral(", ")));
    return kSuccess;
}

}  // namespace tablestool
