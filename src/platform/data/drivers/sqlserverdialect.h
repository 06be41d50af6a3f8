#pragma once

#include "platform/data/drivers/serverdialect.h"

namespace qv::data {

class Parameter;

// Microsoft SQL Server: a procedure call is sent as a T-SQL batch that runs "EXEC name args". Output
// parameters become batch variables passed with OUTPUT and selected by the parameter's name in one row
// after the call, together with the return code as the column return_value; that row is the last result
// of the batch. Names are quoted in [brackets], texts as N'...' literals.
class SqlServerDialect : public ServerDialect {
public:
    ServerKind kind() const override { return ServerKind::SqlServer; }
    SqlStatement procedureStatement(const ProcedureCall &call, const Parameters &params) const override;
    void readProcedureOutputs(const ProcedureCall &call, Parameters &params,
                              const std::vector<DriverResult> &results) const override;
    // A failed statement leaves a transaction of SQL Server open and usable.
    bool guardsStatementsInTransactions() const override { return false; }
    QString beginTransactionSql() const override;
    QString commitSql() const override;
    QString rollbackSql() const override;
    QString savepointSql(const QString &name) const override;
    // SQL Server has no release of a savepoint: the text is empty and must not be run.
    QString releaseSavepointSql(const QString &name) const override;
    QString rollbackToSavepointSql(const QString &name) const override;
    QString quoteIdentifier(const QString &name) const override;
    QString quoteText(const QString &text) const override;
    // The ODBC driver reports no table ids, so nothing is known here and the name stays empty.
    TableInfo describeTable(Connection &connection, quint32 tableId) const override;
    QString insertReturningSql(const QString &table, const QStringList &columns,
                               const QStringList &values) const override;

    // The T-SQL type a batch variable is declared with to carry the parameter's values both ways.
    static QString variableType(const Parameter &param);
    // The procedure's name written for EXEC: each dotted part bracketed unless it is a plain name; a
    // group number ";n" is kept.
    static QString procedureName(const QString &name);
};

} // namespace qv::data
