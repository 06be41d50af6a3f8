/*
 * Runs report files through a TReportRunner. CreateCrystalReport builds a runner with its window
 * settings. ConnectCrystalReport takes server, user, password and database from the application
 * connection, lets reports.ini beside the report override them, then logs the report's servers on,
 * or its tables when that fails. TCrystalReportsEngine::Execute chains these steps under an
 * hourglass, runs the parameter step, then previews or prints through RunCrystalReport. Crpe
 * points at the runner only while Execute runs, so the index-based parameter methods answer with
 * defaults outside a run. GetReportParams uses a runner of its own and leaves Crpe alone.
 */
#include "reports/tcrystalreportsengine.h"

#include "platform/core/exception.h"
#include "platform/core/variant.h"
#include "platform/data/connection/connection.h"
#include "qel_common/ui/withfinally.h"
#include "qel_common/util/tinifile.h"
#include "qel_common/util/utils.h"
#include "reports/reportfiles.h"
#include "reports/tcrpewindowparentdlg.h"
#include "shell/ui/hourglasscursor.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QScopeGuard>

namespace {

// Gives the free functions in this file tr() in the TCrystalReportsEngine translation context.
struct CrystalTr {
    Q_DECLARE_TR_FUNCTIONS(TCrystalReportsEngine)
};

// The value after Key up to the next ";" (letter case of the key ignored); false when Key is missing.
bool CrystalConnectionValue(const QString &ConnectionString, const QString &Key, QString &Value)
{
    // A plain substring search where the first occurrence wins: for "Data Source=srv;UID=sa" and
    // Key "Data Source=", at is 0, from is 12, end is 15, and Value becomes "srv".
    const int at = ConnectionString.indexOf(Key, 0, Qt::CaseInsensitive);
    if (at < 0)
        return false;
    const int from = at + Key.size();
    const int end = ConnectionString.indexOf(u';', from);
    // With no ";" after the key, mid with length -1 takes the rest of the string, so "PWD=x" gives
    // "x".
    Value = ConnectionString.mid(from, end < 0 ? -1 : end - from);
    return true;
}

// Section "MAIN" of "reports.ini" in the report file's folder overrides what it names.
void CrystalReadReportsIni(const QString &ReportName, QString &Server, QString &User, QString &Password,
                           QString &Database)
{
    const QString iniName = QFileInfo(ReportName).absolutePath() + QStringLiteral("/reports.ini");
    if (!QFileInfo::exists(iniName))
        return;
    const TIniFile ini(iniName);
    const QString section = QStringLiteral("MAIN");
    // Each value read passes the current value as its default, so a key the file lacks keeps what
    // the connection string gave.
    Server = ini.readString(section, QStringLiteral("ServerName"), Server);
    User = ini.readString(section, QStringLiteral("UserID"), User);
    Password = ini.readString(section, QStringLiteral("Password"), Password);
    Database = ini.readString(section, QStringLiteral("DatabaseName"), Database);
}

// Logs the report's servers on; false when the report has servers and the log-on or the connection
// test of the first one fails.
bool LogOnReportServers(TReportRunner *Crpe, const QString &Server, const QString &Database, const QString &User,
                        const QString &Password)
{
    QList<TRunnerServerEntry> servers = Crpe->RetrieveServers();
    if (servers.isEmpty())
        return true;
    // The job is closed and every server logged off before the entries are rewritten, so the
    // log-on at the end uses the rewritten entries.
    Crpe->CloseJob();
    Crpe->LogOffAllServers();
    TRunnerConnect connect = Crpe->Connect();
    for (int i = 0; i < servers.size(); ++i) {
        TRunnerServerEntry &entry = servers[i];
        // The driver name is compared in upper case, so "pdsodbc.dll" counts as the ODBC driver
        // too.
        if (entry.Driver.toUpper() != QLatin1String("PDSODBC.DLL")) {
            entry.Server = Server;
            entry.Database = Database;
            // Only non-ODBC entries set server and database on connect; when every entry is ODBC,
            // connect keeps what Crpe->Connect() returned.
            connect.Server = Server;
            connect.Database = Database;
        } else {
            // An ODBC entry names a data source of the user's: it is (re)written to reach our server.
            RegisterSqlServerDsn(entry.Server, Server, Database, User, QString(), User.isEmpty(), false, true);
        }
        Crpe->SetServerEntry(i, entry);
    }
    // A second pass puts the credentials on every entry, the ODBC ones included.
    for (int i = 0; i < servers.size(); ++i) {
        servers[i].User = User;
        servers[i].Password = Password;
        Crpe->SetServerEntry(i, servers.at(i));
    }
    connect.User = User;
    connect.Password = Password;
    connect.PropagateToSubreports = true;
    Crpe->SetConnect(connect);
    // Only server entry 0 is logged on explicitly; the && skips TestConnect when that log-on
    // fails.
    return Crpe->LogOnServer(0) && Crpe->TestConnect();
}

// The fallback gives every table entry the same values and tests each one at once; the first
// failing table raises, and the tables before it stay rewritten.
void LogOnReportTables(TReportRunner *Crpe, const QString &Server, const QString &Database, const QString &User,
                       const QString &Password)
{
    Crpe->SetLogOnByTableInfo(true);
    const QList<TRunnerTableEntry> tables = Crpe->RetrieveTables();
    for (int i = 0; i < tables.size(); ++i) {
        TRunnerTableEntry entry = tables.at(i);
        entry.Server = Server;
        entry.Database = Database;
        entry.User = User;
        entry.Password = Password;
        Crpe->SetTableEntry(i, entry);
        if (!Crpe->TestTable(i))
            throw qv::Exception(CrystalTr::tr("Ошибка подключения к базе данных"));
    }
}

} // namespace

