// The demo's "Сводка по рубрикам" of the group "Документы": run from the report setup window after a
// login to the demo information space, it fills its layout in the office's spreadsheet, says so in the
// main window's status bar and hands the saved workbook to the desktop's spreadsheet program once.

#include "../../platform/office/officefixture.h"

#include "platform/office/sheetstate.h"
#include "qel_common/reportparams/tparamrec.h"
#include "reports/tcmprintengine.h"
#include "reports/texcelengine.h"
#include "reports/tfmrepset.h"
#include "shell/tdm.h"
#include "shell/tmainform.h"

#include "demologin.h"
#include "demoreportwindow.h"
#include "qvtest.h"

#include <QDate>
#include <QFileInfo>
#include <QStatusBar>
#include <gtest/gtest.h>

using officetest::OfficeEnvironment;

namespace {

[[maybe_unused]] ::testing::Environment *const demoExcelEnvironment =
    ::testing::AddGlobalTestEnvironment(new OfficeEnvironment);

} // namespace

TEST(DemoReports, TheExcelSummaryOpensInTheDesktopSpreadsheet)
{
    DemoReportsFolder reportsFolder;
    qv::CalcSpreadsheet &office = OfficeEnvironment::office();
    office.setStatusHandler(ShowExcelStatusInMainWindow);
    const TExcelEngine::TSpreadsheetSource previousSource =
        TExcelEngine::SetSpreadsheetSource([&office]() -> qv::SpreadsheetApplication & { return office; });
    QStringList opened;
    qv::CalcSpreadsheet::setDesktopOpener([&opened](const QString &path) { opened << path; });
    QStringList asked;
    const TShowReportParamsHandler previousDialog = SetShowReportParamsHandler(
        [&asked](const QList<TParamRec *> &list, qv::data::Connection *, const QString &, const QString &,
                 const TParamCallback &, void *) {
            for (TParamRec *rec : list) {
                asked << rec->DisplayName;
                rec->SetValue(QDate(2024, 3, 5));
            }
            return true;
        });

    TMainForm form;
    Tdm data(*form.MainConn);
    form.resize(1000, 700);
    form.show();
    LogInToDemo(form);
    TfmRepset *repset = OpenDemoReportWindow(form);
    ASSERT_NE(repset, nullptr);
    RunDemoReport(repset, 300);
    EXPECT_EQ(repset->spMenu->fieldByName(u"ReportName")->asString(), QStringLiteral("Сводка по рубрикам"));

    EXPECT_EQ(asked, QStringList{QStringLiteral("Дата справки")});
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(QFileInfo(opened[0]).suffix(), QStringLiteral("xls"));
    EXPECT_EQ(form.statusBar()->currentMessage(), QStringLiteral("Формирование отчета завершено"));

    const qv::WorkbookState state = office.readFile(opened[0], 10, 13);
    ASSERT_EQ(state.sheets.size(), 1);
    const qv::SheetState &s = state.sheets[0];
    EXPECT_EQ(s.cell(2, 2).value, QVariant(double(QDate(1899, 12, 30).daysTo(QDate(2024, 3, 5)))));
    EXPECT_EQ(s.cell(2, 2).numberFormat, QStringLiteral("DD.MM.YYYY"));
    EXPECT_EQ(s.cell(3, 2).value, QVariant(3.0)) << "rubrics";
    EXPECT_EQ(s.cell(4, 2).value, QVariant(4.0)) << "articles";
    QString number;
    for (int col = 2; col <= 9; ++col)
        number += s.cell(5, col).value.toString();
    EXPECT_EQ(number, QStringLiteral("05032024")) << "one digit per cell";
    EXPECT_EQ(s.cell(6, 2).value, QVariant(25300.5));
    EXPECT_EQ(s.cell(6, 2).numberFormat, QStringLiteral("#,##0.00"));
    EXPECT_EQ(s.cell(7, 2).value, QVariant(QStringLiteral("Двадцать пять тысяч триста  рублей 50 копеек")));
    EXPECT_TRUE(s.cell(7, 2).italic);
    EXPECT_EQ(s.cell(9, 1).value, QVariant(QStringLiteral("Составил: ____________________")));
    EXPECT_TRUE(s.merges.contains(QRect(1, 9, 13, 1))) << "the signature range keeps its merge";
    EXPECT_EQ(s.cell(1, 1).value, QVariant(QStringLiteral("Сводка по рубрикам"))) << "the layout's own text";
    qvtest::saveScreenshot(&form, QStringLiteral("reports_demo_excel_summary"));

    SetShowReportParamsHandler(previousDialog);
    TExcelEngine::SetSpreadsheetSource(previousSource);
    qv::CalcSpreadsheet::setDesktopOpener(nullptr);
    office.setStatusHandler(nullptr);
}
