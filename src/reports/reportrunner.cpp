/*
 * Provides the built-in report runner and the factory that can replace it. Every shown
 * TReportRunner method except the destructor and Available throws the same unavailable text
 * through RaiseRunnerUnavailable, and Available returns false. CreateReportRunner prefers a runner
 * from the installed factory and falls back to this default. RequireReportRunner turns that
 * outcome into an exception, and ProcessRunnerMessages lets queued events run for a short while.
 */
#include "reports/reportrunner.h"

#include "platform/core/exception.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

#include <utility>

namespace {

// Marked noreturn so that the methods below returning a value compile without a return statement
// after the call.
[[noreturn]] void RaiseRunnerUnavailable()
{
    throw qv::Exception(ReportRunnerUnavailableText());
}

} // namespace

TReportRunner::~TReportRunner() = default;

bool TReportRunner::Available() const
{
    // Callers such as RequireReportRunner rely on this false to detect that no engine is behind
    // the default runner.
    return false;
}

// The program's own runner: there is no print engine for report files behind it.
void TReportRunner::LoadEngine()
{
    RaiseRunnerUnavailable();
}

void TReportRunner::SetWindowSettings(const TRunnerWindowSettings &)
{
    // Setters, getters and actions alike throw the same exception, so any call on the default
    // runner fails with the text from ReportRunnerUnavailableText.
    RaiseRunnerUnavailable();
}

TRunnerWindowSettings TReportRunner::WindowSettings() const
{
    RaiseRunnerUnavailable();
}

void TReportRunner::SetReportName(const QString &)
{
    RaiseRunnerUnavailable();
}

QString TReportRunner::ReportName() const
{
    RaiseRunnerUnavailable();
}

void TReportRunner::RetrieveParamFields()
{
    RaiseRunnerUnavailable();
}

QList<TRunnerParamField> TReportRunner::ParamFields() const
{
    RaiseRunnerUnavailable();
}

void TReportRunner::SetParamNumber(int, double)
{
    RaiseRunnerUnavailable();
}

void TReportRunner::SetParamBoolean(int, bool)
{
    RaiseRunnerUnavailable();
}

void TReportRunner::SetParamDate(int, const QDateTime &)
{
    RaiseRunnerUnavailable();
}

void TReportRunner::SetParamText(int, const QString &)
{
    RaiseRunnerUnavailable();
}

QList<TRunnerServerEntry> TReportRunner::RetrieveServers()
{
    RaiseRunnerUnavailable();
}

void TReportRunner::SetServerEntry(int, const TRunnerServerEntry &)
{
    RaiseRunnerUnavailable();
}

void TReportRunner::LogOffAllServers()
{
    RaiseRunnerUnavailable();
}

void TReportRunner::SetConnect(const TRunnerConnect &)
{
    RaiseRunnerUnavailable();
}

TRunnerConnect TReportRunner::Connect() const
{
    RaiseRunnerUnavailable();
}

bool TReportRunner::LogOnServer(int)
{
    RaiseRunnerUnavailable();
}

bool TReportRunner::TestConnect()
{
    RaiseRunnerUnavailable();
}

void TReportRunner::SetLogOnByTableInfo(bool)
{
    RaiseRunnerUnavailable();
}

QList<TRunnerTableEntry> TReportRunner::RetrieveTables()
{
    RaiseRunnerUnavailable();
}

void TReportRunner::SetTableEntry(int, const TRunnerTableEntry &)
{
    RaiseRunnerUnavailable();
}

bool TReportRunner::TestTable(int)
{
    RaiseRunnerUnavailable();
}

void TReportRunner::SetWindowTitle(const QString &)
{
    RaiseRunnerUnavailable();
}

QString TReportRunner::WindowTitle() const
{
    RaiseRunnerUnavailable();
}

void TReportRunner::SetWindowParent(QWidget *)
{
    RaiseRunnerUnavailable();
}

void TReportRunner::SetDialogParent(QWidget *)
{
    RaiseRunnerUnavailable();
}

QWidget * TReportRunner::ReportWindow()
{
    RaiseRunnerUnavailable();
}

void TReportRunner::CloseWindow()
{
    RaiseRunnerUnavailable();
}

