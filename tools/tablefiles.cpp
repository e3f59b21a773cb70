#include "tablefiles.h"

#include <unistd.h>

#include <QFile>
#include <climits>

#include "console.h"
#include "platform/tables/tablefile.h"

namespace tablestool {

tables::FileExpectation expectationOf(const catalogue::TableEntry& table) {
    tables::FileExpectation expected{table.name, {}};
    for (const catalogue::FieldEntry& field : table.fields) expected.columns << field.def.name;
    return expected;
}

TableFile inspectTableFile(const catalogue::TableEntry& table, const QByteArray& path) {
    TableFile file{&table, path, QFile::decodeName(path), {}};
    file.report = tables::inspectTableFile(path, file.label, expectationOf(table));
    return file;
}

bool inspectCollection(Access access, const QString& refusal, std::vector<TableFile>& files) {
    files.clear();
    bool allGood = true;
    for (const catalogue::TableEntry& table : catalogue::tableEntries()) {
        TableFile file = inspectTableFile(table, tables::findTableFileBytes(table.fileName));
        const tables::FileFault fault = file.report.fault;
        const bool readOnly =
            fault == tables::FileFault::ReadOnlyFile || fault == tables::FileFault::ReadOnlyFolder;
        if (fault != tables::FileFault::None && !(readOnly && access == Access::Read)) {
            printErr(file.report.message);
            allGood = false;
        }
        files.push_back(file);
    }
    if (!allGood) printErr(QStringLiteral("sonorelo-tables: ") + refusal);
    return allGood;
}

QByteArray absolutePath(const QByteArray& path) {
    if (path.startsWith('/')) return path;
    char here[PATH_MAX];
    if (!::getcwd(here, sizeof here)) return path;
    return QByteArray(here) + '/' + path;
}

}  // namespace tablestool
