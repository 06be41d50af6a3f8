#pragma once

#include "qel_common/data/servercatalog.h"

// The catalogue of Microsoft SQL Server, read from sys.objects, syscolumns, systypes, sysobjects and
// sys.parameters. Objects of the schema dbo are named without it. Output parameters are input/output
// ones and every procedure has its return value first, as the provider's parameter refresh lists them.
// Cancelling ends the session (KILL), which needs the right to end sessions.
class SqlServerCatalog : public ServerCatalog {
public:
    using ServerCatalog::ServerCatalog;

    QList<Object> tables() override;
    QList<Object> routines() override;
    QList<Column> columns(const QString &object) override;
    QStringList triggers(const QString &object) override;
    QList<Parameter> parameters(const QString &routine) override;
    QString quoteName(const QString &name) const override;
    qint64 sessionId() override;
    void cancelSession(qint64 sessionId) override;
};
