/*
 * Writes and reads back the crash soak's journal, one compact JSON object per line. intentLine and
 * committedLine build the lines, and JournalWriter appends each one so that it is on disk before
 * append returns. readJournal splits the file on newlines and replays the lines as a strict
 * sequence: an intent may only start when nothing is in flight, must carry the next action number,
 * and moves into committed only when a matching commit line follows. A line that breaks these
 * rules stops reading, sets error and keeps what was read before it.
 */
#include "soakjournal.h"

#include <fcntl.h>
#include <unistd.h>

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <cerrno>
#include <cstring>
#include <stdexcept>

namespace soak {

// Maps each of the four table names to the field that identifies its records, then returns that
// field's index in table.fields, so that callers can pick it out of a record's values in catalogue
// order.
int identityColumn(const catalogue::TableEntry& table) {
    QString field;
    if (table.name == QLatin1String("Artista"))
        field = QStringLiteral("Artista");
    else if (table.name == QLatin1String("CD"))
        field = QStringLiteral("Estilo");
    else if (table.name == QLatin1String("Retirada"))
        field = QStringLiteral("Responsavel");
    else if (table.name == QLatin1String("Musica"))
        field = QStringLiteral("Musica");
    for (size_t i = 0; i < table.fields.size(); ++i)
        if (table.fields[i].def.name == field) return int(i);
    // Reached for a table outside the four, or when the chosen name is not among the table's
    // fields.
    throw std::logic_error("no identity field for table " + table.name.toStdString());
}

QByteArray intentLine(const Intent& intent) {
    QJsonArray changes;
    for (const Change& change : intent.changes) {
        QJsonObject object{{QStringLiteral("table"), change.table},
                           {QStringLiteral("id"), change.id}};
        // A change with values stores them in the order given; a change without values becomes
        // "deleted":true, which parseIntent turns back into a deletion.
        if (change.values) {
            QJsonArray values;
            for (const QString& value : *change.values) values.append(value);
            object.insert(QStringLiteral("values"), values);
        } else {
            object.insert(QStringLiteral("deleted"), true);
        }
        changes.append(object);
    }
    const QJsonObject line{{QStringLiteral("intent"), intent.number},
                           {QStringLiteral("what"), intent.what},
                           {QStringLiteral("changes"), changes}};
    // The trailing newline marks the line as complete, because readJournal discards a final piece
    // that lacks one.
    return QJsonDocument(line).toJson(QJsonDocument::Compact) + '\n';
}

// For example, committedLine(3) gives {"committed":3} followed by a newline.
QByteArray committedLine(int number) {
    return QJsonDocument(QJsonObject{{QStringLiteral("committed"), number}})
               .toJson(QJsonDocument::Compact) +
           '\n';
}

JournalWriter::JournalWriter(const QString& path) : path_(path) {
    // O_APPEND puts every write at the current end of the file, so a reopened journal grows rather
    // than being overwritten, and O_CREAT makes the file on first use.
    fd_ = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC,
                 0644);
    if (fd_ < 0)
        throw std::runtime_error("cannot open the journal " + path.toStdString() + ": " +
                                 std::strerror(errno));
}

JournalWriter::~JournalWriter() {
    if (fd_ >= 0) ::close(fd_);
}

void JournalWriter::append(const QByteArray& line) {
    const char* data = line.constData();
    qsizetype left = line.size();
    // write() may accept fewer bytes than asked, so the loop advances past whatever was written
    // and retries after EINTR until the whole line is out.
    while (left > 0) {
        const ssize_t written = ::write(fd_, data, size_t(left));
        if (written < 0) {
            if (errno == EINTR) continue;
            throw std::runtime_error("cannot write the journal " + path_.toStdString() + ": " +
                                     std::strerror(errno));
        }
        data += written;
        left -= written;
    }
    // Syncing after each line makes every entry durable before the caller goes on to touch the
    // files it describes.
    if (::fsync(fd_) != 0)
        throw std::runtime_error("cannot flush the journal " + path_.toStdString() + ": " +
                                 std::strerror(errno));
}

