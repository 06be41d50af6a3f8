#pragma once

#include "reports/reportrunner.h"
#include "reports/tcmprintengine.h"

#include <optional>

// Runs report files (".rpt") made for the report-file runner: logs the report's tables on to the
// system's database, passes its parameter fields through the parameter step and shows the report in
// the preview window or prints it. Without a runner on this system every run and every design says so.
class TCrystalReportsEngine : public TParamEngine {
public:
    QStringList ClassNames() const override;
    bool CanPrint() override { return true; }
    void GetEngineName(QString &Name) override;
    void Execute(const QString &ReportFile, const QString &Caption, bool Show, const TParamCallback &ParamCallback,
                 void *UserData, int IdReport, QVariant &Result) override;
    // "*.rpt" in the report folder, names only; needs no runner.
    void GetReportFiles(QStringList &Strings) override;
    void GetReportParams(const QString &ReportFile, QStringList &Strings) override;
    bool IsInputParam(int Index) override;
    void GetParamName(int Index, QString &Name) override;
    int GetParamCount() override;
    TParamType GetParamType(int Index) override;
    void SetParamValue(int Index, const QVariant &Value) override;

    // The runner of the current run; nullptr outside a run.
    TReportRunner *Crpe = nullptr;

private:
    // The parameter field of the current run at Index; none outside a run or the list.
    std::optional<TRunnerParamField> ParamField(int Index) const;
    // The resolved report file; raises "Не найден файл" when it is missing.
    static QString ExistingReportFile(const QString &ReportFile);
};

TParamType CrystalParamType(TRunnerParamFieldType Type);

// Server, user and password from a connection string: "Data Source=" else "DSN=", "User ID=" else
// "UID=", "Password=" else "PWD=" (the password only when Password is empty on entry). A value whose
// key is missing is left as it is.
void ParseConnectionParts(const QString &ConnectionString, QString &Server, QString &User, QString &Password);
// Logs the report's servers (else its tables) on with the connection's server, database and user,
// overridden by section "MAIN" of "reports.ini" beside the report file.
void ConnectCrystalReport(TReportRunner *Crpe, qv::data::Connection *Connection, const QString &Password);
// The runner with the settings a run needs; raises the "not available" text when there is none.
std::unique_ptr<TReportRunner> CreateCrystalReport();
// Shows the report in the preview window, or prints it after the print dialog; the job is cancelled
// and closed at the end in either case.
void RunCrystalReport(TReportRunner *Crpe, bool Preview, bool FlatBar);
// The design handler of the engine: report files cannot be opened for design here, so it says so.
void OpenCrystalReportFile(TCMPrintEngine *Engine, const QString &ReportFile);
