#pragma once

// A connection of the program ended on the server, as a lost network ends it, and the login that the
// program then shows to connect again answered as the user answers it. Header only, for the test programs
// that link the login form (qel_common) and the shell's demo login (demologin.h in their include path).

#include "platform/data/connection/connection.h"
#include "qel_common/connect/tfmsqllogin.h"

#include "demologin.h"
#include "qvtest.h"

#include <QLineEdit>
#include <QTest>
#include <QVariant>

#include <gtest/gtest.h>

namespace qvtest {

// The first value of the first row that text gives (DemoValue), read through a connection of the
// database's administrator of its own, apart from the program's.
inline QVariant adminValue(const QString &text, const QVariantList &values = {})
{
    qv::data::Connection connection;
    connection.setConnectionString(database().connectionString());
    connection.open();
    return DemoValue(connection, text, values);
}

// Ends the server process of a connection (its pg_backend_pid) and waits, up to a second, until the server
// lists it no more. Returns whether the server ended it.
inline bool endConnection(int pid)
{
    const bool ended = adminValue(QStringLiteral("select pg_terminate_backend(:p)"), {pid}).toBool();
    for (int i = 0;
         i < 50 &&
         adminValue(QStringLiteral("select count(*) from pg_stat_activity where pid = :p"), {pid}).toInt() > 0;
         ++i)
        QTest::qWait(20);
    return ended;
}

// Answers the login form that shows next (within timeoutMs), as the program shows it to connect again,
// with the database's administrator and "OK".
inline void logInAgainWhenAsked(int timeoutMs = 20000)
{
    whenModalShown(
        [](QWidget *modal) {
            auto *login = qobject_cast<TfmSQLLogin *>(modal);
            ASSERT_NE(login, nullptr) << modal->metaObject()->className();
            login->edUser->setText(database().user);
            login->edPassword->setText(database().password);
            clickButton(login, QStringLiteral("OK"));
        },
        timeoutMs);
}

} // namespace qvtest
