// sonorelo-tables: the installation and maintenance tool for the table files; its command line.
#include <QFile>
#include <QString>
#include <QStringList>
#include <exception>
#include <functional>

#include "console.h"
#include "installpaths.h"
#include "tablefiles.h"
#include "platform/tables/tableerror.h"

namespace {

const char* const kUsageText =
    "Usage: sonorelo-tables COMMAND DIR [FOLDER]\n"
    "\n"
    "Commands:\n"
    "  create DIR   make the four empty table files (Artista.DB, CD.db, Retirada.DB,\n"
    "               Musica.db) in the folder DIR; nothing is created when any of them\n"
    "               exists already, in any letter case\n"
    "  check DIR    check every table file in DIR, changing nothing: that the program can\n"
    "               open it, that it is an SQLite database in good order holding its table\n"
    "               with the expected columns and nothing else, and that each index present\n"
    "               has the expected definition; prints the record count and which indexes\n"
    "               are present (missing indexes are built by the program's first start and\n"
    "               are not a problem), and what the program will do to the file at its next\n"
    "               start (merge a log file, add the stamp, rebuild indexes)\n"
    "  backup DIR   copy the four files into DIR/backup/AAAA-MM-DD-HHMMSS, as the program\n"
    "               does before \"Reinicializar\"; the newest five backups are kept\n"
    "  restore DIR BACKUP\n"
    "               bring back the four files of a backup (a folder, or the name of one\n"
    "               in DIR/backup); the files in DIR are backed up first; refused while\n"
    "               the program has them open\n"
    "  export DIR OUT\n"
    "               write each table to a CSV file in the folder OUT (Artista.csv, CD.csv,\n"
    "               Retirada.csv, Musica.csv): RFC 4180, UTF-8, a header of the field\n"
    "               names, dates as AAAA-MM-DD; refuses to overwrite\n"
    "  import DIR IN\n"
    "               append the records of such CSV files in the folder IN to the tables;\n"
    "               every value is checked first, and the first problem (its file, line\n"
    "               and column) refuses the whole import\n"
    "  print LISTING DIR OUT.pdf\n"
    "               write the listing (cd, retiradas or musicas) of the collection in DIR\n"
    "               to a PDF file: the pages the program's preview shows, on the paper of\n"
    "               the system's printer (A4 where there is none); the loans come in the\n"
    "               table's own order\n"
    "  demo DIR     make the four files in DIR (made when missing) holding a small demo\n"
    "               collection: 40 artists, 250 CDs, 3,000 songs, 12 loans\n"
    "  -h, --help   show this text\n"
    "\n"
    "Exit status: 0 success, 1 problems found (check) or a command refused or failed,\n"
    "2 wrong arguments or a folder that does not exist.\n";

struct Command {
    const char* name;
    int folders;  // how many folders follow the command
};

const Command kCommands[] = {{"create", 1}, {"check", 1},  {"backup", 1}, {"restore", 2},
                             {"export", 2}, {"import", 2}, {"demo", 1}};

int usageError(const QString& why) {
    tablestool::printErr(QStringLiteral("sonorelo-tables: ") + why);
    tablestool::printErr(QString::fromLatin1(kUsageText).trimmed());
    return tablestool::kUsage;
}

QString installedPath(const QString& path) {
    return path.isEmpty() ? QStringLiteral("(not found beside this program)") : path;
}

// Runs a command; a failure it raises is said on standard error and ends the tool with 1.
int reportingFailure(const std::function<int()>& command) {
    try {
        return command();
    } catch (const tables::TableError& error) {
        tablestool::printFailure(QStringLiteral("sonorelo-tables: "), error);
    } catch (const std::exception& error) {
        tablestool::printErr(QStringLiteral("sonorelo-tables: ") + QString::fromUtf8(error.what()));
    }
    return tablestool::kProblems;
}

int run(const QString& command, const QByteArray& first, const QByteArray& second) {
    if (command == QLatin1String("create")) return tablestool::createCommand(first);
    if (command == QLatin1String("check")) return tablestool::checkCommand(first);
    if (command == QLatin1String("backup")) return tablestool::backupCommand(first);
    if (command == QLatin1String("restore")) return tablestool::restoreCommand(first, second);
    if (command == QLatin1String("export")) return tablestool::exportCommand(first, second);
    if (command == QLatin1String("import")) return tablestool::importCommand(first, second);
    return tablestool::demoCommand(first);
}

}  // namespace

namespace tablestool {

int runCommandLine(int argc, char** argv) {
    QStringList args;
    for (int i = 1; i < argc; ++i) args << QFile::decodeName(argv[i]);

    if (args.isEmpty() || args[0] == QLatin1String("-h") || args[0] == QLatin1String("--help")) {
        tablestool::printOut(QString::fromLatin1(kUsageText));
        tablestool::printOut(QStringLiteral("Help file: ") +
                             installedPath(installpaths::helpFile()));
        tablestool::printOut(QStringLiteral("Collation for the sqlite3 shell (.load it): ") +
                             installedPath(installpaths::collationExtension()));
        return tablestool::kSuccess;
    }
    const QString command = args[0];
    if (command == QLatin1String("print")) {
        if (args.size() != 4 || !tablestool::isListing(args[1]))
            return usageError(QStringLiteral("print takes a listing (cd, retiradas or musicas), "
                                             "a folder and a PDF file"));
        return reportingFailure(
            [&] { return tablestool::printCommand(args[1], QByteArray(argv[3]), QByteArray(argv[4])); });
    }
    const Command* known = nullptr;
    for (const Command& c : kCommands)
        if (command == QLatin1String(c.name)) known = &c;
    if (!known) return usageError(QStringLiteral("unknown command '%1'").arg(command));
    if (args.size() != 1 + known->folders)
        return usageError(known->folders == 1
                              ? QStringLiteral("%1 takes exactly one folder").arg(command)
                              : QStringLiteral("%1 takes exactly two folders").arg(command));

    // The folders as the bytes the file system knows, which need not be UTF-8.
    const QByteArray first(argv[2]);
    const QByteArray second(argc > 3 ? argv[3] : "");
    return reportingFailure([&] { return run(command, first, second); });
}

}  // namespace tablestool
