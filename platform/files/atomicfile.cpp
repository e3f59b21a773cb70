#include "atomicfile.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "paths.h"
#include "systemwords.h"

namespace files {

bool giveName(const QByteArray& from, const QByteArray& to, bool refuseExisting) {
    if (!refuseExisting) return ::rename(from.constData(), to.constData()) == 0;
    if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) == 0)
        return true;
    if (errno != EINVAL && errno != ENOSYS) return false;
    // A file system without the no-replace rename: a hard link refuses an existing name too.
    if (::link(from.constData(), to.constData()) != 0) return false;
    ::unlink(from.constData());
    return true;
}

AtomicFile::AtomicFile(const QByteArray& path, const QString& label, Existing existing)
    : path_(path), label_(label), existing_(existing) {}

AtomicFile::~AtomicFile() { cancel(); }

bool AtomicFile::fail(int error) {
    if (failure_.isEmpty()) failure_ = files::failure(label_, error);
    setErrorString(failure_);
    return false;
}

bool AtomicFile::open(OpenMode mode) {
    if (fd_ >= 0 || !(mode & WriteOnly)) return false;
    const qsizetype slash = path_.lastIndexOf('/');
    QByteArray pattern = folderOf(path_) + "/." + path_.mid(slash + 1) + ".XXXXXX";
    const int fd = ::mkostemp(pattern.data(), O_CLOEXEC);
    if (fd < 0) return fail(errno);
    // The permissions a new file of the user's would get.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    ::fchmod(fd, 0666 & ~mask);
    fd_ = fd;
    temporary_ = pattern;
    return QIODevice::open(WriteOnly);
}

qint64 AtomicFile::writeData(const char* data, qint64 size) {
    if (fd_ < 0 || !failure_.isEmpty()) return -1;
    qint64 done = 0;
    while (done < size) {
        const ssize_t wrote = ::write(fd_, data + done, size_t(size - done));
        if (wrote < 0) {
            if (errno == EINTR) continue;
            fail(errno);
            return -1;
        }
        done += wrote;
    }
    return done;
}

bool AtomicFile::commit() {
    if (fd_ < 0) return fail(EBADF);
    QIODevice::close();
    bool ok = failure_.isEmpty();
    if (ok && ::fsync(fd_) != 0) ok = fail(errno);
    if (::close(fd_) != 0 && ok) ok = fail(errno);
    fd_ = -1;
    if (ok) {
        if (!giveName(temporary_, path_, existing_ == Existing::Refuse)) ok = fail(errno);
    }
    if (!ok) {
        ::unlink(temporary_.constData());
        temporary_.clear();
        return false;
    }
    temporary_.clear();
    if (const int error = syncFolder(folderOf(path_)); error != 0) return fail(error);
    return true;
}

void AtomicFile::cancel() {
    if (isOpen()) QIODevice::close();
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    if (!temporary_.isEmpty()) ::unlink(temporary_.constData());
    temporary_.clear();
}

}  // namespace files
