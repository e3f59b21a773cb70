#pragma once

#include <QDir>
#include <QString>

// The working directory for the engine's table objects, which find their files there; the one
// before is back when this goes.
class WorkingDirectory {
  public:
    explicit WorkingDirectory(const QString& path) : previous_(QDir::currentPath()) {
        QDir::setCurrent(path);
    }
    ~WorkingDirectory() { QDir::setCurrent(previous_); }
    WorkingDirectory(const WorkingDirectory&) = delete;
    WorkingDirectory& operator=(const WorkingDirectory&) = delete;

  private:
    QString previous_;
};
