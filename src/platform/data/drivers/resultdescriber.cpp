/*
 * Learns a statement's result columns without running it to completion. describe opens the
 * connection and picks the path by server kind; columnNames keeps only the names. On PostgreSQL
 * the statement is wrapped in DECLARE CURSOR and an empty fetch yields the columns, after which
 * the cursor goes with a rollback of a transaction opened here, or by CLOSE inside the caller's
 * transaction. On SQL Server the text is handed as a parameter to sp_describe_first_result_set.
 */
#include "platform/data/drivers/resultdescriber.h"

#include "platform/data/connection/command.h"
#include "platform/data/connection/connection.h"
#include "platform/data/connection/dataerror.h"
#include "platform/data/connection/procedurecall.h"
#include "platform/data/connection/sqltext.h"
#include <QCoreApplication>

namespace qv::data {

namespace {

// One fixed name: a call inside the caller's transaction closes its cursor before returning, so
// the next call can declare it again.
const QString CursorName = QStringLiteral("qv_describe_cursor");

} // namespace

QList<ColumnInfo> ResultDescriber::describe(Connection &connection, const QString &text)
{
    connection.ensureOpen();
    if (connection.serverKind() == ServerKind::SqlServer)
        return describeOnSqlServer(connection, text);
    return describeOnPostgres(connection, text);
}

QStringList ResultDescriber::columnNames(Connection &connection, const QString &text)
{
    QStringList names;
    for (const ColumnInfo &c : describe(connection, text))
        names.append(c.name);
    return names;
}

QList<ColumnInfo> ResultDescriber::describeOnPostgres(Connection &connection, const QString &text)
{
    Command command;
    command.setConnection(&connection);
    command.setCommandText(text);

    SqlStatement statement;
    // A procedure call is written by the dialect with the command's parameters; any other text
    // goes through Command, which yields its statements with values bound.
    if (auto call = ProcedureCall::parse(text)) {
        statement = connection.dialect().procedureStatement(*call, command.parameters());
    } else {
        // DECLARE wraps exactly one statement, so a text that splits into several is refused.
        if (SqlText::splitStatements(text).size() != 1)
            throw DataError(QCoreApplication::translate("resultdescriber", "Описать можно только одну команду"));
        statement = command.statements().front();
    }
    // The prefix goes before the first part, ahead of every parameter marker, so the cursor covers
    // the whole statement.
    statement.parts.front().prepend(QStringLiteral("DECLARE ") + CursorName + QStringLiteral(" NO SCROLL CURSOR FOR "));
    // A value that no marker refers to: a statement with values always takes the extended protocol.
    if (statement.values.isEmpty())
        statement.values.append(BoundValue{QVariant(0), FieldType::Integer, true});
    statement.original = text;

    const int timeout = connection.commandTimeout();
    // PostgreSQL accepts DECLARE without WITH HOLD only inside a transaction block, so one is
    // opened here when the caller has none.
    const bool ownTransaction = !connection.inTransaction();
    if (ownTransaction)
        connection.beginTrans();
    // Set only after DECLARE succeeds, so cleanup never closes a cursor that was not declared.
    bool declared = false;
    try {
        connection.run(statement, timeout);
        declared = true;
        const auto results = connection.run(SqlStatement::plain(QStringLiteral("FETCH FORWARD 0 FROM ") + CursorName), timeout);
        QList<ColumnInfo> columns;
        for (const DriverResult &r : results) {
            if (r.rows) {
                columns = r.rows->columns();
                break;
            }
        }
        // Rolling back the transaction opened here also drops the cursor; inside the caller's
        // transaction only the cursor is closed, and that transaction is otherwise left as it was.
        if (ownTransaction)
            connection.rollbackTrans();
        else
            connection.run(SqlStatement::plain(QStringLiteral("CLOSE ") + CursorName), timeout);
        return columns;
    } catch (...) {
        try {
            // The rollback runs only while the connection still reports a transaction, and cleanup
            // failures are swallowed so the rethrow reports the first error.
            if (ownTransaction && connection.inTransaction())
                connection.rollbackTrans();
            else if (!ownTransaction && declared)
                connection.run(SqlStatement::plain(QStringLiteral("CLOSE ") + CursorName), timeout);
        } catch (const std::exception &) {
            // The first failure tells why.
        }
        throw;
    }
}

QList<ColumnInfo> ResultDescriber::describeOnSqlServer(Connection &connection, const QString &text)
{
    Command command;
    command.setConnection(&connection);
    // The described text travels as a bound parameter and is not spliced into the batch.
    command.setCommandText(QStringLiteral("EXEC sp_describe_first_result_set @tsql = :tsql"));
    Parameter *tsql = command.parameters().paramByName(u"tsql");
    tsql->setDataType(FieldType::WideMemo);
    tsql->setValue(text);
    QList<ColumnInfo> columns;
    for (const Recordset &rows : command.execute()) {
        // Positions are looked up by name and are negative when absent: then no row is skipped as
        // hidden and names stay empty. Only the first result set is read.
        const int name = rows.store().columnIndex(u"name");
        const int hidden = rows.store().columnIndex(u"is_hidden");
        for (int r = 0; r < rows.count(); ++r) {
            if (hidden >= 0 && rows.valueAt(r, hidden).toBool())
                continue;
            ColumnInfo c;
            c.name = name >= 0 ? rows.valueAt(r, name).toString() : QString();
            columns.append(c);
        }
        break;
    }
    return columns;
}

} // namespace qv::data
