// sonorelo-tables as a crash leaves it: the command line runs as the tool runs it, but the
// process ends at once, as a kill would end it, just before its write number N + 1 through
// SQLite or into a file written whole (an export's CSV, a PDF; N from
// SONORELO_CRASH_AFTER_WRITES), with exit status faultvfs::kCrashed. Without the variable it runs
// through and prints, on standard error, how many writes it made.
#include <cstdio>
#include <cstdlib>

#include "platform/files/atomicfile.h"
#include "support/faultvfs.h"
#include "tools/console.h"

int main(int argc, char** argv) {
    faultvfs::install();
    files::AtomicFile::setWriteHook(&faultvfs::countTowardsCrash);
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
