#include "atomicfile.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <utility>

#include "leftovers.h"
#include "paths.h"
#include "systemwords.h"

namespace files {

namespace {

// The temporary file's name: the target's, hidden, with a mark of the program's own and six
// characters of mkostemp's, so that no other program's file is ever taken for one.
constexpr char kMark[] = ".sonorelo-";
constexpr int kRandom = 6;

AtomicFile::WriteHook writeHook = nullptr;

bool isRandomPart(QByteArrayView part) {
    if (part.size() != kRandom) return false;
    for (char c : part)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')))
            return false;
    return true;
}

// ".NAME" followed by `mark` and the random part.
bool isTemporaryOf(QByteArrayView name, QByteArrayView target, QByteArrayView mark) {
    return name.size() == 1 + target.size() + mark.size() + kRandom && name.startsWith('.') &&
           name.sliced(1, target.size()) == target &&
           name.sliced(1 + target.size(), mark.size()) == mark && isRandomPart(name.last(kRandom));
}

}  // namespace

void AtomicFile::setWriteHook(WriteHook hook) { writeHook = hook; }

int AtomicFile::removeAbandoned(const QByteArray& folder, const QByteArrayList& targets) {
    const QByteArrayView mark(kMark);
    return files::removeAbandoned(
        folder, Leftover::File,
        [&](QByteArrayView name) {
            const qsizetype markAt = name.size() - kRandom - mark.size();
            if (markAt > 1 && isTemporaryOf(name, name.sliced(1, markAt - 1), mark)) return true;
            for (const QByteArray& target : targets)
                if (isTemporaryOf(name, target, ".")) return true;
            return false;
        },
        kAbandonedAfterSeconds);
}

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
    // The file is held from just after it is made. A run removing what killed runs left may
    // have taken it between the two (it was held by nobody yet); then it is gone, and another
    // is made.
    for (int attempt = 0;; ++attempt) {
        QByteArray pattern = folderOf(path_) + "/." + path_.mid(slash + 1) + kMark + "XXXXXX";
        const int fd = ::mkostemp(pattern.data(), O_CLOEXEC);
        if (fd < 0) return fail(errno);
        FileHold hold = FileHold::take(pattern, FileHold::Kind::Exclusive, 0);
        struct stat info {};
        if (hold.held() && ::fstat(fd, &info) == 0 && info.st_nlink > 0) {
            hold_ = std::move(hold);
            fd_ = fd;
            temporary_ = pattern;
            break;
        }
        const int error = hold.held() ? ENOENT : hold.error();
        if (!hold.held()) ::unlink(pattern.constData());
        ::close(fd);
        if (attempt == 3) return fail(error);
    }
    // The permissions a new file of the user's would get.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    ::fchmod(fd_, 0666 & ~mask);
    return QIODevice::open(WriteOnly);
}

qint64 AtomicFile::writeData(const char* data, qint64 size) {
    if (fd_ < 0 || !failure_.isEmpty()) return -1;
    if (writeHook) writeHook();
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
        hold_.release();
        return false;
    }
    temporary_.clear();
    hold_.release();
    if (const int error = syncFolder(folderOf(path_)); error != 0) return fail(error);
    return true;
}

void AtomicFile::cancel() {
    if (isOpen()) QIODevice::close();
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    if (!temporary_.isEmpty()) ::unlink(temporary_.constData());
    temporary_.clear();
    hold_.release();
}

}  // namespace files
