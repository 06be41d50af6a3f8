// The report-file engine over a scripted runner: connection parts, "reports.ini", the server log-on with
// native and ODBC entries and its fallback to the tables, parameter types and values, runs to the
// preview and to the printer with the final cancel loop, the preview window's counts, pages, zoom and
// two-stage close, and what the program says without a runner (also from the report setup window).

#include "fakereportrunner.h"

#include "platform/core/variant.h"
#include "platform/data/connection/connection.h"
#include "platform/grid/dbgrid/dbtreelist.h"
#include "platform/grid/treelist/editcolumns.h"
#include "platform/registry/registry.h"
#include "qel_common/data/tqeladoquery.h"
#include "qel_common/reportparams/tparamrec.h"
#include "qel_common/util/utils.h"
#include "reports/reportfiles.h"
#include "reports/tcmprintengine.h"
#include "reports/tcrpewindowparentdlg.h"
#include "reports/tcrystalreportsengine.h"
#include "reports/tfmrepset.h"
#include "shell/datamodule/tdm.h"

#include "qvtest.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// An ASSERT inside a void helper returns only from the helper, so the calling test keeps running
// after a failed open.
void writeFile(const QString &path, const QByteArray &text)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(text);
}

// Gives an empty array when the file cannot be opened.
QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// ---------------------------------------------------------------- pure rules

TEST(CrystalRules, ConnectionPartsComeFromEitherSpelling)
{
    // The server, user and password come from either the OLE DB keys (Data Source, User ID,
    // Password) or the ODBC keys (DSN, UID, PWD). When both spellings are present, the OLE DB key
    // wins, and key names are matched without regard to case.
    const struct {
        const char *connection;
        const char *passwordIn;
        const char *server, *user, *password;
    } cases[] = {
        {"Provider=SQLOLEDB;Data Source=db1;User ID=ann;Password=p1;Initial Catalog=x", "", "db1", "ann", "p1"},
        {"DSN=reports;UID=bob;PWD=p2", "", "reports", "bob", "p2"},
        {"Data Source=db1;DSN=other;User ID=ann;UID=bob", "", "db1", "ann", "old"},
        {"Data Source=db1;User ID=ann;Password=p1", "given", "db1", "ann", "given"},
        // Missing keys leave the values as they were.
        {"Provider=SQLOLEDB;Integrated Security=SSPI", "", "old", "old", "old"},
        {"data source=low;user id=case", "", "low", "case", "old"},
    };
    // The "old" values show which parts the parse leaves alone.
    for (const auto &c : cases) {
        QString server = QStringLiteral("old"), user = QStringLiteral("old");
        QString password = QString::fromUtf8(c.passwordIn);
        // An empty password is filled from the string, while a given one ("given") is kept. Cases
        // that expect "old" therefore start from "old".
        if (password.isEmpty() && QByteArray(c.password) == "old")
            password = QStringLiteral("old");
        ParseConnectionParts(QString::fromUtf8(c.connection), server, user, password);
        EXPECT_EQ(server, QString::fromUtf8(c.server)) << c.connection;
        EXPECT_EQ(user, QString::fromUtf8(c.user)) << c.connection;
        EXPECT_EQ(password, QString::fromUtf8(c.password)) << c.connection;
    }
}

TEST(CrystalRules, ParameterFieldTypesMapOntoParameterTypes)
{
    using T = TRunnerParamFieldType;
    const struct {
        T field;
        TParamType param;
    } cases[] = {{T::Number, ptFloat},    {T::Currency, ptFloat},  {T::Integer, ptFloat}, {T::Long, ptFloat},
                 {T::Boolean, ptLogical}, {T::Date, ptDate},       {T::DateTime, ptDate}, {T::String, ptString},
                 {T::Char, ptString},     {T::Time, ptUnknown},    {T::Colour, ptUnknown}, {T::NoValue, ptUnknown}};
    for (const auto &c : cases)
        EXPECT_EQ(CrystalParamType(c.field), c.param) << int(c.field);
}

