/*
 * Turns a "#name" into the name and the create, drop and clear statements of that temporary table
 * for the server kind. Every path passes the name through name()'s check first, so nothing else
 * reaches the statement text.
 */
#include "platform/data/drivers/temporarytables.h"

#include "platform/data/connection/connection.h"
#include "platform/data/connection/dataerror.h"

#include <QRegularExpression>
#include <QCoreApplication>

namespace qv::data {

TemporaryTables::TemporaryTables(ServerKind kind) : m_kind(kind) {}

TemporaryTables::TemporaryTables(const Connection &connection) : m_kind(connection.serverKind()) {}

QString TemporaryTables::name(const QString &hashName) const
{
    // "#tmp_1" passes, while "tmp", "#" alone and "#a b" are refused.
    static const QRegularExpression valid(QStringLiteral("^#[A-Za-z0-9_#@$]+$"));
    if (!valid.match(hashName).hasMatch())
        throw DataError(formatMessage(QCoreApplication::translate("temporarytables", "Недопустимое имя временной таблицы: %s"), {hashName}));
    if (m_kind == ServerKind::SqlServer)
        return hashName;
    // "#tmp" becomes pg_temp."#tmp". It is quoted because PostgreSQL does not take "#" in an
    // unquoted name, and schema-qualified so only the session's temporary table can match.
    return QStringLiteral("pg_temp.\"") + hashName + u'"';
}

QString TemporaryTables::createSql(const QString &hashName, const QString &columns) const
{
    if (m_kind == ServerKind::SqlServer)
        return QStringLiteral("create table ") + name(hashName) + u'(' + columns + u')';
    // The schema is implied by "temporary"; naming pg_temp here would be refused.
    name(hashName);
    return QStringLiteral("create temporary table \"") + hashName + QStringLiteral("\" (") + columns + u')';
}

QString TemporaryTables::dropSql(const QString &hashName) const
{
    return QStringLiteral("drop table ") + name(hashName);
}

QString TemporaryTables::clearSql(const QString &hashName) const
{
    return QStringLiteral("delete from ") + name(hashName);
}

} // namespace qv::data
