#pragma once

#include "platform/data/drivers/serverdialect.h"

#include <QString>

#include <memory>

// One connection configuration: the server and its kind, the initial database, the time-outs, the
// login (Windows authentication, or a user name and password) and the remote data server. The
// configuration's display name is not kept here: it is the text of the list line that holds it.
class TConnectInfo {
public:
    // A configuration as the editor creates it: empty server, both time-outs 300, Windows
    // authentication, no password saving, empty database, a direct connection, never used.
    static std::unique_ptr<TConnectInfo> CreateNew();

    int Index = 0;            // N of the key "Config" + N it was read from; 0 when made in the editor
    QString Server;
    int ConnectTimeout = 30;  // seconds
    int CommandTimeout = 30;  // seconds, for every command on the connection
    bool UseNT = true;        // Windows (operating-system) authentication instead of User and Password
    QString User;
    QString Password;         // plain in memory
    bool SavePassword = false;
    QString Database;         // empty: the login's default database
    int Quantity = 0;         // successful logins with this configuration
    QString HttpServer = QStringLiteral("http://");  // empty or "http://": a direct connection
    // Picks the provider and the form of the connection string. Stored settings without it are
    // SQL Server configurations.
    qv::data::ServerKind ServerKind = qv::data::ServerKind::SqlServer;

    // True when HttpServer names a remote data server (neither empty nor "http://").
    bool IsRemote() const { return IsRemoteHttpServer(HttpServer); }
    static bool IsRemoteHttpServer(const QString &httpServer);
};
