/*
 * Keeps the connection that every catalogue uses, picks the implementation by server kind, and
 * runs bound read queries for the subclasses.
 */
#include "qel_common/data/servercatalog.h"

#include "platform/data/connection/connection.h"
#include "platform/data/datasets/query.h"
#include "qel_common/data/adoutils.h"
#include "qel_common/data/postgrescatalog.h"
#include "qel_common/data/sqlservercatalog.h"

using namespace qv::data;

ServerCatalog::ServerCatalog(Connection &connection) : m_connection(connection) {}

ServerCatalog::~ServerCatalog() = default;

std::unique_ptr<ServerCatalog> ServerCatalog::create(Connection &connection)
{
    // The connection is opened first and then asked its kind; every kind but SQL Server gets the
    // PostgreSQL catalogue.
    connection.ensureOpen();
    if (connection.serverKind() == ServerKind::SqlServer)
        return std::make_unique<SqlServerCatalog>(connection);
    return std::make_unique<PostgresCatalog>(connection);
}

Recordset ServerCatalog::open(const QString &sql, const QStringList &names, const QList<QVariant> &values) const
{
    auto q = CreateHelperQuery(&m_connection, true);
    q->setParamCheck(true);
    q->setSqlText(sql);
    // Names and values are paired by index, so values must hold at least as many entries as names.
    for (qsizetype i = 0; i < names.size(); ++i)
        q->parameters().paramByName(names.at(i))->setValue(values.at(i));
    q->open();
    return q->recordset();
}