TEST(CrystalRules, ParameterValuesGoThroughTheSetterOfTheirType)
{
    // The runner is a local here and is attached to the engine directly, without the factory.
    FakeRunnerState st;
    FakeReportRunner runner(st);
    using T = TRunnerParamFieldType;
    st.fields = {{QStringLiteral("n"), T::Currency, true}, {QStringLiteral("b"), T::Boolean, true},
                 {QStringLiteral("d"), T::DateTime, true}, {QStringLiteral("s"), T::Char, true},
                 {QStringLiteral("t"), T::Time, false}};
    TCrystalReportsEngine engine;
    engine.Crpe = &runner;
    EXPECT_EQ(engine.GetParamCount(), 5);
    EXPECT_FALSE(engine.IsInputParam(4));
    // An index outside the field list counts as input.
    EXPECT_TRUE(engine.IsInputParam(9)); // outside the list
    engine.SetParamValue(0, 12.5);
    engine.SetParamValue(1, true);
    engine.SetParamValue(2, QDateTime(QDate(2026, 12, 14), QTime(10, 0)));
    engine.SetParamValue(3, QStringLiteral("x"));
    engine.SetParamValue(4, QStringLiteral("10:00"));
    engine.SetParamValue(0, qv::nullVariant());
    engine.SetParamValue(7, 1); // no such field: nothing
    // Currency goes through the number setter and DateTime through the date setter, losing the
    // time. Char goes as text, and so does Time, whose type is unknown. A null value goes as empty
    // text, and index 7 logs nothing.
    EXPECT_EQ(st.log, (QStringList{"number 0=12.5", "boolean 1=1", "date 2=2026-12-14", "text 3=x", "text 4=10:00",
                                   "text 0="}));
    // Detaches the stack-owned runner before the engine is destroyed.
    engine.Crpe = nullptr;
}

// ---------------------------------------------------------------- log-on

class CrystalLogOn : public testing::Test {
protected:
    // Creates a placeholder report file and deletes the stored parameter rows for report id 0 so
    // earlier runs cannot feed values in. It also points both ODBC environment variables at the
    // temporary folder, where odbcinst.ini declares a FreeTDS driver.
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        report = dir.path() + QStringLiteral("/summary.rpt");
        writeFile(report, "rpt");
        st.reportName = report;
        conn.setConnectionString(qvtest::database().connectionString());
        conn.open();
        conn.execute(QStringLiteral("delete from APP_ReportParams where id_report = 0"));
        // The user's ODBC data sources go to a file of the test's own.
        odbcIni = dir.path() + QStringLiteral("/odbc.ini");
        writeFile(dir.path() + QStringLiteral("/odbcinst.ini"), "[FreeTDS]\nDriver=/usr/lib/odbc/libtdsodbc.so\n");
        savedOdbcIni = qgetenv("ODBCINI");
        savedOdbcSys = qgetenv("ODBCSYSINI");
        qputenv("ODBCINI", odbcIni.toLocal8Bit());
        qputenv("ODBCSYSINI", dir.path().toLocal8Bit());
    }
    // Puts back the saved environment values.
    void TearDown() override
    {
        qputenv("ODBCINI", savedOdbcIni);
        qputenv("ODBCSYSINI", savedOdbcSys);
    }
    // The "host,port" form that the log-on code is expected to write as the server.
    QString host() const { return qvtest::database().host + u',' + QString::number(qvtest::database().port); }

    QTemporaryDir dir;
    QString report;
    QString odbcIni;
    QByteArray savedOdbcIni, savedOdbcSys;
    qv::data::Connection conn;
    FakeRunnerState st;
};

