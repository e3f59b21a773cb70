/*
 * Measures the songs listing in three stages: its preview, its PDF, then a raw SQLite reading of
 * the same rows. The program is opened on the collection, and a zero-interval timer drives the
 * preview from inside the listing's modal loop. The report is then generated and written to a
 * temporary PDF, and the program is closed before the same rows are read straight from the
 * collection's SQLite files. Measured carries the program's times, page count, rows per page and
 * peak memory to the end of run. The rows per page that the PDF reports also set the page size the
 * baseline reads.
 */
#include "listingbench.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>
#include <vector>

#include "bench/benchprogram.h"
#include "bench/figures.h"
#include "platform/files/atomicfile.h"
#include "platform/reporting/reportpreview.h"
#include "platform/reporting/reportprinter.h"
#include "reports/prevform.h"
#include "reports/reportforms.h"

namespace listingbench {

namespace {

using benchprogram::failWith;
using figures::Clock;
using figures::median;
using figures::msSince;

// The figures are named by their place in kFigureNames, the same strings the command line chooses
// them by.
const char* const kFirstPage = kFigureNames[0];
const char* const kPageTurn = kFigureNames[1];
const char* const kPdf = kFigureNames[2];

// A peak of -1 means it was not taken, and rowsPerPage stays 0 when no PDF was made.
struct Measured {
    std::vector<double> firstPage, pageTurn;
    double pdfMs = 0;
    int pages = 0;
    int rowsPerPage = 0;
    double previewPeakMb = -1;
    double pdfPeakMb = -1;
};

// Asks for the songs listing and, inside the preview's modal loop, times its first paint and
// `reps` page turns with the page box's arrow, each repainted.
void measurePreview(int reps, Measured& m) {
    // Taken before the listing is asked for, so the first page's time includes opening the
    // preview.
    const Clock::time_point begin = Clock::now();
    bool shown = false;
    QTimer poll;
    poll.setInterval(0);
    // With a zero interval the timer fires whenever the event loop is idle, including the
    // preview's modal loop, so this runs while trigger() has not yet returned; shown keeps it to
    // one pass.
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* window = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        // Any modal window other than PrevForm is passed over until the preview appears.
        if (shown || !window || window != PrevForm) return;
        shown = true;
        poll.stop();
        auto* preview = window->findChild<reporting::ReportPreview*>(QStringLiteral("QRPreview1"));
        // Painted for certain, exposed or not.
        (void)preview->viewport()->grab();
        m.firstPage.push_back(msSince(begin));
        m.pages = preview->pageCount();
        // Each click of Up moves the page box one page on, so from page 1 and reps 10 the box must
        // end at page 11.
        auto* up = window->findChild<QWidget*>(QStringLiteral("UpDown1"))
                       ->findChild<QAbstractButton*>(QStringLiteral("Up"));
        for (int round = 0; round < reps; ++round) {
            const Clock::time_point turn = Clock::now();
            up->click();
            (void)preview->viewport()->grab();
            m.pageTurn.push_back(msSince(turn));
        }
        if (preview->pageNumber() != reps + 1)
            failWith(QStringLiteral("the page box did not turn"));
        // Taken while the preview is still open; run restarted the peak just before, so it covers
        // the program and the preview only.
        m.previewPeakMb = benchprogram::peakResidentMb();
        // Closing ends the modal loop, which lets trigger() return.
        window->close();
    });
    poll.start();
    FormPrincipal->Msica1->trigger();
    // trigger() returned without the poll ever seeing PrevForm.
    if (!shown) failWith(QStringLiteral("the songs listing showed no preview"));
}

void measurePdf(Measured& m) {
    QTemporaryDir out;
    // Restarted so the PDF's peak is not the preview's.
    benchprogram::restartPeakResident();
    const Clock::time_point begin = Clock::now();
    // Generating the pages is timed together with writing them.
    const auto pages = R_musicaform->QuickReport1->generate();
    // The file lands in a temporary directory that is removed when out is destroyed at the end of
    // this function.
    files::AtomicFile pdf(QFile::encodeName(out.filePath(QStringLiteral("musicas.pdf"))),
                          QStringLiteral("musicas.pdf"));
    if (!pdf.open(QIODevice::WriteOnly)) failWith(pdf.failure());
    pages->writePdf(pdf, QStringLiteral("musicas.pdf"));
    if (!pdf.commit()) failWith(pdf.failure());
    m.pdfMs = msSince(begin);
    m.pdfPeakMb = benchprogram::peakResidentMb();
    // The page size the report used, passed on so the baseline reads pages of the same length.
    m.rowsPerPage = pages->rowsPerPage();
}

