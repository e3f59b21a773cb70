/*
 * Finds the files installed beside this tool: each candidate, relative to the folder of the
 * executable that /proc/self/exe resolves to, is tried in order, and the first that exists is
 * returned canonical.
 */
#include "installpaths.h"

#include <QDir>
#include <QFileInfo>
#include <initializer_list>

namespace installpaths {

namespace {

QString toolFolder() {
    // Dropping the last section leaves the executable's folder.
    return QFileInfo(QStringLiteral("/proc/self/exe"))
        .canonicalFilePath()
        .section(QLatin1Char('/'), 0, -2);
}

QString firstPresent(std::initializer_list<const char*> candidates) {
    const QDir here(toolFolder());
    for (const char* candidate : candidates) {
        const QFileInfo file(here.filePath(QLatin1String(candidate)));
        if (file.exists()) return file.canonicalFilePath();
    }
    return {};
}

}  // namespace

QString helpFile() { return firstPresent({"../share/sonorelo/sonor95.hlp", "sonor95.hlp"}); }

QString collationExtension() {
    return firstPresent({"../lib/sonorelo/sonorelo_collation.so", "../lib/sonorelo_collation.so"});
}

}  // namespace installpaths
