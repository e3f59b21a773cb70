/*
 * Turns path bytes from the file system into text for display, and reads small regular files
 * whole. pathText decodes each part between slashes on its own through partText, so a Latin-1
 * folder name does not spoil the UTF-8 names beside it. readRegularFile checks the file's kind and
 * size on the descriptor it opened, then reads in 64 KiB chunks.
 */
#include "filenames.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QByteArrayList>
#include <QStringDecoder>
#include <QStringList>

namespace audio {

namespace {

QString partText(const QByteArray& part) {
    QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    const QString text = utf8(part);
    // Bytes that are not valid UTF-8 fall back to Latin-1, which decodes any byte sequence.
    return utf8.hasError() ? QString::fromLatin1(part) : text;
}

}  // namespace

QString pathText(const QByteArray& path) {
    QStringList parts;
    for (const QByteArray& part : path.split('/')) parts << partText(part);
    return parts.join(QLatin1Char('/'));
}

QString fileNameText(const QByteArray& path) {
    // With no slash, lastIndexOf gives -1, so the +1 takes the whole path from 0.
    return partText(path.mid(path.lastIndexOf('/') + 1));
}

FileRead readRegularFile(const QByteArray& path, qint64 limit, QByteArray& bytes) {
    // Opened without waiting, so that a pipe under the name is refused rather than waited on.
    const int fd = ::open(path.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return FileRead::Failed;
    struct stat info {};
    FileRead result = FileRead::Read;
    if (::fstat(fd, &info) != 0) {
        result = FileRead::Failed;
    } else if (!S_ISREG(info.st_mode)) {
        result = FileRead::NotRegular;
    } else if (info.st_size > limit) {
        result = FileRead::TooLarge;
    } else {
        bytes.clear();
        char buffer[65536];
        for (;;) {
            const ssize_t got = ::read(fd, buffer, sizeof buffer);
            if (got == 0) break;
            if (got < 0) {
                result = FileRead::Failed;
                break;
            }
            bytes.append(buffer, got);
            // The size is checked again while reading, since the file can grow after fstat.
            if (bytes.size() > limit) {
                result = FileRead::TooLarge;
                break;
            }
        }
    }
    ::close(fd);
    return result;
}

}  // namespace audio
