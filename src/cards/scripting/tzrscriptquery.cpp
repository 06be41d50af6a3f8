/*
 * Runs a card script's statements as asynchronous commands, waiting through TZRScriptWait so the
 * user can stop them. openCursor and ExecSQL each build a fresh Command from the query's
 * connection, text and parameters and pass it through runWaiting. openCursor keeps the first
 * record set and ExecSQL the affected count. Output parameters come back into the query.
 */
#include "cards/scripting/tzrscriptquery.h"

#include "cards/scripting/tzrscriptwait.h"
#include "cards/scripting/zrscript.h"
#include "platform/data/connection/command.h"
#include "platform/data/connection/connection.h"
#include "platform/data/connection/dataerror.h"
#include "platform/data/connection/eadooleexception.h"
#include "platform/data/drivers/asyncrun.h"
#include "platform/pascalscript/scripterror.h"

#include <QCoreApplication>

using namespace qv::data;

TZRScriptQuery::TZRScriptQuery(QObject *parent) : Query(parent) {}

TZRScriptQuery::~TZRScriptQuery() = default;

void TZRScriptQuery::setUpCommand(Command &Cmd)
{
    Connection *c = connection();
    if (!c)
        throw DataError(tr("Не задано соединение с базой данных"));
    c->ensureOpen();
    // Master values go into the query's parameters first, because the command receives a copy of
    // them below.
    paramsFromMaster();
    Cmd.setConnection(c);
    Cmd.setParamCheck(false);
    Cmd.setCommandType(commandType());
    Cmd.setCommandText(commandText());
    Cmd.setCommandTimeout(commandTimeout());
    Cmd.parameters() = parameters();
}

std::vector<Recordset> TZRScriptQuery::runWaiting(Command &Cmd, qint64 *RowsAffected)
{
    std::unique_ptr<AsyncCommand> running = Cmd.startExecute();
    const bool stopped =
        TZRScriptWait::Wait([&running] { return running->executing(); }, [&running] { running->cancel(); });
    // The cancelled command is still finished, and any error the cancel caused there is dropped.
    if (stopped) {
        // The statement's own end (the server's cancel) is not the script's error: the user stopped it.
        try {
            running->finish();
        } catch (const qv::Exception &) {
        }
        throw qv::ps::ScriptAborted(qv::ps::ScriptAborted::Reason::Cancelled, TZRPascalScript::StoppedText());
    }
    std::vector<Recordset> sets = EAdoOleException::guardAs(this, [&] { return running->finish(RowsAffected); });
    // Output values are copied back by name, and a name the query lacks is ignored.
    for (const auto &p : Cmd.parameters()) {
        if (p->isOutput()) {
            if (Parameter *own = parameters().findParam(p->name()))
                own->setValue(p->value());
        }
    }
    return sets;
}

void TZRScriptQuery::openCursor()
{
    Command cmd;
    setUpCommand(cmd);
    std::vector<Recordset> sets = runWaiting(cmd, nullptr);
    if (sets.empty())
        throw DataError(tr("Команда не возвращает набор записей"));
    // Only the first record set is kept; the command fails when there is none.
    m_recordset = std::move(sets.front());
}

qint64 TZRScriptQuery::ExecSQL()
{
    Command cmd;
    setUpCommand(cmd);
    // Returned as -1 when the run sets no count; record sets are discarded.
    qint64 affected = -1;
    runWaiting(cmd, &affected);
    return affected;
}
