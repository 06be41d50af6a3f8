/*
 * Chooses the connection string's form. A remote HTTP server named by httpServer takes priority,
 * then SQL Server through BuildConnectionString; otherwise a PostgreSQL string is assembled with
 * qv::data::ConnectionString.
 */
#include "qel_common/connect/serverconnectionstring.h"

#include "platform/data/connection/connectionstring.h"
#include "qel_common/connect/tconnectinfo.h"
#include "qel_common/data/adoutils.h"

QString BuildServerConnectionString(qv::data::ServerKind kind, const QString &server, const QString &database,
                                    const QString &user, const QString &password, bool integrated,
                                    const QString &httpServer)
{
    // The remote check comes before kind, so a PostgreSQL configuration with a remote server also
    // gets the remote string.
    if (TConnectInfo::IsRemoteHttpServer(httpServer))
        return BuildRemoteConnectionString(server, database, user, password, integrated, httpServer);
    if (kind == qv::data::ServerKind::SqlServer)
        return BuildConnectionString(server, database, user, password, integrated);
    // PostgreSQL: the same parts under its own provider; values are quoted where they need it.
    qv::data::ConnectionString cs;
    cs.setValue(QStringLiteral("Provider"), QStringLiteral("PostgreSQL"));
    cs.setValue(QStringLiteral("Data Source"), server);
    // An empty database leaves Initial Catalog out entirely.
    if (!database.isEmpty())
        cs.setValue(QStringLiteral("Initial Catalog"), database);
    // With integrated, User ID and Password are omitted; otherwise both are set even when empty.
    if (!integrated) {
        cs.setValue(QStringLiteral("User ID"), user);
        cs.setValue(QStringLiteral("Password"), password);
    }
    return cs.toString();
}
