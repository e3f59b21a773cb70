/*
 * Times the loan, search and find-as-you-type windows of the program against raw SQLite statements
 * on a separate copy of the collection. It first chooses the names to search for and lend from
 * that copy, then opens the program on its own folder. Each figure is a Figure record of closures
 * that share the same state: the open window, the chooser's entry, the list count and the loan
 * counters. measureAll runs the finding array first and then table, each in array order. That
 * order matters, because a figure's setUp or rounds relies on what an earlier one left: the artist
 * picked, the titles still available, the loans made.
 */
#include "loanwindowsbench.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QTableWidget>
#include <tuple>

#include "bench/benchprogram.h"
#include "bench/figures.h"
#include "data/datamodule.h"
#include "find/localizarform.h"
#include "loans/retiradaform.h"
#include "loans/retornoform.h"
#include "loans/titlelist.h"
#include "overdue/atrasadosform.h"
#include "platform/tables/collation.h"
#include "platform/tables/commitscheduler.h"
#include "search/pesquisaform.h"

namespace loanwindowsbench {

namespace {

using benchprogram::failWith;
using benchprogram::settled;
using benchprogram::textOf;
using figures::note;
using programdriver::timeMs;

// What the searches and the checkout look for, chosen in the baseline's copy.
struct Names {
    QString artist;  // the artist with most CDs, exact spelling
    int artistCds = 0;
    QString title;  // a title as many CDs share as there are nearest to 300
    int titleCds = 0;
    QString song;  // likewise for a song name
    int songRecords = 0;
    QString rareSong;  // the song name fewest songs have
};

// Returns the first row's text and count, failing when the query yields no row.
std::pair<QString, int> mostCommon(rawsql::Db& db, const char* sql) {
    rawsql::Stmt most(db, sql);
    if (!most.step()) failWith(QStringLiteral("the collection is empty"));
    return {textOf(most, 0), int(most.integer(1))};
}

Names chooseNames(rawsql::Db& cd, rawsql::Db& musica) {
    Names names;
    std::tie(names.artist, names.artistCds) = mostCommon(
        cd, "SELECT Artista, count(*) AS n FROM CD GROUP BY Artista ORDER BY n DESC LIMIT 1");
    // Groups titles regardless of case and keeps the group whose size is nearest 300: group sizes
    // 250, 320 and 410 are 50, 20 and 110 away, so 320 wins. The text is one spelling from that
    // group.
    std::tie(names.title, names.titleCds) =
        mostCommon(cd,
                   "SELECT Titulo, count(*) AS n FROM CD GROUP BY lower(Titulo) "
                   "ORDER BY abs(n - 300) LIMIT 1");
    std::tie(names.song, names.songRecords) =
        mostCommon(musica,
                   "SELECT Musica, count(*) AS n FROM Musica GROUP BY lower(Musica) "
                   "ORDER BY abs(n - 300) LIMIT 1");
    // Only names longer than six characters take part; ties in count go to the name first in
    // order, and the count itself is dropped.
    names.rareSong = mostCommon(musica,
                                "SELECT Musica, count(*) AS n FROM Musica WHERE length(Musica) > 6 "
                                "GROUP BY lower(Musica) ORDER BY n, Musica LIMIT 1")
                         .first;
    return names;
}

// The name in another case of its letters A to Z only, as the searches fold them.
QString otherCaseAZ(const QString& name, bool upper) {
    // Characters at 0x80 and above are left as they are, so "João" made upper becomes "JOãO".
    QString changed = name;
    for (QChar& c : changed)
        if (c.unicode() < 0x80) c = upper ? c.toUpper() : c.toLower();
    return changed;
}

// One figure: its rounds (0: the run's), whether a round more comes first and is left out,
// what is set up before it (whether or not it is measured), the program's work and raw SQLite's.
struct Figure {
    const char* name;
    double goalMs;  // 0: none, a figure for comparison
    // Empty means the run's reps; it is called after setUp, so it can count what setUp left.
    std::function<int()> rounds;
    bool warmUp;
    std::function<void()> setUp;
    // Each returns the milliseconds of one round.
    std::function<double()> ours, baseline;
    // Called only when the figure was measured.
    std::function<void()> after;
};

// A committed transaction on one file.
void inTransaction(rawsql::Db& db, const std::function<void()>& work) {
    // IMMEDIATE takes the write lock at BEGIN, and the work's changes are committed together.
    db.exec("BEGIN IMMEDIATE");
    work();
    db.exec("COMMIT");
}

}  // namespace

void run(const QDir& oursDir, const QDir& baselineDir, int reps,
         const std::function<bool(const char*)>& wanted) {
    auto dbs = benchprogram::openBaseline(baselineDir);
    rawsql::Db& artista = *dbs.at(QStringLiteral("Artista"));
    rawsql::Db& cd = *dbs.at(QStringLiteral("CD"));
    rawsql::Db& retirada = *dbs.at(QStringLiteral("Retirada"));
    rawsql::Db& musica = *dbs.at(QStringLiteral("Musica"));
    // Chosen before the program opens its own folder, from the baseline's files.
    const Names names = chooseNames(cd, musica);
    const std::string artist = names.artist.toStdString();

    benchprogram::ProgramIn program(oursDir);
    QApplication::setActiveWindow(FormPrincipal);
    benchprogram::Window window;
    // A repaint forces the form to be painted at once, so the time includes it.
    const auto painted = [](QWidget* form) { form->repaint(); };
    const auto checkout = [&] {
        return window.ensure<TRetiradaForm>(FormPrincipal->Retirada1, painted);
    };
    const auto late = [&] {
        return window.ensure<TAtrasadosForm>(FormPrincipal->Atrasados1, painted);
    };
    const auto search = [&] {
        return window.ensure<TPesquisaform>(FormPrincipal->Pesquisa1, painted);
    };
    // artistEntry is set by the pick figure's setUp, and listed by the walking figure's.
    int artistEntry = -1, listed = 0;
    const auto pick = [&] {
        auto* chooser = window.control<QComboBox>("DBLookupComboBox1");
        // Setting the index from code does not emit activated, so it is emitted here to run what
        // the user's pick would.
        chooser->setCurrentIndex(artistEntry);
        emit chooser->activated(artistEntry);
        settled();
    };
    const auto titles = [&] { return window.control<QListWidget>("combo_titulo"); };
    // The click and everything it leaves pending are timed together.
    const auto clickSettled = [&](const char* button) {
        return timeMs([&] {
            window.click(button);
            settled();
        });
    };

    // The baseline's statements. Opening the checkout reads every artist for its chooser; the
    // return, the first loan by artist; the search reads nothing, so its baseline is the first
    // artist by name.
    rawsql::Stmt artists(artista, "SELECT Artista FROM Artista ORDER BY rowid");
    rawsql::Stmt firstLoan(
        retirada, "SELECT rowid, * FROM Retirada ORDER BY Artista COLLATE PTBR, rowid LIMIT 1");
    rawsql::Stmt firstArtist(
        artista, "SELECT Artista FROM Artista ORDER BY Artista COLLATE PTBR, rowid LIMIT 1");
    // The late loans: those due up to a week from today, in return-date order, every field read.
    rawsql::Stmt dueLoans(retirada,
                          "SELECT Data_Retirada, Responsavel, Telefone, Data_Entrega, Titulo, "
                          "Artista FROM Retirada WHERE Data_Entrega <= ?1 "
                          "ORDER BY Data_Entrega COLLATE PTBR, rowid");
    // Today plus seven days, in yyyy-MM-dd form.
    const std::string lastDue = QDate::currentDate().addDays(7).toString(Qt::ISODate).toStdString();
    // Both equalities must hold: one under PTBR, as the ordering uses, and one under the column's
    // own comparison.
    rawsql::Stmt available(cd,
                           "SELECT Titulo FROM CD WHERE Artista = ?1 COLLATE PTBR AND Artista = ?1 "
                           "AND Retirada = 'N' ORDER BY Titulo COLLATE PTBR, rowid");
    rawsql::Stmt insertLoan(
        retirada, "INSERT INTO Retirada (Artista, Titulo, Responsavel) VALUES (?1, ?2, ?3)");
    // Sets the flag on a single CD only, the first of that artist and title in index order; ?3 is
    // "S" to lend and "N" to return.
    rawsql::Stmt lend(cd,
                      "UPDATE CD SET Retirada = ?3 WHERE rowid = (SELECT rowid FROM CD WHERE "
                      "Artista = ?1 COLLATE PTBR AND Titulo = ?2 COLLATE PTBR ORDER BY Artista "
                      "COLLATE PTBR, Titulo COLLATE PTBR, rowid LIMIT 1)");
    rawsql::Stmt firstAvailable(cd,
                                "SELECT Titulo FROM CD WHERE Artista = ?1 COLLATE PTBR AND "
                                "Artista = ?1 AND Retirada = 'N' ORDER BY Titulo COLLATE PTBR, "
                                "rowid LIMIT 1");
    // Removes the loan that comes first by artist, returning its artist and title for the CD to be
    // made available again.
    rawsql::Stmt deleteFirst(retirada,
                             "DELETE FROM Retirada WHERE rowid = (SELECT rowid FROM Retirada ORDER "
                             "BY Artista COLLATE PTBR, rowid LIMIT 1) RETURNING Artista, Titulo");
    // The searches: the first match through the index, then the matching records in index
    // order (the A-to-Z fold applied as SQLite's lower() applies it).
    rawsql::Stmt artistFound(artista,
                             "SELECT Artista FROM Artista WHERE Artista = ?1 COLLATE PTBR "
                             "ORDER BY Artista COLLATE PTBR, rowid LIMIT 1");
    // Matches only where lower() on both sides agrees, SQLite's lower() folding A to Z only, like
    // the searches.
    rawsql::Stmt cdsOf(cd,
                       "SELECT Titulo, Retirada, Numero FROM CD WHERE Artista = ?1 COLLATE PTBR "
                       "AND lower(Artista) = lower(?1) ORDER BY Artista COLLATE PTBR, rowid");
    rawsql::Stmt titled(cd,
                        "SELECT Titulo, Artista, Retirada, Numero FROM CD WHERE Titulo = ?1 "
                        "COLLATE PTBR AND lower(Titulo) = lower(?1) ORDER BY Titulo COLLATE PTBR, "
                        "rowid");
    rawsql::Stmt sung(musica,
                      "SELECT Musica, Titulo, Artista FROM Musica WHERE Musica = ?1 COLLATE PTBR "
                      "AND lower(Musica) = lower(?1) ORDER BY Musica COLLATE PTBR, rowid");
    // The CD number of an artist and title, looked up per song as the song search shows it.
    rawsql::Stmt number(cd,
                        "SELECT Numero FROM CD WHERE Artista = ?1 COLLATE PTBR AND Titulo = ?2 "
                        "COLLATE PTBR ORDER BY Artista COLLATE PTBR, Titulo COLLATE PTBR, rowid "
                        "LIMIT 1");
    // Reads every available title of the chosen artist, the raw side of a pick.
    const auto pickBaseline = [&] {
        return timeMs([&] {
            available.bind(1, artist);
            QStringList found;
            while (available.step()) found << textOf(available, 0);
            available.reset();
        });
    };
    // A separate transaction on the CD file, so a baseline loan or return commits its two files
    // one after another.
    const auto setFlag = [&](const std::string& cdArtist, const std::string& cdTitle,
                             const char* flag) {
        inTransaction(cd, [&] {
            lend.bind(1, cdArtist);
            lend.bind(2, cdTitle);
            lend.bind(3, flag);
            lend.step();
            lend.reset();
        });
    };
    int loans = 0, baselineLoans = 0;
    // Lends the first title still listed, to a new "Bancada n" name each time. The pick that
    // follows is outside the time and reloads the list, so the next call lends the next title.
    const std::function<double()> checkoutOk = [&] {
        DataModule1->RetiradaArtista->SetAsString(names.artist);
        DataModule1->RetiradaTitulo->SetAsString(titles()->item(0)->text());
        DataModule1->RetiradaResponsavel->SetAsString(QStringLiteral("Bancada %1").arg(loans++));
        const double ms = clickSettled("BitBtn1");
        pick();
        return ms;
    };
    const std::function<double()> returnOk = [&] { return clickSettled("BitBtn1"); };
    // The same action with its files committed one after another and no record of it, for
    // what keeping it whole costs.
    const auto withoutRecord = [](const std::function<double()>& action) {
        tables::commitscheduler::setWholeActions(false);
        const double ms = action();
        tables::commitscheduler::setWholeActions(true);
        return ms;
    };
    // The artist upper-cased and the title lower-cased, so the searches must fold case to find
    // them; the song is searched as written.
    const QString searchedArtist = otherCaseAZ(names.artist, true);
    const QString searchedTitle = otherCaseAZ(names.title, false);
    const std::string artistSearched = searchedArtist.toStdString();
    const std::string titleSearched = searchedTitle.toStdString();
    const std::string songSearched = names.song.toStdString();
    // A search mode chosen and its text typed, in the search window.
    const auto searchFor = [&](const char* mode, const QString& text) {
        // mode and text are copied into the closure because it is called long after searchFor
        // returns.
        return [&, mode, text] {
            search();
            window.control<QRadioButton>(mode)->setChecked(true);
            window.control<QLineEdit>("texto")->setText(text);
        };
    };
    const auto rowsFound = [&](const char* name, const QString& text) {
        return [&, name, text] {
            // One row of the results table is left out of the count.
            note(QStringLiteral("%1 \"%2\": %3 rows")
                     .arg(QLatin1String(name), text)
                     .arg(window.control<QTableWidget>("dbg")->rowCount() - 1));
        };
    };
    const char* const kSearchArtist = "search by artist, the artist with most CDs";
    const char* const kSearchTitle = "search by title, a title of a few hundred CDs";
    const char* const kSearchSong = "search by song, a song on a few hundred CDs";

    // Run in this order, each figure leaning on the windows and data the previous ones left.
    const Figure table[] = {
        {"late loans: open it, painted",
         100,
         {},
         true,
         {},
         [&] { return window.open<TAtrasadosForm>(FormPrincipal->Atrasados1, painted); },
         [&] {
             return timeMs([&] {
                 dueLoans.bind(1, lastDue);
                 QStringList rows;
                 while (dueLoans.step()) {
                     QString row;
                     for (int column = 0; column < 6; ++column) row += textOf(dueLoans, column);
                     rows << row;
                 }
                 dueLoans.reset();
             });
         },
         [&] {
             note(QStringLiteral("late loans: %1 lines")
                      .arg(late()->findChild<QTableWidget*>(QStringLiteral("lista"))->rowCount()));
         }},
        {"checkout: open it, painted",
         100,
         {},
         true,
         {},
         [&] { return window.open<TRetiradaForm>(FormPrincipal->Retirada1, painted); },
         [&] {
             return timeMs([&] {
                 QStringList all;
                 while (artists.step()) all << textOf(artists, 0);
                 artists.reset();
             });
         },
         {}},
        {"checkout: pick the artist with most CDs",
         10,
         {},
         false,
         [&] {
             // Opening the popup makes the chooser read its list; without it findText could miss
             // the artist.
             checkout();
             auto* chooser = window.control<QComboBox>("DBLookupComboBox1");
             chooser->showPopup();  // the list is read when first seen
             chooser->hidePopup();
             artistEntry = chooser->findText(names.artist);
             if (artistEntry < 0)
                 failWith(QStringLiteral("the chooser does not list ") + names.artist);
         },
         [&] { return timeMs(pick); },
         pickBaseline,
         {}},
        {"checkout: pick the artist with most CDs, walking every CD",
         0,
         [&] { return std::min(reps, 5); },
         false,
         [&] {
             // The count of available titles after a real pick, which the walk must match.
             pick();
             listed = titles()->count();
             note(QStringLiteral("checkout: %1 has %2 CDs, %3 of them available")
                      .arg(names.artist)
                      .arg(names.artistCds)
                      .arg(listed));
         },
         [&] {
             QStringList walked;
             const double ms = timeMs([&] {
                 walked = titlelist::availableTitlesByWalk(*DataModule1->CD,
                                                           QStringLiteral("ititulo"), names.artist);
             });
             // A walk that finds a different number of titles fails the run instead of giving a
             // time.
             if (walked.size() != listed) failWith(QStringLiteral("the walk and the list differ"));
             return ms;
         },
         pickBaseline,
         {}},
        {"checkout: Ok, the loan stored and its CD lent",
         100,
         [&] { return std::min(reps, int(titles()->count())); },
         false,
         {},
         checkoutOk,
         [&] {
             // When no title is available the title is empty, and the UPDATE then matches no CD.
             return timeMs([&] {
                 firstAvailable.bind(1, artist);
                 const std::string title =
                     firstAvailable.step() ? std::string(firstAvailable.text(0)) : "";
                 firstAvailable.reset();
                 inTransaction(retirada, [&] {
                     insertLoan.bind(1, artist);
                     insertLoan.bind(2, title);
                     insertLoan.bind(
                         3, QStringLiteral("Bancada %1").arg(baselineLoans++).toStdString());
                     insertLoan.step();
                     insertLoan.reset();
                 });
                 setFlag(artist, title, "S");
             });
         },
         {}},
        {"checkout: Ok, with the action's record vs without",
         0,
         [&] { return std::min(reps, int(titles()->count()) / 2); },
         false,
         {},
         checkoutOk,
         [&] { return withoutRecord(checkoutOk); },
         {}},
        {"return: open it, painted",
         100,
         {},
         true,
         {},
         [&] { return window.open<TRetornoform>(FormPrincipal->Retorno1, painted); },
         [&] {
             return timeMs([&] {
                 while (firstLoan.step()) (void)textOf(firstLoan, 1);
                 firstLoan.reset();
             });
         },
         {}},
        {"return: Ok, the loan deleted and its CD available",
         100,
         {},
         false,
         [&] { window.ensure<TRetornoform>(FormPrincipal->Retorno1, painted); },
         returnOk,
         [&] {
             // With no loan left, the strings stay empty and setFlag changes nothing.
             return timeMs([&] {
                 std::string loanArtist, loanTitle;
                 inTransaction(retirada, [&] {
                     if (deleteFirst.step()) {
                         loanArtist = deleteFirst.text(0);
                         loanTitle = deleteFirst.text(1);
                     }
                     deleteFirst.reset();
                 });
                 setFlag(loanArtist, loanTitle, "N");
             });
         },
         {}},
        {"return: Ok, with the action's record vs without",
         0,
         {},
         false,
         [&] { window.ensure<TRetornoform>(FormPrincipal->Retorno1, painted); },
         returnOk,
         [&] { return withoutRecord(returnOk); },
         {}},
        {"search: open it, painted",
         100,
         {},
         true,
         {},
         [&] { return window.open<TPesquisaform>(FormPrincipal->Pesquisa1, painted); },
         [&] {
             return timeMs([&] {
                 while (firstArtist.step()) (void)textOf(firstArtist, 0);
                 firstArtist.reset();
             });
         },
         {}},
        {kSearchArtist,
         20,
         {},
         false,
         searchFor("chk1", searchedArtist),
         [&] { return clickSettled("BitBtn1"); },
         [&] {
             // The first match by index, then every CD of that artist.
             return timeMs([&] {
                 artistFound.bind(1, artistSearched);
                 QStringList rows;
                 if (artistFound.step()) rows << textOf(artistFound, 0);
                 artistFound.reset();
                 cdsOf.bind(1, artistSearched);
                 while (cdsOf.step())
                     rows << textOf(cdsOf, 0) + textOf(cdsOf, 1) + textOf(cdsOf, 2);
                 cdsOf.reset();
             });
         },
         rowsFound(kSearchArtist, searchedArtist)},
        {kSearchTitle,
         20,
         {},
         false,
         searchFor("chk2", searchedTitle),
         [&] { return clickSettled("BitBtn1"); },
         [&] {
             return timeMs([&] {
                 titled.bind(1, titleSearched);
                 QStringList rows;
                 while (titled.step())
                     rows << textOf(titled, 0) + textOf(titled, 1) + textOf(titled, 2) +
                                 textOf(titled, 3);
                 titled.reset();
             });
         },
         rowsFound(kSearchTitle, searchedTitle)},
        {kSearchSong,
         20,
         {},
         false,
         searchFor("chk3", names.song),
         [&] { return clickSettled("BitBtn1"); },
         [&] {
             return timeMs([&] {
                 sung.bind(1, songSearched);
                 QStringList rows;
                 while (sung.step()) {
                     QString row = textOf(sung, 0) + textOf(sung, 1) + textOf(sung, 2);
                     // The artist is column 2 and the title column 1 of sung, bound as ?1 and ?2
                     // of number.
                     number.bind(1, sung.text(2));
                     number.bind(2, sung.text(1));
                     if (number.step()) row += textOf(number, 0);
                     number.reset();
                     rows << row;
                 }
                 sung.reset();
             });
         },
         rowsFound(kSearchSong, names.song)},
    };

    // Find as you type: the text typed into Localizar gives its list at once (the total of a
    // common text is counted afterwards, in parts, between keystrokes). The baseline scans the CD
    // and song tables with the same folding, counting every match and keeping the first 200
    // lines, each song's CD number looked up, as the window shows them.
    rawsql::Stmt scanCds(cd,
                         "SELECT Artista, Titulo, Numero, Retirada FROM CD WHERE "
                         "instr(sonorelo_busca(Artista), ?1) OR instr(sonorelo_busca(Titulo), ?1)");
    // Both scans fold each column with sonorelo_busca and bind text folded by tables::searchText,
    // so instr() finds matches anywhere in the column.
    rawsql::Stmt scanSongs(
        musica,
        "SELECT Artista, Titulo, Musica FROM Musica WHERE instr(sonorelo_busca(Musica), ?1)");
    // Counts every match in both tables but builds at most 200 lines; songs beyond that are
    // counted without their CD number being looked up.
    const auto plainScan = [&](const QString& text) {
        return [&, text] {
            return timeMs([&] {
                const std::string folded = tables::searchText(text).toStdString();
                QStringList lines;
                int total = 0;
                scanCds.bind(1, folded);
                for (; scanCds.step(); ++total)
                    if (lines.size() < 200)
                        lines << textOf(scanCds, 0) + textOf(scanCds, 1) + textOf(scanCds, 2) +
                                     textOf(scanCds, 3);
                scanCds.reset();
                scanSongs.bind(1, folded);
                for (; scanSongs.step(); ++total) {
                    if (lines.size() >= 200) continue;
                    number.bind(1, scanSongs.text(0));
                    number.bind(2, scanSongs.text(1));
                    QString line = textOf(scanSongs, 0) + textOf(scanSongs, 1) +
                                   textOf(scanSongs, 2) + (number.step() ? textOf(number, 0) : "");
                    number.reset();
                    lines << line;
                }
                scanSongs.reset();
                if (total < 0) failWith(QStringLiteral("unreachable"));
            });
        };
    };
    const auto finder = [&] {
        return window.ensure<TLocalizarForm>(FormPrincipal->Localizar1, painted);
    };
    // The count label reads "contando" while the total is still being counted.
    const auto counted = [&] {
        return !window.control<QLabel>("contagem")->text().contains(QLatin1String("contando"));
    };
    // The text typed into the box, from an empty one; the list is made as the text changes.
    const auto typed = [&](const QString& text, bool wholeCount) {
        // Clearing the box and settling happen outside the time, so each round types into an empty
        // box.
        return [&, text, wholeCount] {
            finder();
            window.control<QLineEdit>("texto")->clear();
            settled();
            return timeMs([&] {
                // When wholeCount is set, the time runs until the count is finished; otherwise it
                // stops once setText returns.
                window.control<QLineEdit>("texto")->setText(text);
                while (wholeCount && !counted())
                    QCoreApplication::processEvents(QEventLoop::AllEvents);
            });
        };
    };
    // After the time, waits for the count to finish and then notes the lines shown and the label.
    const auto shown = [&](const QString& text) {
        return [&, text] {
            while (!counted()) QCoreApplication::processEvents(QEventLoop::AllEvents);
            note(QStringLiteral("find as you type \"%1\": %2 lines, %3")
                     .arg(text)
                     .arg(window.control<QTableWidget>("resultados")->rowCount())
                     .arg(window.control<QLabel>("contagem")->text()));
        };
    };
    const QString common = QStringLiteral("de");
    const QString foldedArtist = tables::searchText(names.artist);
    // At most three rounds for the figures that scan whole tables.
    const auto scanRounds = [reps] { return std::min(reps, 3); };
    const Figure finding[] = {
        {"find as you type: a common two-letter text, its list",
         20,
         {},
         true,
         {},
         typed(common, false),
         plainScan(common),
         shown(common)},
        {"find as you type: a common two-letter text, its list and whole count",
         0,
         scanRounds,
         false,
         {},
         typed(common, true),
         plainScan(common),
         shown(common)},
        {"find as you type: a rare song name",
         20,
         scanRounds,
         true,
         {},
         typed(names.rareSong, false),
         plainScan(names.rareSong),
         shown(names.rareSong)},
        {"find as you type: a song on a few hundred CDs",
         20,
         scanRounds,
         true,
         {},
         typed(names.song, false),
         plainScan(names.song),
         shown(names.song)},
        {"find as you type: the artist with most CDs, without accents",
         20,
         scanRounds,
         true,
         {},
         typed(foldedArtist, false),
         plainScan(foldedArtist),
         shown(foldedArtist)},
    };

    figures::Goals goals;
    // Generic, so the same loop takes both arrays, which differ in length.
    const auto measureAll = [&](const auto& figureTable) {
        for (const Figure& figure : figureTable) {
            // setUp runs even for a figure not chosen, so the windows and state later figures need
            // are still prepared.
            if (figure.setUp) figure.setUp();
            const int rounds = figure.rounds ? figure.rounds() : reps;
            // A figure with no rounds, such as one with no available titles left, is skipped.
            if (!wanted(figure.name) || rounds <= 0) continue;
            // figures::measure gives the figure's value, checked against goalMs; a goal of 0 is a
            // figure for comparison only.
            goals.check(QLatin1String(figure.name),
                        figures::measure(QLatin1String(figure.name), rounds, figure.warmUp,
                                         figure.ours, figure.baseline),
                        figure.goalMs);
            if (figure.after) figure.after();
        }
    };
    measureAll(finding);
    measureAll(table);
    goals.print(
        "loans, search and find as you type, goals (a pick 10 ms, a search or a keystroke's list "
        "20 "
        "ms, the others 100 ms)");
}

}  // namespace loanwindowsbench
