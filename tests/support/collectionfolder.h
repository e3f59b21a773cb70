#pragma once

#include <QDir>
#include <QTemporaryDir>

#include "data/catalogue.h"
#include "platform/tables/tablefile.h"

// Makes the four empty table files in the working directory, as the installation makes them.
inline void createTableFiles() {
    for (const catalogue::TableEntry& entry : catalogue::tableEntries())
        tables::createTableFile(entry.fileName, entry.name, entry.fieldDefs());
}

// A scratch working directory holding the four empty table files, as the installation makes
// them (no secondary index).
class CollectionFolder {
  public:
    CollectionFolder() {
        saved_ = QDir::currentPath();
        QDir::setCurrent(dir_.path());
        createTableFiles();
    }
    ~CollectionFolder() { QDir::setCurrent(saved_); }
    QString path() const { return dir_.path(); }

  private:
    QTemporaryDir dir_;
    QString saved_;
};
