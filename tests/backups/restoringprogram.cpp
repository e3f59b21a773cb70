// The program as a crash during its own restore leaves it. Started on the collection folder
// argv[1], it opens "Cópias de segurança" and restores the backup named argv[2] as the user
// does; the process ends at once, as a kill would end it, just before its write number N + 1
// through SQLite counted from the click on "Restaurar" (N from SONORELO_CRASH_AFTER_WRITES),
// with exit status faultvfs::kCrashed. Without the variable it runs through, the program's end
// included, and prints on standard error how many writes it made and what the window said.
#include <QAbstractButton>
#include <QLabel>
#include <QTableWidget>
#include <cstdio>
#include <cstdlib>

#include "app/appfixture.h"
#include "backups/copiasform.h"
#include "common/errorreport.h"
#include "support/faultvfs.h"

namespace {

// Counted down from a number past any run, the writes made are known at the end.
constexpr int kUncounted = 1 << 30;

// Restores the backup `name` from the window; returns what its result line says.
QString restore(const QString& name) {
    if (!waitUntil([] { return RunningProgram::children().isEmpty(); }))
        qFatal("the program did not come to rest");
    FormPrincipal->Copias1->trigger();
    auto* form = RunningProgram::child<TCopiasForm>();
    if (!form) qFatal("the backup window did not open");
    auto* list = form->findChild<QTableWidget*>(QStringLiteral("copias"));
    int line = -1;
    for (int row = 0; row < list->rowCount(); ++row)
        if (list->item(row, 0)->data(Qt::UserRole).toString() == name) line = row;
    if (line < 0) qFatal("the backup %s is not listed", qPrintable(name));
    list->selectRow(line);
    BoxAnswerer confirm;
    const char* writes = std::getenv("SONORELO_CRASH_AFTER_WRITES");
    faultvfs::crashAfterWrites(writes ? std::atoi(writes) : kUncounted);
    QTest::mouseClick(form->findChild<QAbstractButton*>(QStringLiteral("Restaurar")),
                      Qt::LeftButton);
    return form->findChild<QLabel*>(QStringLiteral("situacao"))->text();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s FOLDER BACKUP\n", argv[0]);
        return 2;
    }
    faultvfs::install();
    faultvfs::skipSyncs();
    common::Application app(argc, argv);
    QString said;
    {
        programdriver::DrivenProgram program(QString::fromLocal8Bit(argv[1]));
        said = restore(QString::fromLocal8Bit(argv[2]));
    }
    std::fprintf(stderr, "said: %s\nwrites: %d\n", qPrintable(said),
                 kUncounted - faultvfs::state().writesBeforeCrash);
    return 0;
}
