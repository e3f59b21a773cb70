#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <functional>

namespace files {

// What a killed run leaves behind: the work it makes under a hidden name of its own (a backup's
// provisional folder, the demo's, a file written whole under a temporary name) and holds with a
// FileHold for as long as it works on it, so that a run alive is told from a killed one.
//
enum class Leftover { File, Folder };

// Removes from `folder` the entries of the `kind` the work is (a regular file, or a folder with
// all it holds) whose names `ours` accepts, which nobody holds and which nothing has changed for
// `minimumAgeSeconds` (one changed since may belong to a run that holds nothing, an older
// version's, still writing it). Anything else is kept: a name not ours, an entry of another kind
// (a link, a FIFO, a device), one held. Returns how many were removed.
int removeAbandoned(const QByteArray& folder, Leftover kind,
                    const std::function<bool(QByteArrayView name)>& ours,
                    int minimumAgeSeconds = 0);

}  // namespace files
