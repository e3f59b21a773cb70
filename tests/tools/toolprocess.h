#pragma once

// Running sonorelo-tables (TOOL_PATH) as a user does, a separate process, and looking at what it
// left in a folder.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QCryptographicHash>
#include <QFile>
#include <QProcess>
#include <QStringList>
#include <map>

#include "support/childprocess.h"

inline Result runTool(const QStringList& arguments) {
    return runProgram(QStringLiteral(TOOL_PATH), arguments);
}

inline QByteArray readAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

inline QString report(const Result& result) {
    return QStringLiteral("exit %1\n--- stdout\n%2--- stderr\n%3")
        .arg(result.exitCode)
        .arg(result.out, result.err);
}

// Every entry of a folder (named as bytes) with its kind, permissions and content, so that a
// comparison sees any file written, added, removed or changed in mode.
using Snapshot = std::map<QByteArray, QByteArray>;

inline Snapshot snapshot(const QByteArray& folder) {
    Snapshot entries;
    DIR* dir = ::opendir(folder.constData());
    if (!dir) return entries;
    while (const dirent* entry = ::readdir(dir)) {
        const QByteArray name = entry->d_name;
        if (name == "." || name == "..") continue;
        const QByteArray path = folder + '/' + name;
        struct stat info {};
        if (::lstat(path.constData(), &info) != 0) continue;
        QByteArray state = "mode " + QByteArray::number(info.st_mode, 8);
        if (S_ISREG(info.st_mode)) {
            QCryptographicHash hash(QCryptographicHash::Sha256);
            const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
            char buffer[65536];
            ssize_t got = 0;
            while (fd >= 0 && (got = ::read(fd, buffer, sizeof buffer)) > 0)
                hash.addData(QByteArrayView(buffer, got));
            if (fd >= 0) ::close(fd);
            state += ", size " + QByteArray::number(qint64(info.st_size)) + ", sha256 " +
                     hash.result().toHex();
        }
        entries[name] = state;
    }
    ::closedir(dir);
    return entries;
}

inline Snapshot snapshot(const QString& folder) { return snapshot(QFile::encodeName(folder)); }

// What changed between two snapshots, for a failure message.
inline QString changes(const Snapshot& before, const Snapshot& after) {
    QStringList lines;
    for (const auto& [name, state] : before) {
        const auto now = after.find(name);
        if (now == after.end())
            lines << QStringLiteral("removed ") + QString::fromLocal8Bit(name);
        else if (now->second != state)
            lines << QStringLiteral("changed ") + QString::fromLocal8Bit(name) +
                         QStringLiteral(": ") + QString::fromLatin1(state) +
                         QStringLiteral(" -> ") + QString::fromLatin1(now->second);
    }
    for (const auto& [name, state] : after)
        if (!before.count(name)) lines << QStringLiteral("added ") + QString::fromLocal8Bit(name);
    return lines.join(QLatin1Char('\n'));
}
