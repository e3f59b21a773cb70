#pragma once

#include <QString>
#include <functional>

namespace tables {

class SharedFile;
class TableError;

// Gathers the files with an open write transaction and commits them when the event loop is
// about to wait for input (and when the application is about to quit), so that one user action
// is one durable, atomic commit and bulk work never flushes per record. Without an event loop
// (tools, benchmarks) commitAll() does it.
namespace commitscheduler {
void schedule(SharedFile* file);
void forget(SharedFile* file);
// Tries every pending file; a file whose commit fails has been rolled back and settled by then.
// The files one action wrote to commit as one (see actionrecord): a failure before the first of
// them has committed rolls them all back. Raises one error naming every failure, one per line.
void commitAll();
// Not empty after an action could be completed in some of its files only, in this run: the
// failure's words. Nothing may be written until the next start completes the action.
const QString& unfinishedAction();
// The action has been completed in every file (actionrecord::finish): writing may go on.
void actionCompleted();
// On by default. Off, for a benchmark to measure what it costs: the files of an action commit
// one after another with no record of the action, and no write log is kept.
void setWholeActions(bool on);
// How a failure that no handler can catch (a commit started by the event loop, a commit at
// close) reaches the user; without a handler it is printed on the standard error.
void setErrorHandler(std::function<void(const TableError&)> handler);
void report(const TableError& error);
}  // namespace commitscheduler

}  // namespace tables