TEST_F(CrystalLogOn, NativeAndOdbcServersGetTheConnectionsValues)
{
    // One native entry and one ODBC entry, whose Server field is a data source name.
    st.servers = {{QStringLiteral("pdssql.dll"), QStringLiteral("old"), QStringLiteral("olddb"), {}, {}},
                  {QStringLiteral("pdsodbc.dll"), QStringLiteral("ReportDSN"), {}, {}, {}}};
    // An existing data source of that name is replaced; the trusted flag goes since a user is given.
    writeFile(odbcIni, "[ReportDSN]\nServer=elsewhere\nTrusted_Connection=Yes\n");
    FakeReportRunner runner(st);
    ConnectCrystalReport(&runner, &conn, QString());

    const QString user = qvtest::database().user;
    const QString password = qvtest::database().password;
    const QString db = qvtest::database().name;
    // Any earlier job is closed and all servers logged off before anything is set.
    EXPECT_EQ(st.log.mid(0, 2), (QStringList{"CloseJob", "LogOffAllServers"}));
    EXPECT_EQ(st.servers.at(0).Server, host());
    EXPECT_EQ(st.servers.at(0).Database, db);
    EXPECT_EQ(st.servers.at(1).Server, QStringLiteral("ReportDSN")); // the entry keeps its data source
    for (const auto &entry : st.servers) {
        EXPECT_EQ(entry.User, user);
        EXPECT_EQ(entry.Password, password);
    }
    EXPECT_EQ(st.connect.Server, host());
    EXPECT_EQ(st.connect.Database, db);
    EXPECT_EQ(st.connect.User, user);
    EXPECT_TRUE(st.connect.PropagateToSubreports);
    // When both the log-on and the connection test succeed, the table fallback is never used.
    EXPECT_EQ(st.log.mid(st.log.size() - 2), (QStringList{"LogOnServer 0", "TestConnect"}));
    EXPECT_FALSE(st.log.join(u'\n').contains(QStringLiteral("LogOnByTableInfo")));

    const QString ini = QString::fromUtf8(readFile(odbcIni));
    // The data source in the test's own odbc.ini is rewritten with the connection's values, and
    // the old server and trusted flag disappear.
    EXPECT_TRUE(ini.contains(QStringLiteral("Server = ") + host())) << ini.toStdString();
    EXPECT_TRUE(ini.contains(QStringLiteral("DataBase = ") + db));
    EXPECT_TRUE(ini.contains(QStringLiteral("LastUser = ") + user));
    EXPECT_FALSE(ini.contains(QStringLiteral("elsewhere")));
    EXPECT_FALSE(ini.contains(QStringLiteral("Trusted_Connection")));
}

TEST_F(CrystalLogOn, ReportsIniOverridesWhatItNamesAndLocalBecomesTheComputersName)
{
    st.servers = {{QStringLiteral("pdssql.dll"), {}, {}, {}, {}}};
    // reports.ini lies in the folder of the report; here it sets only the password, so everything
    // else still comes from the connection.
    writeFile(dir.path() + QStringLiteral("/reports.ini"), "[MAIN]\nPassword=from-ini\n");
    FakeReportRunner runner(st);
    ConnectCrystalReport(&runner, &conn, QString());
    EXPECT_EQ(st.servers.at(0).Password, QStringLiteral("from-ini"));
    EXPECT_EQ(st.servers.at(0).Server, host());
    EXPECT_EQ(st.servers.at(0).User, qvtest::database().user);
    EXPECT_EQ(st.servers.at(0).Database, qvtest::database().name);

    writeFile(dir.path() + QStringLiteral("/reports.ini"),
              "[MAIN]\nServerName=(LOCAL)\nUserID=rep\nDatabaseName=archive\n");
    // A given password beats the connection, and an ini that names a server, user and database
    // beats the connection for those parts.
    ConnectCrystalReport(&runner, &conn, QStringLiteral("given"));
    EXPECT_EQ(st.servers.at(0).Server, GetComputerNameText()); // the whole name, however long
    EXPECT_EQ(st.servers.at(0).User, QStringLiteral("rep"));
    EXPECT_EQ(st.servers.at(0).Database, QStringLiteral("archive"));
    EXPECT_EQ(st.servers.at(0).Password, QStringLiteral("given"));
}

