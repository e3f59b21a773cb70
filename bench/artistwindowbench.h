#pragma once

#include <QDir>

namespace benchprogram {
class Boxes;
}

// The figures of the artist window on the benchmark collection, each beside raw SQLite doing the
// same work on a copy of its own: opening the window, moving one record with the navigator,
// saving an inserted artist, and the rename and delete cascades of artists with about 200 CDs.
// `ours` and `baseline` are two copies of the collection, changed by the run; `boxes` answers the
// program's boxes.
namespace artistwindowbench {

void run(const QDir& ours, const QDir& baseline, int reps, const benchprogram::Boxes& boxes);

}  // namespace artistwindowbench
