#pragma once

// The servers and databases that the connection editor offers in its drop-downs.

#include "platform/data/drivers/serverdialect.h"

#include <QStringList>

// Empties names and adds the SQL Servers known on this computer: the servers of the FreeTDS
// configuration ($FREETDSCONF, ~/.freetds.conf, /etc/freetds/freetds.conf), then the servers of the
// ODBC data sources for SQL Server (ListOleDbSqlServers). Files that cannot be read add nothing.
void ListSqlServers(QStringList &names);

// Empties names and adds the servers that the ODBC data sources for SQL Server (FreeTDS) reach, the
// user's sources first: "server" or "server,port", or the FreeTDS server name a source gives instead.
void ListOleDbSqlServers(QStringList &names);

// Empties names and adds the PostgreSQL servers named in the connection service files ($PGSERVICEFILE or
// ~/.pg_service.conf, then pg_service.conf in $PGSYSCONFDIR or /etc/postgresql-common), each as
// "host" or "host,port", as a configuration's Server is written.
void ListPostgresServers(QStringList &names);

// The list for a server kind.
void ListServers(qv::data::ServerKind kind, QStringList &names);

// The statement that lists the databases of a server of the kind: a column DATABASE_NAME, sorted by name.
QString ServerDatabasesStatement(qv::data::ServerKind kind);

// Empties names and adds the databases on the server that connectionString reaches: "sp_databases" on
// SQL Server, the catalogue on PostgreSQL (databases that accept connections, templates left out).
// Throws the connection's and the server's errors; names keeps what was read until then.
void ListServerDatabases(qv::data::ServerKind kind, const QString &connectionString, int connectTimeout,
                         int commandTimeout, QStringList &names);
