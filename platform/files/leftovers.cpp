#include "leftovers.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <ctime>

#include "filehold.h"

namespace files {

int removeAbandoned(const QByteArray& folder, Leftover kind,
                    const std::function<bool(QByteArrayView name)>& ours, int minimumAgeSeconds) {
    DIR* dir = ::opendir(folder.isEmpty() ? "." : folder.constData());
    if (!dir) return 0;
    QByteArrayList candidates;
    while (const dirent* entry = ::readdir(dir)) {
        const QByteArray name(entry->d_name);
        if (name != "." && name != ".." && ours(name))
            candidates << (folder.isEmpty() ? name : folder + '/' + name);
    }
    ::closedir(dir);
    const std::time_t now = std::time(nullptr);
    int removed = 0;
    for (const QByteArray& path : candidates) {
        // Only the kind of the work is opened to be held: opening a FIFO would wait for a writer.
        struct stat info {};
        if (::lstat(path.constData(), &info) != 0) continue;
        const bool isFolder = kind == Leftover::Folder;
        if (!(isFolder ? S_ISDIR(info.st_mode) : S_ISREG(info.st_mode))) continue;
        if (now - info.st_mtime < minimumAgeSeconds) continue;
        // Held while it is removed, so that no run can take it up meanwhile.
        const FileHold hold = FileHold::take(path, FileHold::Kind::Exclusive, 0);
        if (!hold.held()) continue;
        const bool gone = isFolder ? QDir(QFile::decodeName(path)).removeRecursively()
                                   : ::unlink(path.constData()) == 0;
        if (gone) ++removed;
    }
    return removed;
}

}  // namespace files
