// A server that stops answering in the middle of a statement: the main window logs in through a TCP
// stand-in that freezes once the statement has gone through (no byte passes any more, and a new
// connection, such as the one a cancel request opens, is taken and never answered). The command
// time-out and the console's cancel button both end the wait within seconds.

#include "shellfixture.h"

#include "platform/data/connection/command.h"
#include "platform/data/connection/servererror.h"
#include "qel_common/codeeditor/languages/tqelsqlsynedit.h"
#include "qel_common/sqleditor/tfmresultset.h"
#include "qel_common/sqleditor/tqelsqleditor.h"
#include "qel_common/sqleditor/tresultdataset.h"
#include "platform/data/datasets/field.h"
#include "shell/main/tprogram.h"

#include "freezingproxy.h"
#include "qvtest.h"
#include "watchdog.h"
#include "windowclick.h"

#include <QDialog>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

#include <chrono>
#include <cstdio>

namespace {

using Clock = std::chrono::steady_clock;

// The text that makes the stand-in freeze once a statement holding it has gone through.
const QByteArray FreezeMarker = "freeze_point";

qint64 msSince(Clock::time_point from)
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - from).count();
}

// Ends the server sessions that still run the frozen statements (their client is gone with the stand-in).
void endFrozenStatements()
{
    AdminExec(QStringLiteral("select pg_terminate_backend(pid) from pg_stat_activity where query like '%") +
              QString::fromLatin1(FreezeMarker) + QStringLiteral("%' and pid <> pg_backend_pid()"));
}

class SilentServerTest : public ShellTest {
protected:
    void TearDown() override
    {
        ShellTest::TearDown();
        endFrozenStatements();
    }
};

} // namespace

TEST_F(SilentServerTest, AStatementOnTheMainConnectionEndsAfterItsTimeOutAndTheConnectionCountsAsLost)
{
    qvtest::Watchdog watchdog(60);
    qvtest::FreezingProxy proxy(qvtest::database().port, FreezeMarker);
    ASSERT_NE(proxy.port(), 0);
    StoreTestConfig(QStringLiteral("Тестовая база"), proxy.port());
    login();
    ASSERT_TRUE(form->MainConn->connected());
    form->MainConn->setCommandTimeout(2);

    qv::data::Command slow;
    slow.setConnection(form->MainConn);
    slow.setCommandText(QStringLiteral("select pg_sleep(30) as ") + QString::fromLatin1(FreezeMarker));
    boxes.answer({mrNo});
    try {
        slow.executeNoRecords();
        ADD_FAILURE() << "the statement ended";
    } catch (const qv::data::ServerError &e) {
        EXPECT_EQ(e.errorCode(), qv::data::ErrorCode::ConnectionFailed) << e.message().toStdString();
    }
    ASSERT_TRUE(proxy.frozen());
    const qint64 took = msSince(proxy.frozenAt());
    std::printf("From the freeze to control returning: %lld ms\n", static_cast<long long>(took));
    RecordProperty("FreezeToControlMs", static_cast<int>(took));
    // The time-out (2 s) and the time the cancel request has to reach the server (3 s).
    EXPECT_LT(took, 8000);
    EXPECT_GE(proxy.heldConnections(), 1) << "the cancel request found the server silent too";

    EXPECT_FALSE(form->MainConn->connected());
    flush();
    ASSERT_FALSE(boxes.texts.isEmpty());
    EXPECT_EQ(boxes.texts.last(), QStringLiteral("Соединение с сервером базы данных потеряно. Подключиться снова?"));
}

TEST_F(SilentServerTest, TheConsolesCancelButtonEndsAStatementTheServerNeverAnswersAndTheNextRunConnectsAnew)
{
    qvtest::Watchdog watchdog(90);
    qvtest::FreezingProxy proxy(qvtest::database().port, FreezeMarker);
    ASSERT_NE(proxy.port(), 0);
    StoreTestConfig(QStringLiteral("Тестовая база"), proxy.port());
    JoinProgramParts(*form);
    login();
    ASSERT_TRUE(form->MainConn->connected());

    bool clicked = false;
    qint64 took = -1;
    QStringList log;
    QString next;
    inConsole([&](QDialog &console, TQELSQLEditor &sql) {
        auto *run = qobject_cast<QToolButton *>(sql.tbExec->widgetForAction(sql.aExec));
        ASSERT_NE(run, nullptr);
        sql.edSQL->Editor->setFocus();
        QTest::keyClicks(sql.edSQL->Editor, QStringLiteral("select pg_sleep(30) as ") + QString::fromLatin1(FreezeMarker));
        // The click comes once the statement has gone through and the server fell silent.
        QTimer click;
        click.setInterval(20);
        QObject::connect(&click, &QTimer::timeout, [&] {
            if (!proxy.frozen())
                return;
            click.stop();
            clicked = sql.Running();
            qvtest::clickThroughWindow(sql.tbExec->widgetForAction(sql.aCancelRun));
        });
        click.start();
        QTest::mouseClick(run, Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!sql.Running(), 60000);
        took = msSince(proxy.frozenAt());
        log = sql.MessageLines();
        qvtest::saveScreenshot(&console, QStringLiteral("sqlconsole-silent-server-given-up"));

        // The server answers new connections again: the next statement runs on a connection of its own.
        proxy.passNewConnections();
        sql.edSQL->Editor->setFocus();
        QTest::keyClick(sql.edSQL->Editor, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(sql.edSQL->Editor, QStringLiteral("select 42 as x"));
        QTest::mouseClick(run, Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!sql.Running(), 30000);
        TfmResultSet *page = sql.ResultPage(0);
        next = page != nullptr && page->DataSet->active() ? page->DataSet->fieldByName(u"x")->asString() : QString();
        if (next.isEmpty())
            log += sql.MessageLines();
    });

    EXPECT_TRUE(clicked);
    std::printf("From the freeze to control returning: %lld ms\n", static_cast<long long>(took));
    RecordProperty("FreezeToControlMs", static_cast<int>(took));
    EXPECT_GE(took, 0);
    // The time the session gives a cancelled statement (5 s).
    EXPECT_LT(took, 9000);
    EXPECT_GE(proxy.heldConnections(), 1) << "the cancel request found the server silent too";
    const QString text = log.join(u'\n');
    EXPECT_TRUE(log.contains(QStringLiteral("Сервер не ответил: подключение прервано"))) << text.toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("Выполнение прервано пользователем"))) << text.toStdString();
    EXPECT_EQ(next, QStringLiteral("42")) << text.toStdString();
}