TEST_F(CrystalLogOn, AFailedServerLogOnFallsBackToTheTables)
{
    st.servers = {{QStringLiteral("pdssql.dll"), {}, {}, {}, {}}};
    st.tables = {{QStringLiteral("Articles"), {}, {}, {}, {}}, {QStringLiteral("Authors"), {}, {}, {}, {}}};
    FakeReportRunner runner(st);

    // A failed LogOnServer and a failed TestConnect both lead to the per-table log-on, where each
    // table gets the connection's values.
    for (bool logOn : {false, true}) {
        st.log.clear();
        st.logOnResult = logOn;
        st.testConnectResult = false; // with a log-on, the connection test fails
        ConnectCrystalReport(&runner, &conn, QString());
        const QString log = st.log.join(u'\n');
        EXPECT_TRUE(log.contains(QStringLiteral("LogOnByTableInfo 1"))) << logOn;
        EXPECT_TRUE(log.contains(QStringLiteral("TestTable 1")));
        EXPECT_EQ(st.tables.at(1).Server, host());
        EXPECT_EQ(st.tables.at(1).Password, qvtest::database().password);
    }

    // Table 0 now fails its test, so the whole connect throws the database connection error.
    st.failingTable = 0;
    st.log.clear();
    try {
        ConnectCrystalReport(&runner, &conn, QString());
        ADD_FAILURE() << "no error";
    } catch (const std::exception &e) {
        EXPECT_STREQ(e.what(), "Ошибка подключения к базе данных");
    }
    EXPECT_FALSE(st.log.contains(QStringLiteral("TestTable 1"))); // stops at the first failed table
}

// ---------------------------------------------------------------- runs

class CrystalRun : public CrystalLogOn {
protected:
    // Every runner the factory makes shares st, and the count shows how many runners the engine
    // created. The registry's ReportsFolder points at the temporary folder so that "summary.rpt"
    // resolves to the file SetUp wrote.
    void SetUp() override
    {
        CrystalLogOn::SetUp();
        previousFactory = SetReportRunnerFactory([this] {
            ++made;
            return std::make_unique<FakeReportRunner>(st);
        });
        {
            qv::Registry reg;
            ASSERT_TRUE(reg.openKey(QStringLiteral("\\Software\\Quorvane\\2.0\\Application"), true));
            reg.writeString(QStringLiteral("ReportsFolder"), dir.path());
        }
        engine.Connection = &conn;
        engine.ParamConnection = &conn;
        engine.SetRegistryRoot(QStringLiteral("Software\\Quorvane\\2.0\\"));
        // Stands in for the parameter dialog. It records the caption, sets "От" to a date and
        // every other parameter to 7, then answers as if OK was pressed.
        previousDialog = SetShowReportParamsHandler([this](const QList<TParamRec *> &list, qv::data::Connection *,
                                                           const QString &caption, const QString &,
                                                           const TParamCallback &, void *) {
            dialogCaption = caption;
            for (TParamRec *rec : list)
                rec->SetValue(rec->Name == QStringLiteral("От") ? QVariant(QDate(2026, 1, 2))
                                                                 : QVariant(7));
            return true;
        });
    }
    // Restores the handler and the factory, then removes the registry value, and undoes the base
    // setup last.
    void TearDown() override
    {
        SetShowReportParamsHandler(previousDialog);
        SetReportRunnerFactory(previousFactory);
        qv::Registry reg;
        if (reg.openKey(QStringLiteral("\\Software\\Quorvane\\2.0\\Application"), false))
            reg.deleteValue(QStringLiteral("ReportsFolder"));
        CrystalLogOn::TearDown();
    }

    TCrystalReportsEngine engine;
    TReportRunnerFactory previousFactory;
    TShowReportParamsHandler previousDialog;
    QString dialogCaption;
    int made = 0;
};

