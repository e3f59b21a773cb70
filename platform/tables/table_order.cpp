// The order of a table: selecting an index, adding one, and asking which are present.
#include "collation.h"
#include "cursorsql.h"
#include "table.h"
#include "tableerror.h"

namespace tables {

std::optional<IndexInfo> Table::IndexDefinition(const QString& name) const {
    checkActive();
    return indexOnFile(name);
}

// Also while the table is being opened, before it is active: a table closed on an index opens on
// it again.
std::optional<IndexInfo> Table::indexOnFile(const QString& name) const {
    const auto& indexes = file_->indexes();
    const auto it = indexes.find(name.toLower());
    if (it == indexes.end()) return std::nullopt;
    return it->second;
}

bool Table::IndexPresent(const QString& name) const { return IndexDefinition(name).has_value(); }

// Builds the cursor for the named index, or for the file's own order when the name is empty.
// Everything is built first and replaces the current order only at the end, so that a name
// that fails leaves the table on its old order, whole.
void Table::selectOrder(const QString& indexName) {
    std::vector<KeyColumn> keys;
    std::vector<int> keyColumns;
    if (!indexName.isEmpty()) {
        const std::optional<IndexInfo> index = indexOnFile(indexName);
        if (!index) throw TableError(messages::indexNotFound.arg(indexName));
        const auto& columns = file_->columns();
        for (qsizetype k = 0; k < index->columns.size(); ++k) {
            int column = -1;
            for (int c = 0; c < columnCount_; ++c)
                if (columns[size_t(c)].name.compare(index->columns[k], Qt::CaseInsensitive) == 0)
                    column = c;
            if (column < 0) throw TableError(messages::indexNotFound.arg(indexName));
            const QString collation = index->collations.value(k);
            const bool binary =
                collation.compare(QLatin1String("BINARY"), Qt::CaseInsensitive) == 0;
            keys.push_back(
                {quotedIdentifier(index->columns[k]), binary ? QString() : collation,
                 columns[size_t(column)].declaredType.toUpper().startsWith(QLatin1String("DATE"))});
            keyColumns.push_back(column);
        }
    }
    auto cursor = std::make_unique<CursorSql>(quotedIdentifier(file_->sqlTable()), selectList_,
                                              std::move(keys));
    cursor_ = std::move(cursor);
    keyColumns_ = std::move(keyColumns);
    resetReadAhead();
}

void Table::SetIndexName(const QString& name) {
    checkActive();
    settle();
    if (name.compare(indexName_, Qt::CaseInsensitive) == 0) return;
    selectOrder(name);
    indexName_ = name;
    // The current record stays current, now in the new order.
    if (hasCurrent_) eof_ = bof_ = false;
    notifyDataSetChanged();
}

void Table::AddIndex(const QString& name, const QString& fields, IndexOptions options) {
    checkActive();
    settle();
    for (IndexOption unsupported :
         {IndexOption::Primary, IndexOption::Descending, IndexOption::Expression})
        if (options.testFlag(unsupported))
            throw TableError(messages::unsupportedIndexOption.arg(int(unsupported)));

    QStringList columns;
    for (const QString& fieldName : fields.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const QString wanted = fieldName.trimmed();
        const ColumnInfo* column = nullptr;
        for (const ColumnInfo& c : file_->columns())
            if (c.name.compare(wanted, Qt::CaseInsensitive) == 0) column = &c;
        if (!column) throw TableError(messages::fieldNotFound.arg(wanted));
        const bool isText = !column->declaredType.toUpper().startsWith(QLatin1String("DATE"));
        QString part = quotedIdentifier(column->name);
        if (isText && options.testFlag(IndexOption::CaseInsensitive))
            part += QStringLiteral(" COLLATE ") + QLatin1String(kCollationName);
        columns << part;
    }
    if (columns.isEmpty()) throw TableError(messages::fieldNotFound.arg(fields));

    // The old index is replaced inside a savepoint: when the new one cannot be built (a full
    // disk), the old one is back as it was.
    file_->beginWrite();
    {
        Transaction replace(file_->connection(), Transaction::Kind::Savepoint,
                            QStringLiteral("add_index"));
        file_->run(QStringLiteral("DROP INDEX IF EXISTS ") + quotedIdentifier(name));
        file_->run(QStringLiteral("CREATE ") +
                   (options.testFlag(IndexOption::Unique) ? QStringLiteral("UNIQUE ") : QString()) +
                   QStringLiteral("INDEX ") + quotedIdentifier(name) + QStringLiteral(" ON ") +
                   quotedIdentifier(file_->sqlTable()) + QStringLiteral(" (") +
                   columns.join(QStringLiteral(", ")) + QStringLiteral(")"));
        replace.commit();
    }
    file_->wrote();
    file_->reloadIndexes();
    if (name.compare(indexName_, Qt::CaseInsensitive) == 0) selectOrder(indexName_);
}

}  // namespace tables
