// Asynchronous runs through the ODBC driver (PostgreSQL's psqlODBC): the connection is busy while the
// statement runs, and a cancel reaches the server through SQLCancel.

#include "qvtest.h"

#include "platform/data/drivers/asyncrun.h"
#include "platform/data/connection/command.h"
#include "platform/data/connection/connection.h"
#include "platform/data/connection/dataerror.h"
#include "platform/data/connection/servererror.h"
#include "platform/odbc/odbcdriver.h"

#include <QElapsedTimer>
#include <QThread>

#include <gtest/gtest.h>

using namespace qv::data;

namespace {

const bool odbcAsyncRegistered = (qv::odbc::OdbcDriver::registerWithDataLayer(), true);

std::unique_ptr<Connection> connectOdbcForAsync()
{
    auto c = std::make_unique<Connection>();
    c->setConnectionString(qvtest::database().connectionString() + QStringLiteral(";ODBC Driver=PostgreSQL Unicode"));
    c->open();
    return c;
}

int odbcScalar(Connection &c, const QString &sql)
{
    Command cmd;
    cmd.setConnection(&c);
    cmd.setCommandText(sql);
    return cmd.open().valueAt(0, 0).toInt();
}

} // namespace

TEST(OdbcAsync, RunsBusyAndFinishesWithItsRows)
{
    ASSERT_TRUE(odbcAsyncRegistered);
    auto conn = connectOdbcForAsync();
    Command cmd;
    cmd.setConnection(conn.get());
    cmd.setCommandText(QStringLiteral("select pg_sleep(0.4), 42 as n"));
    auto run = cmd.startExecute();
    EXPECT_TRUE(run->executing());
    EXPECT_TRUE(conn->busy());
    EXPECT_THROW(odbcScalar(*conn, QStringLiteral("select 1")), DataError);
    while (run->executing())
        QThread::msleep(10);
    EXPECT_EQ(run->state(), AsyncState::Open);
    const auto sets = run->finish();
    ASSERT_EQ(sets.size(), 1u);
    EXPECT_EQ(sets.front().valueAt(0, 1).toInt(), 42);
    EXPECT_FALSE(conn->busy());
}

TEST(OdbcAsync, ACancelStopsTheStatementAndTheConnectionGoesOn)
{
    auto conn = connectOdbcForAsync();
    Command cmd;
    cmd.setConnection(conn.get());
    cmd.setCommandTimeout(0);
    cmd.setCommandText(QStringLiteral("select pg_sleep(30)"));
    QElapsedTimer clock;
    clock.start();
    auto run = cmd.startExecute();
    QThread::msleep(300);
    ASSERT_TRUE(run->executing());
    EXPECT_TRUE(run->cancel());
    while (run->executing())
        QThread::msleep(10);
    EXPECT_THROW(run->finish(), ServerError);
    EXPECT_LT(clock.elapsed(), 5000);
    EXPECT_FALSE(conn->busy());
    EXPECT_FALSE(conn->inTransaction());
    EXPECT_EQ(odbcScalar(*conn, QStringLiteral("select 3")), 3);
}
