#pragma once

// The administrator's password of the private database cluster, for the benchmarks that log in as it
// (found as the test programs find it, tests/support/adminpassword.h). Without one the program stops
// with a message.

#include "adminpassword.h"
#include "platform/data/connection/command.h"
#include "platform/data/connection/connection.h"

#include <cstdio>
#include <cstdlib>
#include <memory>

inline QString benchAdminPassword()
{
    QString password;
    QString problem;
    if (!qvtest::adminPassword(QStringLiteral(QVTEST_SOURCE_DIR), &password, &problem)) {
        std::fprintf(stderr, "The administrator's password of the database cluster is unknown: %s\n"
                             "Set QV_DB_ADMIN_PASSWORD or QV_DB_ADMIN_PASSWORD_FILE=$(scripts/db admin-password-file).\n",
                     qPrintable(problem));
        std::exit(2);
    }
    return password;
}

// An environment variable, or the fallback when it is not set or empty.
inline QString benchEnv(const char *name, const QString &fallback)
{
    const QString v = qEnvironmentVariable(name);
    return v.isEmpty() ? fallback : v;
}

// The client's connection string to a database of the private cluster as its administrator (QV_DB_PORT,
// QV_DB_ADMIN).
inline QString benchConnectionString(const QString &database)
{
    return QStringLiteral("Provider=PostgreSQL;Data Source=127.0.0.1,%1;Initial Catalog=%2;User ID=%3;Password=%4")
        .arg(benchEnv("QV_DB_PORT", QStringLiteral("55432")), database,
             benchEnv("QV_DB_ADMIN", QStringLiteral("qv_admin")), benchAdminPassword());
}

// Makes the scratch database from the template (QV_DB_TEMPLATE, default qv_template): admin is left
// connected to "postgres", to drop it at the end, and connection to the new database.
inline void benchCreateScratchDatabase(const QString &database, std::unique_ptr<qv::data::Connection> &admin,
                                       std::unique_ptr<qv::data::Connection> &connection)
{
    admin = std::make_unique<qv::data::Connection>();
    admin->setConnectionString(benchConnectionString(QStringLiteral("postgres")));
    admin->open();
    admin->execute(QStringLiteral("create database %1 template %2")
                       .arg(database, benchEnv("QV_DB_TEMPLATE", QStringLiteral("qv_template"))));
    connection = std::make_unique<qv::data::Connection>();
    connection->setConnectionString(benchConnectionString(database));
    connection->open();
}

// The first value of the first row of a statement on the connection (set-up statements may run long).
inline QVariant benchScalar(qv::data::Connection &connection, const QString &sql)
{
    qv::data::Command cmd;
    cmd.setConnection(&connection);
    cmd.setCommandText(sql);
    cmd.setCommandTimeout(600);
    return cmd.open().valueAt(0, 0);
}