void TReportRunner::SetOutput(TRunnerOutput)
{
    RaiseRunnerUnavailable();
}

void TReportRunner::RetrievePrinter(bool, bool)
{
    RaiseRunnerUnavailable();
}

bool TReportRunner::PrintDialog()
{
    RaiseRunnerUnavailable();
}

void TReportRunner::SendPrintOptions()
{
    RaiseRunnerUnavailable();
}

void TReportRunner::PrinterSetupDialog()
{
    RaiseRunnerUnavailable();
}

void TReportRunner::PrintWindow()
{
    RaiseRunnerUnavailable();
}

void TReportRunner::ExportWindow()
{
    RaiseRunnerUnavailable();
}

void TReportRunner::Execute()
{
    RaiseRunnerUnavailable();
}

TRunnerJobStatus TReportRunner::Status()
{
    RaiseRunnerUnavailable();
}

void TReportRunner::CancelJob()
{
    RaiseRunnerUnavailable();
}

void TReportRunner::CloseJob()
{
    RaiseRunnerUnavailable();
}

int TReportRunner::RecordsRead()
{
    RaiseRunnerUnavailable();
}

int TReportRunner::RecordsSelected()
{
    RaiseRunnerUnavailable();
}

int TReportRunner::RecordsPrinted()
{
    RaiseRunnerUnavailable();
}

void TReportRunner::ShowFirstPage()
{
    RaiseRunnerUnavailable();
}

void TReportRunner::ShowPreviousPage()
{
    RaiseRunnerUnavailable();
}

void TReportRunner::ShowNextPage()
{
    RaiseRunnerUnavailable();
}

void TReportRunner::ShowLastPage()
{
    RaiseRunnerUnavailable();
}

void TReportRunner::ShowPage(int)
{
    RaiseRunnerUnavailable();
}

int TReportRunner::DisplayedPage()
{
    RaiseRunnerUnavailable();
}

int TReportRunner::LatestPage()
{
    RaiseRunnerUnavailable();
}

int TReportRunner::Magnification()
{
    RaiseRunnerUnavailable();
}

void TReportRunner::SetMagnification(int)
{
    RaiseRunnerUnavailable();
}

void TReportRunner::ZoomNormal()
{
    RaiseRunnerUnavailable();
}

void TReportRunner::ZoomPageWidth()
{
    RaiseRunnerUnavailable();
}

void TReportRunner::ZoomWholePage()
{
    RaiseRunnerUnavailable();
}

namespace {

TReportRunnerFactory &reportRunnerFactory()
{
    // Function-local static: built on first use and shared by CreateReportRunner and
    // SetReportRunnerFactory.
    static TReportRunnerFactory factory;
    return factory;
}

} // namespace

QString ReportRunnerUnavailableText()
{
    return QCoreApplication::translate("TCrystalReportsEngine",
                                       "Отчеты Crystal Reports (файлы \"*.rpt\") не могут выполняться в этой системе.");
}

std::unique_ptr<TReportRunner> CreateReportRunner()
{
    // The factory is consulted only when it tests true; a factory that returns an empty pointer
    // also leads to the default runner.
    if (const auto &factory = reportRunnerFactory()) {
        if (auto runner = factory())
            return runner;
    }
    return std::make_unique<TReportRunner>();
}

void RequireReportRunner()
{
    // A runner is created only to ask Available and is destroyed at the end of the statement; with
    // the default runner this always throws.
    if (!CreateReportRunner()->Available())
        RaiseRunnerUnavailable();
}

TReportRunnerFactory SetReportRunnerFactory(TReportRunnerFactory Factory)
{
    // Returns the previous factory, so a caller can install its own and later restore the old one
    // by passing it back.
    return std::exchange(reportRunnerFactory(), std::move(Factory));
}

void ProcessRunnerMessages()
{
    // Runs a local event loop that a single-shot timer quits after 20 ms, so pending events are
    // processed while the caller waits; the timer is bound to the loop, so it cannot fire after
    // the loop is gone.
    QEventLoop loop;
    QTimer::singleShot(20, &loop, &QEventLoop::quit);
    loop.exec();
}
