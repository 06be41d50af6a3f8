/*
 * Waits for, cancels and ends runs that Connection::runAsync started, and turns a finished run
 * into a command's row results. finish() joins the worker and ends the connection's busy state
 * only once; every later call skips straight to raising the stored error or handing over results.
 */
#include "platform/data/drivers/asyncrun.h"

#include "platform/data/connection/command.h"
#include "platform/data/connection/eadooleexception.h"
#include "platform/data/connection/servererror.h"

namespace qv::data {

AsyncRun::~AsyncRun()
{
    // The worker thread must be joined before the std::thread member is destroyed, so an
    // unfinished run is cancelled and finished here.
    if (!m_finished) {
        cancel();
        try {
            finish();
        } catch (...) {
            // Nobody waits for the outcome any more.
        }
    }
}

AsyncState AsyncRun::state() const
{
    if (executing())
        return AsyncState::Executing;
    // A failed run reads as Closed even when some of its results had rows.
    if (m_serverError || m_otherError)
        return AsyncState::Closed;
    return m_anyRows ? AsyncState::Open : AsyncState::Closed;
}

bool AsyncRun::cancel()
{
    if (!executing() || !m_connection || !m_connection->m_driver)
        return false;
    m_cancelRequested = true;
    return m_connection->m_driver->cancel();
}

void AsyncRun::join()
{
    if (m_thread.joinable())
        m_thread.join();
}

std::vector<DriverResult> AsyncRun::finish()
{
    // The m_finished guard keeps join() and endAsync() to the first call.
    if (!m_finished) {
        join();
        m_finished = true;
        if (Connection *c = m_connection.data())
            c->endAsync(*this);
    }
    if (m_serverError)
        throw *m_serverError;
    if (m_otherError)
        std::rethrow_exception(m_otherError);
    // The results are moved out, so only the first successful call hands them over.
    return std::move(m_results);
}

AsyncCommand::AsyncCommand(Command &command, std::shared_ptr<AsyncRun> run, std::optional<ProcedureCall> call)
    : m_command(&command), m_run(std::move(run)), m_call(std::move(call))
{
}

AsyncCommand::~AsyncCommand() = default;

std::vector<Recordset> AsyncCommand::finish(qint64 *rowsAffected)
{
    const auto results = EAdoOleException::guard(m_command.data(), [this] { return m_run->finish(); });
    // Outputs are read only for a procedure call and only while the command still exists, since
    // the QPointer is null once it is gone.
    if (m_call && m_command) {
        if (Connection *c = m_command->connection())
            c->dialect().readProcedureOutputs(*m_call, m_command->parameters(), results);
    }
    return rowResults(results, rowsAffected);
}

std::vector<Recordset> rowResults(const std::vector<DriverResult> &results, qint64 *rowsAffected)
{
    std::vector<Recordset> sets;
    for (const DriverResult &r : results) {
        if (r.rows)
            sets.emplace_back(r.rows);
    }
    if (rowsAffected)
        *rowsAffected = results.empty() ? -1 : results.back().rowsAffected;
    return sets;
}

} // namespace qv::data