// ---------------------------------------------------------------- free routines

TParamType CrystalParamType(TRunnerParamFieldType Type)
{
    switch (Type) {
    case TRunnerParamFieldType::Number:
    case TRunnerParamFieldType::Currency:
    case TRunnerParamFieldType::Integer:
    case TRunnerParamFieldType::Long:
        return ptFloat;
    case TRunnerParamFieldType::Boolean:
        return ptLogical;
    case TRunnerParamFieldType::Date:
    case TRunnerParamFieldType::DateTime:
        return ptDate;
    case TRunnerParamFieldType::String:
    case TRunnerParamFieldType::Char:
        return ptString;
    case TRunnerParamFieldType::Time:
    case TRunnerParamFieldType::Colour:
    case TRunnerParamFieldType::NoValue:
        break;
    }
    return ptUnknown;
}

// Server and user are always searched for. The password is parsed only when it is empty on entry,
// so ConnectCrystalReport's explicit Password wins over the connection string.
void ParseConnectionParts(const QString &ConnectionString, QString &Server, QString &User, QString &Password)
{
    if (!CrystalConnectionValue(ConnectionString, QStringLiteral("Data Source="), Server))
        CrystalConnectionValue(ConnectionString, QStringLiteral("DSN="), Server);
    if (!CrystalConnectionValue(ConnectionString, QStringLiteral("User ID="), User))
        CrystalConnectionValue(ConnectionString, QStringLiteral("UID="), User);
    if (Password.isEmpty() && !CrystalConnectionValue(ConnectionString, QStringLiteral("Password="), Password))
        CrystalConnectionValue(ConnectionString, QStringLiteral("PWD="), Password);
}

void ConnectCrystalReport(TReportRunner *Crpe, qv::data::Connection *Connection, const QString &Password)
{
    QString server;
    QString user;
    QString password = Password;
    QString database;
    // With no Connection, server, user and database stay empty, and reports.ini is their only
    // source.
    if (Connection) {
        ParseConnectionParts(Connection->connectionString(), server, user, password);
        database = Connection->defaultDatabase();
    }
    CrystalReadReportsIni(Crpe->ReportName(), server, user, password, database);
    // The whole name of this computer, however long it is.
    if (server.toLower() == QLatin1String("(local)"))
        server = GetComputerNameText();
    // Tables are logged on one by one only when the server log-on returns false; a report with no
    // servers returns true and skips this.
    if (!LogOnReportServers(Crpe, server, database, user, password))
        LogOnReportTables(Crpe, server, database, user, password);
}

