#pragma once

#include <QByteArray>
#include <QString>

#include "paths.h"

// The user's words for what the system said about a file, the same wherever a file is read or
// written: a full disk is "o disco está cheio" whether the table engine, a backup or a PDF met it.
namespace files {

inline const QString kDiskFull = QStringLiteral("o disco está cheio");
inline const QString kInputOutput = QStringLiteral("erro de leitura ou gravação no disco");
inline const QString kReadOnlyFile = QStringLiteral("o arquivo é somente leitura");

// The words for an errno value met on a file, without the file's name.
QString wordsForError(int error);

// "`label`: <words>".
QString failure(const QString& label, int error);

}  // namespace files
