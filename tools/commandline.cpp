// sonorelo-tables: the installation and maintenance tool for the table files; its command line.
#include <QFile>
#include <QString>
#include <QStringList>
#include <exception>
#include <functional>

#include "commandfiles.h"
#include "console.h"
#include "installpaths.h"
#include "platform/tables/tableerror.h"

namespace {

// Printed in full for help; after a usage error it is printed trimmed, below the reason. The exit
// statuses at its end are the values of ExitCode.
const char* const kUsageText =
    "Uso: sonorelo-tables COMANDO PASTA [PASTA2]\n"
    "\n"
    "Comandos:\n"
    "  create PASTA  cria os quatro arquivos de tabela vazios (Artista.DB, CD.db,\n"
    "                Retirada.DB, Musica.db) na PASTA; nada é criado quando algum\n"
    "                deles já existe, com maiúsculas e minúsculas quaisquer\n"
    "  check PASTA   verifica cada arquivo de tabela da PASTA sem mudar nada: que o\n"
    "                programa consegue abri-lo, que é um banco SQLite em bom estado\n"
    "                com a sua tabela, as colunas esperadas e nada mais, e que cada\n"
    "                índice presente tem a definição esperada; mostra o número de\n"
    "                registros e quais índices existem (os que faltam, o programa\n"
    "                cria ao abrir pela primeira vez: não são problema) e o que o\n"
    "                programa fará com o arquivo ao abrir da próxima vez (incorporar\n"
    "                um arquivo de log, pôr o carimbo, refazer índices)\n"
    "  backup PASTA  copia os quatro arquivos para PASTA/backup/AAAA-MM-DD-HHMMSS,\n"
    "                como o programa faz antes de \"Reinicializar\"; as cinco cópias\n"
    "                mais recentes são mantidas\n"
    "  restore PASTA CÓPIA\n"
    "                traz de volta os quatro arquivos de uma cópia de segurança (uma\n"
    "                pasta, ou o nome de uma cópia em PASTA/backup); antes, os\n"
    "                arquivos da PASTA são copiados; recusado enquanto o programa\n"
    "                estiver com eles abertos\n"
    "  export PASTA SAIDA\n"
    "                grava cada tabela num arquivo CSV na pasta SAIDA\n"
    "                (Artista.csv, CD.csv, Retirada.csv, Musica.csv): RFC 4180,\n"
    "                UTF-8, cabeçalho com os nomes dos campos, datas como\n"
    "                AAAA-MM-DD; nunca sobrescreve\n"
    "  import PASTA ENTRADA\n"
    "                acrescenta às tabelas os registros desses arquivos CSV da pasta\n"
    "                ENTRADA; cada valor é verificado antes, e o primeiro problema\n"
    "                (com arquivo, linha e coluna) recusa a importação inteira\n"
    "  import-music PASTA MÚSICAS [--dry-run] [--parcial]\n"
    "                lê os arquivos de música (MP3, FLAC, Ogg Vorbis, Opus, M4A,\n"
    "                WAV) e as folhas .cue abaixo da pasta MÚSICAS, agrupa-os em CDs\n"
    "                por artista e álbum e acrescenta à coleção cada CD que ela ainda\n"
    "                não tem, com as suas músicas (a um CD que já está lá sem\n"
    "                músicas, só as músicas); mostra uma linha por CD e um resumo;\n"
    "                com --dry-run, mostra o mesmo sem gravar nada; um CD com algum\n"
    "                arquivo que não pôde ser lido é recusado, a menos que se dê\n"
    "                --parcial, que o importa sem esse arquivo\n"
    "  print LISTAGEM PASTA ARQUIVO.pdf\n"
    "                grava a listagem (cd, retiradas ou musicas) da coleção da PASTA\n"
    "                num arquivo PDF: as páginas que a visualização do programa\n"
    "                mostra, no papel da impressora do sistema (A4 quando não há\n"
    "                nenhuma); os empréstimos vêm na ordem da própria tabela\n"
    "  demo PASTA    cria na PASTA (criada se não existir) os quatro arquivos com\n"
    "                uma pequena coleção de demonstração: 40 artistas, 250 CDs,\n"
    "                3.000 músicas, 12 empréstimos\n"
    "  -h, --help    mostra este texto\n"
    "\n"
    "Status de saída: 0 sucesso; 1 problemas encontrados (check) ou um comando\n"
    "recusado ou que falhou; 2 argumentos errados ou uma pasta que não existe.\n";

struct Command {
    const char* name;
    // runCommandLine requires exactly 1 + folders arguments, the command name included.
    int folders;  // how many folders follow the command
};

// import-music and print are missing here because they take options or a listing; runCommandLine
// parses both before it searches this table.
const Command kCommands[] = {{"create", 1}, {"check", 1},  {"backup", 1}, {"restore", 2},
                             {"export", 2}, {"import", 2}, {"demo", 1}};

// The reason comes first and the usage text below it; the exit status is always kUsage (2).
int usageError(const QString& why) {
    tablestool::printErr(QStringLiteral("sonorelo-tables: ") + why);
    tablestool::printErr(QString::fromUtf8(kUsageText).trimmed());
    return tablestool::kUsage;
}

QString installedPath(const QString& path) {
    // An empty path from installpaths stands for a file not found, so a phrase is shown in its
    // place.
    return path.isEmpty() ? QStringLiteral("(não encontrado junto a este programa)") : path;
}

// Runs a command; a failure it raises is said on standard error and ends the tool with 1.
int reportingFailure(const std::function<int()>& command) {
    try {
        return command();
    } catch (const tables::TableError& error) {
        // A TableError goes through printFailure, which adds its detail line; any other standard
        // exception gives only its what() text.
        tablestool::printFailure(QStringLiteral("sonorelo-tables: "), error);
    } catch (const std::exception& error) {
        tablestool::printErr(QStringLiteral("sonorelo-tables: ") + QString::fromUtf8(error.what()));
    }
    // Reached only when the command threw; its own return value is passed through unchanged above.
    return tablestool::kProblems;
}

// Called only after the command has been matched against kCommands, so any name not tested here
// can only be demo. For the one-folder commands `second` is empty.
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
    // The decoded arguments serve only for comparisons and messages; the folders are taken again
    // from argv as raw bytes.
    for (int i = 1; i < argc; ++i) args << QFile::decodeName(argv[i]);