TEST_F(CrystalRun, PrintingAsksForParametersThenThePrintDialogAndCancelsTheJobToTheEnd)
{
    using T = TRunnerParamFieldType;
    st.fields = {{QStringLiteral("От"), T::Date, true}, {QStringLiteral("Раздел"), T::Number, true},
                 {QStringLiteral("Внутренний"), T::String, false}};
    // The cancel loop must call CancelJob three times before the job takes the cancel.
    st.cancelsIgnored = 2;
    st.pollsPerStep = 1000; // the job reads until it is cancelled
    QVariant result = 1;
    engine.Execute(QStringLiteral("summary.rpt"), QStringLiteral("Сводка"), false, {}, nullptr, 0, result);

    EXPECT_TRUE(qv::isNull(result));
    EXPECT_EQ(made, 2); // the availability check, then the run
    EXPECT_EQ(dialogCaption, QStringLiteral("Сводка"));
    EXPECT_EQ(st.title, QStringLiteral("Сводка"));
    EXPECT_EQ(st.reportName, report);
    EXPECT_FALSE(st.settings.Border);
    EXPECT_TRUE(st.settings.Maximised);
    EXPECT_FALSE(st.settings.ButtonBar);
    const QString log = st.log.join(u'\n');
    // Each input parameter is first cleared with empty text and then set through the setter of its
    // type.
    EXPECT_TRUE(log.contains(QStringLiteral("text 0=\ndate 0=2026-01-02\ntext 1=\nnumber 1=7"))) << log.toStdString();
    // "Внутренний" is not an input parameter, so index 2 is never set.
    EXPECT_FALSE(log.contains(QStringLiteral(" 2=")));
    const qsizetype dialogAt = st.log.indexOf(QStringLiteral("PrintDialog"));
    ASSERT_GE(dialogAt, 0);
    // Printer output is chosen and the printer retrieved with both flags on before the print
    // dialog opens.
    EXPECT_EQ(st.log.mid(dialogAt - 2, 3), (QStringList{"output printer", "RetrievePrinter 1 1", "PrintDialog"}));
    // The job ignored two cancels; the loop went on until it ended, then closed it and freed the runner.
    EXPECT_EQ(st.log.mid(dialogAt + 1),
              (QStringList{"Execute", "CancelJob", "CancelJob", "CancelJob", "CloseJob", "freed"}));
    EXPECT_EQ(engine.Crpe, nullptr);
}

// After a cancelled print dialog the job is never executed, but the runner is still closed and
// freed.
TEST_F(CrystalRun, ACancelledPrintDialogPrintsNothingAndAMissingFileIsNamed)
{
    st.printDialogResult = false;
    QVariant result;
    engine.Execute(QStringLiteral("summary.rpt"), QStringLiteral("Сводка"), false, {}, nullptr, 0, result);
    EXPECT_FALSE(st.log.contains(QStringLiteral("Execute")));
    EXPECT_EQ(st.log.mid(st.log.size() - 2), (QStringList{"CloseJob", "freed"}));

    try {
        engine.Execute(QStringLiteral("missing.rpt"), QString(), false, {}, nullptr, 0, result);
        ADD_FAILURE() << "no error";
    } catch (const std::exception &e) {
        // The error names the full path under the reports folder.
        EXPECT_EQ(QString::fromUtf8(e.what()), QStringLiteral("Не найден файл \"%1/missing.rpt\"!").arg(dir.path()));
    }
    EXPECT_EQ(engine.Crpe, nullptr);
}

TEST_F(CrystalRun, PreviewRunsInTheWindowAndClosesTheJob)
{
    st.pollsPerStep = 1;
    // The preview is modal: close it once the job has completed.
    QTimer closer;
    closer.setInterval(50);
    QObject::connect(&closer, &QTimer::timeout, [&] {
        auto *dlg = qobject_cast<TCrpeWindowParentDlg *>(QApplication::activeModalWidget());
        if (dlg && st.status == TRunnerJobStatus::Completed)
            dlg->close();
    });
    closer.start();
    QVariant result;
    engine.Execute(QStringLiteral("summary.rpt"), QStringLiteral("Сводка"), true, {}, nullptr, 0, result);
    const QString log = st.log.join(u'\n');
    EXPECT_TRUE(log.contains(QStringLiteral("output window\nExecute"))) << log.toStdString();
    // Closing the preview closes the report window, then the job, then frees the runner, which
    // also leaves the window parent null.
    EXPECT_TRUE(log.endsWith(QStringLiteral("CloseWindow\nCloseJob\nfreed"))) << log.toStdString();
    EXPECT_EQ(st.windowParent, nullptr);
}

