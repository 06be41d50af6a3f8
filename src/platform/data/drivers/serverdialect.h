#pragma once

#include "platform/data/drivers/driver.h"

#include <QHash>
#include <QList>
#include <QString>

#include <vector>

namespace qv::data {

class Connection;
class Parameters;
class ProcedureCall;

// The table that result columns were read from, as needed to write rows back to it.
struct TableInfo {
    QString name;                  // qualified and quoted, ready for a statement
    QHash<int, QString> columns;   // column number in the table -> quoted name
    QList<int> keys;               // column numbers of the primary key
};

enum class ServerKind { SqlServer, PostgreSQL };

// What differs between kinds of database server, whichever driver reaches them: how a procedure call is
// written and how its output parameters come back, the transaction statements, quoting of names, and
// whether a failed statement must be kept from spoiling an open transaction.
class ServerDialect {
public:
    virtual ~ServerDialect();

    virtual ServerKind kind() const = 0;

    // The statement that runs the call. Arguments that refer to command parameters take their values
    // from params (found by name without regard to case); a missing one is an error.
    virtual SqlStatement procedureStatement(const ProcedureCall &call, const Parameters &params) const = 0;
    // After the call: copies output parameters and the return value from the results into params.
    virtual void readProcedureOutputs(const ProcedureCall &call, Parameters &params,
                                      const std::vector<DriverResult> &results) const = 0;

    // True when the server ends the whole transaction on a failed statement, so that each statement
    // inside a transaction runs under a savepoint (and a failed one leaves the transaction as it was).
    virtual bool guardsStatementsInTransactions() const = 0;

    virtual QString beginTransactionSql() const = 0;
    virtual QString commitSql() const = 0;
    virtual QString rollbackSql() const = 0;
    virtual QString savepointSql(const QString &name) const = 0;
    virtual QString releaseSavepointSql(const QString &name) const = 0;
    virtual QString rollbackToSavepointSql(const QString &name) const = 0;

    virtual QString quoteIdentifier(const QString &name) const = 0;

    // Name, columns and key of the table a result column came from (ColumnInfo::baseTable); an empty
    // name when the server does not know it.
    virtual TableInfo describeTable(Connection &connection, quint32 tableId) const = 0;
    // An INSERT of the columns with the given value references that returns the row as stored
    // (with the values the server filled in).
    virtual QString insertReturningSql(const QString &table, const QStringList &columns,
                                       const QStringList &values) const = 0;
    // A text value written as a literal of the server's SQL.
    virtual QString quoteText(const QString &text) const = 0;
};

} // namespace qv::data
