/*
 * Turns errno values into short Portuguese phrases for the user, and puts a file's label before
 * them, as in "cds.pdf: já existe".
 */
#include "systemwords.h"

#include <QFile>
#include <cerrno>
#include <cstring>

namespace files {

QString wordsForError(int error) {
    switch (error) {
        // Every way of running out of room, a quota or a file-size limit included, reads as a full
        // disk.
        case ENOSPC:
        case EDQUOT:
        case EFBIG:
            return kDiskFull;
        case EIO:
            return kInputOutput;
        case EROFS:
            return QStringLiteral("o disco é somente leitura");
        case EACCES:
        case EPERM:
            return QStringLiteral("não há permissão para isso");
        case ENOENT:
            return QStringLiteral("não foi encontrado");
        case EEXIST:
            return QStringLiteral("já existe");
        case ENOTDIR:
            return QStringLiteral("uma parte do caminho não é uma pasta");
        case EISDIR:
            return QStringLiteral("é uma pasta");
        case ENOMEM:
            return QStringLiteral("falta memória");
        // Any other code keeps the system's own text, decoded from the locale's encoding, so that
        // no failure goes without words.
        default:
            return QStringLiteral("o sistema recusou (%1)")
                .arg(QString::fromLocal8Bit(std::strerror(error)));
    }
}

QString failure(const QString& label, int error) {
    return label + QStringLiteral(": ") + wordsForError(error);
}

}  // namespace files
