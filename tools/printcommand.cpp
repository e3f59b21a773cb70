// sonorelo-tables print: one listing written to a PDF file, the same pages the preview window
// shows for it, for users with no printer and for tests.
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>

#include "commandfiles.h"
#include "console.h"
#include "data/interruptedaction.h"
#include "platform/files/atomicfile.h"
#include "platform/files/paths.h"
#include "platform/files/systemwords.h"
#include "platform/reporting/report.h"
#include "platform/tables/datasource.h"
#include "platform/tables/table.h"
#include "platform/tables/tableerror.h"
#include "reports/listings/listing.h"

namespace tablestool {

bool isListing(const QString& name) { return listings::find(name) != nullptr; }

int printCommand(const QString& name, const QByteArray& folder, const QByteArray& output) {
    const listings::Listing* listing = listings::find(name);
    if (!listing) return kUsage;
    // The pages are laid out with the fonts a window would use; no window is ever shown.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    int argc = 1;
    char program[] = "sonorelo-tables";
    char* argv[] = {program, nullptr};
    QGuiApplication application(argc, argv);
    reporting::substituteClassicFonts();

    const QByteArray target = absolutePath(output);
    const QString shown = files::shownPath(target);
    if (!enterFolder(folder)) return kUsage;
    // As the program's start: an action a crash cut between the files is completed first.
    interruptedaction::finish();
    tables::Table table;
    table.SetTableName(listing->file);
    table.SetExclusive(false);
    table.Open();
    if (!listing->index.isEmpty() && !table.IndexPresent(listing->index)) {
        printErr(QStringLiteral("sonorelo-tables: %1 ainda não tem o índice %2: abra o programa "
                                "uma vez nesta pasta, o que cria os índices")
                     .arg(listing->file, listing->index));
        return kProblems;
    }
    tables::DataSource source;
    source.SetDataSet(&table);
    reporting::Report report;
    report.setDataSource(&source);
    report.design() = listing->design();
    report.BeforePrint = [&] { listing->rewind(table); };
    const std::unique_ptr<reporting::ReportPrinter> pages = report.generate();
    // Written whole under a temporary name, then named: a failure (a full disk) leaves no partial
    // PDF, and a PDF that was there stays as it was. What a killed print or export left in the
    // folder goes first.
    const qsizetype slash = target.lastIndexOf('/');
    files::AtomicFile::removeAbandoned(files::folderOf(target), {target.mid(slash + 1)});
    files::AtomicFile pdf(target, shown);
    if (!pdf.open(QIODevice::WriteOnly)) throw tables::TableError(pdf.failure());
    pages->writePdf(pdf, shown);
    if (!pdf.commit()) throw tables::TableError(pdf.failure());
    const int count = pages->pageCount();
    const QString pagesWritten = count == 1 ? QStringLiteral("1 página gravada")
                                            : QStringLiteral("%1 páginas gravadas").arg(count);
    printOut(QStringLiteral("%1: %2 em %3").arg(name, pagesWritten, shown));
    return kSuccess;
}

}  // namespace tablestool
