#pragma once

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
// Raises one error naming every failure, one per line.
void commitAll();
// How a failure that no handler can catch (a commit started by the event loop, a commit at
// close) reaches the user; without a handler it is printed on the standard error.
void setErrorHandler(std::function<void(const TableError&)> handler);
void report(const TableError& error);
}  // namespace commitscheduler

}  // namespace tables
