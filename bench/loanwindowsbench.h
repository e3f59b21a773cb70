#pragma once

#include <QDir>
#include <functional>

// The figures of the late loans, the loan checkout, the loan return and the search on the
// benchmark collection, each beside raw SQLite doing the same reads and writes on a copy of its
// own: opening each window, picking the artist with most CDs in the checkout (through the artist
// index, and by the whole-table walk for comparison), "Ok" in the checkout and in the return, and a
// search in each mode for a name with a few hundred matches. `ours` and `baseline` are two copies
// of the collection, changed by the run.
namespace loanwindowsbench {

void run(const QDir& ours, const QDir& baseline, int reps,
         const std::function<bool(const char*)>& wanted);

}  // namespace loanwindowsbench
