#pragma once

#include "platform/data/drivers/serverdialect.h"

#include <QString>

namespace qv::data {

class Connection;

// Temporary tables named "#name": tables that live in the session of one connection until they are
// dropped or the session ends. SQL Server knows them under that name; on PostgreSQL they are temporary
// tables whose name is the same text, quoted, in the session's own schema (pg_temp), so that a
// permanent table can never be meant. Statements that use such a table write its name as name() gives
// it; a procedure that receives the name as text finds it there in the same way.
class TemporaryTables {
public:
    explicit TemporaryTables(ServerKind kind);
    explicit TemporaryTables(const Connection &connection);

    // The table's name as a statement writes it. Raises DataError for a name that is not "#" followed
    // by letters, digits and "_#@$".
    QString name(const QString &hashName) const;
    // "create table #name(columns)" in the server's form; columns as written for the table.
    QString createSql(const QString &hashName, const QString &columns) const;
    QString dropSql(const QString &hashName) const;
    // Removes every row.
    QString clearSql(const QString &hashName) const;

private:
    ServerKind m_kind;
};

} // namespace qv::data
