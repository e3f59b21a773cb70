// sonorelo-tables print: one listing written to a PDF file, the same pages the preview window
// shows for it, for users with no printer and for tests.
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>

#include "console.h"
#include "platform/files/atomicfile.h"
#include "platform/files/systemwords.h"
#include "platform/reporting/report.h"
#include "platform/tables/datasource.h"
#include "platform/tables/table.h"
#include "platform/tables/tableerror.h"
#include "reports/listingdesigns.h"
#include "tablefiles.h"

namespace tablestool {

namespace {

struct Listing {
    const char* name;
    const char* file;
    const char* index;  // "" for the table's own order
    reporting::ReportDesign (*design)();
};

const Listing kListings[] = {
    {"cd", "CD.db", "iartista", &listingdesigns::cds},
    {"retiradas", "Retirada.DB", "", &listingdesigns::loans},
    {"musicas", "Musica.db", "iartista", &listingdesigns::songs},
};

}  // namespace

bool isListing(const QString& name) {
    for (const Listing& listing : kListings)
        if (name == QLatin1String(listing.name)) return true;
    return false;
}

int printCommand(const QString& name, const QByteArray& folder, const QByteArray& output) {
    const Listing* listing = nullptr;
    for (const Listing& candidate : kListings)
        if (name == QLatin1String(candidate.name)) listing = &candidate;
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
    tables::Table table;
    table.SetTableName(QLatin1String(listing->file));
    table.SetExclusive(false);
    table.Open();
    if (*listing->index && !table.IndexPresent(QLatin1String(listing->index))) {
        printErr(QStringLiteral("sonorelo-tables: %1 ainda não tem o índice %2: abra o programa "
                                "uma vez nesta pasta, o que cria os índices")
                     .arg(QLatin1String(listing->file), QLatin1String(listing->index)));
        return kProblems;
    }
    tables::DataSource source;
    source.SetDataSet(&table);
    reporting::Report report;
    report.setDataSource(&source);
    report.design() = listing->design();
    report.BeforePrint = [&] {
        if (*listing->index) table.SetIndexName(QLatin1String(listing->index));
        table.First();
    };
    const std::unique_ptr<reporting::ReportPrinter> pages = report.generate();
    // Written whole under a temporary name, then named: a failure (a full disk) leaves no partial
    // PDF, and a PDF that was there stays as it was.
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
