#pragma once

#include <QByteArray>
#include <QString>

// Paths as the file system knows them: bytes, which need not be UTF-8.
namespace files {

// The folder a path lies in: "." for a bare name, "/" for a name at the root.
QByteArray folderOf(const QByteArray& path);

// A path as the user reads it in a message: the bytes as UTF-8 where they are, the others
// replaced (a name that is not UTF-8 cannot be shown exactly).
QString shownPath(const QByteArray& path);

// "a pasta /home/ana/nao não existe", naming the first folder of `path` that is missing, and
// `path` after it when that is deeper ("…; /home/ana/nao/existe/c estaria dentro dela").
QString missingFolderWords(const QByteArray& path);

// Puts a folder's entries (a name just given, a file just made) on the disk; 0, or the errno
// value of the failure. A file system that cannot sync a folder keeps the names all the same.
int syncFolder(const QByteArray& folder);

}  // namespace files
