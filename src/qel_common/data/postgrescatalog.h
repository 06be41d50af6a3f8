#pragma once

#include "qel_common/data/servercatalog.h"

// The catalogue of PostgreSQL, read from pg_class, pg_attribute, pg_proc and pg_trigger. Schemas of the
// search path are left out of names. A stored procedure of the information space is a function that
// returns no value of its own (nothing, a row of output parameters or a set of rows) or a procedure; a
// function returns one value. An output parameter named return_value carries a procedure's return
// code and is its return value.
class PostgresCatalog : public ServerCatalog {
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

private:
    // The catalogue id of a table or view, of a function; 0 when none has the name.
    qint64 relationId(const QString &name) const;
    qint64 routineId(const QString &name) const;
};