TEST_F(CrystalRun, ParameterNamesComeFromTheReportOnce)
{
    using T = TRunnerParamFieldType;
    // The duplicate "a" must appear only once, in first-seen order, replacing whatever the list
    // held.
    st.fields = {{QStringLiteral("a"), T::Date, true}, {QStringLiteral("b"), T::Number, true},
                 {QStringLiteral("a"), T::Date, true}};
    QStringList names{QStringLiteral("old")};
    engine.GetReportParams(QStringLiteral("summary.rpt"), names);
    EXPECT_EQ(names, (QStringList{"a", "b"}));
    EXPECT_TRUE(st.log.endsWith(QStringLiteral("freed")));

    writeFile(dir.path() + QStringLiteral("/other.rpt"), "rpt");
    writeFile(dir.path() + QStringLiteral("/note.xml"), "x");
    QStringList files;
    engine.GetReportFiles(files);
    files.sort();
    // Only .rpt files in the reports folder are listed, by file name alone.
    EXPECT_EQ(files, (QStringList{"other.rpt", "summary.rpt"}));
}

// ---------------------------------------------------------------- without a runner

TEST(CrystalUnavailable, RunningOrDesigningSaysSoBeforeAnythingElse)
{
    // No factory is set in this test, so no runner can be made.
    TCrystalReportsEngine engine;
    QVariant result = 1;
    const QString text = ReportRunnerUnavailableText();
    EXPECT_TRUE(text.contains(QStringLiteral("Crystal Reports")));
    auto expectText = [&](const std::function<void()> &work) {
        try {
            work();
            ADD_FAILURE() << "no error";
        } catch (const std::exception &e) {
            EXPECT_EQ(QString::fromUtf8(e.what()), text);
        }
    };
    expectText([&] { engine.Execute(QStringLiteral("none.rpt"), {}, true, {}, nullptr, 0, result); });
    // Execute clears the result before it throws.
    EXPECT_TRUE(qv::isNull(result));
    QStringList names;
    expectText([&] { engine.GetReportParams(QStringLiteral("none.rpt"), names); });
    expectText([&] { OpenCrystalReportFile(&engine, QStringLiteral("none.rpt")); });
    // No wait cursor is left behind by the failed calls.
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    QStringList files{QStringLiteral("old")};
    engine.GetReportFiles(files); // needs no runner
    EXPECT_FALSE(files.contains(QStringLiteral("old")));
}

TEST(CrystalUnavailable, TheDemoEntryOfTheSetupWindowShowsTheMessage)
{
    qv::data::Connection conn;
    conn.setConnectionString(qvtest::database().connectionString());
    conn.open();
    Tdm module(conn);
    // Clears the reports table and inserts one engine entry with the fixed id 201, then registers
    // the engines afresh so the lookup finds it.
    conn.execute(QStringLiteral("delete from APP_Reports"));
    conn.execute(QStringLiteral(
        "insert into APP_Reports (IdReport, IdParent, ReportName, ReportEngine, Ordinal, ReportFile) overriding system value values"
        " (201, null, 'Сводка (Crystal Reports)', 'TCrystalReportsEngine', 1, 'summary.rpt')"));
    UnregisterReportEngines();
    RegisterReportEngines();
    ASSERT_NE(FindReportEngine(QStringLiteral("TCrystalReportsEngine")), nullptr);
    {
        TfmRepset form;
        form.show();
        ASSERT_TRUE(form.spMenu->locate(QStringLiteral("IdReport"), 201));
        form.Tree->syncFocusFromDataSet();
        // A double click on either the name column or the file column must raise the unavailable
        // message, and no modal window may remain open.
        for (qv::grid::GridColumn *column : std::initializer_list<qv::grid::GridColumn *>{form.TreeReportName, form.TreeReportFile}) {
            form.Tree->setFocusedColumn(column);
            try {
                form.TreeDblClick();
                ADD_FAILURE() << "no error";
            } catch (const std::exception &e) {
                EXPECT_EQ(QString::fromUtf8(e.what()), ReportRunnerUnavailableText());
            }
        }
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    }
    UnregisterReportEngines();
}

