#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <atomic>
#include <functional>
#include <vector>

#include "audiotags.h"
#include "cuesheet.h"

// Everything below a folder that the song import reads: each music file's tags and each cue
// sheet. Names are bytes, as the file system keeps them: a name that is not UTF-8 is read like
// any other. Safe to run on a worker thread.
namespace audio {

struct FolderContents {
    std::vector<TrackTags> tracks;  // every music file, those with a problem included
    std::vector<CueSheet> sheets;   // every .cue, those with a problem included
    int otherFiles = 0;             // files that are neither (pictures, text), not read
    // What below the folder could not be looked at (a folder that cannot be read, a music name
    // on something that is no regular file, a link leading out of the folder): one Portuguese
    // sentence each, naming it.
    QStringList skipped;
    bool cancelled = false;
    QString problem;  // the folder itself could not be read; one Portuguese sentence
};

// Lists the music files and cue sheets below `folder` (following no link out of it, leaving out
// hidden files and folders), then reads them in a stable order (by path). `progress(done,
// total)` is called after each file; `cancel` is looked at before each file and folder, and
// when it is set the scan stops and says so.
FolderContents scanFolder(const QByteArray& folder,
                          const std::function<void(int done, int total)>& progress,
                          const std::atomic<bool>& cancel);
// The same for a folder given as text (a folder chosen in a window).
FolderContents scanFolder(const QString& folder,
                          const std::function<void(int done, int total)>& progress,
                          const std::atomic<bool>& cancel);

}  // namespace audio
