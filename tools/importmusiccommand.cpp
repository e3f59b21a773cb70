// import-music DIR FOLDER [--dry-run] [--parcial]: the CDs that the music files and cue sheets
// below FOLDER make, added to the collection with their songs; the same proposal the program's
// window shows, taken whole (every CD that is not there yet, or lacks some of its songs), for
// collections of thousands of files. A CD with a file that could not be read goes in only with
// --parcial; anything that could not be read makes the exit status 1 without it.
#include <unistd.h>

#include <atomic>

#include "commandfiles.h"
#include "console.h"
#include "data/catalogue.h"
#include "data/interruptedaction.h"
#include "musicimport/collectionimport.h"
#include "musicimport/proposal.h"
#include "platform/audio/folderscan.h"
#include "platform/files/paths.h"
#include "platform/tables/sharedfile.h"
#include "platform/tables/table.h"
#include "platform/tables/tableerror.h"

namespace tablestool {

namespace {

using musicimport::CdProposal;

// How often the scan says how far it got, in files read: a long scan is seen to move, a short
// one says nothing.
constexpr int kProgressEvery = 1000;

QString plural(qsizetype count, const char* one, const char* many) {
    return QStringLiteral("%1 %2").arg(count).arg(QString::fromUtf8(count == 1 ? one : many));
}

// "Artista - Título (12 músicas)".
QString cdLine(const CdProposal& cd) {
    return QStringLiteral("%1 - %2 (%3)")
        .arg(cd.artist, cd.title, plural(cd.songs.size(), "música", "músicas"));
}

// Reads the folder, saying on standard error how far it got when that is a terminal (a script
// capturing the output does not want the lines).
audio::FolderContents scan(const QByteArray& folder) {
    const bool onTerminal = ::isatty(STDERR_FILENO) == 1;
    const std::atomic<bool> never{false};
    return audio::scanFolder(
        folder,
        [onTerminal](int done, int total) {
            if (onTerminal &&
                (done % kProgressEvery == 0 || (done == total && total >= kProgressEvery)))
                printErr(QStringLiteral("sonorelo-tables: %1 de %2 arquivos lidos")
                             .arg(done)
                             .arg(total));
        },
        never);
}

// The index each file the import writes is searched by, which the program makes when it first
// opens the folder (a collection just created has none): which one is missing, or nothing.
QString missingIndex(bool exclusive) {
    using namespace catalogue;
    const std::pair<Name, Name> needed[] = {{artista::table, index::iartista},
                                            {cd::table, index::iartista_titulo},
                                            {musica::table, index::iartistatitulo}};
    for (const auto& [table, index] : needed) {
        tables::Table file;
        file.SetTableName(tableEntry(table).fileName);
        file.SetExclusive(exclusive);
        file.Open();
        if (!file.IndexPresent(index))
            return QStringLiteral(
                       "%1 ainda não tem o índice %2: abra o programa uma vez nesta "
                       "pasta, o que cria os índices")
                .arg(file.TableName(), QString(index));
    }
    return {};
}

// "02.mp3 não pôde ser lido" or "02.mp3, 05.mp3 não puderam ser lidos".
QString unreadableText(const CdProposal& cd) {
    return cd.unreadable.join(QStringLiteral(", ")) +
           (cd.unreadable.size() == 1 ? QStringLiteral(" não pôde ser lido")
                                      : QStringLiteral(" não puderam ser lidos"));
}

}  // namespace

int importMusicCommand(const QByteArray& folder, const QByteArray& musicArgument, bool dryRun,
                       bool partial) {
    const QByteArray musicBytes = absolutePath(musicArgument);
    const QString music = files::shownPath(musicBytes);
    if (!enterFolder(folder)) return kUsage;
    if (!isFolder(musicBytes)) {
        printErr(QStringLiteral("sonorelo-tables: a pasta %1 não existe").arg(music));
        return kUsage;
    }
    const QString refusal = QStringLiteral("sonorelo-tables: nada foi importado");

    // The collection first, so that files in use are said before a long scan: held exclusively
    // for the import, shared for a dry run, which only reads.
    std::unique_ptr<musicimport::CollectionImport> import;
    try {
        interruptedaction::finish();
        if (const QString missing = missingIndex(!dryRun); !missing.isEmpty()) {
            printErr(QStringLiteral("sonorelo-tables: ") + missing);
            printErr(refusal);
            return kProblems;
        }
        import = std::make_unique<musicimport::CollectionImport>(!dryRun);
    } catch (const tables::TableError& error) {
        printFailure({}, error);
        printErr(refusal);
        return kProblems;
    }

    const audio::FolderContents contents = scan(musicBytes);
    if (!contents.problem.isEmpty()) {
        printErr(QStringLiteral("sonorelo-tables: ") + contents.problem);
        printErr(refusal);
        return kProblems;
    }
    musicimport::Proposal proposal = musicimport::proposeFromFolder(contents);
    for (const QString& problem : proposal.problems)
        printOut(QStringLiteral("não lido: ") + problem);
    for (const QString& skipped : proposal.skipped)
        printOut(QStringLiteral("não lido: ") + skipped);

    std::vector<CdProposal>& cds = proposal.cds;
    import->markExisting(cds);
    int present = 0, refused = 0, incomplete = 0;
    std::vector<CdProposal> chosen;
    for (CdProposal& cd : cds) {
        if (cd.existing == CdProposal::Existing::WithSongs ||
            cd.existing == CdProposal::Existing::EarlierInList) {
            printOut(QStringLiteral("já existe: ") + cdLine(cd) +
                     (cd.existing == CdProposal::Existing::WithSongs
                          ? QStringLiteral(", na coleção com suas músicas")
                          : QStringLiteral(", mais de uma vez na pasta")));
            ++present;
            continue;
        }
        if (const QString why = import->problemOf(cd); !why.isEmpty()) {
            printOut(QStringLiteral("recusado: ") + why);
            ++refused;
            continue;
        }
        if (!cd.unreadable.isEmpty() && !partial) {
            printOut(QStringLiteral("recusado: \"%1 - %2\" está incompleto (%3); com --parcial "
                                    "ele é importado sem o que falta")
                         .arg(cd.artist, cd.title, unreadableText(cd)));
            ++incomplete;
            continue;
        }
        cd.chosen = true;
        chosen.push_back(cd);
    }

    const qsizetype notRead = proposal.problems.size() + proposal.skipped.size();
    const QString counted =
        QStringLiteral("; %1, %2, %3")
            .arg(plural(present, "já existia", "já existiam"),
                 plural(refused + incomplete, "recusado", "recusados"),
                 plural(notRead, "arquivo ou pasta não lido", "arquivos ou pastas não lidos"));
    // Anything that could not be read makes the import less than the folder: said by the exit
    // status unless the user asked for what can be read.
    const int status = notRead > 0 && !partial ? kProblems : kSuccess;
    // What a CD already in the collection receives: its songs only, or those it lacks; what an
    // incomplete one goes without.
    const auto importedLine = [](const CdProposal& cd) {
        QString line;
        if (cd.existing == CdProposal::Existing::LacksSongs) {
            line = QStringLiteral("%1 - %2 (%3 que faltava%4 no CD que já estava na coleção)")
                       .arg(cd.artist, cd.title, plural(cd.lacking.size(), "música", "músicas"))
                       .arg(cd.lacking.size() == 1 ? "" : "m");
        } else {
            line = cdLine(cd) + (cd.existing == CdProposal::Existing::WithoutSongs
                                     ? QStringLiteral(", no CD que já estava na coleção")
                                     : QString());
        }
        if (!cd.unreadable.isEmpty())
            line += QStringLiteral(" (incompleto: %1)").arg(unreadableText(cd));
        return line;
    };
    // The songs a CD brings: all of them, or those the stored CD lacks.
    const auto songsOf = [](const CdProposal& cd) {
        return cd.existing == CdProposal::Existing::LacksSongs ? cd.lacking.size()
                                                               : cd.songs.size();
    };

    if (dryRun) {
        qsizetype songs = 0;
        for (const CdProposal& cd : chosen) {
            printOut(QStringLiteral("a importar: ") + importedLine(cd));
            songs += songsOf(cd);
        }
        printOut(QStringLiteral("simulação: seriam importados %1 com %2")
                     .arg(plural(qsizetype(chosen.size()), "CD", "CDs"),
                          plural(songs, "música", "músicas")) +
                 counted + QStringLiteral("; nada foi gravado"));
        return status;
    }

    musicimport::CollectionImport::Outcome outcome;
    try {
        outcome = import->run(chosen);
        // Whatever opening the files settled (a stamp, an index) is committed as well.
        tables::commitAll();
    } catch (const tables::TableError& error) {
        printFailure(QStringLiteral("sonorelo-tables: "), error);
        return kProblems;
    }
    for (const CdProposal& cd : chosen) printOut(QStringLiteral("importado: ") + importedLine(cd));
    for (const QString& skipped : outcome.skipped) printOut(QStringLiteral("ignorado: ") + skipped);
    printOut(QStringLiteral("importados: %1, %2, %3")
                 .arg(plural(outcome.cds, "CD novo", "CDs novos"),
                      plural(outcome.songs, "música", "músicas"),
                      plural(outcome.artists, "artista novo", "artistas novos")) +
             (outcome.completed > 0 ? QStringLiteral(", %1").arg(plural(
                                          outcome.completed, "CD completado", "CDs completados"))
                                    : QString()) +
             counted);
    return status;
}

}  // namespace tablestool
