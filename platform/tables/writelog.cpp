/*
 * Records the writes made through an SQLite connection as a compact byte log and plays such a log
 * back on another connection. A WriteLog is attached to a connection handle through a process-wide
 * map, so code that holds only a statement's handle can reach it through of. record appends each
 * statement as a number, with its bound values, and writes a statement's text into the log before
 * its first use. The log grows in memory and is moved into a temporary file each time the memory
 * part reaches 1 MiB. isLoggedStatement decides which statements are recorded, and replay reads
 * the format back, preparing each text once.
 */
#include "writelog.h"

#include <sqlite3.h>
#include <unistd.h>

#include <QHash>
#include <algorithm>
#include <cstring>
#include <memory>
#include <unordered_map>

#include "connection.h"
#include "tableerror.h"

namespace tables {

namespace {

// The logs by connection: a statement knows its connection's handle, not the Connection object.
std::unordered_map<sqlite3*, WriteLog*>& logs() {
    // One map for the whole process, holding one log per handle; the last attach to a handle wins.
    static std::unordered_map<sqlite3*, WriteLog*> all;
    return all;
}

// A statement's text is written once ('D', its bytes) and referred to by number afterwards
// ('S', the number, the values).
constexpr char kDefine = 'D';
constexpr char kStatement = 'S';

template <class T>
void put(std::string& out, T value) {
    // The value's bytes are copied as they lie in memory, so the log uses the host's byte order
    // and type sizes.
    char raw[sizeof(T)];
    std::memcpy(raw, &value, sizeof(T));
    out.append(raw, sizeof(T));
}

// Walks a log from the start. It holds a reference, so the bytes must outlive it, and each read
// checks the remaining length first and throws when the log is cut short.
class Reader {
  public:
    explicit Reader(const std::string& bytes) : bytes_(bytes) {}
    bool atEnd() const { return at_ == bytes_.size(); }
    template <class T>
    T get() {
        need(sizeof(T));
        T value;
        std::memcpy(&value, bytes_.data() + at_, sizeof(T));
        at_ += sizeof(T);
        return value;
    }
    std::string_view take(size_t length) {
        need(length);
        const std::string_view part(bytes_.data() + at_, length);
        at_ += length;
        return part;
    }

