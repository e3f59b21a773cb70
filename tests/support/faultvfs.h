#pragma once

// An SQLite VFS for tests that wraps the system's own and fails writes on demand, so that a
// full disk or an I/O error can be forced at a chosen moment (a commit, a close) without a
// real full disk. Installed as the default VFS: every connection opened afterwards goes
// through it.
#include <sqlite3.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace faultvfs {

// The exit status of a process that crashed at a chosen write.
inline constexpr int kCrashed = 86;

struct State {
    sqlite3_vfs* base = nullptr;
    sqlite3_vfs vfs{};
    sqlite3_io_methods methods{};
    int failWritesWith = SQLITE_OK;  // SQLITE_OK: writes go through
    int failErrno = 0;               // the system's error a failed write leaves in errno
    int writesBeforeFailure = 0;     // writes that still go through before they fail
    int failedWrites = 0;
    int writesBeforeCrash = -1;  // -1: no crash; otherwise the process ends at the write after
    bool syncs = true;           // false: a sync returns at once (see skipSyncs)
};

inline State& state() {
    static State s;
    return s;
}

struct File {
    sqlite3_file file;
    sqlite3_file* real;
};

inline sqlite3_file* real(sqlite3_file* file) { return reinterpret_cast<File*>(file)->real; }

inline int xClose(sqlite3_file* f) { return real(f)->pMethods->xClose(real(f)); }
inline int xRead(sqlite3_file* f, void* p, int n, sqlite3_int64 o) {
    return real(f)->pMethods->xRead(real(f), p, n, o);
}
// A write about to be made, through SQLite or not: the process ends here when it is the write
// chosen for the crash (crashAfterWrites).
inline void countTowardsCrash() {
    State& s = state();
    if (s.writesBeforeCrash == 0) ::_exit(kCrashed);
    if (s.writesBeforeCrash > 0) --s.writesBeforeCrash;
}

inline int xWrite(sqlite3_file* f, const void* p, int n, sqlite3_int64 o) {
    State& s = state();
    countTowardsCrash();
    if (s.failWritesWith != SQLITE_OK) {
        if (s.writesBeforeFailure > 0) {
            --s.writesBeforeFailure;
        } else {
            ++s.failedWrites;
            if (s.failErrno != 0) errno = s.failErrno;
            return s.failWritesWith;
        }
    }
    return real(f)->pMethods->xWrite(real(f), p, n, o);
}
inline int xTruncate(sqlite3_file* f, sqlite3_int64 s) {
    return real(f)->pMethods->xTruncate(real(f), s);
}
inline int xSync(sqlite3_file* f, int flags) {
    if (!state().syncs) return SQLITE_OK;
    return real(f)->pMethods->xSync(real(f), flags);
}
inline int xFileSize(sqlite3_file* f, sqlite3_int64* s) {
    return real(f)->pMethods->xFileSize(real(f), s);
}
inline int xLock(sqlite3_file* f, int l) { return real(f)->pMethods->xLock(real(f), l); }
inline int xUnlock(sqlite3_file* f, int l) { return real(f)->pMethods->xUnlock(real(f), l); }
inline int xCheckReservedLock(sqlite3_file* f, int* r) {
    return real(f)->pMethods->xCheckReservedLock(real(f), r);
}
inline int xFileControl(sqlite3_file* f, int op, void* a) {
    return real(f)->pMethods->xFileControl(real(f), op, a);
}
inline int xSectorSize(sqlite3_file* f) { return real(f)->pMethods->xSectorSize(real(f)); }
inline int xDeviceCharacteristics(sqlite3_file* f) {
    return real(f)->pMethods->xDeviceCharacteristics(real(f));
}
inline int xShmMap(sqlite3_file* f, int i, int s, int e, void volatile** p) {
    // A log index that must grow on a full disk fails as the system's VFS fails it.
    const State& st = state();
    if (e && st.failWritesWith != SQLITE_OK && st.writesBeforeFailure == 0 && st.failErrno != 0) {
        errno = st.failErrno;
        return SQLITE_IOERR_SHMSIZE;
    }
    return real(f)->pMethods->xShmMap(real(f), i, s, e, p);
}
inline int xShmLock(sqlite3_file* f, int o, int n, int flags) {
    return real(f)->pMethods->xShmLock(real(f), o, n, flags);
}
inline void xShmBarrier(sqlite3_file* f) { real(f)->pMethods->xShmBarrier(real(f)); }
inline int xShmUnmap(sqlite3_file* f, int d) { return real(f)->pMethods->xShmUnmap(real(f), d); }
inline int xFetch(sqlite3_file* f, sqlite3_int64 o, int n, void** p) {
    return real(f)->pMethods->xFetch(real(f), o, n, p);
}
inline int xUnfetch(sqlite3_file* f, sqlite3_int64 o, void* p) {
    return real(f)->pMethods->xUnfetch(real(f), o, p);
}

