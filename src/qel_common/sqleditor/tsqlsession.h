#pragma once

#include <QElapsedTimer>
#include <QString>

#include <functional>
#include <memory>
#include <thread>

namespace qv::data {
class Connection;
}

// A connection of the SQL editor's own, whose statements run on a worker thread so that the window
// goes on painting, shows the elapsed time and can cancel while the server works.
//
// The connection is used by one thread at a time: by the worker while a job runs (run() returns only
// after it finished), and by the owner's thread between jobs (posting the edits of a result). No other
// object reaches it, so nothing else can send a statement on it while a job runs. The rows a job reads
// pass to the owner's thread when the job has ended.
//
// Cancelling asks the server, through a short-lived connection with the same connection string, to
// stop what this session runs (PostgreSQL cancels the statement; SQL Server ends the session). A server
// that stopped answering may never end the statement: a job that has not ended a few seconds after the
// request is given up, as a connection that does not open is.
//
// A worker that is given up is left to end by itself: what it touches (the job, which must hold no
// reference to its caller's data, the connection, its state) is its own.
class TSqlSession {
public:
    using Job = std::function<void(qv::data::Connection &)>;
    // Raised by run() when the session was destroyed while it waited (the destructor stopped and
    // finished the job); the caller must not touch what owned the session. Deliberately no
    // std::exception, so that no handler of failures takes it for one and shows it.
    struct Abandoned {};
    // Called on the owner's thread about ten times a second while a job runs.
    using Tick = std::function<void(qint64 elapsedMs)>;

    explicit TSqlSession(const QString &connectionString);
    // A running job is cancelled and waited for.
    ~TSqlSession();
    TSqlSession(const TSqlSession &) = delete;
    TSqlSession &operator=(const TSqlSession &) = delete;

    const QString &connectionString() const { return m_connectionString; }
    // For the owner's thread between jobs.
    qv::data::Connection &connection() const { return *m_connection; }
    bool isOpen() const;

    // Opens the connection on the worker unless it is open (a failure is raised here).
    void open(const Tick &tick = {});
    // Runs the job on the worker with the open connection and waits for it, letting the owner's events
    // run meanwhile; the job's exception is raised again here. A lost connection is closed, so that
    // the next job connects anew.
    void run(const Job &job, const Tick &tick = {});
    bool running() const { return m_running; }

    // Asks the server to stop the running job's statement; returns at once. Nothing when no job runs.
    // While the connection is still being opened there is no statement to stop: the wait is given up
    // (run() and open() raise that the server did not answer) and the next job connects anew. A job
    // whose statement has not ended GiveUpAfterCancelMs after the request is given up the same way.
    void cancel();
    // Whether cancel() was called during the last job.
    bool cancelRequested() const { return m_cancelRequested; }
    // Why the cancel request failed; empty when it did not (or has not ended yet).
    QString cancelError() const;
    // Whether the last job was given up unfinished: what it writes is no longer its caller's to read.
    bool gaveUp() const { return m_gaveUp; }

    static constexpr int GiveUpAfterCancelMs = 5000;

private:
    struct WorkerState;
    struct CancelState;
    void execute(const Job &job, const Tick &tick);
    bool cancelOverdue() const;
    // Waits for the cancel request to end, up to the give-up time; false when the session was destroyed
    // meanwhile.
    bool finishCancel();
    // Joins the thread of the last cancel request when it ended; else leaves it to end by itself.
    void leaveCancel();
    void newConnection();

    QString m_connectionString;
    // Shared with the worker, which keeps it when the session gives up waiting for it.
    std::shared_ptr<qv::data::Connection> m_connection;
    qint64 m_sessionId = 0;
    bool m_running = false;
    // True while the worker opens the connection.
    bool m_opening = false;
    bool m_abandon = false;
    bool m_cancelRequested = false;
    bool m_gaveUp = false;
    QElapsedTimer m_cancelClock; // since the cancel request
    std::thread m_worker;
    std::shared_ptr<WorkerState> m_workerState;
    std::shared_ptr<bool> m_alive;
    std::thread m_cancelThread;
    std::shared_ptr<CancelState> m_cancel;
};
