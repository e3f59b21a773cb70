#pragma once

#include <QDate>
#include <QFlags>
#include <QObject>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "cursorsql.h"
#include "field.h"
#include "fielddef.h"
#include "sharedfile.h"

namespace tables {

class CursorSql;
class DataSource;

enum class TableState { Inactive, Browse, Edit, Insert, SetKey };

enum class IndexOption {
    Primary = 1,
    Unique = 2,
    Descending = 4,
    CaseInsensitive = 8,
    Expression = 16
};
Q_DECLARE_FLAGS(IndexOptions, IndexOption)

// A row as read from the file: every column's UTF-8 bytes, back to back.
struct RawRow {
    std::int64_t rowid = 0;
    std::string bytes;
    std::vector<int> ends;
    std::vector<char> nulls;
    std::string_view value(int column) const;
};

// Rows read ahead in the current order, after the current record.
struct ReadAhead {
    std::string bytes;
    std::vector<int> ends;
    std::vector<char> nulls;
    std::vector<std::int64_t> rowids;
    size_t next = 0;
    std::uint64_t generation = 0;
    void clear();
    size_t rows() const { return rowids.size(); }
    void take(size_t row, int columns, RawRow& into) const;
};

// The table object: one cursor on one table file, with a current record, a selected index and a
// state (closed, browsing, editing, inserting, key entry). Operations that move, search or
// change the order first settle a pending edit or insert (CheckBrowseMode): stored if any field
// was changed, dropped if not.
class Table : public QObject, public FileUser {
    Q_OBJECT
  public:
    explicit Table(QObject* parent = nullptr);
    ~Table() override;

    QString TableName() const { return tableName_; }
    void SetTableName(const QString& name);
    bool Exclusive() const { return exclusive_; }
    void SetExclusive(bool on);
    // The indexes the program makes on this table: given them, Open refuses a file whose schema
    // is not wholly the program's (see FileExpectation::ownIndexes).
    void SetOwnIndexes(std::vector<IndexExpectation> indexes) { ownIndexes_ = std::move(indexes); }
    // A persistent field, in the order the fields are added; only while the table is closed.
    Field* AddField(const FieldDef& def, const QString& objectName = {});
    const std::vector<Field*>& Fields() const { return fields_; }

    void Open();
    void Close();
    bool Active() const { return state_ != TableState::Inactive; }
    TableState State() const { return state_; }

    QString IndexName() const { return indexName_; }
    void SetIndexName(const QString& name);

    void First();
    void Next();
    void Prior();
    void Last();
    bool Eof() const { return eof_; }
    bool Bof() const { return bof_; }

    void Append();
    void Edit();
    void Post();
    void Cancel();
    void Delete();
    void SetKey();
    void CheckBrowseMode();

    // A bookmark is the current record's identity in the file; going to it settles first and
    // makes that record current in the current order (false, and nothing moves, when the record
    // is gone).
    using Bookmark = std::int64_t;
    std::optional<Bookmark> GetBookmark() const;
    bool GotoBookmark(Bookmark bookmark);

    // Gives `field` the value `text` in each record noted, as going to it, Edit, setting the
    // field and Post would, and deletes the records noted, as going to each and Delete would;
    // without making each record current in turn. Records already gone are skipped. The table
    // stays on its current record, read again, or goes to its first record when that one was
    // deleted.
    void SetFieldOfRecords(const std::vector<Bookmark>& records, Field& field, const QString& text);
    void DeleteRecords(const std::vector<Bookmark>& records);
    // Appends one record per row, each row giving every field's text in field order as
    // Append, setting each field and Post would store it (a text cut to its field's width, a
    // date as the program writes it, blank for none); returns their bookmarks, in the rows'
    // order. The table stays on its current record, read again, or goes to its first one. A
    // failure part way leaves the rows before it written in the file's open transaction.
    std::vector<Bookmark> AppendRecords(const std::vector<QStringList>& rows);
    // Every record's text of one field, in the file's order.
    QStringList FieldValues(const QString& field);
    // Commits now what this program wrote to the table's file and has not committed yet, rather
    // than when the event loop next waits: for work that must know its file is written before
    // it writes another. A failed commit has been rolled back when it raises.
    void CommitWrites();
    // Writes what this program wrote to the table's file and has not committed yet out to the
    // file, without committing it: work over several files first makes every file write its
    // part, which a full disk can still refuse with all of them rolled back, and only then
    // commits them one after another. A failure has rolled the file's writes back.
    void FlushWrites();
    // Rolls back what this program wrote to the table's file and has not committed yet: for
    // work over several files that must leave them all as they were when one fails.
    void AbandonWrites();

    Field& FieldByName(const QString& name);
    Field* FindField(const QString& name) const;
    int RecordCount();
    // How many records hold in the date column `field` a date before `day`, counted by the file
    // (through the column's index where it has one) rather than by walking the records. Empty
    // when the column lacks the check the program gives its date columns: its values may then be
    // any text, which only reading each one tells apart.
    std::optional<int> CountDatesBefore(const QString& field, const QDate& day);
    bool FindKey(const QStringList& values);
    // Creates the named index anew over the ";"-separated fields (an index of that name is
    // replaced); it is maintained from then on.
    void AddIndex(const QString& name, const QString& fields, IndexOptions options);
    bool IndexPresent(const QString& name) const;
    // Settles, commits what the program wrote to the table's file and copies the file, as
    // committed, into the new file `target` (see copyDatabase): a copy that the exclusive lock
    // does not keep out, since it goes through the program's own connection.
    void CopyFileTo(const QByteArray& target);
    std::optional<IndexInfo> IndexDefinition(const QString& name) const;

