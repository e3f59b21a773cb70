#include "filehold.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <thread>
#include <utility>

namespace files {

FileHold::~FileHold() { release(); }

FileHold::FileHold(FileHold&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), kind_(other.kind_), error_(other.error_) {}

FileHold& FileHold::operator=(FileHold&& other) noexcept {
    if (this != &other) {
        release();
        fd_ = std::exchange(other.fd_, -1);
        kind_ = other.kind_;
        error_ = other.error_;
    }
    return *this;
}

FileHold FileHold::take(const QByteArray& path, Kind kind, int patienceMs) {
    FileHold hold;
    hold.kind_ = kind;
    // A regular file, or a folder (a backup being made is held by its folder); opening a pipe
    // would wait for a writer for ever, and is never waited on.
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) {
        hold.error_ = errno;
        return hold;
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !(S_ISREG(info.st_mode) || S_ISDIR(info.st_mode))) {
        hold.error_ = ENXIO;
        ::close(fd);
        return hold;
    }
    constexpr int kStepMs = 10;
    for (int waited = 0;; waited += kStepMs) {
        if (::flock(fd, (kind == Kind::Exclusive ? LOCK_EX : LOCK_SH) | LOCK_NB) == 0) break;
        const int error = errno == EAGAIN ? EWOULDBLOCK : errno;
        if (error != EWOULDBLOCK || waited >= patienceMs) {
            hold.error_ = error;
            ::close(fd);
            return hold;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(kStepMs));
    }
    hold.fd_ = fd;
    return hold;
}

bool FileHold::heldExclusivelyElsewhere(const QByteArray& path) {
    return take(path, Kind::Shared, 0).heldElsewhere();
}

bool FileHold::heldElsewhere() const { return !held() && error_ == EWOULDBLOCK; }

bool FileHold::makeExclusive() {
    if (!held()) return false;
    if (kind_ == Kind::Exclusive) return true;
    // Converting an flock lock may drop the shared one for a moment; it is taken back at once
    // when the conversion is refused.
    if (::flock(fd_, LOCK_EX | LOCK_NB) == 0) {
        kind_ = Kind::Exclusive;
        return true;
    }
    ::flock(fd_, LOCK_SH | LOCK_NB);
    return false;
}

void FileHold::release() {
    if (fd_ < 0) return;
    ::close(fd_);
    fd_ = -1;
}

}  // namespace files
