#pragma once

#include <QByteArray>
#include <QIODevice>
#include <QString>

#include "filehold.h"

namespace files {

// A file written whole or not at all. The bytes go to a new file beside the target, under a
// hidden temporary name of the program's own (".cds.pdf.sonorelo-Ab12Cd"), held (FileHold) for
// as long as it is written; commit() puts them on the disk and only then gives the file its name,
// so that a failure (a full disk, a crash) never leaves a partial file under the target's name nor
// replaces a file that was there with one. A file never committed is removed; one a killed run
// left is removed by removeAbandoned(). The path is bytes, so a folder whose name is not UTF-8 is
// reached.
class AtomicFile : public QIODevice {
    Q_OBJECT
  public:
    enum class Existing { Replace, Refuse };

    // `label` names the file in messages ("cds.pdf").
    AtomicFile(const QByteArray& path, const QString& label, Existing existing = Existing::Replace);
    ~AtomicFile() override;

    // Makes the temporary file; false, with failure() saying why, when it cannot.
    bool open(OpenMode mode) override;
    bool isSequential() const override { return true; }
    // Syncs the bytes written and gives them the target's name; false, the target untouched and
    // the temporary file removed, when anything written or this step failed.
    bool commit();
    // Removes the temporary file; the target stays as it was.
    void cancel();

    // The user's words for the first failure: "cds.pdf: o disco está cheio".
    const QString& failure() const { return failure_; }

    // Removes from `folder` the temporary files that killed runs left there (see
    // files::removeAbandoned): those of this version's name for any target, and those an older
    // version named ".NAME.XXXXXX" for the targets named in `targets` ("cds.pdf"). Nothing held,
    // nor changed in the last kAbandonedAfterSeconds, is touched. Returns how many were removed.
    static int removeAbandoned(const QByteArray& folder, const QByteArrayList& targets = {});
    static constexpr int kAbandonedAfterSeconds = 60;

    // For tests: called before each write of the bytes (a test build ends its process there, as
    // a kill would); nothing by default.
    using WriteHook = void (*)();
    static void setWriteHook(WriteHook hook);

  protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char* data, qint64 size) override;

  private:
    bool fail(int error);

    QByteArray path_;
    QString label_;
    Existing existing_;
    QByteArray temporary_;
    FileHold hold_;  // on the temporary file, while it is written
    int fd_ = -1;
    QString failure_;
};

// Gives the file or folder `from` the name `to` in one step, replacing what is there unless
// `refuseExisting` (then errno is EEXIST when something is); false with errno set on failure.
bool giveName(const QByteArray& from, const QByteArray& to, bool refuseExisting);

}  // namespace files
