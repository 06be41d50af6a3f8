#include "qel_common/sqleditor/tsqlsession.h"

#include "platform/core/exception.h"
#include "platform/data/connection/connection.h"
#include "platform/data/connection/servererror.h"
#include "qel_common/data/servercatalog.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <system_error>

using namespace qv::data;

namespace {

// Runs the owner's events until stop() is true; tick about ten times a second.
void waitFor(const std::function<bool()> &stop, const QElapsedTimer &clock, const TSqlSession::Tick &tick)
{
    if (stop())
        return;
    QEventLoop loop;
    QTimer timer;
    timer.setInterval(20);
    qint64 lastTick = -1000;
    QObject::connect(&timer, &QTimer::timeout, &loop, [&] {
        if (stop()) {
            loop.quit();
            return;
        }
        if (tick && clock.elapsed() - lastTick >= 100) {
            lastTick = clock.elapsed();
            tick(lastTick);
        }
    });
    timer.start();
    loop.exec();
}

// Waits without running events until done() or the limit passes; true when done.
bool waitWithoutEvents(const std::function<bool()> &done, int limitMs)
{
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() >= limitMs)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

} // namespace

// What the worker shares with the session; it keeps it when the session gives up waiting for it.
struct TSqlSession::WorkerState {
    std::atomic<bool> done{false};
    std::exception_ptr error;
};

// What the thread of a cancel request shares with the session; error is written before done.
struct TSqlSession::CancelState {
    std::atomic<bool> done{false};
    QString error;
};

TSqlSession::TSqlSession(const QString &connectionString)
    : m_connectionString(connectionString), m_alive(std::make_shared<bool>(true))
{
    newConnection();
}

TSqlSession::~TSqlSession()
{
    *m_alive = false;
    if (m_worker.joinable()) {
        // Destroyed from an event handled while run() waits: the statement is stopped and the worker
        // finished before the connection goes. A server that does not answer the connection, or the
        // request to stop, may never let the worker go: it is then left to end by itself with the
        // connection it holds.
        bool ended = false;
        if (!m_opening) {
            cancel();
            const std::shared_ptr<WorkerState> state = m_workerState;
            ended = waitWithoutEvents([&state] { return state->done.load(); }, GiveUpAfterCancelMs);
        }
        if (ended)
            m_worker.join();
        else
            m_worker.detach();
    }
    leaveCancel();
}

void TSqlSession::newConnection()
{
    // The last holder of a connection may be a worker left behind: the connection, an object of the
    // owner's thread, is then deleted there.
    m_connection = std::shared_ptr<Connection>(new Connection, [](Connection *c) {
        if (QThread::currentThread() == c->thread())
            delete c;
        else
            c->deleteLater();
    });
    m_connection->setConnectionString(m_connectionString);
    m_sessionId = 0;
}

bool TSqlSession::isOpen() const
{
    return m_connection->connected();
}

QString TSqlSession::cancelError() const
{
    return m_cancel && m_cancel->done ? m_cancel->error : QString();
}

void TSqlSession::open(const Tick &tick)
{
    if (m_connection->connected())
        return;
    // The number by which the server knows the session, for cancelling its statements. Written by the
    // worker into a place of its own: a connection that is abandoned may still end after the session.
    const auto id = std::make_shared<std::atomic<qint64>>(0);
    // The session may be destroyed while the worker connects (execute() then raises Abandoned): the
    // flag is cleared only while it lives.
    const std::shared_ptr<bool> alive = m_alive;
    m_opening = true;
    try {
        execute(
            [id](Connection &c) {
                c.open();
                *id = ServerCatalog::create(c)->sessionId();
            },
            tick);
    } catch (...) {
        if (*alive)
            m_opening = false;
        throw;
    }
    m_opening = false;
    m_sessionId = *id;
}

void TSqlSession::run(const Job &job, const Tick &tick)
{
    open(tick);
    execute(job, tick);
}

bool TSqlSession::cancelOverdue() const
{
    return m_cancelRequested && m_cancelClock.isValid() && m_cancelClock.elapsed() >= GiveUpAfterCancelMs;
}

void TSqlSession::execute(const Job &job, const Tick &tick)
{
    if (m_running)
        throw qv::Exception(QCoreApplication::translate("tsqlsession", "Выполняется другая команда"));
    m_running = true;
    m_cancelRequested = false;
    m_cancelClock.invalidate();
    m_abandon = false;
    m_gaveUp = false;
    QElapsedTimer clock;
    clock.start();
    // What the worker touches is its own (the job is a copy, the state and the connection shared), so
    // that a worker left behind by an abandoned connection never reaches this session.
    const auto state = std::make_shared<WorkerState>();
    m_workerState = state;
    const std::shared_ptr<bool> alive = m_alive;
    m_worker = std::thread([state, job = Job(job), connection = m_connection] {
        try {
            job(*connection);
        } catch (...) {
            state->error = std::current_exception();
        }
        state->done = true;
    });
    waitFor([&] { return state->done || !*alive || m_abandon || cancelOverdue(); }, clock, tick);
    if (!*alive)
        throw Abandoned();
    if (!state->done) {
        // The user gave up a server that does not answer: the worker is left to end by itself with the
        // connection it holds, and the next job connects anew.
        m_worker.detach();
        leaveCancel();
        newConnection();
        m_running = false;
        m_gaveUp = true;
        throw qv::Exception(QCoreApplication::translate("tsqlsession", "Сервер не ответил: подключение прервано"));
    }
    m_worker.join();
    if (!finishCancel())
        throw Abandoned();
    m_running = false;
    if (!state->error)
        return;
    try {
        std::rethrow_exception(state->error);
    } catch (const ServerError &e) {
        if (e.errorCode() == ErrorCode::ConnectionFailed && m_connection->connected())
            m_connection->close();
        throw;
    }
}

void TSqlSession::cancel()
{
    if (!m_running || m_cancelRequested)
        return;
    if (m_opening) {
        // No statement to stop yet: the wait for the server is given up.
        m_cancelRequested = true;
        m_abandon = true;
        return;
    }
    if (m_sessionId == 0)
        return;
    m_cancelRequested = true;
    m_cancelClock.start();
    leaveCancel();
    const auto request = std::make_shared<CancelState>();
    m_cancel = request;
    try {
        m_cancelThread = std::thread([cs = m_connectionString, id = m_sessionId, request] {
            try {
                Connection c;
                c.setConnectionString(cs);
                c.open();
                ServerCatalog::create(c)->cancelSession(id);
            } catch (const qv::Exception &e) {
                request->error = e.message();
            } catch (const std::exception &e) {
                request->error = QString::fromLocal8Bit(e.what());
            }
            request->done = true;
        });
    } catch (const std::system_error &e) {
        request->error = QString::fromLocal8Bit(e.what());
        request->done = true;
    }
}

void TSqlSession::leaveCancel()
{
    if (!m_cancelThread.joinable())
        return;
    if (m_cancel && m_cancel->done)
        m_cancelThread.join();
    else
        m_cancelThread.detach();
}

bool TSqlSession::finishCancel()
{
    if (!m_cancelThread.joinable())
        return true;
    const std::shared_ptr<CancelState> request = m_cancel;
    const std::shared_ptr<bool> alive = m_alive;
    const qint64 left = std::max<qint64>(GiveUpAfterCancelMs - m_cancelClock.elapsed(), 0);
    QElapsedTimer clock;
    clock.start();
    waitFor([&] { return request->done || !*alive || clock.elapsed() >= left; }, clock, {});
    if (!*alive)
        return false;
    leaveCancel();
    return true;
}
