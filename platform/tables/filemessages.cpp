#include "filemessages.h"

#include <sqlite3.h>

#include <iostream>

#include "platform/files/systemwords.h"
#include "tableerror.h"

namespace tables {

void writeDetail(const TableError& error) {
    if (error.detail().isEmpty()) return;
    std::cerr << "sonorelo: " << error.message().toStdString() << "\n  "
              << error.detail().toStdString() << std::endl;
}

namespace filemessages {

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
QString missingColumns(const QString& label, const QString& tableName, const QStringList& columns) {
    return columns.size() == 1 ? QStringLiteral("%1: falta o campo %2 na tabela %3")
                                     .arg(label, columns.front(), tableName)
                               : QStringLiteral("%1: faltam os campos %2 na tabela %3")
                                     .arg(label, columns.join(QStringLiteral(", ")), tableName);
}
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

QString fromSqlite(const QString& label, int code, const QString& sqliteText) {
    const auto withText = [&](const QString& words) {
        return sqliteText.isEmpty() ? label + QStringLiteral(": ") + words
                                    : QStringLiteral("%1: %2 (%3)").arg(label, words, sqliteText);
    };
    switch (code & 0xff) {
        case SQLITE_BUSY:
        case SQLITE_LOCKED:
            return inUse(label);
        case SQLITE_FULL:
            return label + QStringLiteral(": ") + files::kDiskFull;
        case SQLITE_IOERR:
            if (code == SQLITE_IOERR_NOMEM) return label + QStringLiteral(": falta memória");
            return label + QStringLiteral(": ") + files::kInputOutput;
        case SQLITE_READONLY:
            return label + QStringLiteral(": ") + files::kReadOnlyFile;
        case SQLITE_CORRUPT:
            return damaged(label);
        case SQLITE_NOTADB:
            return notTableFile(label);
        case SQLITE_CANTOPEN:
            return label + QStringLiteral(": o arquivo não pôde ser aberto");
        case SQLITE_PERM:
        case SQLITE_AUTH:
            return label + QStringLiteral(": não há permissão para isso");
        case SQLITE_NOMEM:
            return label + QStringLiteral(": falta memória");
        case SQLITE_CONSTRAINT:
            return withText(QStringLiteral("o arquivo recusou o valor"));
        default:
            return withText(QStringLiteral("o SQLite recusou a operação"));
    }
}

}  // namespace filemessages

}  // namespace tables
