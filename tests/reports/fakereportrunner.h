#pragma once

// A scripted report runner: it records every call in the shared state's log and plays a job that is
// in progress for a given number of status polls and then completes or fails.

#include "reports/reportrunner.h"

#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <memory>

// Tests fill the result fields here before driving the engine, then read the log and the stored
// values back.
struct FakeRunnerState {
    QStringList log;
    QString reportName;
    TRunnerWindowSettings settings;
    QList<TRunnerParamField> fields;
    QList<TRunnerServerEntry> servers;
    QList<TRunnerTableEntry> tables;
    TRunnerConnect connect;
    bool logOnResult = true;
    bool testConnectResult = true;
    // Table indexes start at 0, so the default -1 makes every TestTable call succeed.
    int failingTable = -1;
    bool printDialogResult = true;
    bool sendOptionsFails = false;
    QString title;
    // Holds the last parent passed in; it goes back to null when the runner is detached with a
    // null parent.
    QWidget *windowParent = nullptr;
    // Made inside the window parent, which deletes it with itself.
    QPointer<QWidget> window;

    // The job: each status poll while in progress counts down; at zero it ends as endStatus.
    TRunnerJobStatus status = TRunnerJobStatus::NotStarted;
    // Completed or Failed both work here; a Failed end also keeps showPage from restarting the
    // job.
    TRunnerJobStatus endStatus = TRunnerJobStatus::Completed;
    // With 2, a started job answers InProgress to its first poll and endStatus to its second.
    int pollsPerStep = 2;
    int pollsLeft = 0;
    // How many cancels the job ignores before it is cancelled.
    int cancelsIgnored = 0;
    // Grows by 5 on each poll while the job is in progress; RecordsSelected and RecordsPrinted are
    // derived from it.
    int read = 0;

    // The upper bound that ShowNextPage and ShowLastPage clamp to; a test can raise it mid-run to
    // reveal more pages.
    int pages = 3;
    int displayed = 1;
    // The highest page shown so far; it never goes down.
    int latest = 1;
    int magnification = 100;

    // Restarts the job whatever state it was in, including Completed or Cancelled.
    void start()
    {
        status = TRunnerJobStatus::InProgress;
        pollsLeft = pollsPerStep;
    }
};

// Every call goes through st, so the state must outlive the runner.
class FakeReportRunner : public TReportRunner {
public:
    explicit FakeReportRunner(FakeRunnerState &state) : st(state) {}
    // The "freed" line lets a test check that the runner was destroyed, and where in the call
    // sequence that happened.
    ~FakeReportRunner() override { st.log << QStringLiteral("freed"); }

    bool Available() const override { return true; }
    void LoadEngine() override { st.log << QStringLiteral("LoadEngine"); }
    void SetWindowSettings(const TRunnerWindowSettings &Settings) override { st.settings = Settings; }
    TRunnerWindowSettings WindowSettings() const override { return st.settings; }
    void SetReportName(const QString &FileName) override { st.reportName = FileName; }
    QString ReportName() const override { return st.reportName; }

    void RetrieveParamFields() override { st.log << QStringLiteral("RetrieveParamFields"); }
    QList<TRunnerParamField> ParamFields() const override { return st.fields; }
    void SetParamNumber(int Index, double Value) override
    {
        st.log << QStringLiteral("number %1=%2").arg(Index).arg(Value);
    }
    void SetParamBoolean(int Index, bool Value) override
    {
        st.log << QStringLiteral("boolean %1=%2").arg(Index).arg(Value);
    }
    void SetParamDate(int Index, const QDateTime &Value) override
    {
        // Only the date part is logged, so a value with a time of 10:00 still logs as
        // "2026-12-14".
        st.log << QStringLiteral("date %1=%2").arg(Index).arg(Value.toString(QStringLiteral("yyyy-MM-dd")));
    }
    void SetParamText(int Index, const QString &Value) override
    {
        st.log << QStringLiteral("text %1=%2").arg(Index).arg(Value);
    }

    QList<TRunnerServerEntry> RetrieveServers() override { return st.servers; }
    void SetServerEntry(int Index, const TRunnerServerEntry &Entry) override
    {
        // Index must be a valid position in the st.servers list the test set up; the logged line
        // includes the password so tests can check it.
        st.servers[Index] = Entry;
        st.log << QStringLiteral("server %1=%2|%3|%4|%5|%6")
                      .arg(Index)
                      .arg(Entry.Driver, Entry.Server, Entry.Database, Entry.User, Entry.Password);
    }
    void LogOffAllServers() override { st.log << QStringLiteral("LogOffAllServers"); }
    void SetConnect(const TRunnerConnect &Connect) override { st.connect = Connect; }
    TRunnerConnect Connect() const override { return st.connect; }
    // The log line is written even when the scripted result is a failure.
    bool LogOnServer(int Index) override
    {
        st.log << QStringLiteral("LogOnServer %1").arg(Index);
        return st.logOnResult;
    }
    bool TestConnect() override
    {
        st.log << QStringLiteral("TestConnect");
        return st.testConnectResult;
    }