namespace {

// Rebuilds an Intent from one intent line, checking each non-deleted change against the catalogue:
// its value count must equal the table's field count. On failure it sets error and returns
// nullopt.
std::optional<Intent> parseIntent(const QJsonObject& object, QString& error) {
    Intent intent;
    // A missing or non-integer number becomes -1, which never equals the due number, so
    // readJournal rejects it.
    intent.number = object.value(QStringLiteral("intent")).toInt(-1);
    intent.what = object.value(QStringLiteral("what")).toString();
    for (const QJsonValue& item : object.value(QStringLiteral("changes")).toArray()) {
        const QJsonObject change = item.toObject();
        Change parsed;
        parsed.table = change.value(QStringLiteral("table")).toString();
        parsed.id = change.value(QStringLiteral("id")).toString();
        if (change.value(QStringLiteral("deleted")).toBool()) {
            parsed.values.reset();
        } else {
            std::vector<QString> values;
            for (const QJsonValue& value : change.value(QStringLiteral("values")).toArray())
                values.push_back(value.toString());
            try {
                // The catch treats std::out_of_range from the table lookup as a table name the
                // catalogue does not have.
                if (values.size() != catalogue::tableEntry(parsed.table).fields.size()) {
                    error = QStringLiteral("action %1: a %2 record with %3 values")
                                .arg(intent.number)
                                .arg(parsed.table)
                                .arg(values.size());
                    return std::nullopt;
                }
            } catch (const std::out_of_range&) {
                error =
                    QStringLiteral("action %1: no table %2").arg(intent.number).arg(parsed.table);
                return std::nullopt;
            }
            parsed.values = std::move(values);
        }
        intent.changes.push_back(std::move(parsed));
    }
    return intent;
}

}  // namespace

Journal readJournal(const QString& path) {
    Journal journal;
    QFile file(path);
    // A journal that was never created yields no actions and no error.
    if (!file.exists()) return journal;  // killed before it wrote anything
    if (!file.open(QIODevice::ReadOnly)) {
        journal.error = QStringLiteral("cannot read %1: %2").arg(path, file.errorString());
        return journal;
    }
    QList<QByteArray> lines = file.readAll().split('\n');
    // The piece after the last newline is empty, or a line the kill cut short.
    lines.removeLast();

    int lineNumber = 0;
    for (const QByteArray& line : lines) {
        ++lineNumber;
        QJsonParseError parseError;
        const QJsonDocument document = QJsonDocument::fromJson(line, &parseError);
        // An empty or malformed line in the middle of the file fails here.
        if (!document.isObject()) {
            journal.error =
                QStringLiteral("line %1: %2").arg(lineNumber).arg(parseError.errorString());
            return journal;
        }
        const QJsonObject object = document.object();
        if (object.contains(QStringLiteral("intent"))) {
            if (journal.inFlight) {
                journal.error =
                    QStringLiteral("line %1: action %2 begins before action %3 was committed")
                        .arg(lineNumber)
                        .arg(object.value(QStringLiteral("intent")).toInt())
                        .arg(journal.inFlight->number);
                return journal;
            }
            std::optional<Intent> intent = parseIntent(object, journal.error);
            if (!intent) return journal;
            // Actions are numbered from 0 with no gaps: after actions 0, 1 and 2 are committed,
            // only action 3 is accepted.
            if (intent->number != int(journal.committed.size())) {
                journal.error = QStringLiteral("line %1: action %2 where %3 was due")
                                    .arg(lineNumber)
                                    .arg(intent->number)
                                    .arg(journal.committed.size());
                return journal;
            }
            journal.inFlight = std::move(intent);
        } else if (object.contains(QStringLiteral("committed"))) {
            const int number = object.value(QStringLiteral("committed")).toInt(-1);
            // A commit number missing from the line reads as -1 and therefore never matches.
            if (!journal.inFlight || journal.inFlight->number != number) {
                journal.error = QStringLiteral("line %1: action %2 committed but not begun")
                                    .arg(lineNumber)
                                    .arg(number);
                return journal;
            }
            // After the loop, an intent still in inFlight is the action whose commit line was
            // never written.
            journal.committed.push_back(std::move(*journal.inFlight));
            journal.inFlight.reset();
        } else {
            journal.error =
                QStringLiteral("line %1: neither an intent nor a commit").arg(lineNumber);
            return journal;
        }
    }
    return journal;
}

}  // namespace soak