    // No arguments at all also prints the help and ends with kSuccess, followed by the installed
    // paths of the help file and the collation extension.
    if (args.isEmpty() || args[0] == QLatin1String("-h") || args[0] == QLatin1String("--help")) {
        tablestool::printOut(QString::fromUtf8(kUsageText));
        tablestool::printOut(QStringLiteral("Arquivo de ajuda: ") +
                             installedPath(installpaths::helpFile()));
        tablestool::printOut(
            QStringLiteral("Ordenação para o shell sqlite3 (carregue com .load): ") +
            installedPath(installpaths::collationExtension()));
        return tablestool::kSuccess;
    }
    const QString command = args[0];
    if (command == QLatin1String("import-music")) {
        // The two folders as the bytes the file system knows; the options anywhere after them.
        QByteArrayList folders;
        bool dryRun = false;
        bool partial = false;
        // Scanning starts at argv[2], just after the command, so options may come before, between
        // or after the folders. For example, "import-music A --dry-run B" gives folders A and B
        // with dryRun set.
        for (int i = 2; i < argc; ++i) {
            if (QByteArray(argv[i]) == "--dry-run")
                dryRun = true;
            else if (QByteArray(argv[i]) == "--parcial")
                partial = true;
            else
                folders << QByteArray(argv[i]);
        }
        // An unknown option is taken as a folder, so it makes the count differ from two and ends
        // in this usage error.
        if (folders.size() != 2)
            return usageError(
                QStringLiteral("import-music recebe a pasta da coleção e a pasta das músicas, e "
                               "--dry-run e --parcial"));
        // The lambda captures by reference, which holds because reportingFailure calls it before
        // returning.
        return reportingFailure([&] {
            return tablestool::importMusicCommand(folders[0], folders[1], dryRun, partial);
        });
    }
    if (command == QLatin1String("print")) {
        // args holds print, the listing, the folder and the PDF. argv is one position ahead of
        // args, so argv[3] and argv[4] are the folder and the output, taken as raw bytes.
        if (args.size() != 4 || !tablestool::isListing(args[1]))
            return usageError(
                QStringLiteral("print recebe uma listagem (cd, retiradas ou "
                               "musicas), uma pasta e um arquivo PDF"));
        return reportingFailure([&] {
            return tablestool::printCommand(args[1], QByteArray(argv[3]), QByteArray(argv[4]));
        });
    }
    const Command* known = nullptr;
    // There is no break, but every name in kCommands differs, so at most one entry matches.
    for (const Command& c : kCommands)
        if (command == QLatin1String(c.name)) known = &c;
    if (!known) return usageError(QStringLiteral("comando desconhecido '%1'").arg(command));
    // For example, "restore X" gives args.size() 2 against 1 + 2, which reports that restore takes
    // exactly two folders.
    if (args.size() != 1 + known->folders)
        return usageError(known->folders == 1
                              ? QStringLiteral("%1 recebe exatamente uma pasta").arg(command)
                              : QStringLiteral("%1 recebe exatamente duas pastas").arg(command));

    // The folders as the bytes the file system knows, which need not be UTF-8.
    const QByteArray first(argv[2]);
    // The argument count is already checked, so argv[3] exists only for the two-folder commands.
    const QByteArray second(argc > 3 ? argv[3] : "");
    return reportingFailure([&] { return run(command, first, second); });
}

}  // namespace tablestool
