#pragma once

#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

#include "commandfiles.h"
#include "platform/tables/connection.h"

namespace tablestool {

// Appends records to the four table files of the working folder in one transaction that is
// atomic across the four: the files are attached to one connection and, for the length of the
// transaction, kept with a rollback journal instead of their write-ahead logs, so that SQLite
// commits them together through one super-journal. Either every record appended reaches the
// four files, or none does, a crash included. The files go back to their logs afterwards, and no
// journal is left beside them.
class CollectionWriter {
  public:
    // The files must have been opened for writing (openCollection with Use::Write), which holds
    // them for as long as they live.
    explicit CollectionWriter(const std::vector<TableFile>& files);
    // Rolls back what was not committed.
    ~CollectionWriter();
    CollectionWriter(const CollectionWriter&) = delete;
    CollectionWriter& operator=(const CollectionWriter&) = delete;

    // One record of `table`: its fields' values in catalogue order, as they are stored (text
    // as is, a date as AAAA-MM-DD, an empty date as no date).
    void append(const catalogue::TableEntry& table, const QStringList& values);
    void commit();

  private:
    struct Target {
        const catalogue::TableEntry* table;
        QString schema;
        std::unique_ptr<tables::Statement> insert;
    };
    Target& target(const catalogue::TableEntry& table);
    void close();

    tables::Connection db_;
    std::vector<Target> targets_;
    std::unique_ptr<tables::Transaction> transaction_;
};

}  // namespace tablestool
