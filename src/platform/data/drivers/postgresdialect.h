#pragma once

#include "platform/data/drivers/serverdialect.h"

namespace qv::data {

// PostgreSQL: a stored procedure is a function of the same name, called as
// "SELECT * FROM name(args)" with positional or "name => value" arguments. Its OUTPUT parameters (in/out
// parameters of the function) come back as columns of its result row named like the parameter, the
// return code as the column return_value. Values go untyped so that the server fits them to the
// function's parameters.
class PostgresDialect : public ServerDialect {
public:
    ServerKind kind() const override { return ServerKind::PostgreSQL; }
    SqlStatement procedureStatement(const ProcedureCall &call, const Parameters &params) const override;
    void readProcedureOutputs(const ProcedureCall &call, Parameters &params,
                              const std::vector<DriverResult> &results) const override;
    bool guardsStatementsInTransactions() const override { return true; }
    QString beginTransactionSql() const override;
    QString commitSql() const override;
    QString rollbackSql() const override;
    QString savepointSql(const QString &name) const override;
    QString releaseSavepointSql(const QString &name) const override;
    QString rollbackToSavepointSql(const QString &name) const override;
    QString quoteIdentifier(const QString &name) const override;
    QString quoteText(const QString &text) const override;
    TableInfo describeTable(Connection &connection, quint32 tableId) const override;
    QString insertReturningSql(const QString &table, const QStringList &columns,
                               const QStringList &values) const override;

    // The function name for a procedure name: brackets and quotes gone, the group number ";n" and the
    // schema "dbo." dropped, other schemas kept.
    static QString functionName(const QString &procedureName);
};

} // namespace qv::data