inline int xOpen(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* file, int flags, int* out) {
    auto* ours = reinterpret_cast<File*>(file);
    ours->real = reinterpret_cast<sqlite3_file*>(ours + 1);
    ours->file.pMethods = nullptr;
    const int rc = state().base->xOpen(state().base, name, ours->real, flags, out);
    if (ours->real->pMethods) {
        State& s = state();
        s.methods = *ours->real->pMethods;
        s.methods.xClose = xClose;
        s.methods.xRead = xRead;
        s.methods.xWrite = xWrite;
        s.methods.xTruncate = xTruncate;
        s.methods.xSync = xSync;
        s.methods.xFileSize = xFileSize;
        s.methods.xLock = xLock;
        s.methods.xUnlock = xUnlock;
        s.methods.xCheckReservedLock = xCheckReservedLock;
        s.methods.xFileControl = xFileControl;
        s.methods.xSectorSize = xSectorSize;
        s.methods.xDeviceCharacteristics = xDeviceCharacteristics;
        if (s.methods.iVersion >= 2) {
            s.methods.xShmMap = xShmMap;
            s.methods.xShmLock = xShmLock;
            s.methods.xShmBarrier = xShmBarrier;
            s.methods.xShmUnmap = xShmUnmap;
        }
        if (s.methods.iVersion >= 3) {
            s.methods.xFetch = xFetch;
            s.methods.xUnfetch = xUnfetch;
        }
        ours->file.pMethods = &s.methods;
    }
    return rc;
}

// Installs the VFS as the default, once per process.
inline void install() {
    State& s = state();
    if (s.base) return;
    s.base = sqlite3_vfs_find(nullptr);
    s.vfs = *s.base;
    s.vfs.zName = "faultvfs";
    s.vfs.szOsFile = int(sizeof(File)) + s.base->szOsFile;
    s.vfs.xOpen = xOpen;
    s.vfs.pNext = nullptr;
    sqlite3_vfs_register(&s.vfs, 1);
}

// The process ends at once, as a kill or a power cut would end it, when it is about to make its
// write number `writes` + 1 from now: nothing of that write or after it reaches the files, and
// nothing is cleaned up.
inline void crashAfterWrites(int writes) { state().writesBeforeCrash = writes; }

// Syncs return at once without waiting for the disk. A process ended at a write, as a kill ends
// it, loses nothing it wrote before (the system still has it), so a program that only makes
// crash states spends no time waiting for a disk that no power cut will ever take away.
inline void skipSyncs() { state().syncs = false; }

// While alive, every write fails with `code` (SQLITE_FULL by default), once the first
// `writesBefore` writes have gone through: the disk fills up at a chosen moment. With a
// `systemError`, a failed write leaves it in errno as the system would, and a log index that
// must grow fails too (SQLite's own VFS calls a file past its size limit, EFBIG, or a log index
// that cannot grow, ENOSPC, an I/O error).
class FailingWrites {
  public:
    explicit FailingWrites(int code = SQLITE_FULL, int writesBefore = 0, int systemError = 0) {
        state().failWritesWith = code;
        state().writesBeforeFailure = writesBefore;
        state().failErrno = systemError;
        state().failedWrites = 0;
    }
    ~FailingWrites() {
        state().failWritesWith = SQLITE_OK;
        state().writesBeforeFailure = 0;
        state().failErrno = 0;
    }
    FailingWrites(const FailingWrites&) = delete;
    FailingWrites& operator=(const FailingWrites&) = delete;
};

}  // namespace faultvfs
