/*
 * Runs a stored procedure of the database, or for TSQLEngine a SQL text, as a report. Execute
 * builds a fresh Command for each run through the virtual CreateCommand and SetCommandText pair,
 * asks for parameters when there are more than the reserved ones, and may ask for confirmation. It
 * then runs ExecuteCommand inside the modal wait window, whose cancel reaches the running command
 * through CancelCommand. RunCommand starts the command asynchronously and WaitForCommand polls it;
 * m_running exists only during that call. TSQLEngine follows the same path and changes only the
 * command type, how parameters are described, the reserved count and how the result is read.
 */
#include "reports/tfunctionsengine.h"

#include "platform/core/variant.h"
#include "platform/data/drivers/asyncrun.h"
#include "platform/data/connection/command.h"
#include "platform/data/connection/connection.h"
#include "platform/data/connection/dataerror.h"
#include "platform/data/connection/parameter.h"
#include "platform/data/drivers/parameterdescription.h"
#include "platform/data/drivers/procedureparameters.h"
#include "qel_common/data/adoutils.h"
#include "qel_common/data/servercatalog.h"
#include "qel_common/sqleditor/editsqlcommand.h"
#include "qel_common/ui/guardedcall.h"
#include "qel_common/ui/messageboxes.h"
#include "reports/reporterrors.h"
#include "reports/tfmasyncstate.h"

#include <QApplication>
#include <QClipboard>
#include <QCoreApplication>
#include <QThread>

using qv::data::ParameterDirection;

namespace {

// The two special parameters are matched case-insensitively. IsInputParam never offers either of
// them for input.
const QString FunctionsEngineResultName = QStringLiteral("@Result");
const QString FunctionsEngineMessageName = QStringLiteral("@message_string");

// Gives tr() the translation context "TFunctionsEngine" without making the engine a QObject.
struct FunctionsEngineTr {
    Q_DECLARE_TR_FUNCTIONS(TFunctionsEngine)
};

// Execute uses this to ignore a "@message_string" that the procedure declares as input only.
bool functionsEngineIsOutput(const qv::data::Parameter *p)
{
    return p->direction() == ParameterDirection::Output || p->direction() == ParameterDirection::InputOutput;
}

// Frees the run's command however Execute ends.
struct FunctionsEngineCommandScope {
    // A reference, so the reset clears the engine's own Command member when the scope ends, on
    // return or on an exception alike.
    std::unique_ptr<qv::data::Command> &command;
    ~FunctionsEngineCommandScope() { command.reset(); }
};

} // namespace

// ---------------------------------------------------------------- TFunctionsEngine

TFunctionsEngine::TFunctionsEngine() = default;
TFunctionsEngine::~TFunctionsEngine() = default;

QStringList TFunctionsEngine::ClassNames() const
{
    // The own class name comes first, then every name of the base chain.
    return QStringList{QStringLiteral("TFunctionsEngine")} + TParamEngine::ClassNames();
}

bool TFunctionsEngine::CanPrint()
{
    return false;
}

void TFunctionsEngine::GetEngineName(QString &Name)
{
    Name = FunctionsEngineTr::tr("Внешние функции");
}

void TFunctionsEngine::CreateCommand()
{
    Command = std::make_unique<qv::data::Command>();
    // Each call replaces any earlier command, so a run never reuses the parameters of the one
    // before.
    Command->setCommandType(qv::data::CommandType::StoredProc);
}

void TFunctionsEngine::SetCommandText(const QString &Text)
{
    Command->setCommandText(Text);
    // Refreshes the parameter list from the named procedure. GetParamCount and the parameter step
    // read that list afterwards.
    qv::data::ProcedureParameters::refresh(*Command);
}

int TFunctionsEngine::GetReservedParamCount()
{
    // Execute asks for parameters only when the count is above this value. A procedure that has
    // nothing but its return value goes straight to the confirmation.
    return 1;
}

