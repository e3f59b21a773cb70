#pragma once

#include <QByteArray>
#include <QString>

struct sqlite3;

namespace tablestool {

// A read-only connection on a table file that leaves the folder exactly as it was. Without a
// log it is immutable: no lock is taken and nothing beside the file is read. Through the file's
// log it shows what the program will see at its next start; SQLite then needs the log's shared
// index NAME-shm, which is read without being written when it is there already, and removed
// afterwards when SQLite had to make it. The log is never merged into the file.
class ReadOnlyView {
  public:
    ReadOnlyView(const QByteArray& path, bool throughLog);
    ~ReadOnlyView();
    ReadOnlyView(const ReadOnlyView&) = delete;
    ReadOnlyView& operator=(const ReadOnlyView&) = delete;

    bool opened() const { return opened_; }
    sqlite3* db() const { return db_; }
    // SQLite's words for why the connection could not be opened.
    QString errorText() const;

  private:
    sqlite3* db_ = nullptr;
    bool opened_ = false;
    QByteArray madeShm_;  // the shared index to remove on close, when SQLite made it
};

}  // namespace tablestool