// The same rows in raw SQLite: the first page (with the count the page total needs), the next
// page after a known row, and the whole walk.
void measureBaseline(const QDir& dir, int reps, int rowsPerPage, std::vector<double>& first,
                     std::vector<double>& turn, double& walk) {
    auto dbs = benchprogram::openBaseline(dir);
    rawsql::Db& musica = *dbs.at(QStringLiteral("Musica"));
    // Stepped only for its cost, as the page total needs the row count.
    rawsql::Stmt count(musica, "SELECT count(*) FROM Musica");
    rawsql::Stmt page(musica,
                      "SELECT rowid, Artista, Titulo, Musica FROM Musica ORDER BY Artista COLLATE "
                      "PTBR, rowid LIMIT ?1");
    // The next page by key: the rows after the last (artist, rowid) read, in the listing's order,
    // with no OFFSET to skip over.
    rawsql::Stmt next(musica,
                      "SELECT rowid, Artista, Titulo, Musica FROM Musica WHERE (Artista, rowid) > "
                      "(?1 COLLATE PTBR, ?2) ORDER BY Artista COLLATE PTBR, rowid LIMIT ?3");
    std::string artist;
    std::int64_t rowid = 0;
    // Reads the page's rows, keeping the last one's key for the next page.
    const auto readPage = [&](rawsql::Stmt& rows) {
        // After the loop, artist and rowid hold the last row's key; a page with no rows leaves
        // them unchanged.
        while (rows.step()) {
            rowid = rows.integer(0);
            artist = std::string(rows.text(1));
            (void)benchprogram::textOf(rows, 2);
            (void)benchprogram::textOf(rows, 3);
        }
        rows.reset();
    };
    // Every first-page round reads from the top, so afterwards the key is the first page's last
    // row. The turn rounds then go on from there, each one page further: at 24 rows a page, the
    // third turn reads rows 73 to 96.
    for (int round = 0; round < reps; ++round)
        first.push_back(programdriver::timeMs([&] {
            count.step();
            count.reset();
            page.bindInt(1, rowsPerPage);
            readPage(page);
        }));
    for (int round = 0; round < reps; ++round)
        turn.push_back(programdriver::timeMs([&] {
            next.bind(1, artist);
            next.bindInt(2, rowid);
            next.bindInt(3, rowsPerPage);
            readPage(next);
        }));
    // Every row in order, the raw counterpart of writing the whole listing to PDF.
    rawsql::Stmt all(
        musica, "SELECT Artista, Titulo, Musica FROM Musica ORDER BY Artista COLLATE PTBR, rowid");
    const Clock::time_point begin = Clock::now();
    while (all.step())
        for (int c = 0; c < 3; ++c) (void)benchprogram::textOf(all, c);
    walk = msSince(begin);
}

}  // namespace

void run(const QDir& collection, int reps, const std::function<bool(const char*)>& wanted) {
    Measured m;
    {
        // Scoped so the program is closed before the baseline opens the same files.
        benchprogram::ProgramIn program(collection);
        benchprogram::restartPeakResident();
        measurePreview(reps, m);
        if (wanted(kPdf)) measurePdf(m);
    }
    std::vector<double> first, turn;
    double walk = 0;
    // 24 rows a page when no PDF was made to tell the real size.
    measureBaseline(collection, reps, m.rowsPerPage > 0 ? m.rowsPerPage : 24, first, turn, walk);
    figures::note(QStringLiteral("songs listing: %1 pages").arg(m.pages));
    if (wanted(kFirstPage)) figures::report(kFirstPage, median(m.firstPage), median(first));
    if (wanted(kPageTurn)) figures::report(kPageTurn, median(m.pageTurn), median(turn));
    benchprogram::reportMemory(QStringLiteral("the songs listing's preview open"), m.previewPeakMb,
                               false);
    if (wanted(kPdf)) {
        figures::report(kPdf, m.pdfMs, walk);
        // Pages a second from the whole PDF time: for example, 600 pages in 400 ms gives 1500. The
        // check on pdfMs keeps a zero time from dividing.
        std::printf("songs listing to PDF: %d pages at %.0f pages a second\n", m.pages,
                    m.pdfMs > 0 ? m.pages / (m.pdfMs / 1000) : 0.0);
        benchprogram::reportMemory(QStringLiteral("the songs listing written to PDF"), m.pdfPeakMb,
                                   false);
    }
    figures::Goals goals;
    goals.check(QLatin1String(kFirstPage), median(m.firstPage), 100);
    goals.check(QLatin1String(kPageTurn), median(m.pageTurn), 20);
    goals.checkMb(QStringLiteral("the preview open"), m.previewPeakMb, benchprogram::kMemoryGoalMb);
    if (wanted(kPdf)) {
        // At least 1,000 pages a second: the time a page may take.
        if (m.pages > 0)
            goals.check(QStringLiteral("every page to PDF, a page"), m.pdfMs / m.pages, 1);
        goals.checkMb(QStringLiteral("written to PDF"), m.pdfPeakMb, benchprogram::kMemoryGoalMb);
        goals.print(
            "songs listing, goals (first page 100 ms, a page turn 20 ms, the preview and "
            "the PDF under 100 MB, at least 1,000 pages a second to PDF)");
    } else {
        goals.print(
            "songs listing, goals (first page 100 ms, a page turn 20 ms, the preview under "
            "100 MB)");
    }
    std::fflush(stdout);
}

}  // namespace listingbench