qv::data::Parameter *TFunctionsEngine::FindCommandParam(const QString &Name) const
{
    // No command exists between runs, because the command scope resets it.
    if (!Command)
        return nullptr;
    for (const auto &p : Command->parameters()) {
        // The first parameter whose name matches, ignoring case, is returned.
        if (p->name().compare(Name, Qt::CaseInsensitive) == 0)
            return p.get();
    }
    return nullptr;
}

int TFunctionsEngine::GetParamCount()
{
    // Gives 0 while no command exists.
    return Command ? Command->parameters().count() : 0;
}

void TFunctionsEngine::GetParamName(int Index, QString &Name)
{
    // Index must lie from 0 to GetParamCount() - 1.
    Name = Command->parameters().at(Index)->name();
}

bool TFunctionsEngine::IsInputParam(int Index)
{
    const qv::data::Parameter *p = Command->parameters().at(Index);
    // Output-only parameters, such as a return value, are never asked for.
    if (p->direction() != ParameterDirection::Input && p->direction() != ParameterDirection::InputOutput)
        return false;
    // The special names are skipped even when they are declared as input/output.
    return p->name().compare(FunctionsEngineResultName, Qt::CaseInsensitive) != 0 &&
           p->name().compare(FunctionsEngineMessageName, Qt::CaseInsensitive) != 0;
}

TParamType TFunctionsEngine::GetParamType(int Index)
{
    const qv::data::Parameter *p = Command->parameters().at(Index);
    const TParamType type = FieldTypeToParamType(p->dataType());
    // For example, a string parameter of size 9000 becomes ptMemo, while one of size 8000 stays
    // ptString.
    return type == ptString && p->size() > 8000 ? ptMemo : type;
}

void TFunctionsEngine::SetParamValue(int Index, const QVariant &Value)
{
    Command->parameters().at(Index)->setValue(Value);
}

void TFunctionsEngine::GetReportFiles(QStringList &Strings)
{
    // The list is cleared first, so it stays empty when there is no connection.
    Strings.clear();
    if (!Connection)
        return;
    const auto catalog = ServerCatalog::create(*Connection);
    for (const ServerCatalog::Object &o : catalog->routines())
        Strings.append(o.name);
}

void TFunctionsEngine::GetReportParams(const QString &ReportFile, QStringList &Strings)
{
    // A command is built only to read the parameter list. The scope frees it on return, so a later
    // Execute starts afresh.
    CreateCommand();
    FunctionsEngineCommandScope scope{Command};
    Command->setConnection(Connection);
    SetCommandText(ReportFile);
    for (const auto &p : Command->parameters()) {
        // Unlike IsInputParam, this does not filter out the special names, so an input/output
        // "@message_string" is listed.
        if (p->direction() == ParameterDirection::Input || p->direction() == ParameterDirection::InputOutput)
            Strings.append(p->name());
    }
}

std::vector<qv::data::Recordset> TFunctionsEngine::RunCommand()
{
    // The handle is kept in the member so that CancelCommand, called from the wait window, can
    // reach it.
    m_running = Command->startExecute();
    // The handle is cleared when finish returns or throws, so a cancel that arrives after the run
    // finds nothing to stop.
    struct Reset {
        std::unique_ptr<qv::data::AsyncCommand> &running;
        ~Reset() { running.reset(); }
    } reset{m_running};
    WaitForCommand();
    // The row results are returned. ExecuteCommand ignores them, while TSQLEngine reads its result
    // from the first one.
    return m_running->finish();
}

void TFunctionsEngine::ExecuteCommand()
{
    RunCommand();
    // ResultValue stays null when the procedure has no "@Result". Execute clears it before the
    // window opens.
    if (const qv::data::Parameter *result = FindCommandParam(FunctionsEngineResultName))
        ResultValue = result->value();
}

void TFunctionsEngine::WaitForCommand()
{
    // The loop ends once the handle is gone or the command stops executing. Running events keeps
    // the wait window live, so its cancel can work.
    while (m_running && m_running->executing()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        // The sleep keeps the loop from spinning a processor core between polls.
        QThread::msleep(10);
    }
}

