// sonorelo-launcher [FOLDER]: what the menu entry starts. The program works on the table files
// of its working directory and never makes them; the launcher gives it a collection folder of
// the user's own: FOLDER, or the program's folder in the user's data location
// (~/.local/share/sonorelo). The folder is made on the first start, with the four empty table
// files that `sonorelo-tables create` makes; then the program is started in it.
#include <unistd.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QProcess>
#include <QStandardPaths>
#include <cerrno>
#include <cstring>
#include <iostream>

#include "common/errorreport.h"
#include "data/catalogue.h"
#include "platform/tables/tablefile.h"

namespace {

// Started from a menu there is no terminal: the reason goes to a message box as well.
[[noreturn]] void fail(int argc, char** argv, const QString& why) {
    std::cerr << "sonorelo-launcher: " << why.toStdString() << std::endl;
    common::Application app(argc, argv);  // its boxes fit their caption, as the program's do
    QMessageBox::critical(nullptr, QStringLiteral("Sonorelo"), why);
    std::exit(1);
}

// The programs installed beside this one.
QString beside(const char* name) {
    const QFileInfo self(QStringLiteral("/proc/self/exe"));
    return QFileInfo(self.canonicalFilePath()).absoluteDir().filePath(QLatin1String(name));
}

bool holdsAnyTableFile(const QDir& folder) {
    for (const catalogue::TableEntry& table : catalogue::tableEntries())
        if (QFileInfo::exists(tables::findTableFile(folder, table.fileName))) return true;
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication::setApplicationName(QStringLiteral("sonorelo"));
    if (argc > 2 || (argc == 2 && argv[1][0] == '-')) {
        std::cerr << "Uso: sonorelo-launcher [PASTA]\n"
                     "Inicia o Sonorelo na coleção da PASTA, por padrão "
                     "~/.local/share/sonorelo, criando a pasta e seus arquivos de tabela vazios "
                     "no primeiro início.\n";
        return 2;
    }
    const QString folder = argc == 2
                               ? QFile::decodeName(argv[1])
                               : QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    if (folder.isEmpty()) fail(argc, argv, QStringLiteral("Não há pasta de dados do usuário."));
    if (!QDir().mkpath(folder))
        fail(argc, argv, QStringLiteral("A pasta da coleção %1 não pôde ser criada.").arg(folder));

    if (!holdsAnyTableFile(QDir(folder))) {
        QProcess create;
        create.start(beside("sonorelo-tables"), {QStringLiteral("create"), folder});
        if (!create.waitForFinished(-1) || create.exitStatus() != QProcess::NormalExit ||
            create.exitCode() != 0) {
            const QString why = QString::fromLocal8Bit(create.readAllStandardError()).trimmed();
            fail(argc, argv,
                 QStringLiteral("Os arquivos da coleção não puderam ser criados em %1: %2")
                     .arg(folder, why.isEmpty() ? create.errorString() : why));
        }
    }

    const QByteArray program = QFile::encodeName(beside("sonorelo"));
    if (::chdir(QFile::encodeName(folder).constData()) != 0)
        fail(argc, argv,
             QStringLiteral("A pasta da coleção %1 não pôde ser aberta: %2")
                 .arg(folder, QString::fromLocal8Bit(std::strerror(errno))));
    char* const arguments[] = {const_cast<char*>(program.constData()), nullptr};
    ::execv(program.constData(), arguments);
    fail(argc, argv,
         QStringLiteral("O programa %1 não pôde ser iniciado: %2")
             .arg(QFile::decodeName(program), QString::fromLocal8Bit(std::strerror(errno))));
}
