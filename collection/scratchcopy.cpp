/*
 * Makes a private copy of a table file, and of any journal or log beside it, in a temporary
 * folder, with sendfile doing the copying. settle then undoes an interrupted write on that copy
 * only. The copy and its folder are removed with the object.
 */
#include "scratchcopy.h"

#include <fcntl.h>
#include <sys/sendfile.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <cerrno>

#include "platform/files/systemwords.h"
#include "platform/tables/connection.h"
#include "platform/tables/filecheck.h"
#include "platform/tables/tableerror.h"

namespace collection {

namespace {

// Copies a whole file; false with errno set when it cannot. A source that does not exist is
// no failure: there is nothing to copy.
bool copyFile(const QByteArray& from, const QByteArray& to) {
    const int in = ::open(from.constData(), O_RDONLY | O_CLOEXEC);
    // A missing "-journal" or "-wal" is no failure.
    if (in < 0) return errno == ENOENT;
    // O_EXCL never writes over an existing file; the copy is readable by its owner only.
    const int out = ::open(to.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (out < 0) {
        const int error = errno;
        ::close(in);
        errno = error;
        return false;
    }
    bool ok = true;
    for (;;) {
        // A null offset advances the source's own position. Each call sends up to 1 GiB, and the
        // loop ends when sendfile reports the end of the file.
        const ssize_t sent = ::sendfile(out, in, nullptr, 1 << 30);
        if (sent == 0) break;
        if (sent < 0) {
            if (errno == EINTR) continue;
            ok = false;
            break;
        }
    }
    const int error = errno;
    ::close(in);
    // A failed close of the output fails the copy only when the copying itself went well. errno
    // then stays as close left it.
    if (::close(out) != 0 && ok) return false;
    errno = error;
    return ok;
}

}  // namespace

ScratchCopy::ScratchCopy(const QByteArray& path, const QString& label) : label_(label) {
    if (!folder_.isValid())
        throw tables::TableError(label +
                                 QStringLiteral(": não há onde fazer uma cópia para ler (%1)")
                                     .arg(folder_.errorString()));
    path_ = QFile::encodeName(folder_.path()) + "/copy.db";
    const QByteArray real = tables::realFilePath(path);
    for (const char* suffix : {"", "-journal", "-wal"}) {
        // A failure names the folder and the cause from errno. Files already copied stay in the
        // folder until it goes.
        if (!copyFile(real + suffix, path_ + suffix))
            throw tables::TableError(files::failure(
                label + QStringLiteral(" (a cópia para ler em %1)").arg(folder_.path()), errno));
    }
}

void ScratchCopy::settle() const { tables::rollBackInterruptedWrite(path_, label_); }

}  // namespace collection