    void SetLogOnByTableInfo(bool On) override { st.log << QStringLiteral("LogOnByTableInfo %1").arg(On); }
    QList<TRunnerTableEntry> RetrieveTables() override { return st.tables; }
    void SetTableEntry(int Index, const TRunnerTableEntry &Entry) override
    {
        // The same rule as for servers: Index must be a valid position in st.tables.
        st.tables[Index] = Entry;
        st.log << QStringLiteral("table %1=%2|%3|%4|%5|%6")
                      .arg(Index)
                      .arg(Entry.Table, Entry.Server, Entry.Database, Entry.User, Entry.Password);
    }
    bool TestTable(int Index) override
    {
        st.log << QStringLiteral("TestTable %1").arg(Index);
        // Only the one index equal to failingTable fails.
        return Index != st.failingTable;
    }

    void SetWindowTitle(const QString &Title) override { st.title = Title; }
    QString WindowTitle() const override { return st.title; }
    // Any previous window is deleted first, so repeated calls leave at most one report widget. A
    // null parent only detaches and creates nothing.
    void SetWindowParent(QWidget *Parent) override
    {
        st.windowParent = Parent;
        delete st.window.data();
        if (!Parent)
            return;
        // The window is owned by Parent; the QPointer turns null if the parent deletes it first.
        st.window = new QWidget(Parent);
        st.window->setObjectName(QStringLiteral("ReportWindow"));
        st.window->setStyleSheet(QStringLiteral("background: white"));
        // The white fill makes the report area visible in screenshots.
        st.window->setAutoFillBackground(true);
    }
    void SetDialogParent(QWidget *) override {}
    QWidget *ReportWindow() override { return st.window.data(); }
    void CloseWindow() override { st.log << QStringLiteral("CloseWindow"); }
    void SetOutput(TRunnerOutput Output) override
    {
        // Any output other than Window is logged as the printer.
        st.log << (Output == TRunnerOutput::Window ? QStringLiteral("output window") : QStringLiteral("output printer"));
    }
    void RetrievePrinter(bool KeepOrientation, bool KeepPaperSize) override
    {
        st.log << QStringLiteral("RetrievePrinter %1 %2").arg(KeepOrientation).arg(KeepPaperSize);
    }
    bool PrintDialog() override
    {
        st.log << QStringLiteral("PrintDialog");
        return st.printDialogResult;
    }
    void SendPrintOptions() override
    {
        st.log << QStringLiteral("SendPrintOptions");
        // The line is logged before the throw, so tests see the attempt either way.
        if (st.sendOptionsFails)
            throw std::runtime_error("printer gone");
    }
    void PrinterSetupDialog() override { st.log << QStringLiteral("PrinterSetupDialog"); }
    void PrintWindow() override { st.log << QStringLiteral("PrintWindow"); }
    void ExportWindow() override { st.log << QStringLiteral("ExportWindow"); }
    void Execute() override
    {
        st.log << QStringLiteral("Execute");
        st.start();
    }

    // Once ended, further polls change nothing. Example with pollsPerStep 2: poll one gives read
    // 5, pollsLeft 1 and InProgress; poll two gives read 10, pollsLeft 0 and endStatus.
    TRunnerJobStatus Status() override
    {
        if (st.status == TRunnerJobStatus::InProgress) {
            st.read += 5;
            if (--st.pollsLeft <= 0)
                st.status = st.endStatus;
        }
        return st.status;
    }
    void CancelJob() override
    {
        st.log << QStringLiteral("CancelJob");
        // The post-decrement only runs for a job in progress. With cancelsIgnored 2 the checks see
        // 2, then 1, then 0, so the third CancelJob cancels.
        if (st.status == TRunnerJobStatus::InProgress && st.cancelsIgnored-- <= 0)
            st.status = TRunnerJobStatus::Cancelled;
    }
    void CloseJob() override { st.log << QStringLiteral("CloseJob"); }
    int RecordsRead() override { return st.read; }
    // For read 10 this gives 5 selected and 2 printed.
    int RecordsSelected() override { return st.read / 2; }
    int RecordsPrinted() override { return st.read / 5; }

    void ShowFirstPage() override { showPage(1); }
    // Previous on page 1 stays on 1, and Next on the last page stays there, which is how the
    // dialog can tell that the count is final.
    void ShowPreviousPage() override { showPage(qMax(1, st.displayed - 1)); }
    void ShowNextPage() override { showPage(qMin(st.pages, st.displayed + 1)); }
    void ShowLastPage() override { showPage(st.pages); }
    // Not clamped, unlike the other page commands.
    void ShowPage(int Page) override { showPage(Page); }
    int DisplayedPage() override { return st.displayed; }
    int LatestPage() override { return st.latest; }
    int Magnification() override { return st.magnification; }
    void SetMagnification(int Percent) override { st.magnification = Percent; }
    void ZoomNormal() override { st.magnification = 100; }
    void ZoomPageWidth() override { st.log << QStringLiteral("ZoomPageWidth"); }
    void ZoomWholePage() override { st.log << QStringLiteral("ZoomWholePage"); }

private:
    // Every page change logs, moves the displayed page, raises latest and restarts the job. A
    // Failed job is left as it is, so waits on it end at once.
    void showPage(int page)
    {
        st.log << QStringLiteral("page %1").arg(page);
        st.displayed = page;
        st.latest = qMax(st.latest, page);
        // Reading a page is a short job of its own.
        if (st.status != TRunnerJobStatus::Failed)
            st.start();
    }

    FakeRunnerState &st;
};
