#pragma once

#include "platform/data/drivers/driver.h"
#include "platform/data/drivers/serverdialect.h"

#include <QList>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

namespace qv::data {

class AsyncRun;
class ServerError;

// One error of the connection's last failed statement, as the error report lists them.
struct ConnectionErrorInfo {
    QString source;      // the provider
    QString description; // the server's text (the user text when the server gave none)
    QString sqlState;
    qint32 number = 0;   // the error code, as a signed number
    qint32 nativeError = 0;
};

// A connection to the database: opened from a connection string of the OLE DB form, it picks the driver
// and the server kind from "Provider" ("PostgreSQL" for the PostgreSQL driver), holds the command and
// connection time-outs, runs statements for commands and data sets, and manages transactions (whose state
// is always the server's own). Inside a transaction every statement runs under a savepoint where the
// server would otherwise abandon the transaction on an error, so a failed statement leaves the
// transaction as it was.
class Connection : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString ConnectionString READ connectionString WRITE setConnectionString)
    Q_PROPERTY(int CommandTimeout READ commandTimeout WRITE setCommandTimeout)
    Q_PROPERTY(int ConnectionTimeout READ connectionTimeout WRITE setConnectionTimeout)
    Q_PROPERTY(bool Connected READ connected WRITE setConnected)

public:
    // Passed to OnWillExecute (which may change the time-out) and OnExecuteComplete.
    struct ExecuteInfo {
        QString statement;
        int timeout = 0;
    };

    explicit Connection(QObject *parent = nullptr);
    ~Connection() override;

    const QString &connectionString() const { return m_connectionString; }
    void setConnectionString(const QString &text);
    int commandTimeout() const { return m_commandTimeout; }
    void setCommandTimeout(int seconds) { m_commandTimeout = seconds; }
    int connectionTimeout() const { return m_connectionTimeout; }
    void setConnectionTimeout(int seconds) { m_connectionTimeout = seconds; }

    // Opens the connection (nothing when it is open). BeforeConnect may abort it with SilentAbort.
    // Throws ServerError: ErrorCode::LoginFailed for a wrong user or password, ConnectionFailed when
    // the server cannot be reached; DataError for a connection string it cannot use.
    void open();
    void open(const QString &user, const QString &password);
    // Closes the connection; open data sets on it close first.
    void close();
    // True between a successful open and close. A statement that finds the connection lost closes it
    // (with the disconnect events) before its error reaches the caller, and connectionLost follows.
    bool connected() const { return m_connected; }
    void setConnected(bool on);
    // Opens the connection when it was never opened or was closed.
    void ensureOpen();

    ServerKind serverKind() const;
    // The dialect of the server; throws DataError when the connection is not open.
    const ServerDialect &dialect() const;
    QString defaultDatabase() const;
    QString userName() const;
    QString serverVersion() const;

    // One transaction at a time. Throws DataError when one is already open (begin) or none is (commit,
    // rollback). A commit of a transaction the server has abandoned rolls it back and throws.
    void beginTrans();
    void commitTrans();
    void rollbackTrans();
    bool inTransaction() const;

    // Runs a statement for a command or data set (opening the connection when needed), with the events
    // and the savepoint described above. Failures are ServerError with the statement filled in.
    std::vector<DriverResult> run(const SqlStatement &statement, int timeoutSeconds);
    // True while a statement runs (its events included). A statement started meanwhile on the same
    // connection fails with a DataError; timers that poll skip their tick instead.
    bool busy() const { return m_busy; }
    // Keeps the connection busy while it lives, for a caller that lets events run in the middle of a
    // long operation on the connection (a transfer's progress): what those events start on the
    // connection meets a busy connection. The previous state comes back at the end.
    class BusyScope {
    public:
        explicit BusyScope(Connection &connection) : m_connection(connection), m_was(connection.m_busy)
        {
            connection.m_busy = true;
        }
        ~BusyScope() { m_connection.m_busy = m_was; }
        BusyScope(const BusyScope &) = delete;
        BusyScope &operator=(const BusyScope &) = delete;

    private:
        Connection &m_connection;
        bool m_was;
    };
    // Starts the statements one after another on a worker thread and returns at once (the caller
    // polls the run, see AsyncRun). OnWillExecute runs for each before the start; the messages and
    // OnExecuteComplete follow when the run is finished. The connection is busy meanwhile. Throws like
    // run() when it is busy or cannot be opened.
    std::shared_ptr<AsyncRun> runAsync(std::vector<SqlStatement> statements, int timeoutSeconds);
    // The types the server gives the statement's values (see Driver::describeParameters), asked under
    // the same guard as a statement run, so that a refused statement leaves a transaction as it was.
    QList<FieldType> describeParameters(const SqlStatement &statement);
    // Runs a text without parameters (a script of several statements is allowed); returns the rows
    // affected by the last statement, -1 when unknown.
    qint64 execute(const QString &text);

    // Messages the server sent during the last statement run.
    const QList<ServerMessage> &messages() const { return m_messages; }
    void clearMessages() { m_messages.clear(); }

    // The errors of the last statement (or open) that failed on this connection; they stay until the
    // next failure replaces them or clearErrors() is called.
    const QList<ConnectionErrorInfo> &errors() const { return m_errors; }
    void clearErrors() { m_errors.clear(); }
    // The provider's name as errors report it: the connection string's "Provider".
    QString providerName() const;

    std::function<void(Connection *)> BeforeConnect;
    std::function<void(Connection *)> AfterConnect;
    std::function<void(Connection *)> BeforeDisconnect;
    std::function<void(Connection *)> AfterDisconnect;
    std::function<void(Connection *, ExecuteInfo &)> OnWillExecute;
    std::function<void(Connection *, const ExecuteInfo &, const ServerError *)> OnExecuteComplete;
    std::function<void(Connection *, const ServerMessage &)> OnInfoMessage;

signals:
    // Sent before the connection closes, so that the data sets on it close first.
    void aboutToDisconnect();
    // Sent after a statement found the server connection lost and the connection was closed.
    void connectionLost();

private:
    friend class AsyncRun;
    void endAsync(AsyncRun &run);
    void abandonAsync();
    std::vector<DriverResult> runGuarded(const SqlStatement &statement, int timeout);
    std::vector<DriverResult> runTyped(const SqlStatement &statement, int timeout);
    void closeLost();
    void keepErrors(ServerError &error);

    QString m_connectionString;
    int m_commandTimeout = 30;
    int m_connectionTimeout = 15;
    bool m_connected = false;
    std::unique_ptr<Driver> m_driver;
    std::unique_ptr<ServerDialect> m_dialect;
    QList<ServerMessage> m_messages;
    QList<ConnectionErrorInfo> m_errors;
    bool m_busy = false;
    AsyncRun *m_async = nullptr;             // the run started by runAsync until it is finished
    QList<ServerMessage> *m_asyncMessages = nullptr; // where the worker's messages go meanwhile
};

} // namespace qv::data
