#pragma once

#include <QDateTime>
#include <QList>
#include <QString>

#include <functional>
#include <memory>

class QWidget;

// What the report-file engine asks of the program that reads, renders and prints its report files:
// one report per runner, its parameter fields, the log-on of its servers and tables, the run into a
// preview window or onto a printer, the job's state and the preview's page and zoom commands.
//
// No such program exists on this system. The runner the program makes (CreateReportRunner) is this
// class itself: it answers Available() with false and raises ReportRunnerUnavailableText() on every
// other call. Tests install a scripted one through SetReportRunnerFactory.

// The state of the print job; a job that is not in progress has ended.
enum class TRunnerJobStatus { NotStarted = 1, InProgress = 2, Completed = 3, Failed = 4, Cancelled = 5, Halted = 6 };

inline bool RunnerJobEnded(TRunnerJobStatus Status)
{
    return Status != TRunnerJobStatus::InProgress;
}

// Lets the application handle its messages for a moment, while the runner's job goes on.
void ProcessRunnerMessages();

enum class TRunnerParamFieldType {
    Number,
    Currency,
    Boolean,
    Date,
    String,
    DateTime,
    Time,
    Integer,
    Colour,
    Char,
    Long,
    NoValue
};

struct TRunnerParamField {
    QString Name;
    TRunnerParamFieldType Type = TRunnerParamFieldType::String;
    // The runner reported on retrieval that the field needs a value.
    bool NeedsValue = true;
};

// One server the report's tables are read from.
struct TRunnerServerEntry {
    QString Driver; // the driver's file name; "PDSODBC.DLL" marks an ODBC data source named by Server
    QString Server;
    QString Database;
    QString User;
    QString Password;
};

// The log-on of one table of the report.
struct TRunnerTableEntry {
    QString Table;
    QString Server;
    QString Database;
    QString User;
    QString Password;
};

// The connection the report uses as a whole.
struct TRunnerConnect {
    QString Server;
    QString Database;
    QString User;
    QString Password;
    bool PropagateToSubreports = false;
};

// How the report window looks; set once when the runner is made.
struct TRunnerWindowSettings {
    bool WindowEvents = false;
    bool SystemMenu = true;
    bool Border = true;
    bool Maximised = false;
    bool ButtonBar = true;
};

enum class TRunnerOutput { Window, Printer };

class TReportRunner {
public:
    virtual ~TReportRunner();

    virtual bool Available() const;
    // Loads the print engine; the first call does the work.
    virtual void LoadEngine();
    virtual void SetWindowSettings(const TRunnerWindowSettings &Settings);
    virtual TRunnerWindowSettings WindowSettings() const;

    virtual void SetReportName(const QString &FileName);
    virtual QString ReportName() const;

    // Parameter fields, read from the report by RetrieveParamFields.
    virtual void RetrieveParamFields();
    virtual QList<TRunnerParamField> ParamFields() const;
    virtual void SetParamNumber(int Index, double Value);
    virtual void SetParamBoolean(int Index, bool Value);
    virtual void SetParamDate(int Index, const QDateTime &Value);
    // An empty text gives the field an empty value.
    virtual void SetParamText(int Index, const QString &Value);

    // Server log-on.
    virtual QList<TRunnerServerEntry> RetrieveServers();
    virtual void SetServerEntry(int Index, const TRunnerServerEntry &Entry);
    virtual void LogOffAllServers();
    virtual void SetConnect(const TRunnerConnect &Connect);
    virtual TRunnerConnect Connect() const;
    virtual bool LogOnServer(int Index);
    virtual bool TestConnect();

    // Table log-on.
    virtual void SetLogOnByTableInfo(bool On);
    virtual QList<TRunnerTableEntry> RetrieveTables();
    virtual void SetTableEntry(int Index, const TRunnerTableEntry &Entry);
    virtual bool TestTable(int Index);

    // Output.
    virtual void SetWindowTitle(const QString &Title);
    virtual QString WindowTitle() const;
    // The widget the report window is made in (nullptr detaches it), and the parent of the runner's own
    // dialogs.
    virtual void SetWindowParent(QWidget *Parent);
    virtual void SetDialogParent(QWidget *Parent);
    // The report window of the current run, nullptr before the run shows one.
    virtual QWidget *ReportWindow();
    virtual void CloseWindow();
    virtual void SetOutput(TRunnerOutput Output);
    virtual void RetrievePrinter(bool KeepOrientation, bool KeepPaperSize);
    // The runner's print dialog; false when it was cancelled.
    virtual bool PrintDialog();
    virtual void SendPrintOptions();
    virtual void PrinterSetupDialog();
    virtual void PrintWindow();
    virtual void ExportWindow();
    // Starts the run; the job goes on while the caller processes its messages.
    virtual void Execute();

    // The job.
    virtual TRunnerJobStatus Status();
    virtual void CancelJob();
    virtual void CloseJob();
    virtual int RecordsRead();
    virtual int RecordsSelected();
    virtual int RecordsPrinted();

    // The preview.
    virtual void ShowFirstPage();
    virtual void ShowPreviousPage();
    virtual void ShowNextPage();
    virtual void ShowLastPage();
    virtual void ShowPage(int Page);
    virtual int DisplayedPage();
    // The highest page number the runner knows of so far.
    virtual int LatestPage();
    virtual int Magnification();
    virtual void SetMagnification(int Percent);
    virtual void ZoomNormal();
    virtual void ZoomPageWidth();
    virtual void ZoomWholePage();
};

using TReportRunnerFactory = std::function<std::unique_ptr<TReportRunner>()>;

// "Crystal Reports files cannot run here", as every unavailable runner says it.
QString ReportRunnerUnavailableText();
// Raises ReportRunnerUnavailableText() when the runner CreateReportRunner would make is not available.
void RequireReportRunner();
// A runner from the factory in use; without one set, the program's own, which is not available.
std::unique_ptr<TReportRunner> CreateReportRunner();
// Replaces the factory (an empty one restores the program's) and returns the one it replaced.
TReportRunnerFactory SetReportRunnerFactory(TReportRunnerFactory Factory);
