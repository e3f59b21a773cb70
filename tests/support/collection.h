#pragma once

// A collection as a test stores it before the program's windows see it: records added through
// the data module's tables, by field name.
#include <QList>
#include <QStringList>

#include "data/datamodule.h"
#include "platform/tables/commitscheduler.h"
#include "platform/tables/field.h"
#include "platform/tables/table.h"
#include "platform/tables/tableerror.h"
#include "support/collectionfolder.h"
#include "support/workingdirectory.h"

// Appends and posts one record: each value goes to the field at the same place in `fields`; the
// fields left without a value keep what a new record has.
inline void addRecord(tables::Table* table, const QStringList& fields, const QStringList& values) {
    table->Append();
    for (qsizetype i = 0; i < values.size() && i < fields.size(); ++i)
        table->FieldByName(fields[i]).SetAsString(values[i]);
    table->Post();
}

// What a collection holds. A row gives the first fields of its table in the order below; the
// fields after the last value given keep what a new record has.
struct Collection {
    using Rows = QList<QStringList>;
    QStringList artists;
    Rows cds;    // artista, titulo, retirada ("N" when left out), numero, aquisicao, estilo
    Rows songs;  // artista, titulo, musica
    Rows loans;  // artista, titulo, data_retirada, responsavel, telefone, data_entrega
};

// Stores the collection through the module's tables, artists first; committed as every action
// is (when the event loop next waits, or by tables::commitAll()).
inline void store(const Collection& collection, TDataModule1& module = *DataModule1) {
    for (const QString& artist : collection.artists)
        addRecord(module.Artista, {"artista"}, {artist});
    for (QStringList cd : collection.cds) {
        if (cd.size() < 3) cd << QStringLiteral("N");
        addRecord(module.CD, {"artista", "titulo", "retirada", "numero", "aquisicao", "estilo"},
                  cd);
    }
    for (const QStringList& song : collection.songs)
        addRecord(module.Musica, {"artista", "titulo", "musica"}, song);
    for (const QStringList& loan : collection.loans)
        addRecord(module.Retirada,
                  {"artista", "titulo", "data_retirada", "responsavel", "telefone", "data_entrega"},
                  loan);
}

// Makes the collection in `folder` as the program leaves it after its first start: the four
// files, their fourteen indexes and two search structures, and the records, committed.
inline void makeIndexedCollection(const QString& folder, const Collection& collection) {
    WorkingDirectory in(folder);
    createTableFiles();
    TDataModule1 module;
    module.DataModuleCreate();
    for (const catalogue::IndexEntry& index : catalogue::indexEntries()) module.addIndex(index);
    for (const catalogue::SearchEntry& search : catalogue::searchEntries())
        module.addSearch(search);
    store(collection, module);
    tables::commitAll();
}

// What the program's start says when it opens the tables of `folder` (and completes an action a
// crash cut between the files); empty when it opens every table.
inline QString openingMessage(const QString& folder) {
    WorkingDirectory in(folder);
    TDataModule1 module;
    try {
        module.DataModuleCreate();
    } catch (const tables::TableError& error) {
        return error.message();
    }
    return {};
}
