#pragma once

#include "reports/tcmprintengine.h"

#include <memory>

namespace qv::data {
class AsyncCommand;
class Command;
class Parameter;
class Recordset;
} // namespace qv::data

class TfmAsyncState;

// Runs a stored procedure of the database as a report: its report file is the procedure's name. The
// input parameters are asked through the parameter step; "@Result" (output) carries the result and
// "@message_string" (output or input/output) a message for the user; neither is asked. The procedure
// runs asynchronously behind the wait window, which offers to cancel it.
class TFunctionsEngine : public TParamEngine {
public:
    TFunctionsEngine();
    ~TFunctionsEngine() override;
    QStringList ClassNames() const override;

    bool CanPrint() override;
    void GetEngineName(QString &Name) override;
    void Execute(const QString &ReportFile, const QString &Caption, bool Show, const TParamCallback &ParamCallback,
                 void *UserData, int IdReport, QVariant &Result) override;
    // The procedures and functions of the connection's user schemas, named as the catalogue gives them.
    void GetReportFiles(QStringList &Strings) override;
    void GetReportParams(const QString &ReportFile, QStringList &Strings) override;

    bool IsInputParam(int Index) override;
    void GetParamName(int Index, QString &Name) override;
    int GetParamCount() override;
    // A text longer than 8000 characters is a memo.
    TParamType GetParamType(int Index) override;
    void SetParamValue(int Index, const QVariant &Value) override;

    // Runs Command and stores ResultValue.
    virtual void ExecuteCommand();
    // The command parameters before the report's own: the procedure's return value.
    virtual int GetReservedParamCount();
    virtual void SetCommandText(const QString &Text);
    virtual void CreateCommand();

    // Polls the running command every 10 ms while events run.
    void WaitForCommand();
    // Asks the server to stop the running command.
    void CancelCommand(TfmAsyncState *Window);

    QVariant ResultValue;
    std::unique_ptr<qv::data::Command> Command;

protected:
    // Starts Command, waits for it and returns its row results.
    std::vector<qv::data::Recordset> RunCommand();
    qv::data::Parameter *FindCommandParam(const QString &Name) const;

private:
    std::unique_ptr<qv::data::AsyncCommand> m_running;
};

// Runs a SQL text as a report: its report file is the text. A parameter named "Result" makes it a query
// whose first field is the result.
class TSQLEngine : public TFunctionsEngine {
public:
    QStringList ClassNames() const override;
    void GetEngineName(QString &Name) override;
    // A SQL text has no list of files.
    void GetReportFiles(QStringList &Strings) override;

    void ExecuteCommand() override;
    int GetReservedParamCount() override;
    void SetCommandText(const QString &Text) override;
    void CreateCommand() override;
};

// The design handlers: the procedure's source as ALTER in the command editor, executable there; the
// SQL text in the command editor, a changed text put on the clipboard.
void DesignStoredProcedure(TCMPrintEngine *Engine, const QString &ReportFile);
void DesignSqlText(TCMPrintEngine *Engine, const QString &ReportFile);

// Registers the two engines and their design handlers (start-up).
void RegisterFunctionsEngines();
