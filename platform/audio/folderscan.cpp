#include "folderscan.h"

#include <dirent.h>
#include <sys/stat.h>

#include <QFile>
#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <memory>

#include "filenames.h"

namespace audio {

namespace {

bool isCueSheetName(const QString& fileName) {
    return fileName.endsWith(QLatin1String(".cue"), Qt::CaseInsensitive) && fileName.size() > 4;
}

// The path a link finally leads to, or nothing when it leads nowhere.
QByteArray resolved(const QByteArray& path) {
    const std::unique_ptr<char, decltype(&std::free)> real(::realpath(path.constData(), nullptr),
                                                           &std::free);
    return real ? QByteArray(real.get()) : QByteArray();
}

QString folderProblem(const QByteArray& folder) {
    const QString shown = pathText(folder);
    struct stat info {};
    if (::stat(folder.constData(), &info) != 0) {
        if (errno == ENOENT || errno == ENOTDIR)
            return QStringLiteral("A pasta %1 não existe.").arg(shown);
        return QStringLiteral("A pasta %1 não pôde ser lida.").arg(shown);
    }
    if (!S_ISDIR(info.st_mode)) return QStringLiteral("%1 não é uma pasta.").arg(shown);
    return {};
}

struct DirClose {
    void operator()(DIR* dir) const { ::closedir(dir); }
};

// Walks the folders below the top one, each at most once, gathering the paths to read.
class Walk {
  public:
    Walk(FolderContents& contents, const std::atomic<bool>& cancel, QByteArray root)
        : contents_(contents), cancel_(cancel), root_(std::move(root)) {}

    QByteArrayList toRead;

    // False when the walk was cancelled.
    bool folder(const QByteArray& path) {
        const std::unique_ptr<DIR, DirClose> dir(::opendir(path.constData()));
        if (!dir) {
            if (path == top_) return false;
            contents_.skipped
                << QStringLiteral("A pasta %1 não pôde ser lida.").arg(pathText(path));
            return true;
        }
        QByteArrayList entries;
        while (const dirent* entry = ::readdir(dir.get())) {
            // Hidden files and folders are left out: the "._name.mp3" companions macOS leaves on
            // shared drives are no music, nor is a ".Trash" folder.
            if (entry->d_name[0] != '.') entries << QByteArray(entry->d_name);
        }
        // In order of name, so that what is said of them comes in the same order every time.
        std::sort(entries.begin(), entries.end());
        for (const QByteArray& name : entries) {
            if (cancel_.load()) return false;
            if (!this->entry(path + '/' + name)) return false;
        }
        return true;
    }

    void setTop(const QByteArray& top) { top_ = top; }

  private:
    bool entry(const QByteArray& path) {
        struct stat info {};
        if (::lstat(path.constData(), &info) != 0) {
            contents_.skipped << QStringLiteral("%1 não pôde ser lido.").arg(pathText(path));
            return true;
        }
        const QString name = fileNameText(path);
        const bool wanted = isMusicFileName(name) || isCueSheetName(name);
        if (S_ISLNK(info.st_mode)) {
            // A link is read only when what it points to lies inside the folder as well; a
            // linked folder is not gone down, so that no folder is walked twice.
            const QByteArray target = resolved(path);
            if (target.isEmpty() || !target.startsWith(root_ + '/')) {
                if (wanted || (::stat(path.constData(), &info) == 0 && S_ISDIR(info.st_mode)))
                    contents_.skipped << QStringLiteral(
                                             "%1 é um link para fora da pasta; não foi "
                                             "seguido.")
                                             .arg(pathText(path));
                return true;
            }
            if (::stat(path.constData(), &info) != 0 || S_ISDIR(info.st_mode)) return true;
        }
        if (S_ISDIR(info.st_mode)) return folder(path);
        if (!wanted) {
            ++contents_.otherFiles;
        } else if (!S_ISREG(info.st_mode)) {
            contents_.skipped
                << QStringLiteral("%1 não é um arquivo comum; não foi lido.").arg(pathText(path));
        } else {
            toRead << path;
        }
        return true;
    }

    FolderContents& contents_;
    const std::atomic<bool>& cancel_;
    QByteArray root_;
    QByteArray top_;
};

}  // namespace

FolderContents scanFolder(const QByteArray& folder,
                          const std::function<void(int done, int total)>& progress,
                          const std::atomic<bool>& cancel) {
    FolderContents contents;
    QByteArray top = folder;
    while (top.size() > 1 && top.endsWith('/')) top.chop(1);
    contents.problem = folderProblem(top);
    if (!contents.problem.isEmpty()) return contents;

    Walk walk(contents, cancel, resolved(top));
    walk.setTop(top);
    if (cancel.load() || !walk.folder(top)) {
        contents.cancelled = cancel.load();
        if (!contents.cancelled)
            contents.problem = QStringLiteral("A pasta %1 não pôde ser lida.").arg(pathText(top));
        return contents;
    }
    QByteArrayList toRead = std::move(walk.toRead);
    std::sort(toRead.begin(), toRead.end());

    const int total = static_cast<int>(toRead.size());
    int done = 0;
    for (const QByteArray& path : toRead) {
        if (cancel.load()) {
            contents.cancelled = true;
            return contents;
        }
        if (isCueSheetName(fileNameText(path))) {
            contents.sheets.push_back(readCueSheet(path));
        } else {
            contents.tracks.push_back(readTags(path));
        }
        ++done;
        if (progress) progress(done, total);
    }
    return contents;
}

FolderContents scanFolder(const QString& folder,
                          const std::function<void(int done, int total)>& progress,
                          const std::atomic<bool>& cancel) {
    return scanFolder(QFile::encodeName(folder), progress, cancel);
}

}  // namespace audio
