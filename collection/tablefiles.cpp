#include "tablefiles.h"

#include <QFile>

#include "data/interruptedaction.h"
#include "platform/tables/actionrecord.h"
#include "platform/tables/logfiles.h"
#include "platform/tables/tableerror.h"
#include "platform/tables/tablefile.h"

namespace collection {

namespace {

QByteArray fileNameOf(const QByteArray& path) { return path.mid(path.lastIndexOf('/') + 1); }

bool readOnlyFault(tables::FileFault fault) {
    return fault == tables::FileFault::ReadOnlyFile || fault == tables::FileFault::ReadOnlyFolder;
}

// Holds one file and makes it readable as the program will see it; adds to `faults` why when
// it cannot be used. `lacking`: the writes of an action the file lacks, read from a private copy
// that has them.
void prepare(Use use, TableFile& file, std::vector<tables::TableError>& faults,
             const tables::actionrecord::Found* action) {
    // Nothing is opened that could make the command wait for ever (a pipe, a device).
    if (const QString fault = tables::notRegularFault(file.path, file.label); !fault.isEmpty()) {
        faults.emplace_back(fault);
        return;
    }
    file.hold =
        files::FileHold::take(file.path, use == Use::Write ? files::FileHold::Kind::Exclusive
                                                           : files::FileHold::Kind::Shared);
    if (file.hold.heldElsewhere()) {
        faults.emplace_back(tables::filemessages::inUse(file.label));
        return;
    }
    const bool mayWrite = tables::writableFile(file.path) && tables::writableFolderOf(file.path);
    try {
        const bool interrupted = tables::logfiles::hasHotJournal(file.path) &&
                                 !tables::lockedByAnotherProcess(file.path);
        // A log with committed pages on a medium that cannot be written cannot be read there.
        const bool logOutOfReach = tables::logfiles::readWal(file.path).pagesAfterCommit != 0 &&
                                   !tables::logfiles::logReadableInPlace(file.path);
        const tables::actionrecord::Part* lacking =
            action ? tables::actionrecord::lacking(*action, fileNameOf(file.path)) : nullptr;
        if (interrupted && mayWrite) {
            tables::rollBackInterruptedWrite(file.path, file.label);
        } else if (use == Use::Read && (interrupted || logOutOfReach || lacking)) {
            // Read where it can be: a private copy, where the write is undone or the log read.
            file.copy = std::make_unique<ScratchCopy>(file.path, file.label);
            file.copy->settle();
        }
        if (file.copy && lacking)
            tables::actionrecord::applyTo(file.copy->path(), file.label, action->record.number,
                                          *lacking);
        const QByteArray inspected = file.copy ? file.copy->path() : file.path;
        file.report = tables::inspectTableFile(inspected, file.label, file.table->expectation());
    } catch (const tables::TableError& error) {
        faults.push_back(error);
        return;
    }
    const tables::FileFault fault = file.report.fault;
    if (fault != tables::FileFault::None && !(readOnlyFault(fault) && use == Use::Read))
        faults.emplace_back(file.report.message);
}

}  // namespace

tables::Connection TableFile::openForReading() const {
    const QByteArray from = copy ? copy->path() : path;
    const bool throughLog = copy || report.hasLog;
    return tables::Connection(
        from, label,
        throughLog ? tables::Connection::Mode::ReadOnly : tables::Connection::Mode::Snapshot);
}

std::vector<tables::TableError> openCollection(Use use, std::vector<TableFile>& files,
                                               const QByteArray& folder) {
    files.clear();
    files.reserve(catalogue::tableEntries().size());
    std::vector<tables::TableError> faults;
    // An action a crash cut between the files is completed first, as the program's start
    // completes it; where the folder cannot be written, the files are only read, from private
    // copies given the writes each lacks.
    std::optional<tables::actionrecord::Found> action;
    if (tables::actionrecord::present(folder)) {
        try {
            if (use == Use::Write || tables::writableFolderOf(tables::actionrecord::pathIn(folder)))
                interruptedaction::finish(folder);
            else
                action = tables::actionrecord::examine(folder, interruptedaction::expectations());
        } catch (const tables::TableError& error) {
            faults.push_back(error);
            return faults;
        }
    }
    for (const catalogue::TableEntry& table : catalogue::tableEntries()) {
        TableFile& file = files.emplace_back();
        file.table = &table;
        file.path = tables::findTableFileBytes(table.fileName, folder);
        file.label = QFile::decodeName(file.path);
        prepare(use, file, faults, action ? &*action : nullptr);
    }
    return faults;
}

}  // namespace collection
