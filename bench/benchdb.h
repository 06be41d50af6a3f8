#pragma once

// The administrator's password of the private database cluster, for the benchmarks that log in as it
// (found as the test programs find it, tests/support/adminpassword.h). Without one the program stops
// with a message.

#include "adminpassword.h"

#include <cstdio>
#include <cstdlib>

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
