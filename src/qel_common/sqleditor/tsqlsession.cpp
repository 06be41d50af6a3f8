#include "qel_common/sqleditor/tsqlsession.h"

#include "platform/core/exception.h"
#include "platform/data/connection/connection.h"
#include "platform/data/connection/servererror.h"
#include "qel_common/data/servercatalog.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <QCoreApplication>

using namespace qv::data;

namespace {

// Runs the owner's events until done is set; tick about ten times a second.
void waitFor(const std::atomic<bool> &done, const QElapsedTimer &clock, const TSqlSession::Tick &tick)
{
    if (done)
        return;
    QEventLoop loop;
    QTimer timer;
    timer.setInterval(20);
    qint64 lastTick = -1000;
    QObject::connect(&timer, &QTimer::timeout, &loop, [&] {
        if (done) {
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
    : m_connectionString(connectionString), m_connection(std::make_unique<Connection>()),
      m_alive(std::make_shared<bool>(true)), m_cancelError(std::make_shared<QString>())
{
    m_connection->setConnectionString(connectionString);
}

TSqlSession::~TSqlSession()
{
    *m_alive = false;
    if (m_worker.joinable()) {
        // Destroyed from an event handled while run() waits: the statement is stopped and the worker
        // finished before the connection goes.
        cancel();
        m_worker.join();
    }
    if (m_cancelThread.joinable())
        m_cancelThread.join();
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
    execute(
        [this](Connection &c) {
            c.open();
            // The number by which the server knows the session, for cancelling its statements.
            m_sessionId = ServerCatalog::create(c)->sessionId();
        },
        tick);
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
    QElapsedTimer clock;
    clock.start();
    std::atomic<bool> done{false};
    std::exception_ptr error;
    const std::shared_ptr<bool> alive = m_alive;
    Connection *connection = m_connection.get();
    m_worker = std::thread([&] {
        try {
            job(*connection);
        } catch (...) {
            error = std::current_exception();
        }
        done = true;
    });
    waitFor(done, clock, tick);
    if (!*alive)
        throw Abandoned();
    m_worker.join();
    finishCancel();
    m_running = false;
    if (!error)
        return;
    try {
        std::rethrow_exception(error);
    } catch (const ServerError &e) {
        if (e.errorCode() == ErrorCode::ConnectionFailed && m_connection->connected())
            m_connection->close();
        throw;
    }
}

void TSqlSession::cancel()
{
    if (!m_running || m_cancelRequested || m_sessionId == 0)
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
    waitFor(m_cancelDone, clock, {});
    m_cancelThread.join();
}
