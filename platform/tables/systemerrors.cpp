/*
 * Wraps the process's default SQLite VFS in one that forwards every file call to it. For opening,
 * closing, reading, writing, truncating, syncing, size queries and shared-memory mapping, it also
 * records the thread's errno whenever the call fails with anything but a busy code. install copies
 * the default VFS, swaps in its own xOpen and registers the copy as the new default. xOpen places
 * the real file right after its own header and points the file at the forwarding method table, and
 * last reads back the value noted on the calling thread.
 */
#include "systemerrors.h"

#include <sqlite3.h>

#include <cerrno>
#include <mutex>

namespace tables::systemerrors {

namespace {

// Per thread, so a failure on one thread's connection never overwrites what another thread reads
// through last().
thread_local int lastError = 0;

sqlite3_vfs* base = nullptr;
sqlite3_vfs noting{};

// A file of the noting VFS: the base VFS's own file follows it in the same allocation.
struct File {
    // Must stay the first member: SQLite hands back a sqlite3_file* that is cast to File*.
    sqlite3_file file;
    sqlite3_file* real;
};

sqlite3_file* real(sqlite3_file* file) { return reinterpret_cast<File*>(file)->real; }

// The result of a file call, noting errno when it failed.
int noted(int rc) {
    // A busy result, plain or extended (its low byte SQLITE_BUSY), is not noted, so the errno of
    // the last real failure stays in place.
    if (rc != SQLITE_OK && rc != SQLITE_BUSY && (rc & 0xff) != SQLITE_BUSY) lastError = errno;
    return rc;
}

int xClose(sqlite3_file* f) { return noted(real(f)->pMethods->xClose(real(f))); }
int xRead(sqlite3_file* f, void* p, int n, sqlite3_int64 o) {
    errno = 0;  // a short read fails without a system error
    return noted(real(f)->pMethods->xRead(real(f), p, n, o));
}
int xWrite(sqlite3_file* f, const void* p, int n, sqlite3_int64 o) {
    return noted(real(f)->pMethods->xWrite(real(f), p, n, o));
}
int xTruncate(sqlite3_file* f, sqlite3_int64 s) {
    return noted(real(f)->pMethods->xTruncate(real(f), s));
}
int xSync(sqlite3_file* f, int flags) { return noted(real(f)->pMethods->xSync(real(f), flags)); }
int xFileSize(sqlite3_file* f, sqlite3_int64* s) {
    return noted(real(f)->pMethods->xFileSize(real(f), s));
}
// Locking and control calls forward without noting, leaving lastError untouched.
int xLock(sqlite3_file* f, int l) { return real(f)->pMethods->xLock(real(f), l); }
int xUnlock(sqlite3_file* f, int l) { return real(f)->pMethods->xUnlock(real(f), l); }
int xCheckReservedLock(sqlite3_file* f, int* r) {
    return real(f)->pMethods->xCheckReservedLock(real(f), r);
}
int xFileControl(sqlite3_file* f, int op, void* a) {
    return real(f)->pMethods->xFileControl(real(f), op, a);
}
int xSectorSize(sqlite3_file* f) { return real(f)->pMethods->xSectorSize(real(f)); }
int xDeviceCharacteristics(sqlite3_file* f) {
    return real(f)->pMethods->xDeviceCharacteristics(real(f));
}
int xShmMap(sqlite3_file* f, int i, int s, int e, void volatile** p) {
    return noted(real(f)->pMethods->xShmMap(real(f), i, s, e, p));
}
int xShmLock(sqlite3_file* f, int o, int n, int flags) {
    return real(f)->pMethods->xShmLock(real(f), o, n, flags);
}
void xShmBarrier(sqlite3_file* f) { real(f)->pMethods->xShmBarrier(real(f)); }
int xShmUnmap(sqlite3_file* f, int d) { return real(f)->pMethods->xShmUnmap(real(f), d); }
int xFetch(sqlite3_file* f, sqlite3_int64 o, int n, void** p) {
    return real(f)->pMethods->xFetch(real(f), o, n, p);
}
int xUnfetch(sqlite3_file* f, sqlite3_int64 o, void* p) {
    return real(f)->pMethods->xUnfetch(real(f), o, p);
}

// Version 3, so SQLite may use the shared-memory and fetch calls too; each forwards to the real
// file.
const sqlite3_io_methods methods = {
    3,
    xClose,
    xRead,
    xWrite,
    xTruncate,
    xSync,
    xFileSize,
    xLock,
    xUnlock,
    xCheckReservedLock,
    xFileControl,
    xSectorSize,
    xDeviceCharacteristics,
    xShmMap,
    xShmLock,
    xShmBarrier,
    xShmUnmap,
    xFetch,
    xUnfetch,
};

int xOpen(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* file, int flags, int* out) {
    auto* ours = reinterpret_cast<File*>(file);
    // szOsFile reserves the base VFS's file size right after File, so ours + 1 is that file's
    // storage.
    ours->real = reinterpret_cast<sqlite3_file*>(ours + 1);
    ours->file.pMethods = nullptr;
    const int rc = noted(base->xOpen(base, name, ours->real, flags, out));
    // The system's VFS gives every file all the calls above (version 3); a file it could not
    // open has none, and is not closed.
    if (ours->real->pMethods) ours->file.pMethods = &methods;
    return rc;
}

}  // namespace

void install() {
    static std::once_flag once;
    std::call_once(once, [] {
        // A null name returns the current default VFS, which every wrapped call forwards to.
        base = sqlite3_vfs_find(nullptr);
        noting = *base;
        noting.zName = "sonorelo";
        noting.szOsFile = int(sizeof(File)) + base->szOsFile;
        noting.xOpen = xOpen;
        noting.pNext = nullptr;
        // The 1 makes this copy the default, so connections opened afterwards use it without
        // naming it.
        sqlite3_vfs_register(&noting, 1);
    });
}

int last() { return lastError; }

}  // namespace tables::systemerrors
