// sonorelo-tables as a crash leaves it: the command line runs as the tool runs it, but the
// process ends at once, as a kill would end it, just before its write number N + 1 through
// SQLite or into a file written whole (an export's CSV, a PDF; N from
// SONORELO_CRASH_AFTER_WRITES), with exit status faultvfs::kCrashed. Without the variable it runs
// through and prints, on standard error, how many writes it made. With
// SONORELO_DISK_FULL_AFTER_WRITES=N instead, the disk fills up after N writes: every later write
// fails as SQLite's own VFS fails it, with SQLITE_FULL and ENOSPC, or, when SONORELO_DISK_FULL_AS
// is "efbig", as a file past the size limit, an I/O error with EFBIG; the writes counted are then
// SQLite's alone, as only they meet the full disk.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "platform/files/atomicfile.h"
#include "support/faultvfs.h"
#include "tools/console.h"

int main(int argc, char** argv) {
    faultvfs::install();
    std::unique_ptr<faultvfs::FailingWrites> full;
    const char* fullAfter = std::getenv("SONORELO_DISK_FULL_AFTER_WRITES");
    if (!fullAfter) files::AtomicFile::setWriteHook(&faultvfs::countTowardsCrash);
    if (fullAfter) {
        const char* as = std::getenv("SONORELO_DISK_FULL_AS");
        const bool sizeLimit = as && std::strcmp(as, "efbig") == 0;
        full = std::make_unique<faultvfs::FailingWrites>(
            sizeLimit ? SQLITE_IOERR_WRITE : SQLITE_FULL, std::atoi(fullAfter),
            sizeLimit ? EFBIG : ENOSPC);
    }
    const char* writes = std::getenv("SONORELO_CRASH_AFTER_WRITES");
    if (writes) faultvfs::crashAfterWrites(std::atoi(writes));
    // Counted down from a number past any run, the writes made are known at the end.
    constexpr int kUncounted = 1 << 30;
    if (!writes) faultvfs::crashAfterWrites(kUncounted);
    const int status = tablestool::runCommandLine(argc, argv);
    if (!writes)
        std::fprintf(stderr, "writes: %d\n", kUncounted - faultvfs::state().writesBeforeCrash);
    return status;
}