    // The search structure: the text of the named fields of every record, folded (letter case
    // and accents ignored: "João" is found as "joao"), in a trigram index kept in the file and
    // written by the file itself in the same transaction as each record. AddSearch builds it
    // anew (replacing one there), inside a savepoint, so that a failure leaves the old one.
    void AddSearch(const QStringList& fields);
    // Removes the search structure, so that writes no longer keep it: for a bulk delete of every
    // record, which AddSearch then follows on the emptied table. A file left without it (a crash
    // between the two) is rebuilt as one of an older version is.
    void DropSearch();
    // Whether the file holds the search structure over exactly these fields, as AddSearch makes it.
    bool SearchPresent(const QStringList& fields) const;
    // The records whose searchable fields contain `text` anywhere, under the fold, in the file's
    // own order: at most `limit` of them, and how many there are in all. A text shorter than
    // two characters (after folding) finds nothing. Raises when the file has no search structure.
    struct TextMatches {
        std::vector<Bookmark> records;
        int total = 0;
    };
    // Without `count`, total is left 0: counting every match of a common text takes longer than
    // finding the first ones, and CountText does it in parts.
    TextMatches FindText(const QString& text, int limit, bool count = true);
    // How many records whose bookmarks lie between `from` and `to` (both included) contain `text`
    // as FindText finds it; a window counts a large table in parts, between keystrokes.
    int CountText(const QString& text, Bookmark from, Bookmark to);
    // The highest bookmark in the table (0 when it is empty): the end of its last part.
    Bookmark LastBookmark();
    // Changes on every write to the table's file, by any table object of this process: a window
    // that shows what it found compares it to know that its list may be stale.
    std::uint64_t FileGeneration() const;

    // Whether any field was changed since the editing or inserting began.
    bool Modified() const { return modified_; }
    bool IsEmpty();

    // For fields and data sources.
    QString fieldText(const Field& field) const;
    bool fieldIsNull(const Field& field) const;
    void setFieldText(Field& field, const QString& text);
    void clearField(Field& field);
    void attachSource(DataSource* source);
    void detachSource(DataSource* source);

  private:
    void checkActive() const;
    void settle() { CheckBrowseMode(); }
    QByteArray resolvePath() const;
    // FileUser: the file's transaction was rolled back; records read may have vanished.
    void fileRolledBack() override;
    void releaseFile();
    void bindFields();
    void buildStatements();
    void selectOrder(const QString& indexName);
    std::optional<IndexInfo> indexOnFile(const QString& name) const;

    // Reading.
    // Forgets the rows read ahead: the next step reads afresh, from a small first batch.
    void resetReadAhead();
    void loadRows(const OrderedQuery& query, const std::vector<std::string>& keys,
                  std::int64_t rowid, size_t limit, ReadAhead& into);
    // `firstBatch`: the rows read when nothing was read ahead before; later batches double.
    bool readAhead(size_t firstBatch);
    bool readBackward(RawRow& into);
    bool readRow(std::int64_t rowid, RawRow& into);
    void appendRow(const Statement& statement, ReadAhead& into) const;
    std::vector<bool> keyNulls(const RawRow& row) const;
    std::vector<std::string> keyValues(const RawRow& row) const;
    void landOnFirstOf(ReadAhead& rows);
    void goFirst(size_t rows);
    void becomeEmpty();

    // Writing.
    // Forgets the values of an edit or insert.
    void clearEditBuffer();
    void writeRecord();
    void takeOut(std::int64_t rowid);
    void dropRecord();
    void bindEditValues(Statement& statement) const;
    void updateRecord();
    struct StoredValue {
        QString text;
        bool isNull = false;
    };
    static StoredValue storedValueOf(const Field& field, const QString& text);
    void afterBulkWrite();
    std::vector<Bookmark> appendInOneStatement(const std::vector<std::vector<StoredValue>>& stored,
                                               Bookmark first);
    std::vector<Bookmark> appendOneByOne(const std::vector<std::vector<StoredValue>>& stored);

    void notifyDataSetChanged();
    void notifyFieldChanged(Field* field);
    void notifyStateChanged();
    void setState(TableState state);

    QString tableName_;
    bool exclusive_ = false;
    std::optional<std::vector<IndexExpectation>> ownIndexes_;
    QString indexName_;
    std::vector<Field*> fields_;
    bool dynamicFields_ = false;
    std::vector<DataSource*> sources_;

    std::shared_ptr<SharedFile> file_;
    TableState state_ = TableState::Inactive;
    std::unique_ptr<CursorSql> cursor_;
    std::vector<int> keyColumns_;    // column of each key of the selected order
    std::vector<int> fieldColumns_;  // column of each field
    int columnCount_ = 0;
    QString selectList_, selectByRowid_, insertSql_, updateSql_, deleteSql_;

    RawRow current_;
    bool hasCurrent_ = false;
    bool eof_ = true;
    bool bof_ = true;
    ReadAhead ahead_;
    size_t aheadLimit_ = 0;

    std::vector<QString> editValues_;
    std::vector<char> editNulls_;
    std::vector<char> editSet_;  // the fields given a value since the editing began
    bool modified_ = false;
    RawRow beforeInsert_;
    bool hadCurrentBeforeInsert_ = false;
};

}  // namespace tables

Q_DECLARE_OPERATORS_FOR_FLAGS(tables::IndexOptions)
