#pragma once

// Folders and files that cannot be read, also when the tests run as the superuser: for as long as
// a Unreadable lives, its path has no permission bits and this process does without the
// capabilities that let the superuser read past them (CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH),
// which come back afterwards.
#include <linux/capability.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <QByteArray>
#include <QFile>
#include <QString>

namespace unreadable {

class Unreadable {
  public:
    explicit Unreadable(const QString& path) : path_(QFile::encodeName(path)) {
        struct stat info {};
        if (::stat(path_.constData(), &info) == 0) mode_ = info.st_mode & 07777;
        ::chmod(path_.constData(), 0);
        header_.version = _LINUX_CAPABILITY_VERSION_3;
        header_.pid = 0;
        if (::syscall(SYS_capget, &header_, saved_) != 0) return;
        __user_cap_data_struct lowered[2] = {saved_[0], saved_[1]};
        const unsigned mask = (1U << CAP_DAC_OVERRIDE) | (1U << CAP_DAC_READ_SEARCH);
        lowered[0].effective &= ~mask;
        lowered_ = ::syscall(SYS_capset, &header_, lowered) == 0;
    }
    ~Unreadable() {
        if (lowered_) ::syscall(SYS_capset, &header_, saved_);
        ::chmod(path_.constData(), mode_);
    }
    Unreadable(const Unreadable&) = delete;
    Unreadable& operator=(const Unreadable&) = delete;

  private:
    QByteArray path_;
    mode_t mode_ = 0755;
    __user_cap_header_struct header_{};
    __user_cap_data_struct saved_[2]{};
    bool lowered_ = false;
};

}  // namespace unreadable
