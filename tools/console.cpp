/*
 * Provides console output and file access on paths given as raw bytes. printOut and printErr write
 * one UTF-8 line each and flush it at once, so lines keep their order on the terminal. enterFolder
 * checks the path with stat before calling chdir and prints a reason for each failure. readFile
 * reads a whole file with POSIX calls and reports failure as an errno value.
 */
#include "console.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <cerrno>
#include <iostream>

#include "platform/files/systemwords.h"

namespace tablestool {

void printOut(const QString& line) { std::cout << line.toStdString() << '\n' << std::flush; }

void printErr(const QString& line) { std::cerr << line.toStdString() << '\n' << std::flush; }

bool enterFolder(const QByteArray& path) {
    const QString shown = QFile::decodeName(path);
    struct stat info {};
    // stat follows links, so a link to a folder is accepted and entered.
    if (::stat(path.constData(), &info) != 0) {
        printErr(QStringLiteral("sonorelo-tables: ") + files::missingFolderWords(path) +
                 QStringLiteral("; confira o caminho"));
        return false;
    }
    if (!S_ISDIR(info.st_mode)) {
        printErr(QStringLiteral("sonorelo-tables: %1 não é uma pasta").arg(shown));
        return false;
    }
    if (::chdir(path.constData()) != 0) {
        printErr(QStringLiteral("sonorelo-tables: não foi possível entrar na pasta %1: %2")
                     .arg(shown, files::wordsForError(errno)));
        return false;
    }
    return true;
}

QString shownFolder() { return QDir::currentPath(); }

bool isFolder(const QByteArray& path) {
    struct stat info {};
    return ::stat(path.constData(), &info) == 0 && S_ISDIR(info.st_mode);
}

int readFile(const QByteArray& path, QByteArray& bytes) {
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
    // On an open failure the function returns before `bytes` is cleared, so it keeps its earlier
    // contents.
    if (fd < 0) return errno;
    bytes.clear();
    char buffer[65536];
    for (;;) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got == 0) break;
        if (got < 0) {
            // A read interrupted by a signal is simply retried.
            if (errno == EINTR) continue;
            // errno is saved before close, which could overwrite it.
            const int error = errno;
            ::close(fd);
            return error;
        }
        bytes.append(buffer, got);
    }
    ::close(fd);
    return 0;
}

}  // namespace tablestool
