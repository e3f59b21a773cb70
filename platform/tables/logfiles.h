#pragma once

#include <QByteArray>
#include <cstdint>
#include <vector>

// What lies beside a table file, read the way SQLite reads it: the write-ahead log NAME-wal, with
// the committed pages it holds, and the rollback journal NAME-journal that an interrupted write
// leaves. Both lie beside the file's real path, through any symbolic link. Only regular files are
// read: a log or journal that is a pipe, a device or a folder counts as absent here (the file's
// inspection refuses it by name).
namespace tables::logfiles {

// The committed content of a write-ahead log: the frames SQLite would use, up to the last
// commit whose checksums and salts hold.
struct WalContent {
    bool present = false;                // a log with content lies beside the file
    std::uint32_t pageSize = 0;          // 0 when the log's header is not valid
    std::uint32_t pagesAfterCommit = 0;  // the file's size in pages after the last commit; 0: none
    std::vector<std::uint32_t> pages;  // the pages the committed frames hold, ascending, once each
    bool holds(std::uint32_t page) const;
};

WalContent readWal(const QByteArray& tablePath);

// Whether a connection that only reads can read the file through its log where it lies: SQLite
// needs the log's index (NAME-shm) beside the file, there already or made there.
bool logReadableInPlace(const QByteArray& tablePath);

// Whether SQLite finds a hot rollback journal beside the file: a write was interrupted, and the
// next connection that writes rolls it back (a reader that may not write cannot read the file).
bool hasHotJournal(const QByteArray& tablePath);

}  // namespace tables::logfiles
