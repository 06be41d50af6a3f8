/*
 * Owns a driver and a server dialect made from a parsed connection string, opens on demand and
 * tells optional hooks of each step. Each synchronous statement goes through run(): a busy flag
 * allows one statement at a time, runTyped retries untyped values as texts on one server state,
 * and callGuarded puts a savepoint around it inside active transactions. runAsync gives statements
 * to a worker thread that touches only the driver and the AsyncRun. endAsync later hands on
 * messages, completion hooks and errors on the caller's thread. keepErrors records server errors,
 * and a lost connection is closed and signalled.
 */
#include "platform/data/connection/connection.h"

#include "platform/data/drivers/asyncrun.h"

#include "platform/data/connection/connectionstring.h"
#include "platform/data/connection/dataerror.h"
#include "platform/data/drivers/providerfactory.h"
#include "platform/data/connection/servererror.h"
#include <QCoreApplication>

namespace qv::data {

namespace {

const QString SavepointName = QStringLiteral("qv_statement");

ConnectParams connectParams(const ConnectionString &cs, int timeout)
{
    ConnectParams p;
    // The address may carry ",port": "db1, 5433" gives host "db1" and port 5433, and a separate
    // Port key then overrides that port.
    QString source = cs.value({u"Data Source", u"Server", u"Address", u"Addr", u"Network Address", u"Host"}).trimmed();
    const qsizetype comma = source.lastIndexOf(u',');
    if (comma >= 0) {
        p.port = source.mid(comma + 1).trimmed().toInt();
        source.truncate(comma);
    }
    const QString port = cs.value(u"Port");
    if (!port.isEmpty())
        p.port = port.toInt();
    p.host = source.trimmed();
    p.database = cs.value({u"Initial Catalog", u"Database"});
    p.user = cs.value({u"User ID", u"UID", u"User", u"User Name"});
    p.password = cs.value({u"Password", u"PWD"});
    // The string's own connect time-out wins over the property; a value that is not a number gives
    // 0.
    const QString t = cs.value({u"Connect Timeout", u"Connection Timeout"});
    p.timeoutSeconds = t.isEmpty() ? timeout : t.toInt();
    p.settings = cs;
    return p;
}

} // namespace

Connection::Connection(QObject *parent) : QObject(parent) {}

Connection::~Connection()
{
    // A running asynchronous run is cancelled and finished before the driver closes.
    abandonAsync();
    if (m_connected) {
        // No events at destruction: their handlers may belong to objects already gone.
        emit aboutToDisconnect();
        m_driver->close();
    }
}

void Connection::setConnectionString(const QString &text)
{
    m_connectionString = text;
}

void Connection::setConnected(bool on)
{
    if (on)
        open();
    else
        close();
}

void Connection::open()
{
    if (m_connected)
        return;
    // BeforeConnect runs before the string is parsed, so it may still change the string.
    if (BeforeConnect)
        BeforeConnect(this);
    const ConnectionString cs = ConnectionString::parse(m_connectionString);
    Provider provider = ProviderFactory::create(cs);
    provider.driver->onMessage = [this](const ServerMessage &m) {
        if (m_asyncMessages) {
            // Sent by the worker of an asynchronous run; handed on when the run is finished.
            m_asyncMessages->append(m);
            return;
        }
        m_messages.append(m);
        if (OnInfoMessage)
            OnInfoMessage(this, m);
    };
    // A failed open records the error and rethrows; the new driver and dialect are dropped, and
    // the connection stays closed.
    try {
        provider.driver->open(connectParams(cs, m_connectionTimeout));
    } catch (ServerError &e) {
        keepErrors(e);
        throw;
    }
    // Driver and dialect are stored only after a successful open, so dialect() keeps throwing
    // until then.
    m_driver = std::move(provider.driver);
    m_dialect = std::move(provider.dialect);
    m_connected = true;
    if (AfterConnect)
        AfterConnect(this);
}

void Connection::open(const QString &user, const QString &password)
{
    // The credentials are written into the stored string, so later opens use them too; an already
    // open connection is not reopened.
    ConnectionString cs = ConnectionString::parse(m_connectionString);
    cs.setValue(QStringLiteral("User ID"), user);
    cs.setValue(QStringLiteral("Password"), password);
    m_connectionString = cs.toString();
    open();
}

void Connection::close()
{
    abandonAsync();
    if (!m_connected)
        return;
    emit aboutToDisconnect();
    if (BeforeDisconnect)
        BeforeDisconnect(this);
    m_driver->close();
    // The flag is cleared before AfterDisconnect, so that hook sees a closed connection.
    m_connected = false;
    if (AfterDisconnect)
        AfterDisconnect(this);
}

void Connection::ensureOpen()
{
    if (!m_connected)
        open();
}

ServerKind Connection::serverKind() const
{
    return dialect().kind();
}

const ServerDialect &Connection::dialect() const
{
    if (!m_dialect)
        throw DataError(QCoreApplication::translate("connection", "Соединение с базой данных не открыто"));
    return *m_dialect;
}

QString Connection::defaultDatabase() const
{
    return m_driver ? m_driver->databaseName() : QString();
}

QString Connection::userName() const
{
    return m_driver ? m_driver->userName() : QString();
}

QString Connection::serverVersion() const
{
    return m_driver ? m_driver->serverVersion() : QString();
}

bool Connection::inTransaction() const
{
    // While a worker owns the driver this thread does not read its state; the state taken when the
    // run started is answered instead.
    if (m_async)
        return m_async->m_transactionAtStart;
    return m_connected && m_driver && m_driver->transactionState() != TransactionState::Idle;
}

void Connection::beginTrans()
{
    ensureOpen();
    if (inTransaction())
        throw DataError(QCoreApplication::translate("connection", "Транзакция уже начата"));
    // Begin, commit and rollback go through run() like any statement, with its hooks and busy
    // check.
    run(SqlStatement::plain(m_dialect->beginTransactionSql()), m_commandTimeout);
}

void Connection::commitTrans()
{
    if (!inTransaction())
        throw DataError(QCoreApplication::translate("connection", "Нет открытой транзакции"));
    // A transaction the server marked as failed cannot commit: it is rolled back, and the caller
    // is told with a DataError.
    if (m_driver->transactionState() == TransactionState::Failed) {
        run(SqlStatement::plain(m_dialect->rollbackSql()), m_commandTimeout);
        throw DataError(QCoreApplication::translate("connection", "Транзакция была прервана ошибкой и отменена"));
    }
    run(SqlStatement::plain(m_dialect->commitSql()), m_commandTimeout);
}

void Connection::rollbackTrans()
{
    if (!inTransaction())
        throw DataError(QCoreApplication::translate("connection", "Нет открытой транзакции"));
    run(SqlStatement::plain(m_dialect->rollbackSql()), m_commandTimeout);
}

namespace {

// Calls the driver inside a transaction under a savepoint where the server would otherwise abandon the
// transaction on an error.
template<typename F>
auto callGuarded(Driver &driver, const ServerDialect &dialect, int timeout, F call) -> decltype(call())
{
    // The savepoint is used only when the dialect asks for it and the transaction is active;
    // outside a transaction, or in a failed one, the statement runs bare.
    const bool guard = dialect.guardsStatementsInTransactions() && driver.transactionState() == TransactionState::Active;
    if (guard)
        driver.execute(SqlStatement::plain(dialect.savepointSql(SavepointName)), timeout);
    try {
        auto results = call();
        // The statement itself may have ended the transaction (COMMIT, ROLLBACK).
        if (guard && driver.transactionState() == TransactionState::Active)
            driver.execute(SqlStatement::plain(dialect.releaseSavepointSql(SavepointName)), timeout);
        return results;
    } catch (const ServerError &) {
        // After an error the transaction goes back to before the statement so it can continue;
        // this is skipped when the connection dropped or the transaction ended.
        if (guard && driver.isOpen() && driver.transactionState() != TransactionState::Idle) {
            try {
                driver.execute(SqlStatement::plain(dialect.rollbackToSavepointSql(SavepointName)), timeout);
                driver.execute(SqlStatement::plain(dialect.releaseSavepointSql(SavepointName)), timeout);
            } catch (const ServerError &) {
                // The transaction is lost with the connection or abandoned; the first error tells why.
            }
        }
        throw;
    }
}

} // namespace

std::vector<DriverResult> Connection::runGuarded(const SqlStatement &statement, int timeout)
{
    auto results = callGuarded(*m_driver, *m_dialect, timeout, [&] { return m_driver->execute(statement, timeout); });
    // The rows are all there: what large column buffers took past their ends while they grew goes back.
    for (DriverResult &r : results) {
        if (r.rows)
            r.rows->shrinkToFit();
    }
    return results;
}

QList<FieldType> Connection::describeParameters(const SqlStatement &statement)
{
    if (m_busy)
        throw DataError(QCoreApplication::translate("connection", "На соединении уже выполняется запрос; дождитесь его окончания"));
    ensureOpen();
    // Same busy rule as run(), but without execute hooks; BusyReset clears the flag on every way
    // out.
    m_busy = true;
    struct BusyReset {
        bool &flag;
        ~BusyReset() { flag = false; }
    } reset{m_busy};
    try {
        return callGuarded(*m_driver, *m_dialect, m_commandTimeout,
                           [&] { return m_driver->describeParameters(statement); });
    } catch (ServerError &e) {
        if (e.statement().isEmpty())
            e.setStatement(statement.original);
        keepErrors(e);
        // A connection failure that left the driver closed marks the whole connection as lost.
        if (e.errorCode() == ErrorCode::ConnectionFailed && m_connected && !m_driver->isOpen())
            closeLost();
        throw;
    }
}

std::vector<DriverResult> Connection::runTyped(const SqlStatement &statement, int timeout)
{
    try {
        return runGuarded(statement, timeout);
    } catch (const ServerError &e) {
        // A value sent untyped in a place that does not tell its type ("... :X IS NULL") is sent once
        // more as a text.
        if (e.sqlState() != QLatin1String("42P18"))
            throw;
        // Every untyped value becomes Memo, not only the one the server named; when all values
        // were already typed, the first error stands.
        SqlStatement typed = statement;
        bool changed = false;
        for (BoundValue &v : typed.values) {
            if (!v.typed) {
                v.typed = true;
                v.type = FieldType::Memo;
                changed = true;
            }
        }
        if (!changed)
            throw;
        // The retry gets its own savepoint, and a second failure propagates unchanged.
        return runGuarded(typed, timeout);
    }
}

std::vector<DriverResult> Connection::run(const SqlStatement &statement, int timeoutSeconds)
{
    if (m_busy)
        throw DataError(QCoreApplication::translate("connection", "На соединении уже выполняется запрос; дождитесь его окончания"));
    ensureOpen();
    // Busy from OnWillExecute to the end of the statement; OnExecuteComplete may run statements again
    // (a rollback after a time-out).
    struct BusyReset {
        bool &flag;
        ~BusyReset() { flag = false; }
    };
    // The time-out used is read from info after OnWillExecute, so the hook can change it.
    ExecuteInfo info{statement.original, timeoutSeconds};
    std::vector<DriverResult> results;
    try {
        {
            m_busy = true;
            BusyReset reset{m_busy};
            if (OnWillExecute)
                OnWillExecute(this, info);
            // The previous statement's messages are dropped only once this one starts.
            m_messages.clear();
            results = runTyped(statement, info.timeout);
        }
        if (OnExecuteComplete)
            OnExecuteComplete(this, info, nullptr);
        return results;
    } catch (ServerError &e) {
        if (e.statement().isEmpty())
            e.setStatement(statement.original);
        keepErrors(e);
        if (OnExecuteComplete)
            OnExecuteComplete(this, info, &e);
        if (e.errorCode() == ErrorCode::ConnectionFailed && m_connected && !m_driver->isOpen())
            closeLost();
        throw;
    }
}

QString Connection::providerName() const
{
    // Parsed anew on each call, so it follows any later change to the string.
    return ConnectionString::parse(m_connectionString).value(u"Provider");
}

void Connection::keepErrors(ServerError &error)
{
    if (error.source().isEmpty())
        error.setSource(providerName());
    ConnectionErrorInfo info;
    info.source = error.source();
    info.description = error.serverText().isEmpty() ? error.message() : error.serverText();
    info.sqlState = error.sqlState();
    info.number = static_cast<qint32>(error.errorCode());
    // Only the latest error is kept: the list is replaced, not appended to.
    m_errors = {info};
}

void Connection::closeLost()
{
    // The server rolled back whatever the lost session had open; the connection closes as on a
    // disconnect, so that nothing goes on as if it were still there.
    try {
        // Whatever close() throws, the flag is cleared so that the connection reads as closed, and
        // the signal is emitted in either case.
        close();
    } catch (...) {
        m_connected = false;
    }
    emit connectionLost();
}

qint64 Connection::execute(const QString &text)
{
    SqlStatement st = SqlStatement::plain(text);
    const auto results = run(st, m_commandTimeout);
    return results.empty() ? -1 : results.back().rowsAffected;
}

std::shared_ptr<AsyncRun> Connection::runAsync(std::vector<SqlStatement> statements, int timeoutSeconds)
{
    if (m_busy)
        throw DataError(QCoreApplication::translate("connection", "На соединении уже выполняется запрос; дождитесь его окончания"));
    ensureOpen();
    // All OnWillExecute hooks run here on the caller's thread before the worker starts; a hook
    // that throws clears busy, and nothing starts.
    std::shared_ptr<AsyncRun> run(new AsyncRun);
    run->m_connection = this;
    run->m_statements = std::move(statements);
    m_busy = true;
    try {
        for (const SqlStatement &st : run->m_statements) {
            ExecuteInfo info{st.original, timeoutSeconds};
            if (OnWillExecute)
                OnWillExecute(this, info);
            run->m_infos.push_back(info);
        }
    } catch (...) {
        m_busy = false;
        throw;
    }
    // Read before m_async is set, so inTransaction still asks the driver itself.
    run->m_transactionAtStart = inTransaction();
    m_messages.clear();
    m_asyncMessages = &run->m_messages;
    m_async = run.get();
    // Set before the thread starts, so a caller that polls it never sees the run as ended before
    // it began.
    run->m_running.store(true, std::memory_order_release);
    AsyncRun *r = run.get();
    // The worker touches only the driver (through the savepoint guard) and the run's own fields; the
    // caller's thread keeps off the driver while the connection is busy.
    r->m_thread = std::thread([this, r] {
        try {
            // Statements run in order; the first error stops the rest, and m_done counts those
            // that completed.
            for (std::size_t i = 0; i < r->m_statements.size(); ++i) {
                auto results = runTyped(r->m_statements[i], r->m_infos[i].timeout);
                for (auto &one : results) {
                    r->m_anyRows = one.rows != nullptr;
                    r->m_results.push_back(std::move(one));
                }
                r->m_done = static_cast<int>(i) + 1;
            }
        } catch (const ServerError &e) {
            // A server error is copied for endAsync to report with its details; any other
            // exception is kept as an exception_ptr.
            r->m_serverError = std::make_unique<ServerError>(e);
        } catch (...) {
            r->m_otherError = std::current_exception();
        }
        r->m_running.store(false, std::memory_order_release);
    });
    return run;
}

void Connection::endAsync(AsyncRun &run)
{
    // On the caller's thread, after the worker ended.
    if (m_async == &run)
        m_async = nullptr;
    // Messages are handed on only now, in arrival order, followed by one OnExecuteComplete for
    // each finished statement.
    m_asyncMessages = nullptr;
    m_busy = false;
    for (const ServerMessage &m : std::as_const(run.m_messages)) {
        m_messages.append(m);
        if (OnInfoMessage)
            OnInfoMessage(this, m);
    }
    for (int i = 0; i < run.m_done; ++i) {
        if (OnExecuteComplete)
            OnExecuteComplete(this, run.m_infos[std::size_t(i)], nullptr);
    }
    if (ServerError *e = run.m_serverError.get()) {
        // The failed statement is the one after the last done, and min keeps the index in range:
        // with 3 statements and m_done 1, index 1 is named.
        const std::size_t failed = std::min(std::size_t(run.m_done), run.m_statements.size() - 1);
        if (e->statement().isEmpty())
            e->setStatement(run.m_statements[failed].original);
        keepErrors(*e);
        if (OnExecuteComplete)
            OnExecuteComplete(this, run.m_infos[failed], e);
        if (e->errorCode() == ErrorCode::ConnectionFailed && m_connected && m_driver && !m_driver->isOpen())
            closeLost();
    }
}

void Connection::abandonAsync()
{
    // With no run there is nothing to do; otherwise the run is cancelled and finished, and
    // whatever finish throws is dropped.
    if (!m_async)
        return;
    AsyncRun *run = m_async;
    run->cancel();
    try {
        run->finish();
    } catch (...) {
        // The run is given up with the connection.
    }
}

} // namespace qv::data