std::unique_ptr<TReportRunner> CreateCrystalReport()
{
    std::unique_ptr<TReportRunner> runner = CreateReportRunner();
    // Availability is checked before LoadEngine, so a missing runner raises the "unavailable" text
    // without loading anything.
    if (!runner->Available())
        throw qv::Exception(ReportRunnerUnavailableText());
    runner->LoadEngine();
    TRunnerWindowSettings settings;
    settings.WindowEvents = true;
    settings.SystemMenu = false;
    settings.Border = false;
    settings.Maximised = true;
    settings.ButtonBar = false;
    runner->SetWindowSettings(settings);
    return runner;
}

void RunCrystalReport(TReportRunner *Crpe, bool Preview, bool FlatBar)
{
    // Every wait ends once the job has ended, also when it failed or was cancelled.
    WithFinally(
        [&] {
            if (Preview) {
                // Showing the dialog runs the report into it; exec blocks until the preview is
                // closed.
                TCrpeWindowParentDlg dialog(Crpe, FlatBar);
                dialog.exec();
                return;
            }
            Crpe->SetOutput(TRunnerOutput::Printer);
            Crpe->RetrievePrinter(true, true);
            // A cancelled print dialog returns without executing; the cleanup lambda still cancels
            // and closes the job.
            if (!Crpe->PrintDialog())
                return;
            Crpe->Execute();
        },
        [Crpe] {
            // The window and dialog parents are cleared first, so the runner no longer refers to
            // the preview dialog, which is destroyed when the first lambda ends.
            Crpe->SetWindowParent(nullptr);
            Crpe->SetDialogParent(nullptr);
            // CancelJob is repeated and messages are pumped until the status counts as ended; a
            // job that already ended skips the loop.
            while (!RunnerJobEnded(Crpe->Status())) {
                Crpe->CancelJob();
                ProcessRunnerMessages();
            }
            Crpe->CloseJob();
        });
}

void OpenCrystalReportFile(TCMPrintEngine *, const QString &)
{
    // Report files are neither opened here nor handed to the desktop: no program for them exists.
    throw qv::Exception(ReportRunnerUnavailableText());
}

// ---------------------------------------------------------------- TCrystalReportsEngine

QStringList TCrystalReportsEngine::ClassNames() const
{
    return QStringList{QStringLiteral("TCrystalReportsEngine")} + TParamEngine::ClassNames();
}

void TCrystalReportsEngine::GetEngineName(QString &Name)
{
    Name = QStringLiteral("Crystal Reports");
}

QString TCrystalReportsEngine::ExistingReportFile(const QString &ReportFile)
{
    // ResolveReportPath turns the name into a full path; the error message shows that resolved
    // path, not the name given.
    const QString path = ResolveReportPath(ReportFile);
    if (!QFileInfo::exists(path))
        throw qv::Exception(CrystalTr::tr("Не найден файл \"%1\"!").arg(path));
    return path;
}

