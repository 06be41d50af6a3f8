#pragma once

#include "platform/data/datasets/rowstore.h"

#include <QList>
#include <QStringList>
#include <QString>

namespace qv::data {

class Connection;

// Learns the columns that a statement would return without running it, so that a stored statement
// with side effects is never executed just to learn its columns. The text is one statement: a query
// (with ":Name" parameters, described as Null values) or one "EXEC name args" call.
//
// PostgreSQL: the statement is declared as a cursor and the empty result of "FETCH FORWARD 0" gives
// the columns; the executor is started but produces no row, and the transaction the cursor lives in is
// rolled back (or, inside the caller's transaction, the cursor closed). The declaration always goes
// through the extended protocol, which refuses a text of several statements.
// SQL Server: sp_describe_first_result_set.
class ResultDescriber {
public:
    // The result columns of the text; throws ServerError when the server refuses the text and
    // DataError when it holds more than one statement.
    static QList<ColumnInfo> describe(Connection &connection, const QString &text);
    // Their names in order.
    static QStringList columnNames(Connection &connection, const QString &text);

private:
    static QList<ColumnInfo> describeOnPostgres(Connection &connection, const QString &text);
    static QList<ColumnInfo> describeOnSqlServer(Connection &connection, const QString &text);
};

} // namespace qv::data