void TFunctionsEngine::CancelCommand(TfmAsyncState *)
{
    if (m_running)
        m_running->cancel();
}

void TFunctionsEngine::Execute(const QString &ReportFile, const QString &Caption, bool, const TParamCallback &ParamCallback,
                               void *UserData, int IdReport, QVariant &Result)
{
    // The result is null on every early return: refused parameters, a declined question, a cancel
    // or an error.
    Result = qv::nullVariant();
    // Values an earlier run left pending (it failed or was cancelled) are never this run's to remember.
    PendingRememberedValues.clear();
    bool Confirm = true;
    // The report's confirm setting is read only for a stored report, that is, when IdReport is
    // above 0. Otherwise the question stays on.
    if (IdReport > 0) {
        try {
            qv::data::Command query;
            query.setConnection(ParamConnection ? ParamConnection : Connection);
            query.setCommandText(QStringLiteral("SELECT confirm FROM vw_main_reports WHERE id_report = :IdReport"));
            query.parameters().paramByName(u"IdReport")->setValue(IdReport);
            const qv::data::Recordset rows = query.open();
            // A null or empty setting leaves Confirm true.
            if (rows.count() > 0 && !qv::isNullOrEmpty(rows.valueAt(0, 0)))
                Confirm = rows.valueAt(0, 0).toBool();
        } catch (const qv::Exception &) {
            // Without the report's setting the question is asked.
        }
    }

    CreateCommand();
    FunctionsEngineCommandScope scope{Command};
    Command->setConnection(Connection);
    Command->setParamCheck(true);
    // The user ends a long run with the wait window's cancel, not with a time-out.
    Command->setCommandTimeout(0);
    SetCommandText(ReportFile);

    // For example, a procedure with a return value and two inputs has 3 parameters, which is more
    // than 1, so the parameters are asked for.
    if (GetParamCount() > GetReservedParamCount()) {
        try {
            // When PrepareReportParams returns true, the parameter step stands in for the "start?"
            // question.
            if (PrepareReportParams(IdReport, Caption, ParamCallback, UserData))
                Confirm = false;
        } catch (const qv::data::SilentAbort &) {
            // A silent abort ends the run with no message and a null result.
            return;
        }
    }
    if (Confirm && !AskYesNo(FunctionsEngineTr::tr("Начать \"%1\"?").arg(Caption)))
        return;

    qv::data::Parameter *message = FindCommandParam(FunctionsEngineMessageName);
    // A message parameter that is input only is dropped here, so it is never read after the run.
    if (message && !functionsEngineIsOutput(message))
        message = nullptr;
    // It is cleared so that a value from the parameter step is never shown as the procedure's
    // message.
    if (message)
        message->setValue(qv::nullVariant());

    THourglass hourglass;
    bool cancelled = false;
    std::exception_ptr error;
    {
        // The window lives only inside this block, so it is closed before any message below is
        // shown.
        TfmAsyncState window(QApplication::activeWindow());
        window.setWindowTitle(Caption);
        window.SetStateText(FunctionsEngineTr::tr("Подождите пока закончится операция \"%1\"").arg(Caption));
        // ExecuteCommand is virtual, so TSQLEngine's version runs here.
        window.OnExecute = [this](TfmAsyncState *) { ExecuteCommand(); };
        window.OnCancel = [this](TfmAsyncState *w) { CancelCommand(w); };
        ResultValue = qv::nullVariant();
        window.exec();
        // Both outcomes are copied out before the window is destroyed at the end of the block.
        cancelled = window.Cancelled;
        error = window.Error;
    }

    if (cancelled || error) {
        // Whatever the command left open on the connection goes.
        try {
            // A failed rollback is ignored, so the original cancel or error is still what the user
            // sees.
            RollbackOpenTransaction(Connection);
        } catch (const qv::Exception &) {
        }
        if (cancelled)
            return;
        try {
            // The error is rethrown to sort it by kind: a silent abort stays quiet, and any other
            // standard exception is shown.
            std::rethrow_exception(error);
        } catch (const qv::data::SilentAbort &) {
        } catch (const std::exception &e) {
            ShowError(ReportErrorText(e));
        }
        return;
    }

    // Parameter values are remembered only after a successful run.
    RememberParamValues();
    Result = ResultValue;
    if (message) {
        const QVariant text = message->value();
        // A non-empty message replaces the final "done" note, because it clears Confirm.
        if (!qv::isNullOrEmpty(text) && !text.toString().isEmpty()) {
            ShowInfo(text.toString());
            Confirm = false;
        }
    }
    if (Confirm)
        ShowInfo(Caption + QStringLiteral("\r\n") + FunctionsEngineTr::tr("Действие завершено"));
}