// ---------------------------------------------------------------- the preview window

class CrystalPreview : public testing::Test {
protected:
    // The dialog executes the report as soon as it is built, which is why the tests find Execute
    // in the log before any poll.
    void SetUp() override
    {
        runner = std::make_unique<FakeReportRunner>(st);
        st.title = QStringLiteral("Сводка по рубрикам");
        st.pollsPerStep = 2;
        dlg = std::make_unique<TCrpeWindowParentDlg>(runner.get(), true);
        dlg->resize(900, 500);
        dlg->show();
    }
    // Polls through the dialog's timer handler until the shared status has ended, then once more
    // so the dialog can react to the ended job.
    void complete()
    {
        while (!RunnerJobEnded(st.status))
            dlg->Timer1Timer();
        dlg->Timer1Timer();
    }
    FakeRunnerState st;
    std::unique_ptr<FakeReportRunner> runner;
    std::unique_ptr<TCrpeWindowParentDlg> dlg;
};

TEST_F(CrystalPreview, CountsRunUntilCompletionWhichEnablesTheCommands)
{
    EXPECT_EQ(dlg->windowTitle(), QStringLiteral("Сводка по рубрикам"));
    EXPECT_TRUE(st.log.contains(QStringLiteral("Execute")));
    // "+" means more pages may follow the latest one seen.
    EXPECT_EQ(dlg->lblPages->text(), QStringLiteral("из 1+"));
    EXPECT_TRUE(dlg->Timer1->isActive());
    EXPECT_FALSE(dlg->sbPrint->isEnabled());
    EXPECT_FALSE(dlg->cbZoom->isEnabled());
    EXPECT_TRUE(dlg->iClose->isEnabled());
    EXPECT_EQ(dlg->cbZoom->currentText(), QStringLiteral("100"));
    ASSERT_NE(st.window, nullptr);
    // The report window sits just below the toolbar and spans the dialog's full width.
    EXPECT_EQ(st.window->y(), dlg->dxBar->height());
    EXPECT_EQ(st.window->width(), dlg->width());

    dlg->Timer1Timer();
    EXPECT_EQ(dlg->lblRecordsRead->text(), QStringLiteral("0 "));
    EXPECT_FALSE(dlg->sbPrint->isEnabled());
    complete();
    EXPECT_FALSE(dlg->Timer1->isActive());
    for (QAction *a : {dlg->sbPrint, dlg->sbPrintSet, dlg->sbExport, dlg->sbPageFirst, dlg->sbPageNext, dlg->sbZoom3})
        EXPECT_TRUE(a->isEnabled()) << a->objectName().toStdString();
    EXPECT_TRUE(dlg->cbPage->isEnabled());
    // Two polls at 5 each give 10 records read, so selected is 5 and printed is 2.
    EXPECT_EQ(dlg->lblRecordsRead->text(), QStringLiteral("10 "));
    EXPECT_EQ(dlg->lblRecordsSelected->text(), QStringLiteral("5 "));
    EXPECT_EQ(dlg->lblRecordsPrinted->text(), QStringLiteral("2 "));
    qvtest::saveScreenshot(dlg.get(), QStringLiteral("crystal_preview"));
}

