#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include "platform/tables/connection.h"

namespace collection {

// SQLite neither enforces a table's CHECK constraints on a file it only reads nor verifies them
// in its integrity check there, so a record that breaks them, or a rule damaged past use, passes
// unseen until the program's next write to the table fails. Here the table is made again, empty,
// in a private database in memory where the rules hold, and every record of the file is offered
// to it. `view` reads the file at `path` (opened as `mode`), whose table is `sqlTable`. A record
// that breaks a rule is named by its number and its values of `keyFields`, with the field and
// the value to correct.
struct RuleBreaks {
    QStringList problems;  // each without the file's name: none when every record keeps the rules
    QStringList details;   // SQLite's own words, for the standard error
};
RuleBreaks brokenRules(const tables::Connection& view, const QByteArray& path,
                       tables::Connection::Mode mode, const QString& sqlTable,
                       const QStringList& keyFields);

}  // namespace collection
