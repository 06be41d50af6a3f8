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

} // namespace

TSqlSession::TSqlSession(const QString &connectionString)
    : m_connectionString(connectionString), m_alive(std::make_shared<bool>(true)),
      m_cancelError(std::make_shared<QString>())
{
    newConnection();
}

TSqlSession::~TSqlSession()
{
    *m_alive = false;
    if (m_worker.joinable()) {
        if (m_opening) {
            // A server that does not answer the connection may never let the worker go: it is left to
            // end by itself with the connection it holds.
            m_worker.detach();
        } else {
            // Destroyed from an event handled while run() waits: the statement is stopped and the worker
            // finished before the connection goes.
            cancel();
            m_worker.join();
        }
    }
    if (m_cancelThread.joinable())
        m_cancelThread.join();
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
    return m_cancelDone ? *m_cancelError : QString();
}

void TSqlSession::open(const Tick &tick)
{
    if (m_connection->connected())
        return;
    // The number by which the server knows the session, for cancelling its statements. Written by the
    // worker into a place of its own: a connection that is abandoned may still end after the session.
    const auto id = std::make_shared<std::atomic<qint64>>(0);
    m_opening = true;
    struct Opening {
        bool &flag;
        ~Opening() { flag = false; }
    } opening{m_opening};
    execute(
        [id](Connection &c) {
            c.open();
            *id = ServerCatalog::create(c)->sessionId();
        },
        tick);
    m_sessionId = *id;
}

void TSqlSession::run(const Job &job, const Tick &tick)
{
    open(tick);
    execute(job, tick);
}

void TSqlSession::execute(const Job &job, const Tick &tick)
{
    if (m_running)
        throw qv::Exception(QCoreApplication::translate("tsqlsession", "Выполняется другая команда"));
    m_running = true;
    m_cancelRequested = false;
    m_abandon = false;
    QElapsedTimer clock;
    clock.start();
    // What the worker touches is its own (the job is a copy, the state and the connection shared), so
    // that a worker left behind by an abandoned connection never reaches this session.
    struct WorkerState {
        std::atomic<bool> done{false};
        std::exception_ptr error;
    };
    const auto state = std::make_shared<WorkerState>();
    const std::shared_ptr<bool> alive = m_alive;
    m_worker = std::thread([state, job = Job(job), connection = m_connection] {
        try {
            job(*connection);
        } catch (...) {
            state->error = std::current_exception();
        }
        state->done = true;
    });
    waitFor([&] { return state->done || !*alive || m_abandon; }, clock, tick);
    if (!*alive)
        throw Abandoned();
    if (!state->done && m_abandon) {
        // The user gave up a server that does not answer: the worker is left to end by itself with the
        // connection it holds, and the next job connects anew.
        m_worker.detach();
        newConnection();
        m_running = false;
        throw qv::Exception(QCoreApplication::translate("tsqlsession", "Сервер не ответил: подключение прервано"));
    }
    m_worker.join();
    finishCancel();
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
    if (m_cancelThread.joinable())
        m_cancelThread.join();
    m_cancelDone = false;
    m_cancelError = std::make_shared<QString>();
    m_cancelThread = std::thread([cs = m_connectionString, id = m_sessionId, error = m_cancelError, this] {
        try {
            Connection c;
            c.setConnectionString(cs);
            c.open();
            ServerCatalog::create(c)->cancelSession(id);
        } catch (const qv::Exception &e) {
            *error = e.message();
        } catch (const std::exception &e) {
            *error = QString::fromLocal8Bit(e.what());
        }
        m_cancelDone = true;
    });
}

void TSqlSession::finishCancel()
{
    if (!m_cancelThread.joinable())
        return;
    QElapsedTimer clock;
    clock.start();
    waitFor([this] { return m_cancelDone.load(); }, clock, {});
    m_cancelThread.join();
}
