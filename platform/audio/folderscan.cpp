#include "folderscan.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <algorithm>

namespace audio {

namespace {

bool isCueSheetName(const QString& fileName) {
    return fileName.endsWith(QLatin1String(".cue"), Qt::CaseInsensitive) && fileName.size() > 4;
}

// A link is read only when what it points to lies inside the folder as well.
bool staysInside(const QFileInfo& entry, const QString& canonicalRoot) {
    if (!entry.isSymLink()) return true;
    const QString target = entry.canonicalFilePath();
    return !target.isEmpty() && target.startsWith(canonicalRoot + QLatin1Char('/'));
}

QString folderProblem(const QString& folder) {
    const QFileInfo info(folder);
    if (!info.exists()) return QStringLiteral("A pasta %1 não existe.").arg(folder);
    if (!info.isDir()) return QStringLiteral("%1 não é uma pasta.").arg(folder);
    if (!info.isReadable() || !info.isExecutable())
        return QStringLiteral("A pasta %1 não pôde ser lida.").arg(folder);
    return {};
}

}  // namespace

FolderContents scanFolder(const QString& folder,
                          const std::function<void(int done, int total)>& progress,
                          const std::atomic<bool>& cancel) {
    FolderContents contents;
    contents.problem = folderProblem(folder);
    if (!contents.problem.isEmpty()) return contents;

    const QString root = QFileInfo(folder).canonicalFilePath();
    QStringList toRead;
    // Without FollowSymlinks the iterator does not go down linked folders. Hidden files and
    // folders are left out: the "._name.mp3" companions macOS leaves on shared drives are no music.
    QDirIterator entries(folder, QDir::Files | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (entries.hasNext()) {
        if (cancel.load()) {
            contents.cancelled = true;
            return contents;
        }
        const QFileInfo entry = entries.nextFileInfo();
        if (!staysInside(entry, root)) continue;
        const QString name = entry.fileName();
        if (isMusicFileName(name) || isCueSheetName(name)) {
            toRead.append(entry.filePath());
        } else {
            ++contents.otherFiles;
        }
    }
    std::sort(toRead.begin(), toRead.end());

    const int total = static_cast<int>(toRead.size());
    int done = 0;
    for (const QString& path : toRead) {
        if (cancel.load()) {
            contents.cancelled = true;
            return contents;
        }
        if (isCueSheetName(path)) {
            contents.sheets.push_back(readCueSheet(path));
        } else {
            contents.tracks.push_back(readTags(path));
        }
        ++done;
        if (progress) progress(done, total);
    }
    return contents;
}

}  // namespace audio
