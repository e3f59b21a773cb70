/*
 * Builds the Portuguese messages shown to the user for faults in a table file, each starting with
 * the file's label, and turns SQLite result codes into those same messages. The connection
 * overload of fromSqlite works out the system error behind an I/O error or failed open: first
 * systemerrors::last(), then the connection's own errno, and as a last resort a look at the free
 * space in the file's folder. It then hands that error to the overload that takes a label and
 * code, which picks the message from the code's primary part. writeDetail is separate: it sends a
 * maintainer's detail to standard error.
 */
#include "filemessages.h"

#include <sqlite3.h>
#include <sys/statvfs.h>

#include <cerrno>
#include <iostream>

#include "platform/files/paths.h"
#include "platform/files/systemwords.h"
#include "systemerrors.h"
#include "tableerror.h"

namespace tables {

// Prints nothing when the error has no detail, so a caller can call it after every failure without
// checking first.
void writeDetail(const TableError& error) {
    if (error.detail().isEmpty()) return;
    // Indented and in parentheses, as the tool writes a maintainer's detail: the user's words
    // have been said already, or concern nobody (a failure the next start settles).
    std::cerr << "  (sonorelo: " << error.detail().toStdString() << ")" << std::endl;
}

namespace filemessages {

// The folder is passed separately so that the message names both the file and the place where it
// was looked for.
QString missing(const QString& label, const QString& folder) {
    return QStringLiteral("%1: o arquivo não foi encontrado na pasta %2").arg(label, folder);
}
QString inUse(const QString& label) {
    return QStringLiteral(
               "%1: o arquivo está em uso por outra cópia do programa ou por outro "
               "programa")
        .arg(label);
}
QString damaged(const QString& label, const QString& why) {
    if (why.isEmpty()) return QStringLiteral("%1: o arquivo está danificado").arg(label);
    return QStringLiteral("%1: o arquivo está danificado (%2)").arg(label, why);
}
QString notTableFile(const QString& label) {
    return QStringLiteral("%1: não é um arquivo de tabela deste programa").arg(label);
}
QString foreignSchema(const QString& label, const QString& tableName) {
    return QStringLiteral("%1: não é um arquivo de tabela deste programa (não tem a tabela %2)")
        .arg(label, tableName);
}
// Uses the singular form only for exactly one column. Any other count, including an empty list,
// uses the plural form with the names joined by ", ".
QString missingColumns(const QString& label, const QString& tableName, const QStringList& columns) {
    return columns.size() == 1 ? QStringLiteral("%1: falta o campo %2 na tabela %3")
                                     .arg(label, columns.front(), tableName)
                               : QStringLiteral("%1: faltam os campos %2 na tabela %3")
                                     .arg(label, columns.join(QStringLiteral(", ")), tableName);
}
// Both %1 markers take the label, so for a label "CD.db" the log is named "CD.db-wal".
QString foreignLog(const QString& label) {
    return QStringLiteral(
               "%1: o arquivo de log %1-wal ao lado dele não pertence a ele (vem de "
               "outra coleção); nada foi gravado: tire o %1-wal da pasta e tente de "
               "novo")
        .arg(label);
}
QString notRegular(const QString& label, const QString& kind) {
    return QStringLiteral(
               "%1: é %2, não um arquivo; o programa só abre arquivos comuns: ponha no "
               "lugar o arquivo de tabela %1")
        .arg(label, kind);
}
QString notRegularBeside(const QString& label, const QString& neighbour, const QString& kind) {
    return QStringLiteral(
               "%1: %2, ao lado dele, é %3, não um arquivo; nada foi lido nem gravado: "
               "tire o %2 da pasta e tente de novo")
        .arg(label, neighbour, kind);
}
QString unreadable(const QString& label, const QString& why) {
    return QStringLiteral("%1: o arquivo não pôde ser lido (%2)").arg(label, why);
}
QString staleCollator(const QString& label, const QString& fileVersion, const QString& ours) {
    return QStringLiteral(
               "%1: os índices foram feitos com outra versão da ordem alfabética "
               "(%2; a desta instalação é %3); o programa os refaz ao abrir")
        .arg(label, fileVersion, ours);
}
QString readOnlyFile(const QString& label) {
    return QStringLiteral("%1: o arquivo é somente leitura; o programa precisa gravar nele")
        .arg(label);
}
// As in foreignLog, %1 appears twice and both take the label, while %2 takes the folder.
QString readOnlyFolder(const QString& label, const QString& folder) {
    return QStringLiteral(
               "%1: a pasta %2 é somente leitura; o programa precisa gravar nela o "
               "arquivo de log %1-wal")
        .arg(label, folder);
}
QString interruptedWrite(const QString& label) {
    return QStringLiteral("%1: uma gravação foi interrompida; o programa a desfaz ao abrir")
        .arg(label);
}

QString unfinishedAction(const QString& label) {
    return QStringLiteral(
               "%1: a última ação não chegou a todos os arquivos da coleção (está "
               "registrada em sonorelo.acao); o programa a completa ao abrir a coleção")
        .arg(label);
}

namespace {

// Whether the disk that holds the file has no room left: SQLite calls a log or a log index that
// cannot grow an I/O error, and the system's error may have been overwritten by then.
bool noRoomBeside(sqlite3* db) {
    // A database with no file name, such as an in-memory or temporary one, gives null or an empty
    // name; then no folder can be checked and a full disk is not inferred.
    const char* name = sqlite3_db_filename(db, "main");
    if (!name || !*name) return false;
    struct statvfs disk {};
    // If statvfs fails, the answer is false and the caller keeps whatever errno it already had.
    // Example: 30 free blocks of 4096 bytes is 122880 bytes, which is below 131072, so the disk
    // counts as having no room. The product is taken in quint64 so that it cannot overflow on
    // large disks.
    if (::statvfs(files::folderOf(QByteArray(name)).constData(), &disk) != 0) return false;
    // Less than two pages of the largest size: no write of a page and its log frame fits.
    return quint64(disk.f_bavail) * disk.f_frsize < 2 * 65536;
}

}  // namespace

// Extended codes are reduced to their primary code in the low byte, so every variant of a code
// gets the same message. The only exception is SQLITE_IOERR_NOMEM, which is tested against the
// whole code.
QString fromSqlite(const QString& label, int code, const QString& sqliteText, int systemError) {
    // Adds SQLite's text in parentheses only when there is some. Only the constraint case uses
    // this, because there SQLite's text is the only account of which value was refused.
    const auto withText = [&](const QString& words) {
        return sqliteText.isEmpty() ? label + QStringLiteral(": ") + words
                                    : QStringLiteral("%1: %2 (%3)").arg(label, words, sqliteText);
    };
    // A quota that is exceeded (EDQUOT) or a file that would grow too large (EFBIG) is reported to
    // the user the same way as ENOSPC.
    const bool fullDisk = systemError == ENOSPC || systemError == EDQUOT || systemError == EFBIG;
    // Example: SQLITE_IOERR_READ is 266; 266 & 0xff is 10, which is SQLITE_IOERR, so it reaches
    // the I/O case.
    switch (code & 0xff) {
        // Busy, locked and protocol failures all mean that another connection holds the file, so
        // all three say it is in use.
        case SQLITE_BUSY:
        case SQLITE_LOCKED:
        case SQLITE_PROTOCOL:
            return inUse(label);
        case SQLITE_FULL:
            return label + QStringLiteral(": ") + files::kDiskFull;
        case SQLITE_IOERR:
            // Checked before the full-disk test, because this extended code shares the I/O primary
            // code but reports a lack of memory.
            if (code == SQLITE_IOERR_NOMEM) return label + QStringLiteral(": falta memória");
            if (fullDisk) return label + QStringLiteral(": ") + files::kDiskFull;
            return label + QStringLiteral(": ") + files::kInputOutput;
        case SQLITE_READONLY:
            return label + QStringLiteral(": ") + files::kReadOnlyFile;
        case SQLITE_CORRUPT:
            return damaged(label);
        case SQLITE_NOTADB:
            return notTableFile(label);
        // A full disk comes first, then the system's own words for a known errno. Only when the
        // errno is unknown does it fall back to asking the user to check the file and its folder.
        case SQLITE_CANTOPEN:
            if (fullDisk) return label + QStringLiteral(": ") + files::kDiskFull;
            if (systemError != 0)
                return QStringLiteral("%1: o arquivo não pôde ser aberto: %2")
                    .arg(label, files::wordsForError(systemError));
            return label + QStringLiteral(
                               ": o arquivo não pôde ser aberto; confira se ele e a pasta dele "
                               "existem e se podem ser lidos e gravados");
        case SQLITE_PERM:
        case SQLITE_AUTH:
            return label + QStringLiteral(": não há permissão para isso");
        case SQLITE_NOMEM:
            return label + QStringLiteral(": falta memória");
        case SQLITE_CONSTRAINT:
            return withText(QStringLiteral("o arquivo recusou o valor"));
        case SQLITE_TOOBIG:
            return label + QStringLiteral(": um valor é grande demais para ser gravado; encurte-o");
        case SQLITE_SCHEMA:
            return label + QStringLiteral(
                               ": a estrutura do arquivo mudou durante a operação; tente de novo");
        case SQLITE_INTERRUPT:
        case SQLITE_ABORT:
            return label + QStringLiteral(
                               ": a operação foi interrompida antes do fim e nada dela foi "
                               "gravado; tente de novo");
        case SQLITE_ERROR:
            // What the statement needs is not in the file as the program makes it: a table,
            // column or function of the file's own definitions.
            return label + QStringLiteral(
                               ": o arquivo não tem o que a operação precisa (a estrutura dele "
                               "não é a que o programa faz); sonorelo-tables check nesta pasta "
                               "diz o que há de errado");
        // Any primary code not listed above reaches here, SQLITE_MISUSE or SQLITE_RANGE for
        // example.
        default:
            return label + QStringLiteral(
                               ": o programa usou o arquivo de um modo que ele não aceita (um "
                               "erro do programa); nada foi gravado: avise quem o mantém, com o "
                               "que foi escrito na saída de erros");
    }
}

// A system error is looked for only for I/O and open failures on a non-null connection. In every
// other case it stays 0, and no SQLite text is passed on, so even a constraint failure has no
// parentheses.
QString fromSqlite(sqlite3* db, const QString& label, int code) {
    int systemError = 0;
    const int primary = code & 0xff;
    if (db && (primary == SQLITE_IOERR || primary == SQLITE_CANTOPEN)) {
        // The value from systemerrors::last() takes precedence; the connection's errno counts only
        // when that value is 0.
        systemError = systemerrors::last();
        if (systemError == 0) systemError = sqlite3_system_errno(db);
        // The free-space check runs only for I/O errors, not for failed opens. It is skipped when
        // the errno already says ENOSPC or EFBIG, or when the error is a lack of memory. An EDQUOT
        // on a nearly full disk becomes ENOSPC, which gives the same message.
        if (primary == SQLITE_IOERR && systemError != ENOSPC && systemError != EFBIG &&
            code != SQLITE_IOERR_NOMEM && noRoomBeside(db))
            systemError = ENOSPC;
    }
    return fromSqlite(label, code, {}, systemError);
}

}  // namespace filemessages

}  // namespace tables
