#pragma once

#include "platform/data/drivers/serverdialect.h"

#include <QString>

// The connection string for a server of the kind: SQL Server through its provider (or through the
// remote data server when httpServer names one), PostgreSQL through its own provider. With integrated,
// user and password are left out and the operating-system login is used.
QString BuildServerConnectionString(qv::data::ServerKind kind, const QString &server, const QString &database,
                                    const QString &user, const QString &password, bool integrated,
                                    const QString &httpServer = QString());
