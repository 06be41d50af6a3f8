// Asynchronous runs on the caller's connection: the start returns at once, the connection is busy
// until the run is finished, a cancel stops the statement on the server, and the run's messages and
// events arrive on the caller's thread.

#include "freezingproxy.h"
#include "qvtest.h"
#include "watchdog.h"

#include "platform/core/variant.h"
#include "platform/data/drivers/asyncrun.h"
#include "platform/data/connection/command.h"
#include "platform/data/connection/connection.h"
#include "platform/data/connection/dataerror.h"
#include "platform/data/connection/parameter.h"
#include "platform/data/drivers/procedureparameters.h"
#include "platform/data/connection/servererror.h"

#include <QElapsedTimer>
#include <QObject>
#include <QThread>

#include <gtest/gtest.h>

#include <limits>

using namespace qv::data;

namespace {

class AsyncRunTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        conn = std::make_unique<Connection>();
        conn->setConnectionString(qvtest::database().connectionString());
        conn->open();
    }

    QVariant scalar(const QString &sql)
    {
        Command cmd;
        cmd.setConnection(conn.get());
        cmd.setCommandText(sql);
        Recordset rs = cmd.open();
        return rs.count() > 0 ? rs.valueAt(0, 0) : QVariant();
    }

    // Polls the run as the report engines do, and returns how many polls it took.
    static int waitFor(AsyncCommand &run)
    {
        int polls = 0;
        while (run.executing()) {
            ++polls;
            QThread::msleep(10);
        }
        return polls;
    }

    // A statement that would run for half a minute, started.
    std::unique_ptr<AsyncCommand> startLongSleep(Command &cmd)
    {
        cmd.setConnection(conn.get());
        cmd.setCommandTimeout(0);
        cmd.setCommandText(QStringLiteral("select pg_sleep(30)"));
        return cmd.startExecute();
    }

    std::unique_ptr<Connection> conn;
};

} // namespace

TEST_F(AsyncRunTest, StartsAtOnceKeepsTheConnectionBusyAndDeliversRowsMessagesAndEvents)
{
    const Qt::HANDLE mainThread = QThread::currentThreadId();
    QList<Qt::HANDLE> eventThreads;
    QStringList notices;
    int completed = 0;
    conn->OnInfoMessage = [&](Connection *, const ServerMessage &m) {
        notices << m.text;
        eventThreads << QThread::currentThreadId();
    };
    conn->OnExecuteComplete = [&](Connection *, const Connection::ExecuteInfo &, const ServerError *e) {
        completed += e ? 0 : 1;
        eventThreads << QThread::currentThreadId();
    };

    Command cmd;
    cmd.setConnection(conn.get());
    cmd.setCommandText(QStringLiteral("do $$ begin perform pg_sleep(0.5); raise notice 'готово'; end $$; "
                                      "select :N + 1 as n"));
    cmd.parameters().paramByName(u"N")->setValue(41);
    QElapsedTimer clock;
    clock.start();
    auto run = cmd.startExecute();
    EXPECT_LT(clock.elapsed(), 300) << "the start waited for the statement";
    EXPECT_EQ(run->state(), AsyncState::Executing);
    EXPECT_TRUE(conn->busy());

    // Any other statement on the busy connection is refused instead of interleaving on the wire.
    try {
        scalar(QStringLiteral("select 1"));
        FAIL() << "a statement ran on the busy connection";
    } catch (const ServerError &) {
        FAIL() << "the second statement reached the server";
    } catch (const DataError &e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("уже выполняется"))) << e.message().toStdString();
    }
    EXPECT_THROW(cmd.startExecute(), DataError);

    EXPECT_GT(waitFor(*run), 10);
    EXPECT_EQ(run->state(), AsyncState::Open);
    const auto sets = run->finish();
    EXPECT_FALSE(conn->busy());
    ASSERT_EQ(sets.size(), 1u);
    EXPECT_EQ(sets.front().valueAt(0, 0).toInt(), 42);
    EXPECT_EQ(notices, QStringList{QStringLiteral("готово")});
    EXPECT_EQ(completed, 2);
    for (Qt::HANDLE t : eventThreads)
        EXPECT_EQ(t, mainThread) << "an event ran on the worker";
    EXPECT_EQ(scalar(QStringLiteral("select 7")).toInt(), 7);
}

TEST_F(AsyncRunTest, ACancelStopsTheStatementAndLeavesTheConnectionIdleAndUsable)
{
    struct Case {
        const char *name;
        bool inTransaction;
    };
    for (const Case &c : {Case{"outside a transaction", false}, Case{"inside a transaction", true}}) {
        SCOPED_TRACE(c.name);
        if (c.inTransaction)
            conn->beginTrans();
        Command cmd;
        QElapsedTimer clock;
        clock.start();
        auto run = startLongSleep(cmd);
        QThread::msleep(200);
        ASSERT_TRUE(run->executing());
        // Answered without asking the driver, which the running statement holds.
        EXPECT_EQ(conn->inTransaction(), c.inTransaction);
        EXPECT_TRUE(run->cancel());
        EXPECT_TRUE(run->cancelRequested());
        waitFor(*run);
        try {
            run->finish();
            FAIL() << "a cancelled statement finished";
        } catch (const ServerError &e) {
            EXPECT_EQ(e.sqlState(), QStringLiteral("57014"));
        }
        EXPECT_LT(clock.elapsed(), 5000);
        EXPECT_FALSE(conn->busy());
        EXPECT_TRUE(conn->connected());
        // Inside a transaction the statement's savepoint took the failure: the transaction goes on.
        EXPECT_EQ(conn->inTransaction(), c.inTransaction);
        EXPECT_EQ(scalar(QStringLiteral("select 5")).toInt(), 5);
        if (c.inTransaction)
            conn->rollbackTrans();
    }
}

