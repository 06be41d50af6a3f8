#pragma once

// The administrator's password of the private database cluster, for the benchmarks that log in as it:
// QV_DB_ADMIN_PASSWORD, else the first line of the file QV_DB_ADMIN_PASSWORD_FILE names, for example
//   QV_DB_ADMIN_PASSWORD_FILE=$(scripts/db admin-password-file) build/bench/data/bench_data
// Without either the program stops with a message.

#include <QFile>
#include <QString>

#include <cstdio>
#include <cstdlib>

inline QString benchAdminPassword()
{
    QString password = qEnvironmentVariable("QV_DB_ADMIN_PASSWORD");
    if (!password.isEmpty())
        return password;
    QFile file(qEnvironmentVariable("QV_DB_ADMIN_PASSWORD_FILE"));
    if (!file.fileName().isEmpty() && file.open(QIODevice::ReadOnly))
        password = QString::fromUtf8(file.readLine()).trimmed();
    if (password.isEmpty()) {
        std::fprintf(stderr, "The administrator's password of the database cluster is unknown: set QV_DB_ADMIN_PASSWORD,\n"
                             "or QV_DB_ADMIN_PASSWORD_FILE=$(scripts/db admin-password-file).\n");
        std::exit(2);
    }
    return password;
}
