/*
 * Writes, reads and checks the on-disk record of an action that spans several table files, and
 * finishes an interrupted one. write streams each part into an atomic file laid out as magic,
 * total length, action number, part count, length-prefixed parts and an MD5 digest; decode reads
 * that layout back with Reader and refuses any mismatch. examine compares each named file's stamp
 * (commit count and user version) with its part to class the file as holding or lacking the
 * action. finish holds every file exclusively, rolls back hot journals, examines, replays the
 * lacking parts through applyTo, then removes the record and syncs the folder.
 */
#include "actionrecord.h"

#include <sys/stat.h>
#include <unistd.h>

#include <QCryptographicHash>
#include <QFile>
#include <QRandomGenerator>
#include <cstring>

#include "commitscheduler.h"
#include "connection.h"
#include "filemessages.h"
#include "logfiles.h"
#include "platform/files/atomicfile.h"
#include "platform/files/filehold.h"
#include "platform/files/paths.h"
#include "tableerror.h"
#include "writelog.h"

namespace tables::actionrecord {

namespace {

// The magic, the whole record's length, the action's number, the parts, a digest of it all.
constexpr char kMagic[] = "SONORELO ACAO 1\n";
// sizeof counts the terminating NUL, so one is taken off; the NUL is never written or expected.
constexpr qsizetype kMagicSize = sizeof(kMagic) - 1;
// An MD5 digest is 16 bytes; it follows the body and covers everything before it.
constexpr qsizetype kDigestSize = 16;

QString name() { return QString::fromLatin1(kFileName); }

// Wraps what is wrong in a message that names the record and asks the user to move it out of the
// folder, used for every refusal shown.
QString refusal(const QString& what) {
    return QStringLiteral(
               "%1: o registro de uma ação interrompida %2; nada foi gravado: tire o %1 "
               "da pasta e tente de novo")
        .arg(name(), what);
}

// A forward cursor over the record's bytes: every read checks the remaining length first and
// throws the "cut" error instead of reading past the end. Values are copied raw in host byte
// order, as write emits them.
class Reader {
  public:
    explicit Reader(QByteArrayView bytes) : bytes_(bytes) {}
    template <class T>
    T get() {
        need(sizeof(T));
        T value;
        std::memcpy(&value, bytes_.constData() + at_, sizeof(T));
        at_ += qsizetype(sizeof(T));
        return value;
    }
    // A 64-bit length, then that many bytes; the view points into the input, so decode copies each
    // one before the input goes away.
    QByteArrayView getBytes() {
        const std::uint64_t size = get<std::uint64_t>();
        need(size);
        const QByteArrayView part = bytes_.sliced(at_, qsizetype(size));
        at_ += qsizetype(size);
        return part;
    }
    bool atEnd() const { return at_ == bytes_.size(); }
    void skip(qsizetype size) {
        need(std::uint64_t(size));
        at_ += size;
    }

