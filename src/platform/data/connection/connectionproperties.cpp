/*
 * Masks secret settings and builds a connection's display properties. A key is secret when,
 * trimmed and lowercased, it contains "password" or equals "pwd". The property list copies the
 * parsed settings in their order, then appends state and time-outs, and only while connected adds
 * database, user, version and transaction state.
 */
#include "platform/data/connection/connectionproperties.h"

#include "platform/data/connection/connection.h"
#include "platform/data/connection/connectionstring.h"

namespace qv::data {

namespace {

const QString &connectionPropertiesMask()
{
    static const QString mask = QStringLiteral("********");
    return mask;
}

QString connectionPropertiesFlag(bool on)
{
    return on ? QStringLiteral("True") : QStringLiteral("False");
}

} // namespace

bool isSecretConnectionKey(QStringView key)
{
    const QString k = key.trimmed().toString().toLower();
    return k.contains(QLatin1String("password")) || k == QLatin1String("pwd");
}

QString maskedConnectionString(const QString &connectionString)
{
    // Parsing may throw DataError for an unclosed quote. Rebuilding through setValue merges
    // settings whose keys differ only in case: "User=a;user=b" comes out as "User=b".
    ConnectionString cs = ConnectionString::parse(connectionString);
    ConnectionString masked;
    for (const auto &[key, value] : cs.items())
        masked.setValue(key, isSecretConnectionKey(key) ? connectionPropertiesMask() : value);
    return masked.toString();
}

QList<std::pair<QString, QString>> connectionProperties(const Connection &connection)
{
    QList<std::pair<QString, QString>> list;
    const ConnectionString cs = ConnectionString::parse(connection.connectionString());
    for (const auto &[key, value] : cs.items())
        list.append({key, isSecretConnectionKey(key) ? connectionPropertiesMask() : value});
    list.append({QStringLiteral("Connected"), connectionPropertiesFlag(connection.connected())});
    list.append({QStringLiteral("Connect Timeout"), QString::number(connection.connectionTimeout())});
    list.append({QStringLiteral("Command Timeout"), QString::number(connection.commandTimeout())});
    if (connection.connected()) {
        list.append({QStringLiteral("Current Catalog"), connection.defaultDatabase()});
        list.append({QStringLiteral("User Name"), connection.userName()});
        list.append({QStringLiteral("DBMS Version"), connection.serverVersion()});
        list.append({QStringLiteral("Transaction"), connectionPropertiesFlag(connection.inTransaction())});
    }
    return list;
}

} // namespace qv::data
