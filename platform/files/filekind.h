#pragma once

#include <QByteArray>
#include <QString>

// What stands at a path. Only regular files are ever opened as files: opening a pipe waits for a
// writer that never comes, reading a device like /dev/null gives nothing or never ends, and a
// folder cannot be read as a file at all.
namespace files {

// How a path that is not a regular file reads in a sentence, through any symbolic link: "uma
// pasta", "um pipe (FIFO)", "um dispositivo (/dev/null)"; empty for a regular file or when
// nothing is there.
QString otherKindWords(const QByteArray& path);

// Opens `path` with `flags` (O_RDONLY, O_RDWR…; O_CLOEXEC is added) only when it is a regular
// file, never waiting: the open itself does not block on a pipe, and anything other than a
// regular file is closed again at once. -1 with errno set when it cannot be opened; errno is
// EISDIR for a folder and ENXIO for a pipe, a device or a socket.
int openRegular(const QByteArray& path, int flags);

}  // namespace files