TEST_F(CrystalPreview, PagesAndZoom)
{
    complete();
    dlg->sbPageNextClick();
    EXPECT_EQ(dlg->lblPages->text(), QStringLiteral("из 2+"));
    EXPECT_EQ(dlg->cbPage->currentText(), QStringLiteral("2"));
    dlg->sbPageNextClick();
    EXPECT_EQ(dlg->lblPages->text(), QStringLiteral("из 3+"));
    // Next on the last page: the page stays, so the count is known.
    dlg->sbPageNextClick();
    EXPECT_EQ(dlg->lblPages->text(), QStringLiteral("из 3"));
    EXPECT_EQ(dlg->cbPage->count(), 3);
    dlg->sbPageFirstClick();
    EXPECT_EQ(dlg->cbPage->currentText(), QStringLiteral("1"));
    dlg->cbPage->setCurrentIndex(1); // picking a page shows it
    EXPECT_EQ(st.displayed, 2);

    // Raising the page count shows that Last asks the runner again instead of reusing the known
    // count.
    st.pages = 7;
    dlg->sbPageLastClick();
    EXPECT_EQ(dlg->lblPages->text(), QStringLiteral("из 7"));
    EXPECT_EQ(dlg->cbPage->count(), 7);
    EXPECT_EQ(dlg->cbPage->currentText(), QStringLiteral("7"));
    dlg->sbPagePrevClick();
    EXPECT_EQ(dlg->cbPage->currentText(), QStringLiteral("6"));

    dlg->cbZoom->setCurrentIndex(dlg->cbZoom->findText(QStringLiteral("250")));
    EXPECT_EQ(st.magnification, 250);
    // Page width zoom keeps the magnification value but clears the zoom list's selection.
    dlg->sbZoom2Click();
    EXPECT_EQ(dlg->cbZoom->currentIndex(), -1);
    EXPECT_EQ(st.magnification, 250);
    dlg->sbZoom1Click();
    EXPECT_EQ(st.magnification, 100);
    EXPECT_EQ(dlg->cbZoom->currentText(), QStringLiteral("100"));
    EXPECT_EQ(dlg->cbZoom->count(), 16);
}

TEST_F(CrystalPreview, PrintingPrintsTheWindowAfterTheDialogEvenWhenOptionsFail)
{
    complete();
    const struct {
        bool dialogOk;
        bool optionsFail;
        bool printed;
    } cases[] = {{true, false, true}, {true, true, true}, {false, false, false}};
    for (const auto &c : cases) {
        st.log.clear();
        st.printDialogResult = c.dialogOk;
        st.sendOptionsFails = c.optionsFail;
        dlg->sbPrintClick();
        EXPECT_EQ(st.log.contains(QStringLiteral("PrintWindow")), c.printed) << c.dialogOk << c.optionsFail;
    }
}

TEST_F(CrystalPreview, ACloseWhileReadingCancelsAndKeepsTheWindowASecondCloseCloses)
{
    // The job keeps reading and ignores every cancel, so only the second close can end the
    // preview.
    st.pollsLeft = 1000;
    st.cancelsIgnored = 1000; // the job takes its time to stop
    dlg->close();
    EXPECT_TRUE(dlg->isVisible());
    EXPECT_TRUE(dlg->Closing());
    EXPECT_TRUE(st.log.contains(QStringLiteral("CancelJob")));
    EXPECT_FALSE(st.log.contains(QStringLiteral("CloseWindow")));
    EXPECT_FALSE(dlg->Timer1->isActive());
    dlg->close();
    EXPECT_FALSE(dlg->isVisible());
    EXPECT_TRUE(st.log.contains(QStringLiteral("CloseWindow")));
}

TEST_F(CrystalPreview, AFailedJobEndsEveryWaitAndStopsTheTimer)
{
    st.endStatus = TRunnerJobStatus::Failed;
    complete();
    EXPECT_FALSE(dlg->Timer1->isActive());
    EXPECT_FALSE(dlg->sbPrint->isEnabled());
    // A page command on a dead job returns at once instead of waiting for a completion that never comes.
    dlg->sbPageNextClick();
    dlg->sbPageLastClick();
    EXPECT_EQ(dlg->lblPages->text(), QStringLiteral("из 3"));
    dlg->close(); // an ended job closes at the first attempt
    EXPECT_FALSE(dlg->isVisible());
}

} // namespace
