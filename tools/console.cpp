#include "console.h"

#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <cerrno>
#include <cstring>
#include <iostream>

namespace tablestool {

void printOut(const QString& line) { std::cout << line.toStdString() << '\n' << std::flush; }

void printErr(const QString& line) { std::cerr << line.toStdString() << '\n' << std::flush; }

bool enterFolder(const QByteArray& path) {
    const QString shown = QFile::decodeName(path);
    struct stat info {};
    if (::stat(path.constData(), &info) != 0) {
        printErr(QStringLiteral("sonorelo-tables: the folder %1 does not exist").arg(shown));
        return false;
    }
    if (!S_ISDIR(info.st_mode)) {
        printErr(QStringLiteral("sonorelo-tables: %1 is not a folder").arg(shown));
        return false;
    }
    if (::chdir(path.constData()) != 0) {
        printErr(QStringLiteral("sonorelo-tables: cannot enter the folder %1: %2")
                     .arg(shown, QString::fromLocal8Bit(std::strerror(errno))));
        return false;
    }
    return true;
}

QString shownFolder() { return QDir::currentPath(); }

}  // namespace tablestool
