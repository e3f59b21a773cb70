#include "loanwindowsbench.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiSubWindow>
#include <QRadioButton>
#include <QTableWidget>
#include <cstdio>
#include <vector>

#include "bench/benchprogram.h"
#include "bench/figures.h"
#include "common/childform.h"
#include "data/datamodule.h"
#include "loans/retiradaform.h"
#include "loans/retornoform.h"
#include "loans/titlelist.h"
#include "platform/tables/commitscheduler.h"
#include "platform/tables/table.h"
#include "search/pesquisaform.h"

namespace loanwindowsbench {

namespace {

using benchprogram::failWith;
using benchprogram::textOf;
using figures::Clock;
using figures::median;
using figures::msSince;
using figures::note;

enum Figure {
    OpenCheckout,
    Pick,
    PickByWalk,
    CheckoutOk,
    OpenReturn,
    ReturnOk,
    OpenSearch,
    SearchArtist,
    SearchTitle,
    SearchSong,
    Figures
};

struct FigureName {
    const char* name;
    double goalMs;  // 0: none, a figure for comparison
};

const FigureName kFigures[Figures] = {
    {"checkout: open it, painted", 100},
    {"checkout: pick the artist with most CDs", 10},
    {"checkout: pick the artist with most CDs, walking every CD", 0},
    {"checkout: Ok, the loan stored and its CD lent", 100},
    {"return: open it, painted", 100},
    {"return: Ok, the loan deleted and its CD available", 100},
    {"search: open it, painted", 100},
    {"search by artist, the artist with most CDs", 20},
    {"search by title, a title of a few hundred CDs", 20},
    {"search by song, a song on a few hundred CDs", 20},
};

// What the searches and the checkout look for, chosen in the baseline's copy.
struct Names {
    QString artist;  // the artist with most CDs, exact spelling
    int artistCds = 0;
    QString title;  // a title as many CDs share as there are nearest to 300
    int titleCds = 0;
    QString song;  // likewise for a song name
    int songRecords = 0;
};

std::pair<QString, int> mostCommon(rawsql::Db& db, const char* sql) {
    rawsql::Stmt most(db, sql);
    if (!most.step()) failWith(QStringLiteral("the collection is empty"));
    return {textOf(most, 0), int(most.integer(1))};
}

Names chooseNames(rawsql::Db& cd, rawsql::Db& musica) {
    Names names;
    std::tie(names.artist, names.artistCds) = mostCommon(
        cd, "SELECT Artista, count(*) AS n FROM CD GROUP BY Artista ORDER BY n DESC LIMIT 1");
    std::tie(names.title, names.titleCds) =
        mostCommon(cd,
                   "SELECT Titulo, count(*) AS n FROM CD GROUP BY lower(Titulo) "
                   "ORDER BY abs(n - 300) LIMIT 1");
    std::tie(names.song, names.songRecords) =
        mostCommon(musica,
                   "SELECT Musica, count(*) AS n FROM Musica GROUP BY lower(Musica) "
                   "ORDER BY abs(n - 300) LIMIT 1");
    return names;
}

// The name in another case of its letters A to Z only, as the searches fold them.
QString otherCaseAZ(const QString& name, bool upper) {
    QString changed = name;
    for (QChar& c : changed)
        if (c.unicode() < 0x80) c = upper ? c.toUpper() : c.toLower();
    return changed;
}

// The handler's end, the repaint and the commit when the loop next waits.
void settled() {
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    tables::commitAll();
}

void click(QWidget* button) { QTest::mouseClick(qobject_cast<QAbstractButton*>(button), Qt::LeftButton); }

template <class Form>
QWidget* control(Form* form, const char* name) {
    auto* found = form->template findChild<QWidget*>(QLatin1String(name));
    if (!found) failWith(QStringLiteral("the window has no ") + QLatin1String(name));
    return found;
}

// Opens a window with the frame's command `reps` times (and once more first, to warm what Qt
// loads once), closing it between; leaves it open.
template <class Form>
Form* openRepeatedly(QAction* command, int reps, std::vector<double>& times) {
    Form* form = nullptr;
    for (int round = -1; round < reps; ++round) {
        if (form) {
            QPointer<QMdiSubWindow> closing = form->subWindow();
            closing->close();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            if (closing) failWith(QStringLiteral("a window did not close"));
        }
        const Clock::time_point begin = Clock::now();
        command->trigger();
        form = FormPrincipal->mdiArea()->findChild<Form*>();
        if (!form) failWith(QStringLiteral("a command opened no window"));
        form->repaint();
        settled();
        if (round >= 0) times.push_back(msSince(begin));
    }
    return form;
}

void closeWindow(QWidget* form) {
    if (auto* child = qobject_cast<common::ChildForm*>(form); child && child->subWindow())
        child->subWindow()->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

using Times = std::vector<double>[Figures];

void measureOurs(const QDir& dir, const Names& names, int reps, Times& ours) {
    benchprogram::ProgramIn program(dir);
    QApplication::setActiveWindow(FormPrincipal);

    auto* checkout = openRepeatedly<TRetiradaForm>(FormPrincipal->Retirada1, reps, ours[OpenCheckout]);
    auto* chooser = qobject_cast<QComboBox*>(control(checkout, "DBLookupComboBox1"));
    chooser->showPopup();  // the list is read when first seen
    chooser->hidePopup();
    const int artistEntry = chooser->findText(names.artist);
    if (artistEntry < 0) failWith(QStringLiteral("the chooser does not list ") + names.artist);
    auto* titles = qobject_cast<QListWidget*>(control(checkout, "combo_titulo"));
    for (int round = 0; round < reps; ++round) {
        const Clock::time_point begin = Clock::now();
        chooser->setCurrentIndex(artistEntry);
        emit chooser->activated(artistEntry);
        settled();
        ours[Pick].push_back(msSince(begin));
    }
    const int listed = titles->count();
    for (int round = 0; round < std::min(reps, 5); ++round) {
        const Clock::time_point begin = Clock::now();
        const QStringList walked =
            titlelist::availableTitlesByWalk(*DataModule1->CD, QStringLiteral("ititulo"), names.artist);
        ours[PickByWalk].push_back(msSince(begin));
        if (walked.size() != listed) failWith(QStringLiteral("the walk and the list differ"));
    }
    note(QStringLiteral("checkout: %1 has %2 CDs, %3 of them available")
             .arg(names.artist).arg(names.artistCds).arg(listed));
    for (int round = 0; round < reps && titles->count() > 0; ++round) {
        DataModule1->RetiradaArtista->SetAsString(names.artist);
        DataModule1->RetiradaTitulo->SetAsString(titles->item(0)->text());
        DataModule1->RetiradaResponsavel->SetAsString(QStringLiteral("Bancada %1").arg(round));
        const Clock::time_point begin = Clock::now();
        click(control(checkout, "BitBtn1"));
        settled();
        ours[CheckoutOk].push_back(msSince(begin));
        chooser->setCurrentIndex(artistEntry);
        emit chooser->activated(artistEntry);
        settled();
    }
    closeWindow(checkout);

    auto* back = openRepeatedly<TRetornoform>(FormPrincipal->Retorno1, reps, ours[OpenReturn]);
    for (int round = 0; round < reps; ++round) {
        const Clock::time_point begin = Clock::now();
        click(control(back, "BitBtn1"));
        settled();
        ours[ReturnOk].push_back(msSince(begin));
    }
    closeWindow(back);

    auto* search = openRepeatedly<TPesquisaform>(FormPrincipal->Pesquisa1, reps, ours[OpenSearch]);
    auto* text = qobject_cast<QLineEdit*>(control(search, "texto"));
    auto* grid = qobject_cast<QTableWidget*>(control(search, "dbg"));
    const std::tuple<Figure, const char*, QString> modes[] = {
        {SearchArtist, "chk1", otherCaseAZ(names.artist, true)},
        {SearchTitle, "chk2", otherCaseAZ(names.title, false)},
        {SearchSong, "chk3", names.song},
    };
    for (const auto& [figure, mode, searched] : modes) {
        qobject_cast<QRadioButton*>(control(search, mode))->setChecked(true);
        text->setText(searched);
        for (int round = 0; round < reps; ++round) {
            const Clock::time_point begin = Clock::now();
            click(control(search, "BitBtn1"));
            settled();
            ours[figure].push_back(msSince(begin));
        }
        note(QStringLiteral("%1 \"%2\": %3 rows").arg(QLatin1String(kFigures[figure].name), searched)
                 .arg(grid->rowCount() - 1));
    }
    closeWindow(search);
}

void measureBaseline(const QDir& dir, const Names& names, int reps, Times& baseline) {
    auto dbs = benchprogram::openBaseline(dir);
    rawsql::Db& artista = *dbs.at(QStringLiteral("Artista"));
    rawsql::Db& cd = *dbs.at(QStringLiteral("CD"));
    rawsql::Db& retirada = *dbs.at(QStringLiteral("Retirada"));
    rawsql::Db& musica = *dbs.at(QStringLiteral("Musica"));
    const std::string artist = names.artist.toStdString();
    const auto timed = [reps](std::vector<double>& into, const std::function<void(int)>& work) {
        for (int round = 0; round < reps; ++round) {
            const Clock::time_point begin = Clock::now();
            work(round);
            into.push_back(msSince(begin));
        }
    };

    // Opening the checkout reads every artist for its chooser; the return, the first loan by
    // artist; the search reads nothing, so its baseline is the first artist by name.
    rawsql::Stmt artists(artista, "SELECT Artista FROM Artista ORDER BY rowid");
    timed(baseline[OpenCheckout], [&](int) {
        QStringList all;
        while (artists.step()) all << textOf(artists, 0);
        artists.reset();
    });
    rawsql::Stmt firstLoan(retirada,
                           "SELECT rowid, * FROM Retirada ORDER BY Artista COLLATE PTBR, rowid LIMIT 1");
    timed(baseline[OpenReturn], [&](int) {
        while (firstLoan.step()) (void)textOf(firstLoan, 1);
        firstLoan.reset();
    });
    rawsql::Stmt firstArtist(artista,
                             "SELECT Artista FROM Artista ORDER BY Artista COLLATE PTBR, rowid LIMIT 1");
    timed(baseline[OpenSearch], [&](int) {
        while (firstArtist.step()) (void)textOf(firstArtist, 0);
        firstArtist.reset();
    });

    rawsql::Stmt available(cd,
                           "SELECT Titulo FROM CD WHERE Artista = ?1 COLLATE PTBR AND Artista = ?1 "
                           "AND Retirada = 'N' ORDER BY Titulo COLLATE PTBR, rowid");
    const auto pick = [&](int) {
        available.bind(1, artist);
        QStringList titles;
        while (available.step()) titles << textOf(available, 0);
        available.reset();
    };
    timed(baseline[Pick], pick);
    timed(baseline[PickByWalk], pick);

    rawsql::Stmt insertLoan(retirada,
                            "INSERT INTO Retirada (Artista, Titulo, Responsavel) VALUES (?1, ?2, ?3)");
    rawsql::Stmt lend(cd,
                      "UPDATE CD SET Retirada = ?3 WHERE rowid = (SELECT rowid FROM CD WHERE "
                      "Artista = ?1 COLLATE PTBR AND Titulo = ?2 COLLATE PTBR ORDER BY Artista "
                      "COLLATE PTBR, Titulo COLLATE PTBR, rowid LIMIT 1)");
    rawsql::Stmt firstAvailable(cd,
                                "SELECT Titulo FROM CD WHERE Artista = ?1 COLLATE PTBR AND "
                                "Artista = ?1 AND Retirada = 'N' ORDER BY Titulo COLLATE PTBR, "
                                "rowid LIMIT 1");
    const auto setFlag = [&](const std::string& cdArtist, const std::string& cdTitle,
                             const char* flag) {
        cd.exec("BEGIN IMMEDIATE");
        lend.bind(1, cdArtist);
        lend.bind(2, cdTitle);
        lend.bind(3, flag);
        lend.step();
        lend.reset();
        cd.exec("COMMIT");
    };
    timed(baseline[CheckoutOk], [&](int round) {
        firstAvailable.bind(1, artist);
        const std::string title = firstAvailable.step() ? std::string(firstAvailable.text(0)) : "";
        firstAvailable.reset();
        retirada.exec("BEGIN IMMEDIATE");
        insertLoan.bind(1, artist);
        insertLoan.bind(2, title);
        insertLoan.bind(3, QStringLiteral("Bancada %1").arg(round).toStdString());
        insertLoan.step();
        insertLoan.reset();
        retirada.exec("COMMIT");
        setFlag(artist, title, "S");
    });

    rawsql::Stmt deleteFirst(retirada,
                             "DELETE FROM Retirada WHERE rowid = (SELECT rowid FROM Retirada ORDER "
                             "BY Artista COLLATE PTBR, rowid LIMIT 1) RETURNING Artista, Titulo");
    timed(baseline[ReturnOk], [&](int) {
        retirada.exec("BEGIN IMMEDIATE");
        std::string loanArtist, loanTitle;
        if (deleteFirst.step()) {
            loanArtist = deleteFirst.text(0);
            loanTitle = deleteFirst.text(1);
        }
        deleteFirst.reset();
        retirada.exec("COMMIT");
        setFlag(loanArtist, loanTitle, "N");
    });

    // The searches: the first match through the index, then the matching records in index
    // order (the A-to-Z fold applied as SQLite's lower() applies it).
    rawsql::Stmt artistFound(artista,
                             "SELECT Artista FROM Artista WHERE Artista = ?1 COLLATE PTBR "
                             "ORDER BY Artista COLLATE PTBR, rowid LIMIT 1");
    rawsql::Stmt cdsOf(cd,
                       "SELECT Titulo, Retirada, Numero FROM CD WHERE Artista = ?1 COLLATE PTBR "
                       "AND lower(Artista) = lower(?1) ORDER BY Artista COLLATE PTBR, rowid");
    const std::string artistSearched = otherCaseAZ(names.artist, true).toStdString();
    timed(baseline[SearchArtist], [&](int) {
        artistFound.bind(1, artistSearched);
        QStringList rows;
        if (artistFound.step()) rows << textOf(artistFound, 0);
        artistFound.reset();
        cdsOf.bind(1, artistSearched);
        while (cdsOf.step()) rows << textOf(cdsOf, 0) + textOf(cdsOf, 1) + textOf(cdsOf, 2);
        cdsOf.reset();
    });
    rawsql::Stmt titled(cd,
                        "SELECT Titulo, Artista, Retirada, Numero FROM CD WHERE Titulo = ?1 "
                        "COLLATE PTBR AND lower(Titulo) = lower(?1) ORDER BY Titulo COLLATE PTBR, "
                        "rowid");
    const std::string titleSearched = otherCaseAZ(names.title, false).toStdString();
    timed(baseline[SearchTitle], [&](int) {
        titled.bind(1, titleSearched);
        QStringList rows;
        while (titled.step())
            rows << textOf(titled, 0) + textOf(titled, 1) + textOf(titled, 2) + textOf(titled, 3);
        titled.reset();
    });
    rawsql::Stmt sung(musica,
                      "SELECT Musica, Titulo, Artista FROM Musica WHERE Musica = ?1 COLLATE PTBR "
                      "AND lower(Musica) = lower(?1) ORDER BY Musica COLLATE PTBR, rowid");
    rawsql::Stmt number(cd,
                        "SELECT Numero FROM CD WHERE Artista = ?1 COLLATE PTBR AND Titulo = ?2 "
                        "COLLATE PTBR ORDER BY Artista COLLATE PTBR, Titulo COLLATE PTBR, rowid "
                        "LIMIT 1");
    const std::string songSearched = names.song.toStdString();
    timed(baseline[SearchSong], [&](int) {
        sung.bind(1, songSearched);
        QStringList rows;
        while (sung.step()) {
            QString row = textOf(sung, 0) + textOf(sung, 1) + textOf(sung, 2);
            number.bind(1, sung.text(2));
            number.bind(2, sung.text(1));
            if (number.step()) row += textOf(number, 0);
            number.reset();
            rows << row;
        }
        sung.reset();
    });
}

}  // namespace

void run(const QDir& ours, const QDir& baseline, int reps,
         const std::function<bool(const char*)>& wanted) {
    Names names;
    {
        auto dbs = benchprogram::openBaseline(baseline);
        names = chooseNames(*dbs.at(QStringLiteral("CD")), *dbs.at(QStringLiteral("Musica")));
    }
    Times oursTimes, baselineTimes;
    measureOurs(ours, names, reps, oursTimes);
    measureBaseline(baseline, names, reps, baselineTimes);

    figures::Goals goals;
    for (int i = 0; i < Figures; ++i) {
        if (!wanted(kFigures[i].name) || oursTimes[i].empty()) continue;
        const double ms = median(oursTimes[i]);
        figures::report(kFigures[i].name, ms, median(baselineTimes[i]));
        goals.check(QLatin1String(kFigures[i].name), ms, kFigures[i].goalMs);
    }
    goals.print("loans and search, goals (a pick 10 ms, a search 20 ms, the others 100 ms)");
}

}  // namespace loanwindowsbench