  private:
    void need(size_t length) const {
        // at_ never passes the size, so the subtraction cannot wrap.
        if (bytes_.size() - at_ < length)
            throw TableError(QStringLiteral("o registro está cortado"));
    }
    const std::string& bytes_;
    size_t at_ = 0;
};

// Leading spaces, tabs and line ends are skipped and the word is compared without case. The next
// character must not be a letter, so "SAVEPOINT sp" and "begin;" match but "SAVEPOINTS" does not.
bool startsWithWord(const char* sql, const char* word) {
    while (*sql == ' ' || *sql == '\t' || *sql == '\n' || *sql == '\r') ++sql;
    const size_t length = std::strlen(word);
    return sqlite3_strnicmp(sql, word, int(length)) == 0 &&
           !(sql[length] >= 'A' && sql[length] <= 'Z') &&
           !(sql[length] >= 'a' && sql[length] <= 'z');
}

}  // namespace

// What a log keeps in memory before it goes on in its temporary file.
constexpr size_t kKeptInMemory = 1 << 20;

WriteLog::~WriteLog() {
    detach();
    if (spill_) std::fclose(spill_);
}

void WriteLog::attach(sqlite3* db) {
    // Detaching first ensures the log does not stay registered under an earlier handle.
    detach();
    db_ = db;
    logs()[db] = this;
}

void WriteLog::detach() {
    if (!db_) return;
    auto it = logs().find(db_);
    // Erases the entry only if it still points to this log, since another log may have attached to
    // the same handle since.
    if (it != logs().end() && it->second == this) logs().erase(it);
    db_ = nullptr;
}

WriteLog* WriteLog::of(sqlite3* db) {
    const auto& all = logs();
    // The empty-map test lets the common case return before any lookup.
    if (all.empty() || !logging_) return nullptr;
    const auto it = all.find(db);
    return it == all.end() ? nullptr : it->second;
}

void WriteLog::record(const QByteArray& sql, const std::vector<BoundValue>& values) {
    auto found = std::find(texts_.begin(), texts_.end(), sql);
    // For a new text, found is end, so index is the old count, which is the position push_back
    // gives it: the first two texts are numbered 0 and 1.
    std::uint32_t index = std::uint32_t(found - texts_.begin());
    if (found == texts_.end()) {
        texts_.push_back(sql);
        // A definition record: 'D', a 32-bit length, then the text's bytes.
        bytes_ += kDefine;
        put(bytes_, std::uint32_t(sql.size()));
        bytes_.append(sql.constData(), size_t(sql.size()));
    }
    // The use record: 'S', the 32-bit text number and a 16-bit value count. Each value is then a
    // kind byte, followed by the integer, or by a 32-bit length and the text; a NULL has only the
    // kind byte.
    bytes_ += kStatement;
    put(bytes_, index);
    put(bytes_, std::uint16_t(values.size()));
    for (const BoundValue& value : values) {
        bytes_ += char(value.kind);
        if (value.kind == BoundValue::Kind::Integer) {
            put(bytes_, value.integer);
        } else if (value.kind == BoundValue::Kind::Text) {
            put(bytes_, std::uint32_t(value.text.size()));
            bytes_ += value.text;
        }
    }
    ++statements_;
    // Once the memory part reaches 1 MiB, it is moved into the file.
    if (bytes_.size() >= kKeptInMemory) spill();
}

// Where no temporary file can be written, the log stays in memory: it must never lose a write.
void WriteLog::spill() {
    // The file is made on the first spill and kept for later ones.
    if (!spill_) spill_ = std::tmpfile();
    if (!spill_) return;
    if (std::fwrite(bytes_.data(), 1, bytes_.size(), spill_) != bytes_.size()) {
        // Part of it may be in the file: what the file holds is given up, all of it kept here.
        std::string whole = bytes();
        std::fclose(spill_);
        spill_ = nullptr;
        spilled_ = 0;
        bytes_ = std::move(whole);
        return;
    }
    spilled_ += bytes_.size();
    bytes_.clear();
}

bool WriteLog::readInto(const std::function<void(const char* data, size_t size)>& sink) const {
    if (spilled_ > 0) {
        // Flushed first, because the file's writes may still be in the stdio buffer.
        if (std::fflush(spill_) != 0 || std::fseek(spill_, 0, SEEK_SET) != 0) return false;
        std::vector<char> piece(kKeptInMemory);
        for (std::uint64_t left = spilled_; left > 0;) {
            const size_t want = size_t(std::min<std::uint64_t>(left, piece.size()));
            if (std::fread(piece.data(), 1, want, spill_) != want) return false;
            sink(piece.data(), want);
            left -= want;
        }
        // Moved back to the end so the next spill appends after what is already there.
        std::fseek(spill_, 0, SEEK_END);
    }
    // The memory part follows the file's part, in the order they were written.
    sink(bytes_.data(), bytes_.size());
    return true;
}

std::string WriteLog::bytes() const {
    std::string whole;
    whole.reserve(size_t(size()));
    if (!readInto([&](const char* data, size_t length) { whole.append(data, length); }))
        throw TableError(QStringLiteral("o registro temporário das gravações não pôde ser lido"));
    return whole;
}

void WriteLog::clear() {
    bytes_.clear();
    if (spill_ && spilled_ > 0) {
        std::fflush(spill_);
        std::fseek(spill_, 0, SEEK_SET);
        // When the file cannot be truncated, it is closed and dropped; the next spill makes a new
        // one.
        if (::ftruncate(fileno(spill_), 0) != 0) {
            std::fclose(spill_);
            spill_ = nullptr;
        }
    }
    spilled_ = 0;
    // Text numbers start again from 0, matching replay, which numbers each log's definitions from
    // 0.
    texts_.clear();
    statements_ = 0;
}

bool isLoggedStatement(const char* sql, bool readOnly) {
    if (!sql) return false;
    // Savepoint commands are logged whatever readOnly says.
    if (startsWithWord(sql, "SAVEPOINT") || startsWithWord(sql, "RELEASE")) return true;
    if (startsWithWord(sql, "ROLLBACK")) {
        // ROLLBACK TO undoes part of the transaction; a plain ROLLBACK ends it.
        const char* rest = sql;
        while (*rest == ' ' || *rest == '\t' || *rest == '\n' || *rest == '\r') ++rest;
        rest += std::strlen("ROLLBACK");
        while (*rest == ' ' || *rest == '\t' || *rest == '\n' || *rest == '\r') ++rest;
        if (startsWithWord(rest, "TRANSACTION")) {
            rest += std::strlen("TRANSACTION");
            while (*rest == ' ' || *rest == '\t' || *rest == '\n' || *rest == '\r') ++rest;
        }
        // "rollback transaction to sp" and "ROLLBACK TO sp" give true; "ROLLBACK" and "ROLLBACK
        // TRANSACTION" give false.
        return startsWithWord(rest, "TO");
    }
    // BEGIN IMMEDIATE counts as a write for SQLite (it takes the write lock).
    for (const char* control : {"BEGIN", "COMMIT", "END", "PRAGMA"})
        if (startsWithWord(sql, control)) return false;
    // Any other statement is logged only when the caller reports it as not read-only.
    return !readOnly;
}

void replay(const Connection& db, const std::string& bytes) {
    Reader in(bytes);
    std::vector<QString> texts;
    // texts and prepared stay aligned by index: each 'D' adds a text and an empty slot, which is
    // filled on the text's first use.
    std::vector<std::unique_ptr<Statement>> prepared;
    while (!in.atEnd()) {
        const char tag = in.get<char>();
        if (tag == kDefine) {
            const std::string_view text = in.take(in.get<std::uint32_t>());
            texts.push_back(QString::fromUtf8(text.data(), qsizetype(text.size())));
            prepared.emplace_back();
            continue;
        }
        if (tag != kStatement)
            throw TableError(QStringLiteral("o registro tem uma marca desconhecida"));
        const std::uint32_t index = in.get<std::uint32_t>();
        if (index >= texts.size())
            throw TableError(QStringLiteral("o registro refere um comando que não tem"));
        // Each text is prepared once and reused by every later record that names it.
        if (!prepared[index]) prepared[index] = std::make_unique<Statement>(db, texts[index]);
        Statement& statement = *prepared[index];
        const std::uint16_t count = in.get<std::uint16_t>();
        // Values are bound to parameters 1 through count in the order recorded.
        for (int i = 1; i <= count; ++i) {
            switch (BoundValue::Kind(in.get<char>())) {
                case BoundValue::Kind::Null:
                    statement.bindNull(i);
                    break;
                case BoundValue::Kind::Integer:
                    statement.bindInt(i, in.get<std::int64_t>());
                    break;
                case BoundValue::Kind::Text:
                    statement.bindText(i, in.take(in.get<std::uint32_t>()));
                    break;
                default:
                    throw TableError(
                        QStringLiteral("o registro tem um valor de tipo desconhecido"));
            }
        }
        statement.run();
        // The reset lets the same statement run again for the next record.
        statement.reset();
    }
}

}  // namespace tables
