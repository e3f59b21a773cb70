/*
 * Works out folders of byte paths, names the first missing folder of a path in a message, and
 * flushes a folder's entries to disk.
 */
#include "paths.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace files {

QByteArray folderOf(const QByteArray& path) {
    const qsizetype slash = path.lastIndexOf('/');
    if (slash < 0) return QByteArrayLiteral(".");
    if (slash == 0) return QByteArrayLiteral("/");
    return path.left(slash);
}

QString shownPath(const QByteArray& path) { return QString::fromUtf8(path); }

QString missingFolderWords(const QByteArray& path) {
    // The shortest leading part of the path that is not there.
    QByteArray missing = path;
    while (missing.endsWith('/') && missing.size() > 1) missing.chop(1);
    // Walks up one folder at a time while the parent is also absent; it stops at the root, where
    // folderOf gives the same path back, or at ".".
    for (QByteArray parent = folderOf(missing); parent != missing && parent != ".";
         parent = folderOf(missing)) {
        struct stat info {};
        // For "/a/b/c" with /a present and /a/b absent, missing becomes "/a/b" and the walk stops
        // at /a.
        if (::stat(parent.constData(), &info) == 0) break;
        missing = parent;
    }
    const QString words = QStringLiteral("a pasta %1 não existe").arg(shownPath(missing));
    if (missing == path) return words;
    return words + QStringLiteral(", e %1 estaria dentro dela").arg(shownPath(path));
}

int syncFolder(const QByteArray& folder) {
    const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return errno;
    const int result = ::fsync(fd) == 0 ? 0 : errno;
    ::close(fd);
    // EINVAL from fsync on a folder counts as success.
    return result == EINVAL ? 0 : result;
}

}  // namespace files
