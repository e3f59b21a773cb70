// The program's start over a collection, as a crash may end it: the data module opens the four
// tables of the folder DIR (widening a loans' file of an older version), and closes them. With
// N >= 0 the process ends at once, as a kill would end it, just before its write number N + 1
// through SQLite, with exit status faultvfs::kCrashed; with N < 0 it runs through and prints,
// on standard output, how many writes it made.
//   widening_child DIR N
#include <QCoreApplication>
#include <QDir>
#include <cstdio>
#include <cstdlib>

#include "data/datamodule.h"
#include "platform/tables/tableerror.h"
#include "support/faultvfs.h"

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc != 3) return 2;
    faultvfs::install();
    const int writes = std::atoi(argv[2]);
    // Counted down from a number past any run, the writes made are known at the end.
    constexpr int kUncounted = 1 << 30;
    faultvfs::crashAfterWrites(writes >= 0 ? writes : kUncounted);
    QDir::setCurrent(QString::fromLocal8Bit(argv[1]));
    try {
        TDataModule1 module;
        module.DataModuleCreate();
    } catch (const tables::TableError& error) {
        std::printf("error: %s\n", qPrintable(error.message()));
        return 1;
    }
    if (writes < 0) std::printf("writes: %d\n", kUncounted - faultvfs::state().writesBeforeCrash);
    return 0;
}