TEST_F(AsyncRunTest, AFailingScriptLeavesItsOwnTransactionOpenForTheCallerToRollBack)
{
    conn->execute(QStringLiteral("create table async_t (n integer); insert into async_t values (1)"));
    Command cmd;
    cmd.setConnection(conn.get());
    cmd.setCommandText(QStringLiteral("BEGIN; UPDATE async_t SET n = 2; SELECT 1/0"));
    auto run = cmd.startExecute();
    waitFor(*run);
    EXPECT_EQ(run->state(), AsyncState::Closed);
    EXPECT_THROW(run->finish(), ServerError);
    EXPECT_FALSE(conn->busy());
    EXPECT_TRUE(conn->inTransaction());
    conn->rollbackTrans();
    EXPECT_FALSE(conn->inTransaction());
    EXPECT_EQ(scalar(QStringLiteral("select n from async_t")).toInt(), 1);
}

TEST_F(AsyncRunTest, AStoredProcedureRunsAsynchronouslyWithItsOutputsReadBack)
{
    conn->execute(QStringLiteral(
        "create function st_async_double(n integer, note text, label varchar, short_label varchar(5),"
        " inout result integer default null, out return_value integer) language plpgsql as $$"
        " begin perform pg_sleep(0.2); result := n * 2; return_value := 3; end $$"));
    Command cmd;
    cmd.setConnection(conn.get());
    cmd.setCommandType(CommandType::StoredProc);
    cmd.setCommandText(QStringLiteral("st_async_double"));
    ProcedureParameters::refresh(cmd);
    ASSERT_EQ(cmd.parameters().count(), 6);
    // Texts without a length limit are reported as the longest text.
    EXPECT_EQ(cmd.parameters().at(2)->size(), std::numeric_limits<int>::max());
    EXPECT_EQ(cmd.parameters().at(3)->size(), std::numeric_limits<int>::max());
    EXPECT_EQ(cmd.parameters().at(1)->dataType(), FieldType::Integer);
    EXPECT_EQ(cmd.parameters().at(1)->size(), 0);
    cmd.parameters().at(1)->setValue(21);
    auto run = cmd.startExecute();
    EXPECT_TRUE(run->executing());
    waitFor(*run);
    run->finish();
    EXPECT_EQ(cmd.parameters().paramByName(u"@result")->value().toInt(), 42);
    EXPECT_EQ(cmd.parameters().at(0)->value().toInt(), 3);
}

TEST_F(AsyncRunTest, ARunDestroyedUnfinishedIsCancelledAndWaitedFor)
{
    QElapsedTimer clock;
    clock.start();
    {
        Command cmd;
        auto run = startLongSleep(cmd);
        QThread::msleep(100);
    }
    EXPECT_LT(clock.elapsed(), 5000);
    EXPECT_FALSE(conn->busy());
    EXPECT_EQ(scalar(QStringLiteral("select 9")).toInt(), 9);

    // Closing the connection gives up a run that still goes on.
    Command cmd;
    auto run = startLongSleep(cmd);
    QThread::msleep(100);
    conn->close();
    EXPECT_FALSE(run->executing());
    EXPECT_FALSE(conn->busy());
    EXPECT_THROW(run->finish(), ServerError);
}

// The server stops answering while the statement runs, and the cancel request that a new connection carries
// gets no answer either: the cancel returns at once, and the run ends within seconds with the connection
// given up as lost.
TEST_F(AsyncRunTest, ACancelThatTheServerNeverAnswersEndsTheRunWithTheConnectionLost)
{
    qvtest::Watchdog watchdog(60);
    const QByteArray marker = "async_freeze_point";
    qvtest::FreezingProxy proxy(qvtest::database().port, marker);
    ASSERT_NE(proxy.port(), 0);
    qvtest::DatabaseInfo through = qvtest::database();
    through.port = proxy.port();
    auto silent = std::make_unique<Connection>();
    silent->setConnectionString(through.connectionString());
    silent->open();
    bool lost = false;
    QObject::connect(silent.get(), &Connection::connectionLost, [&lost] { lost = true; });

    Command cmd;
    cmd.setConnection(silent.get());
    cmd.setCommandTimeout(0);
    cmd.setCommandText(QStringLiteral("select pg_sleep(20) as ") + QString::fromLatin1(marker));
    auto run = cmd.startExecute();
    for (int i = 0; i < 1000 && !proxy.frozen(); ++i)
        QThread::msleep(10);
    ASSERT_TRUE(proxy.frozen());
    QElapsedTimer clock;
    clock.start();
    EXPECT_TRUE(run->cancel());
    EXPECT_LT(clock.elapsed(), 1000) << "the cancel waited for the server";
    waitFor(*run);
    try {
        run->finish();
        ADD_FAILURE() << "the statement ended";
    } catch (const ServerError &e) {
        EXPECT_EQ(e.errorCode(), ErrorCode::ConnectionFailed) << e.message().toStdString();
    }
    const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(qvtest::FreezingProxy::Clock::now() - proxy.frozenAt());
    // The time the cancel request has to reach the server (3 s).
    EXPECT_LT(took.count(), 7000);
    EXPECT_GE(proxy.heldConnections(), 1) << "the cancel request found the server silent too";
    EXPECT_FALSE(silent->connected());
    EXPECT_TRUE(lost);
    // The server session of the frozen statement is ended here: its client is gone with the stand-in.
    conn->execute(QStringLiteral("select pg_terminate_backend(pid) from pg_stat_activity where query like '%") +
                  QString::fromLatin1(marker) + QStringLiteral("%' and pid <> pg_backend_pid()"));
}
