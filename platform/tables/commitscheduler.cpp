#include "commitscheduler.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QStringList>
#include <QTimer>
#include <QtDebug>
#include <algorithm>
#include <optional>
#include <vector>

#include "actionrecord.h"
#include "platform/files/paths.h"
#include "sharedfile.h"
#include "tableerror.h"

namespace tables::commitscheduler {

namespace {

struct State {
    std::vector<SharedFile*> pending;
    std::function<void(const TableError&)> onError;
    QAbstractEventDispatcher* hooked = nullptr;
    QCoreApplication* quitHooked = nullptr;
    bool timerQueued = false;
    // Failures waiting to be shown, and whether a box is showing one now: a box runs an event
    // loop of its own, and a failure met there waits for the box to close instead of opening
    // another inside it.
    QStringList unreported;
    bool reporting = false;
    // Set when an action over several files could not be completed in all of them while the
    // program runs: its record stays on the disk, and no file may commit anything else before
    // the next start completes it.
    QString unfinished;
};

State& state() {
    static State s;
    return s;
}

void showUnreported() {
    State& s = state();
    if (s.reporting) return;
    s.reporting = true;
    while (!s.unreported.isEmpty()) report(TableError(s.unreported.takeFirst()));
    s.reporting = false;
}

void commitFromEventLoop() {
    try {
        commitAll();
    } catch (const TableError& error) {
        state().unreported << error.message();
    }
    showUnreported();
}

void hookEventLoop() {
    State& s = state();
    QCoreApplication* app = QCoreApplication::instance();
    if (!app) return;
    QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance();
    if (dispatcher && dispatcher != s.hooked) {
        s.hooked = dispatcher;
        QObject::connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, dispatcher,
                         &commitFromEventLoop);
        QObject::connect(dispatcher, &QObject::destroyed, [] { state().hooked = nullptr; });
    }
    if (app != s.quitHooked) {
        s.quitHooked = app;
        QObject::connect(app, &QCoreApplication::aboutToQuit, app, &commitFromEventLoop);
        QObject::connect(app, &QObject::destroyed, [] { state().quitHooked = nullptr; });
    }
    // A loop kept busy by posted events may not block for a while; the zero timer still ends
    // the transaction once the running handler has returned.
    if (!s.timerQueued) {
        s.timerQueued = true;
        QTimer::singleShot(0, app, [] {
            state().timerQueued = false;
            commitFromEventLoop();
        });
    }
}

}  // namespace

void schedule(SharedFile* file) {
    State& s = state();
    if (std::find(s.pending.begin(), s.pending.end(), file) == s.pending.end())
        s.pending.push_back(file);
    hookEventLoop();
}

void forget(SharedFile* file) {
    auto& pending = state().pending;
    pending.erase(std::remove(pending.begin(), pending.end(), file), pending.end());
}

namespace {

QByteArray nameOf(const QByteArray& path) { return path.mid(path.lastIndexOf('/') + 1); }

void abandonAll(const std::vector<SharedFile*>& files) {
    for (SharedFile* file : files) file->abandon();
}

// Commits the files an action wrote to, all of them or none as far as a crash is concerned:
// their writes are put on the disk in the action's record first (see actionrecord), then each
// file commits, then the record goes. A failure before the first commit rolls every file back;
// a file failing after another has committed is given the action's writes again at once, and
// when that fails too the record stays for the next start to complete.
void commitAction(const std::vector<SharedFile*>& files) {
    const QByteArray folder = files::folderOf(files.front()->path());
    const std::uint32_t number = actionrecord::newNumber();
    try {
        std::vector<actionrecord::Outgoing> parts;
        for (SharedFile* file : files) {
            actionrecord::Outgoing part;
            part.fileName = nameOf(file->path());
            part.fileId = file->fileId();
            part.commitsBefore = file->committedCount();
            file->markAction(number);
            file->prepareCommit();
            const WriteLog& log = file->writes();
            part.size = log.size();
            part.writes = [&log](const std::function<void(const char*, size_t)>& sink) {
                return log.readInto(sink);
            };
            parts.push_back(std::move(part));
        }
        actionrecord::write(folder, number, parts);
    } catch (...) {
        abandonAll(files);
        throw;
    }
    QStringList failures;
    std::vector<size_t> failed;
    for (size_t i = 0; i < files.size(); ++i) {
        try {
            files[i]->finishCommit();
        } catch (const TableError& error) {
            if (i == 0) {
                abandonAll(files);
                actionrecord::remove(folder);
                throw;
            }
            failures << error.message();
            failed.push_back(i);
        }
    }
    // The writes a failed file lacks are read back from the record: its log went with the
    // transaction's rollback.
    std::optional<actionrecord::Record> record;
    for (size_t i : failed) {
        try {
            if (!record) record = actionrecord::read(folder);
            files[i]->redo(number, record->parts[i].writes);
        } catch (const TableError& error) {
            state().unfinished = failures.join(QStringLiteral("; "));
            throw TableError(state().unfinished +
                                 QStringLiteral("; a ação foi gravada só em parte dos arquivos e "
                                                "é completada da próxima vez que a coleção for "
                                                "aberta"),
                             error.detail(), error.sqliteCode());
        }
    }
    actionrecord::remove(folder);
}

}  // namespace

void commitAll() {
    std::vector<SharedFile*> files;
    files.swap(state().pending);
    // Files in a transaction that wrote nothing commit alone: only their stamp changes.
    std::vector<SharedFile*> writing;
    QStringList failures;
    for (SharedFile* file : files) {
        if (!file->writes().empty()) {
            writing.push_back(file);
            continue;
        }
        try {
            file->commit();
        } catch (const TableError& error) {
            failures << error.message();
        }
    }
    const bool oneFolder = std::all_of(writing.begin(), writing.end(), [&](SharedFile* file) {
        return files::folderOf(file->path()) == files::folderOf(writing.front()->path());
    });
    if (writing.size() > 1 && oneFolder && WriteLog::logging()) {
        try {
            commitAction(writing);
        } catch (const TableError& error) {
            failures << error.message();
        }
    } else {
        for (SharedFile* file : writing) {
            try {
                file->commit();
            } catch (const TableError& error) {
                failures << error.message();
            }
        }
    }
    if (!failures.isEmpty()) throw TableError(failures.join(QLatin1Char('\n')));
}

const QString& unfinishedAction() { return state().unfinished; }

void actionCompleted() { state().unfinished.clear(); }

void setWholeActions(bool on) { WriteLog::setLogging(on); }

void setErrorHandler(std::function<void(const TableError&)> handler) {
    state().onError = std::move(handler);
}

void report(const TableError& error) {
    if (state().onError) {
        state().onError(error);
    } else {
        qWarning("%s", qPrintable(error.message()));
        writeDetail(error);
    }
}

}  // namespace tables::commitscheduler
