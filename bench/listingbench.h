#pragma once

#include <QDir>
#include <functional>

// The figures of the songs listing on the benchmark collection: its first page shown in the
// preview, a page turn, the program's peak memory with the preview open, and the whole listing
// written to PDF (pages a second and peak memory); each beside a raw SQLite walk of the same
// rows in the same order.
namespace listingbench {

// The names of the figures, for choosing them on the command line.
inline constexpr const char* kFigureNames[] = {
    "songs listing: first page shown",
    "songs listing: turn a page",
    "songs listing: every page to PDF",
};

void run(const QDir& collection, int reps, const std::function<bool(const char*)>& wanted);

}  // namespace listingbench
