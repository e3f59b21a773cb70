#pragma once

#include <QByteArray>

namespace files {

// A hold on a file for as long as the object lives, which nothing else in the process can drop.
// It is an flock lock, which belongs to the open file description of the descriptor that took
// it: POSIX record locks (SQLite's own) belong to the process and vanish when the process closes
// any descriptor on the file, a file dialog looking at it for instance; this one stays until this
// object lets it go. Every copy of the program and every command of the tables' tool takes one on
// each table file it uses: exclusive to change the file, shared to read it, so that a writer
// keeps out every other user and readers keep out writers.
class FileHold {
  public:
    enum class Kind { Shared, Exclusive };

    FileHold() = default;
    ~FileHold();
    FileHold(FileHold&& other) noexcept;
    FileHold& operator=(FileHold&& other) noexcept;
    FileHold(const FileHold&) = delete;
    FileHold& operator=(const FileHold&) = delete;

    // Takes the hold, waiting for it at most `patienceMs` milliseconds: someone who only looks
    // (a check taking the hold for a moment to see whether the file is free) is waited for,
    // someone who holds it for a run is not. The result holds nothing when the file cannot be
    // opened (error() says why: ENXIO for a pipe or a device, never waited on; a folder is held
    // as a file is) or when someone else holds it in a way this hold cannot share (error() is
    // EWOULDBLOCK).
    static FileHold take(const QByteArray& path, Kind kind, int patienceMs = kPatienceMs);
    // Whether someone holds the file exclusively now, found by taking a shared hold for a moment.
    static bool heldExclusivelyElsewhere(const QByteArray& path);

    // Long enough for a look to end, short enough not to be noticed.
    static constexpr int kPatienceMs = 250;

    bool held() const { return fd_ >= 0; }
    Kind kind() const { return kind_; }
    int error() const { return error_; }
    bool heldElsewhere() const;

    // Turns a shared hold into an exclusive one, on the same descriptor; false (the hold stays
    // shared) when someone else holds the file too.
    bool makeExclusive();
    void release();

  private:
    int fd_ = -1;
    Kind kind_ = Kind::Shared;
    int error_ = 0;
};

}  // namespace files