void TCrystalReportsEngine::Execute(const QString &ReportFile, const QString &Caption, bool Show,
                                    const TParamCallback &ParamCallback, void *UserData, int IdReport,
                                    QVariant &Result)
{
    Result = qv::nullVariant();
    // Values an earlier run left pending (it failed or was cancelled) are never this run's to remember.
    PendingRememberedValues.clear();
    RequireReportRunner();
    std::unique_ptr<TReportRunner> runner;
    // Declared after runner, so it is destroyed first: Crpe is cleared before the runner is
    // deleted, on normal exit and on exceptions alike.
    const auto release = qScopeGuard([this] { Crpe = nullptr; });
    {
        // The hourglass covers the preparation; the parameter dialog and the preview get the normal cursor.
        HourglassCursor hourglass;
        runner = CreateCrystalReport();
        Crpe = runner.get();
        Crpe->SetReportName(ExistingReportFile(ReportFile));
        // An empty Password lets ParseConnectionParts take the password from the connection
        // string.
        ConnectCrystalReport(Crpe, Connection, QString());
        Crpe->RetrieveParamFields();
    }
    // Crpe is already set here, so during this step the parameter methods below answer for this
    // run's fields.
    PrepareReportParams(IdReport, Caption, ParamCallback, UserData);
    Crpe->SetWindowTitle(Caption);
    RunCrystalReport(Crpe, Show, true);
    // Reached only when the run returns normally; after an exception the pending values stay until
    // the next Execute clears them.
    RememberParamValues();
}

void TCrystalReportsEngine::GetReportFiles(QStringList &Strings)
{
    ListFiles(GetReportsFolder() + QStringLiteral("*.rpt"), Strings, false);
}

void TCrystalReportsEngine::GetReportParams(const QString &ReportFile, QStringList &Strings)
{
    RequireReportRunner();
    // A separate runner, so this works outside a run and never touches Crpe.
    std::unique_ptr<TReportRunner> runner = CreateCrystalReport();
    Strings.clear();
    runner->SetReportName(ExistingReportFile(ReportFile));
    ConnectCrystalReport(runner.get(), Connection, QString());
    runner->RetrieveParamFields();
    // Duplicate names are dropped and first order is kept: fields A, B, A give ["A", "B"].
    for (const TRunnerParamField &field : runner->ParamFields()) {
        if (!Strings.contains(field.Name))
            Strings << field.Name;
    }
    runner->CloseJob();
}

std::optional<TRunnerParamField> TCrystalReportsEngine::ParamField(int Index) const
{
    // ParamFields is fetched again on every call; with no run the list is empty, so every index
    // gives none.
    const QList<TRunnerParamField> fields = Crpe ? Crpe->ParamFields() : QList<TRunnerParamField>();
    if (Index < 0 || Index >= fields.size())
        return std::nullopt;
    return fields.at(Index);
}

bool TCrystalReportsEngine::IsInputParam(int Index)
{
    const std::optional<TRunnerParamField> field = ParamField(Index);
    // An index with no field counts as an input parameter.
    return !field || field->NeedsValue;
}

void TCrystalReportsEngine::GetParamName(int Index, QString &Name)
{
    const std::optional<TRunnerParamField> field = ParamField(Index);
    Name = field ? field->Name : QString();
}

int TCrystalReportsEngine::GetParamCount()
{
    return Crpe ? static_cast<int>(Crpe->ParamFields().size()) : 0;
}

TParamType TCrystalReportsEngine::GetParamType(int Index)
{
    const std::optional<TRunnerParamField> field = ParamField(Index);
    return field ? CrystalParamType(field->Type) : ptUnknown;
}

void TCrystalReportsEngine::SetParamValue(int Index, const QVariant &Value)
{
    // No run or an index outside the list: the value is ignored.
    if (!ParamField(Index))
        return;
    // A null or empty value clears the parameter as empty text, whatever its type.
    if (qv::isNullOrEmpty(Value)) {
        Crpe->SetParamText(Index, QString());
        return;
    }
    switch (GetParamType(Index)) {
    case ptFloat:
    // CrystalParamType never returns ptInt, but ptInt is still written as a number.
    case ptInt:
        Crpe->SetParamNumber(Index, Value.toDouble());
        break;
    case ptLogical:
        Crpe->SetParamBoolean(Index, Value.toBool());
        break;
    case ptDate:
        Crpe->SetParamDate(Index, Value.toDateTime());
        break;
    default:
        Crpe->SetParamText(Index, Value.toString());
        break;
    }
}