  private:
    // The remaining length is compared as unsigned 64-bit, so a huge length read from damaged
    // bytes is refused rather than overflowing at_.
    void need(std::uint64_t size) const {
        if (std::uint64_t(bytes_.size() - at_) < size)
            throw TableError(QStringLiteral("está cortado"));
    }
    QByteArrayView bytes_;
    qsizetype at_ = 0;
};

// lstat, so a symbolic link counts as present even when its target is not.
bool exists(const QByteArray& path) {
    struct stat info {};
    return ::lstat(path.constData(), &info) == 0;
}

// The defaults (-1 commits, number 0) are always overwritten by readStamp's results.
struct Stamp {
    QString fileId;
    std::int64_t commits = -1;
    std::uint32_t number = 0;
};

// Nothing when the stamp table is missing or empty; the number is the file's user version, as mark
// sets it.
std::optional<Stamp> readStamp(const Connection& db) {
    if (db.queryInt(QStringLiteral(
            "SELECT count(*) FROM sqlite_master WHERE name = 'sonorelo_stamp'")) == 0)
        return std::nullopt;
    Statement stamp =
        db.prepare(QStringLiteral("SELECT file_id, commits FROM sonorelo_stamp LIMIT 1"));
    if (!stamp.step()) return std::nullopt;
    return Stamp{stamp.columnString(0), stamp.columnInt(1),
                 std::uint32_t(db.queryInt(QStringLiteral("PRAGMA user_version")))};
}

QString labelOf(const QByteArray& fileName) { return files::shownPath(fileName); }

}  // namespace

// bounded excludes its upper end, so the result lies in 1..0x7ffffffe and is never the 0 that
// decode refuses.
std::uint32_t newNumber() { return QRandomGenerator::global()->bounded(1u, 0x7fffffffu); }

void mark(const Connection& db, std::uint32_t number) {
    // Runs inside the caller's transaction, so the mark commits with the action's writes or not at
    // all.
    db.execute(QStringLiteral("PRAGMA user_version = %1").arg(number));
}

// Checks run from the outside in: the magic first, so a foreign file is called foreign rather than
// cut; then the stored length, where a shorter file is reported as cut with both sizes and a
// longer one as foreign; then the digest; and only then the fields.
Record decode(const QByteArray& bytes) {
    const qsizetype head = kMagicSize + qsizetype(sizeof(std::uint64_t));
    if (bytes.size() < kMagicSize ||
        std::memcmp(bytes.constData(), kMagic, size_t(kMagicSize)) != 0)
        throw TableError(QStringLiteral("não é um registro de ação deste programa"));
    if (bytes.size() < head) throw TableError(QStringLiteral("está cortado"));
    std::uint64_t length = 0;
    std::memcpy(&length, bytes.constData() + kMagicSize, sizeof(length));
    if (std::uint64_t(bytes.size()) < length)
        throw TableError(QStringLiteral("está cortado: tem %1 bytes, deveria ter %2")
                             .arg(bytes.size())
                             .arg(length));
    if (std::uint64_t(bytes.size()) != length || bytes.size() < head + kDigestSize)
        throw TableError(QStringLiteral("não é um registro de ação deste programa"));
    const QByteArrayView body(bytes.constData(), bytes.size() - kDigestSize);
    if (QCryptographicHash::hash(body, QCryptographicHash::Md5) != bytes.right(kDigestSize))
        throw TableError(QStringLiteral("seu conteúdo não confere com sua soma de verificação"));
    Reader in(body);
    // The magic and the length were already checked above, so they are only stepped over.
    in.skip(head);
    Record record;
    record.number = in.get<std::uint32_t>();
    const std::uint32_t count = in.get<std::uint32_t>();
    // A count read from bad bytes cannot run past the input: each part's reads are bounded, so a
    // false count ends in the "cut" error.
    for (std::uint32_t i = 0; i < count; ++i) {
        Part part;
        part.fileName = in.getBytes().toByteArray();
        part.fileId = QString::fromUtf8(in.getBytes());
        part.commitsBefore = in.get<std::int64_t>();
        const QByteArrayView writes = in.getBytes();
        // Copied into the Part because the view still points into `bytes`.
        part.writes.assign(writes.data(), size_t(writes.size()));
        record.parts.push_back(std::move(part));
    }
    // Leftover bytes, no parts or a zero number all mean the bytes are no record of this program.
    if (!in.atEnd() || record.parts.empty() || record.number == 0)
        throw TableError(QStringLiteral("não é um registro de ação deste programa"));
    return record;
}

QByteArray pathIn(const QByteArray& folder) {
    // An empty folder means the current directory.
    return (folder.isEmpty() ? QByteArray(".") : folder) + '/' + kFileName;
}

bool present(const QByteArray& folder) { return exists(pathIn(folder)); }

// The total length is written near the start, before any part's writes are read, so it is computed
// up front from the announced sizes. Each piece goes to the digest and the file together; a short
// write only clears `written`, and everything is checked once at the end.
void write(const QByteArray& folder, std::uint32_t number, const std::vector<Outgoing>& parts) {
    files::AtomicFile file(pathIn(folder), name());
    if (!file.open(QIODevice::WriteOnly)) throw TableError(file.failure());
    QCryptographicHash digest(QCryptographicHash::Md5);
    bool written = true;
    const auto out = [&](const char* data, size_t size) {
        digest.addData(QByteArrayView(data, qsizetype(size)));
        written = written && file.write(data, qint64(size)) == qint64(size);
    };
    const auto number64 = [&](std::uint64_t value) { out(reinterpret_cast<char*>(&value), 8); };
    const auto bytesOf = [&](const QByteArray& value) {
        number64(std::uint64_t(value.size()));
        out(value.constData(), size_t(value.size()));
    };
    // The fixed fields: magic, length, number, count and digest.
    std::uint64_t length = std::uint64_t(kMagicSize) + 8 + 4 + 4 + kDigestSize;
    for (const Outgoing& part : parts)
        length += 8 + std::uint64_t(part.fileName.size()) + 8 +
                  std::uint64_t(part.fileId.toUtf8().size()) + 8 + 8 + part.size;
    out(kMagic, size_t(kMagicSize));
    number64(length);
    out(reinterpret_cast<const char*>(&number), 4);
    const std::uint32_t count = std::uint32_t(parts.size());
    out(reinterpret_cast<const char*>(&count), 4);
    for (const Outgoing& part : parts) {
        bytesOf(part.fileName);
        bytesOf(part.fileId.toUtf8());
        number64(std::uint64_t(part.commitsBefore));
        // The writes' length goes before them as getBytes expects, since the streamed pieces carry
        // no prefix.
        number64(part.size);
        std::uint64_t handed = 0;
        const bool read = part.writes([&](const char* data, size_t size) {
            handed += size;
            out(data, size);
        });
        // A log that fails or hands over a different size than announced would contradict the
        // length already written; the throw comes before commit, so no record is committed.
        if (!read || handed != part.size)
            throw TableError(name() + QStringLiteral(": as gravações da ação não puderam ser lidas "
                                                     "do arquivo temporário"));
    }
    const QByteArray sum = digest.result();
    // The digest goes last; commit runs only when every write was whole.
    if (!written || file.write(sum) != sum.size() || !file.commit()) {
        file.cancel();
        throw TableError(file.failure());
    }
}

// Adapts a decoded record to the streaming form, each part handing over its writes in one piece;
// the lambdas refer to `record`, which outlives the call.
void write(const QByteArray& folder, const Record& record) {
    std::vector<Outgoing> parts;
    for (const Part& part : record.parts)
        parts.push_back({part.fileName, part.fileId, part.commitsBefore, part.writes.size(),
                         [&part](const std::function<void(const char*, size_t)>& sink) {
                             sink(part.writes.data(), part.writes.size());
                             return true;
                         }});
    write(folder, record.number, parts);
}

// The result of unlink is ignored.
void remove(const QByteArray& folder) { ::unlink(pathIn(folder).constData()); }

Record read(const QByteArray& folder) {
    QFile file(QFile::decodeName(pathIn(folder)));
    if (!file.open(QIODevice::ReadOnly))
        throw TableError(refusal(QStringLiteral("não pôde ser lido (%1)").arg(file.errorString())));
    // Any decode failure is reported again through refusal as a damaged record.
    try {
        return decode(file.readAll());
    } catch (const TableError& error) {
        throw TableError(refusal(QStringLiteral("está danificado (%1)").arg(error.message())));
    }
}

Found examine(const QByteArray& folder, const Expectations& expectations,
              const std::function<QByteArray(const QByteArray& fileName)>& readFile) {
    Found found;
    // states is filled in the same order as the parts, one each, or examine throws.
    found.record = read(folder);
    for (const Part& part : found.record.parts) {
        const QString label = labelOf(part.fileName);
        const std::optional<FileExpectation> expected = expectations(part.fileName);
        if (!expected)
            throw TableError(refusal(
                QStringLiteral("não pertence a esta coleção (nomeia %1, que não é uma das tabelas)")
                    .arg(label)));
        // readFile lets a caller point at another copy of the file; otherwise it is read in the
        // folder.
        const QByteArray path =
            readFile ? readFile(part.fileName)
                     : (folder.isEmpty() ? QByteArray(".") : folder) + '/' + part.fileName;
        if (!exists(path))
            throw TableError(
                refusal(QStringLiteral("nomeia %1, que não está na pasta").arg(label)));
        const FileReport report = inspectTableFile(path, label, *expected);
        if (report.fault != FileFault::None) throw TableError(report.message);
        // Read as the file stands with its own log, if it has one; without one, the file
        // alone, so that looking makes nothing beside it.
        const Connection db(
            path, label, report.hasLog ? Connection::Mode::ReadOnly : Connection::Mode::Snapshot);
        const std::optional<Stamp> stamp = readStamp(db);
        if (!stamp || stamp->fileId != part.fileId)
            throw TableError(refusal(
                QStringLiteral("não pertence a esta coleção (%1 não é o arquivo em que a ação foi "
                               "feita)")
                    .arg(label)));
        // With commitsBefore 7 and number 42, a stamp of 8 and 42 holds the action, 7 with another
        // number lacks it, and anything else (9 commits, or 7 with number 42) means the file moved
        // on and the record is refused.
        if (stamp->commits == part.commitsBefore + 1 && stamp->number == found.record.number)
            found.states.push_back(FileState::HoldsIt);
        else if (stamp->commits == part.commitsBefore && stamp->number != found.record.number)
            found.states.push_back(FileState::LacksIt);
        else
            throw TableError(refusal(
                QStringLiteral("não corresponde a %1 (o arquivo mudou depois dela)").arg(label)));
    }
    return found;
}

QString notice(const Found& found) {
    QStringList lack;
    // states runs parallel to parts, as examine builds it.
    for (size_t i = 0; i < found.record.parts.size(); ++i)
        if (found.states[i] == FileState::LacksIt) lack << labelOf(found.record.parts[i].fileName);
    if (lack.isEmpty())
        return QStringLiteral(
                   "%1: a última ação chegou a todos os arquivos; o programa apaga seu "
                   "registro ao abrir")
            .arg(name());
    return QStringLiteral(
               "%1: a última ação não chegou a todos os arquivos (falta em %2); o "
               "programa a completa ao abrir")
        .arg(name(), lack.join(QStringLiteral(", ")));
}

// The first lacking part with that name, compared byte for byte as the folder spells it.
const Part* lacking(const Found& found, const QByteArray& fileName) {
    for (size_t i = 0; i < found.record.parts.size(); ++i)
        if (found.states[i] == FileState::LacksIt && found.record.parts[i].fileName == fileName)
            return &found.record.parts[i];
    return nullptr;
}

void applyTo(const QByteArray& path, const QString& label, std::uint32_t number, const Part& part) {
    Connection db(path, label, Connection::Mode::ReadWrite);
    // FULL synchronous mode syncs the commit to disk, which must happen before the record is
    // removed.
    db.execute(QStringLiteral("PRAGMA synchronous=FULL"));
    {
        Transaction action(db);
        replay(db, part.writes);
        mark(db, number);
        // The replayed writes must raise the commit count by exactly one; the throw comes before
        // action.commit(), so a mismatch is never committed.
        const std::optional<Stamp> stamp = readStamp(db);
        if (!stamp || stamp->commits != part.commitsBefore + 1)
            throw TableError(refusal(
                QStringLiteral("não corresponde a %1 (suas gravações não levam o arquivo ao "
                               "estado registrado)")
                    .arg(label)));
        action.commit();
    }
    db.close();
}

void finish(const QByteArray& folder, const Expectations& expectations) {
    // With no record there is nothing to finish, but the scheduler is still told the action is
    // complete.
    if (!present(folder)) {
        commitscheduler::actionCompleted();
        return;
    }
    const QByteArray base = folder.isEmpty() ? QByteArray(".") : folder;
    // Every file held exclusively before any is looked at: nobody else reads a file half done.
    Record named;
    // A failed read leaves `named` empty, so no holds are taken and examine below reads again and
    // throws with the full message.
    try {
        named = read(folder);
    } catch (const TableError&) {
        // examine() says what is wrong with it.
    }
    std::vector<files::FileHold> holds;
    for (const Part& part : named.parts) {
        const QByteArray path = base + '/' + part.fileName;
        // Missing files are passed over here; examine refuses them.
        if (!exists(path)) continue;
        files::FileHold hold = files::FileHold::take(path, files::FileHold::Kind::Exclusive);
        if (hold.heldElsewhere()) throw TableError(filemessages::inUse(labelOf(part.fileName)));
        // An interrupted write is rolled back while the file is held, before examine inspects it.
        if (hold.held() && logfiles::hasHotJournal(path))
            rollBackInterruptedWrite(path, labelOf(part.fileName));
        // The holds stay in this vector until the function returns, keeping every file held
        // through the replay and the removal.
        holds.push_back(std::move(hold));
    }
    const Found found = examine(folder, expectations);
    for (size_t i = 0; i < found.record.parts.size(); ++i) {
        // Only files lacking the action get its writes; replaying into a file that holds it would
        // fail the count check.
        if (found.states[i] == FileState::HoldsIt) continue;
        const Part& part = found.record.parts[i];
        applyTo(base + '/' + part.fileName, labelOf(part.fileName), found.record.number, part);
    }
    // The record goes only after every lacking file has committed; the folder is then synced.
    remove(folder);
    files::syncFolder(base);
    commitscheduler::actionCompleted();
}

}  // namespace tables::actionrecord
