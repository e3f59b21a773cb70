/*
 * Finds, holds and inspects every catalogue table file for the commands that work on the whole
 * collection. openCollection makes one TableFile per catalogue entry and runs prepare on it, which
 * takes the hold, undoes an interrupted write or makes a scratch copy, and keeps the inspection
 * report. openForReading then opens whichever of file or copy prepare settled on.
 */
#include "tablefiles.h"

#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <climits>

#include "console.h"
#include "platform/tables/logfiles.h"
#include "platform/tables/tableerror.h"
#include "platform/tables/tablefile.h"

namespace tablestool {

namespace {

bool readOnlyFault(tables::FileFault fault) {
    return fault == tables::FileFault::ReadOnlyFile || fault == tables::FileFault::ReadOnlyFolder;
}

// Holds one file and makes it readable as the program will see it; false after printing why
// when it cannot be used.
bool prepare(Use use, TableFile& file) {
    // The hold is stored in the TableFile, so it is kept as long as that is.
    file.hold =
        files::FileHold::take(file.path, use == Use::Write ? files::FileHold::Kind::Exclusive
                                                           : files::FileHold::Kind::Shared);
    if (file.hold.heldElsewhere()) {
        printErr(tables::filemessages::inUse(file.label));
        return false;
    }
    const bool mayWrite = tables::writableFile(file.path) && tables::writableFolderOf(file.path);
    try {
        // A hot journal counts as an interrupted write only when no other process has the file
        // locked.
        const bool interrupted = tables::logfiles::hasHotJournal(file.path) &&
                                 !tables::lockedByAnotherProcess(file.path);
        // A log with committed pages on a medium that cannot be written cannot be read there.
        const bool logOutOfReach = tables::logfiles::readWal(file.path).pagesAfterCommit != 0 &&
                                   !tables::logfiles::logReadableInPlace(file.path);
        // Rolled back in place only where both file and folder can be written; otherwise a writer
        // goes on to inspection unchanged.
        if (interrupted && mayWrite) {
            tables::rollBackInterruptedWrite(file.path, file.label);
        } else if (use == Use::Read && (interrupted || logOutOfReach)) {
            // Read where it can be: a private copy, where the write is undone or the log read.
            file.copy = std::make_unique<ScratchCopy>(file.path, file.label);
            file.copy->settle();
        }
        // The report describes what will actually be read, which is the copy when one was made.
        const QByteArray inspected = file.copy ? file.copy->path() : file.path;
        file.report = tables::inspectTableFile(inspected, file.label, expectationOf(*file.table));
    } catch (const tables::TableError& error) {
        printFailure({}, error);
        return false;
    }
    const tables::FileFault fault = file.report.fault;
    // A read-only file or folder passes for reading; for writing it is printed and refused like
    // any other fault.
    if (fault == tables::FileFault::None || (readOnlyFault(fault) && use == Use::Read)) return true;
    printErr(file.report.message);
    return false;
}

}  // namespace

tables::Connection TableFile::openForReading() const {
    const QByteArray from = copy ? copy->path() : path;
    // A copy or a file with a log is read through its log, so its committed pages are seen;
    // otherwise Snapshot mode is used.
    const bool throughLog = copy || report.hasLog;
    return tables::Connection(
        from, label,
        throughLog ? tables::Connection::Mode::ReadOnly : tables::Connection::Mode::Snapshot);
}

tables::FileExpectation expectationOf(const catalogue::TableEntry& table) {
    tables::FileExpectation expected{table.name, {}, {}};
    for (const catalogue::FieldEntry& field : table.fields) expected.columns << field.def.name;
    return expected;
}

bool openCollection(Use use, const QString& refusal, std::vector<TableFile>& files,
                    const QByteArray& folder) {
    files.clear();
    files.reserve(catalogue::tableEntries().size());
    bool allGood = true;
    for (const catalogue::TableEntry& table : catalogue::tableEntries()) {
        TableFile& file = files.emplace_back();
        file.table = &table;
        file.path = tables::findTableFileBytes(table.fileName, folder);
        file.label = QFile::decodeName(file.path);
        // prepare comes before && so every file is checked and each fault printed, not just the
        // first.
        allGood = prepare(use, file) && allGood;
    }
    if (!allGood) printErr(QStringLiteral("sonorelo-tables: ") + refusal);
    return allGood;
}

QStringList tableFilesInTheWay() {
    QStringList inTheWay;
    for (const catalogue::TableEntry& table : catalogue::tableEntries()) {
        const QByteArray entry = tables::findTableFileBytes(table.fileName);
        struct stat info {};
        // lstat rather than stat, so a dangling link still counts.
        if (::lstat(entry.constData(), &info) != 0) continue;
        const QString shown = QFile::decodeName(entry);
        inTheWay << (shown == table.fileName
                         ? shown
                         : QStringLiteral("%1 (como %2)").arg(shown, table.fileName));
    }
    return inTheWay;
}

QString inTheWayText(const QStringList& inTheWay, const QString& folder) {
    return QStringLiteral("%1 %2 em %3")
        .arg(inTheWay.join(QStringLiteral(", ")),
             inTheWay.size() == 1 ? QStringLiteral("já existe") : QStringLiteral("já existem"),
             folder);
}

QByteArray absolutePath(const QByteArray& path) {
    // Left as is when already absolute or when the current folder cannot be read; "out.pdf"
    // started in /tmp becomes "/tmp/out.pdf".
    if (path.startsWith('/')) return path;
    char here[PATH_MAX];
    if (!::getcwd(here, sizeof here)) return path;
    return QByteArray(here) + '/' + path;
}

void printFailure(const QString& prefix, const tables::TableError& error, const QString& suffix) {
    printErr(prefix + error.message() + suffix);
    if (!error.detail().isEmpty())
        printErr(QStringLiteral("  (") + error.detail() + QLatin1Char(')'));
}

}  // namespace tablestool
