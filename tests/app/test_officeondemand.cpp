// The office's UNO libraries live in a module that the program loads the first time a report or an action
// needs the office: after the login they are not loaded, and the demo's Excel summary run from
// "Отчёты" loads them and fills its workbook in the office the program starts, as the program does.

#include "platform/grid/treelist/gridcolumn.h"
#include "platform/office/calcspreadsheet.h"
#include "platform/office/sheetstate.h"
#include "qel_common/reportparams/tparamrec.h"
#include "qel_common/ui/messageboxes.h"
#include "reports/tcmprintengine.h"
#include "reports/texcelengine.h"
#include "reports/tfmrepset.h"
#include "shell/datamodule/tdm.h"
#include "shell/main/tmainform.h"

#include "demologin.h"
#include "demoreportwindow.h"
#include "qvtest.h"

#include <QDate>
#include <QFile>
#include <QFileInfo>
#include <QStatusBar>
#include <QTest>
#include <gtest/gtest.h>

namespace {

bool officeLibrariesLoaded()
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains("libuno_sal");
}

TEST(OfficeOnDemand, TheExcelSummaryFromTheReportMenuLoadsTheOfficeOnlyWhenItRuns)
{
    EXPECT_FALSE(officeLibrariesLoaded()) << "the office's libraries were loaded with the program";
    DemoReportsFolder reportsFolder;
    SetMessageBoxHandler([](MessageBoxKind, const QString &text, const QString &) {
        ADD_FAILURE() << text.toStdString();
        return 0;
    });
    QStringList opened;
    qv::CalcSpreadsheet::setDesktopOpener([&opened](const QString &path) { opened << path; });
    const TShowReportParamsHandler previousDialog = AnswerReportParams(QDate(2024, 3, 5));

    TMainForm form;
    Tdm data(*form.MainConn);
    form.resize(1000, 700);
    form.show();
    LogInToDemo(form);
    ASSERT_TRUE(form.MainConn->connected());
    TfmRepset *repset = OpenDemoReportWindow(form);
    ASSERT_NE(repset, nullptr);
    EXPECT_FALSE(officeLibrariesLoaded()) << "the office's libraries were loaded before a report needed them";

    // The program's own office (the shared one, with the profile in the user's cache folder).
    RunDemoReport(repset, 300);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !opened.isEmpty(); }, 120000)) << "the report wrote no workbook";
    EXPECT_TRUE(officeLibrariesLoaded());
    EXPECT_NE(qv::CalcSpreadsheet::shared().processId(), 0) << "the report's office is not running";
    EXPECT_EQ(form.statusBar()->currentMessage(), QStringLiteral("Формирование отчета завершено"));
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(QFileInfo(opened[0]).suffix(), QStringLiteral("xls"));
    const qv::WorkbookState state = qv::CalcSpreadsheet::shared().readFile(opened[0], 10, 3);
    ASSERT_FALSE(state.sheets.isEmpty());
    EXPECT_EQ(state.sheets[0].name, QStringLiteral("Сводка"));
    EXPECT_EQ(state.sheets[0].cell(1, 1).value, QVariant(QStringLiteral("Сводка по рубрикам")));
    EXPECT_EQ(state.sheets[0].cell(4, 2).value, QVariant(4.0)) << "articles";
    qvtest::saveScreenshot(&form, QStringLiteral("officeondemand-excel-summary"));

    qv::CalcSpreadsheet::shared().shutdown();
    EXPECT_EQ(qv::CalcSpreadsheet::shared().processId(), 0);
    SetShowReportParamsHandler(previousDialog);
    qv::CalcSpreadsheet::setDesktopOpener(nullptr);
    SetMessageBoxHandler(nullptr);
}

} // namespace
