#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

namespace collection {

// A private copy of a table file with what lies beside it (an interrupted write's journal, or
// the log), in a folder of its own where SQLite may write: the commands that only read use it
// where the collection's own folder cannot or must not be written. Opened there, the copy is
// what the program will see at its next start (the write undone, the log read), and nothing of
// the collection changes. The folder goes with the object.
class ScratchCopy {
  public:
    // Copies `path` (and its NAME-journal or NAME-wal); raises TableError naming `label` and
    // what went wrong (a full disk, say).
    ScratchCopy(const QByteArray& path, const QString& label);

    const QByteArray& path() const { return path_; }

    // Rolls back the copy's interrupted write, as the program's first open would.
    void settle() const;

  private:
    QTemporaryDir folder_;
    QByteArray path_;
    QString label_;
};

}  // namespace collection
