#pragma once

// A folder copied whole, its subfolders with it, over whatever of the same names is there.
#include <QFile>
#include <QString>
#include <filesystem>

inline void copyFolder(const QString& from, const QString& to) {
    std::filesystem::copy(QFile::encodeName(from).toStdString(),
                          QFile::encodeName(to).toStdString(),
                          std::filesystem::copy_options::recursive |
                              std::filesystem::copy_options::overwrite_existing);
}
