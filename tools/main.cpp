// sonorelo-tables: the installation and maintenance tool for the table files.
#include <QFile>
#include <QString>
#include <QStringList>
#include <exception>

#include "console.h"
#include "platform/tables/tableerror.h"

namespace {

const char* const kUsage =
    "Usage: sonorelo-tables COMMAND DIR\n"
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
    "  -h, --help   show this text\n"
    "\n"
    "Exit status: 0 success, 1 problems found (check) or files in the way (create),\n"
    "2 wrong arguments or a folder that does not exist.\n";

int usageError(const QString& why) {
    tablestool::printErr(QStringLiteral("sonorelo-tables: ") + why);
    tablestool::printErr(QString::fromLatin1(kUsage).trimmed());
    return tablestool::kUsage;
}

}  // namespace

int main(int argc, char** argv) {
    QStringList args;
    for (int i = 1; i < argc; ++i) args << QFile::decodeName(argv[i]);

    if (args.isEmpty() || args[0] == QLatin1String("-h") || args[0] == QLatin1String("--help")) {
        tablestool::printOut(QString::fromLatin1(kUsage).trimmed());
        return tablestool::kSuccess;
    }
    const QString command = args[0];
    if (command != QLatin1String("create") && command != QLatin1String("check"))
        return usageError(QStringLiteral("unknown command '%1'").arg(command));
    if (args.size() != 2)
        return usageError(QStringLiteral("%1 takes exactly one folder").arg(command));

    // The folder as the bytes the file system knows, which need not be UTF-8.
    const QByteArray folder(argv[2]);
    try {
        return command == QLatin1String("create") ? tablestool::createCommand(folder)
                                                  : tablestool::checkCommand(folder);
    } catch (const tables::TableError& error) {
        tablestool::printErr(QStringLiteral("sonorelo-tables: ") + error.message());
    } catch (const std::exception& error) {
        tablestool::printErr(QStringLiteral("sonorelo-tables: ") + QString::fromUtf8(error.what()));
    }
    return tablestool::kProblems;
}
