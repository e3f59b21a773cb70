#pragma once

#include <QByteArray>
#include <QString>

// Paths as the file system knows them, bytes that need not be UTF-8, and what the import shows
// of them.
namespace audio {

// A path as text: each part of it read as UTF-8 where its bytes are UTF-8, else as Latin-1 (the
// names an older system wrote), so that "Canção" written either way reads as "Canção".
QString pathText(const QByteArray& path);
// The last part of a path, as text.
QString fileNameText(const QByteArray& path);

enum class FileRead { Read, NotRegular, TooLarge, Failed };
// Reads a whole file, at most `limit` bytes, refusing at once anything that is not a regular
// file (a pipe would wait for a writer for ever, a device never end).
FileRead readRegularFile(const QByteArray& path, qint64 limit, QByteArray& bytes);

}  // namespace audio
