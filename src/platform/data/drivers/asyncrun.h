#pragma once

#include "platform/data/connection/connection.h"
#include "platform/data/connection/procedurecall.h"
#include "platform/data/datasets/recordset.h"

#include <QPointer>

#include <atomic>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

namespace qv::data {

class Command;
class ServerError;

// The state of an asynchronous run as the caller polls it. The drivers read a result's rows while the
// statement runs, so a run goes from Executing straight to Open (its last result has rows) or Closed.
enum class AsyncState { Closed, Executing, Fetching, Open };

// Statements that Connection::runAsync started on a worker thread. The caller goes on (letting events
// run) and polls state(); cancel() asks the server to stop the statement. The connection is busy from
// the start until finish(), which waits for the worker, sends the connection's events on the caller's
// thread and hands over the results or raises the error. Destroyed unfinished, the run is cancelled and
// waited for.
class AsyncRun {
public:
    ~AsyncRun();
    AsyncRun(const AsyncRun &) = delete;
    AsyncRun &operator=(const AsyncRun &) = delete;

    AsyncState state() const;
    // True while the worker runs the statements.
    bool executing() const { return m_running.load(std::memory_order_acquire); }
    // Asks the server to stop the statement that runs (nothing once the worker is done); true when
    // the request went out.
    bool cancel();
    bool cancelRequested() const { return m_cancelRequested; }
    // Waits for the worker, ends the connection's busy state and returns every result in order; throws
    // the error of the statement that failed (a cancelled statement fails with the server's error).
    std::vector<DriverResult> finish();

private:
    friend class Connection;
    AsyncRun() = default;
    void join();

    QPointer<Connection> m_connection;
    std::thread m_thread;
    std::atomic<bool> m_running{false};
    bool m_cancelRequested = false;
    bool m_finished = false;
    // Whether a transaction was open at the start: what the connection answers meanwhile, since asking
    // the driver (which may ask the server) would meet the running statement.
    bool m_transactionAtStart = false;
    std::vector<SqlStatement> m_statements;
    std::vector<Connection::ExecuteInfo> m_infos;
    // Written by the worker only, read after it ended.
    std::vector<DriverResult> m_results;
    int m_done = 0; // statements that completed
    bool m_anyRows = false;
    std::unique_ptr<ServerError> m_serverError;
    std::exception_ptr m_otherError;
    QList<ServerMessage> m_messages;
};

// The row results among a run's results, and the rows affected by its last statement (-1 when unknown).
std::vector<Recordset> rowResults(const std::vector<DriverResult> &results, qint64 *rowsAffected = nullptr);

// A command started with Command::startExecute: the run of its statements, and after finish() the
// output parameters and return value read back into the command's parameters.
class AsyncCommand {
public:
    AsyncCommand(Command &command, std::shared_ptr<AsyncRun> run, std::optional<ProcedureCall> call);
    ~AsyncCommand();

    AsyncState state() const { return m_run->state(); }
    bool executing() const { return m_run->executing(); }
    bool cancel() { return m_run->cancel(); }
    bool cancelRequested() const { return m_run->cancelRequested(); }
    // As AsyncRun::finish; returns the row results (rowsAffected: of the last statement) and raises a
    // server error as the command's own.
    std::vector<Recordset> finish(qint64 *rowsAffected = nullptr);

private:
    QPointer<Command> m_command;
    std::shared_ptr<AsyncRun> m_run;
    std::optional<ProcedureCall> m_call;
};

} // namespace qv::data