// ---------------------------------------------------------------- TSQLEngine

QStringList TSQLEngine::ClassNames() const
{
    // "TSQLEngine" comes first, followed by the whole TFunctionsEngine chain.
    return QStringList{QStringLiteral("TSQLEngine")} + TFunctionsEngine::ClassNames();
}

void TSQLEngine::GetEngineName(QString &Name)
{
    Name = FunctionsEngineTr::tr("SQL запрос");
}

void TSQLEngine::GetReportFiles(QStringList &Strings)
{
    Strings.clear();
}

int TSQLEngine::GetReservedParamCount()
{
    // No parameter is reserved, so any parameter at all brings up the parameter step.
    return 0;
}

void TSQLEngine::CreateCommand()
{
    Command = std::make_unique<qv::data::Command>();
    Command->setCommandType(qv::data::CommandType::Text);
}

void TSQLEngine::SetCommandText(const QString &Text)
{
    Command->setCommandText(Text);
    // The parameters take the types the server reads them as, so that a date is asked as a date.
    qv::data::DescribeParameterTypes(*Command);
}

void TSQLEngine::ExecuteCommand()
{
    ResultValue = qv::nullVariant();
    // The check uses "Result" without "@" and is made before the run, on the described parameters.
    const bool wantsResult = FindCommandParam(QStringLiteral("Result")) != nullptr;
    const std::vector<qv::data::Recordset> sets = RunCommand();
    // The result is the first field of the first row of the first result set. If there is no set,
    // no row or no column, it stays null.
    if (wantsResult && !sets.empty() && sets.front().count() > 0 && sets.front().columnCount() > 0)
        ResultValue = sets.front().valueAt(0, 0);
}

// ---------------------------------------------------------------- design handlers and registration

void DesignStoredProcedure(TCMPrintEngine *Engine, const QString &ReportFile)
{
    // Engines other than parameter engines, and those without a connection, get no editor.
    auto *engine = dynamic_cast<TParamEngine *>(Engine);
    if (!engine || !engine->Connection)
        return;
    const QString text = GetProcedureText(engine->Connection, ReportFile, true);
    EditSQLCommand(engine->Connection, text, true, true, true);
}

void DesignSqlText(TCMPrintEngine *Engine, const QString &ReportFile)
{
    auto *engine = dynamic_cast<TParamEngine *>(Engine);
    if (!engine || !engine->Connection)
        return;
    // The report file is the SQL text itself, so the edited text is compared with it directly.
    const QString text = EditSQLCommand(engine->Connection, ReportFile, true, true, true);
    // The report record keeps its text; a changed one waits on the clipboard.
    if (text != ReportFile)
        QApplication::clipboard()->setText(text);
}

void RegisterFunctionsEngines()
{
    // A second call finds the engine already registered and does nothing.
    if (FindReportEngine(QStringLiteral("TFunctionsEngine")))
        return;
    RegisterReportEngine(std::make_unique<TFunctionsEngine>());
    RegisterReportEngine(std::make_unique<TSQLEngine>());
    // The handlers are keyed by the same class names that ClassNames reports.
    SetEngineDesignHandler(QStringLiteral("TFunctionsEngine"), DesignStoredProcedure);
    SetEngineDesignHandler(QStringLiteral("TSQLEngine"), DesignSqlText);
}
