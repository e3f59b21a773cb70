#include "filekind.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>

#include "paths.h"

namespace files {

namespace {

QString kindWords(mode_t mode) {
    if (S_ISDIR(mode)) return QStringLiteral("uma pasta");
    if (S_ISFIFO(mode)) return QStringLiteral("um pipe (FIFO)");
    if (S_ISCHR(mode) || S_ISBLK(mode)) return QStringLiteral("um dispositivo");
    if (S_ISSOCK(mode)) return QStringLiteral("um soquete");
    return QStringLiteral("um objeto especial do sistema");
}

}  // namespace

QString otherKindWords(const QByteArray& path) {
    struct stat info {};
    if (::stat(path.constData(), &info) != 0 || S_ISREG(info.st_mode)) return {};
    QString words = kindWords(info.st_mode);
    // A link to a device says which one: "/dev/null" tells the user more than "um dispositivo".
    char resolved[PATH_MAX];
    if ((S_ISCHR(info.st_mode) || S_ISBLK(info.st_mode)) && ::realpath(path.constData(), resolved))
        words += QStringLiteral(" (%1)").arg(shownPath(QByteArray(resolved)));
    return words;
}

int openRegular(const QByteArray& path, int flags) {
    const int fd = ::open(path.constData(), flags | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) return -1;
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        const int error = S_ISDIR(info.st_mode) ? EISDIR : ENXIO;
        ::close(fd);
        errno = error;
        return -1;
    }
    // Regular files never block; the flag only guarded the open.
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
}

}  // namespace files
