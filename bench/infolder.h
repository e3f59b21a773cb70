#pragma once

#include <QDir>
#include <QString>
#include <stdexcept>

#include "data/catalogue.h"

// What several figures share: a table of the catalogue by name, and the working directory in
// which the engine's table objects find their files.
namespace benchfolder {

inline const catalogue::TableEntry& tableNamed(const char* name) {
    return catalogue::tableEntry(QLatin1String(name));
}

// The engine finds table files in the working directory, as the program does.
class InFolder {
  public:
    explicit InFolder(const QDir& dir) : saved_(QDir::currentPath()) {
        if (!QDir::setCurrent(dir.absolutePath()))
            throw std::runtime_error("cannot enter " + dir.absolutePath().toStdString());
    }
    ~InFolder() { QDir::setCurrent(saved_); }
    InFolder(const InFolder&) = delete;
    InFolder& operator=(const InFolder&) = delete;

  private:
    QString saved_;
};

}  // namespace benchfolder
