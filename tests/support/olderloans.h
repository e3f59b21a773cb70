#pragma once

// The loans' file as the program made it while Telefone held 13 characters: its table's
// definition kept here as it was written then, so that a test can make such a file and see
// what the program, and the tables' tool, make of it now.
#include <QFile>
#include <QString>

#include "platform/tables/collation.h"
#include "platform/tables/connection.h"
#include "platform/tables/filecheck.h"

namespace olderloans {

inline const QString kTable = QStringLiteral(
    R"(CREATE TABLE "Retirada" ()"
    R"("Data_Retirada" DATE CHECK ("Data_Retirada" IS NULL OR "Data_Retirada" GLOB '[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9]'), )"
    R"("Responsavel" VARCHAR(40) NOT NULL DEFAULT '' CHECK (length("Responsavel") <= 40), )"
    R"("Telefone" VARCHAR(13) NOT NULL DEFAULT '' CHECK (length("Telefone") <= 13), )"
    R"("Data_Entrega" DATE CHECK ("Data_Entrega" IS NULL OR "Data_Entrega" GLOB '[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9]'), )"
    R"("Titulo" VARCHAR(40) NOT NULL DEFAULT '' CHECK (length("Titulo") <= 40), )"
    R"("Artista" VARCHAR(40) NOT NULL DEFAULT '' CHECK (length("Artista") <= 40)))");

// Makes the file at `path` (which must not exist) with that table, its stamp, and `sql` run
// after (records, indexes), in one transaction.
inline void create(const QString& path, const QString& sql = {}) {
    tables::Connection db(QFile::encodeName(path), path, tables::Connection::Mode::ReadWrite, true);
    db.execute(QStringLiteral("PRAGMA journal_mode=WAL"));
    db.execute(QStringLiteral("BEGIN"));
    db.execute(kTable);
    db.execute(tables::createStampSql());
    db.execute(QStringLiteral("INSERT INTO sonorelo_stamp (file_id, collator) VALUES ('%1', '%2')")
                   .arg(tables::newFileId(), tables::collatorVersion()));
    if (!sql.isEmpty()) db.execute(sql);
    db.execute(QStringLiteral("COMMIT"));
    db.close();
}

// Loans of every kind: 13-character telephones, empty values, no dates, accents and letters
// outside Latin-1, records removed between others (their rowids not in a row), and the five
// indexes the program builds on the table.
inline const QString kRecords = QStringLiteral(
    "INSERT INTO Retirada (rowid, Data_Retirada, Responsavel, Telefone, Data_Entrega, Titulo, "
    "Artista) VALUES "
    "(1, '2024-02-01', 'Maria', '(14)9355-7630', '2024-02-15', 'Índia', 'Gal'), "
    "(2, NULL, '', '', NULL, 'Falso Brilhante', 'Elis'), "
    "(5, '2023-12-31', 'Zé Ω', '5555-1234', NULL, 'Transversal', 'elis'), "
    "(9, '2024-01-10', 'ana', '(11)5555-1234', '2024-01-11', 'Elis', 'Elis'), "
    "(10, '2024-01-10', 'Ana', '(21)2222-3333', '2024-01-12', 'Elis', 'Elis');"
    "CREATE INDEX \"iartista\" ON \"Retirada\" (\"Artista\" COLLATE PTBR);"
    "CREATE INDEX \"idata_entrega\" ON \"Retirada\" (\"Data_Entrega\");"
    "CREATE INDEX \"idata_retirada\" ON \"Retirada\" (\"Data_Retirada\");"
    "CREATE INDEX \"iresponsavel\" ON \"Retirada\" (\"Responsavel\" COLLATE PTBR);"
    "CREATE INDEX \"ititulo\" ON \"Retirada\" (\"Titulo\" COLLATE PTBR);");

}  // namespace olderloans
