// The demo's Excel reports, run from the report setup window after a login to the demo information space:
// "Сводка по рубрикам" of the group "Документы" fills its layout in the office's spreadsheet, says so in
// the main window's status bar and hands the saved workbook to the desktop's spreadsheet program once;
// "Статьи в MS Excel" of the group "Выгрузки" puts the articles into a layout of its own. Printed, no
// number of either shows as "###".

#include "../../platform/office/officefixture.h"

#include "platform/office/sheetstate.h"
#include "qel_common/reportparams/tparamrec.h"
#include "reports/tcmprintengine.h"
#include "reports/texcelengine.h"
#include "reports/tfmrepset.h"
#include "shell/datamodule/tdm.h"
#include "shell/main/tmainform.h"

#include "demologin.h"
#include "demoreportwindow.h"
#include "fulldisk.h"
#include "qel_common/ui/messageboxes.h"
#include "qstringprint.h"
#include "qvtest.h"

#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QStatusBar>
#include <gtest/gtest.h>

using officetest::OfficeEnvironment;

namespace {

// Registers the office fixture with gtest, which owns it and sets it up before the first test;
// OfficeEnvironment::office() then gives the first two tests one shared office.
[[maybe_unused]] ::testing::Environment *const demoExcelEnvironment =
    ::testing::AddGlobalTestEnvironment(new OfficeEnvironment);

} // namespace

TEST(DemoReports, TheExcelSummaryOpensInTheDesktopSpreadsheet)
{
    // Declared first so it is destroyed last, after the main window has closed; only then is the
    // report folder's registry value removed.
    DemoReportsFolder reportsFolder;
    qv::CalcSpreadsheet &office = OfficeEnvironment::office();
    // Sends the office's progress messages to the main window's status bar, whose last message is
    // checked once the report is done.
    office.setStatusHandler(ShowExcelStatusInMainWindow);
    // The Excel engine takes its spreadsheet from this source; the one it replaces is kept and put
    // back at the end, since the setting outlives the test.
    const TExcelEngine::TSpreadsheetSource previousSource =
        TExcelEngine::SetSpreadsheetSource([&office]() -> qv::SpreadsheetApplication & { return office; });
    QStringList opened;
    // The desktop opener only records the path, so no spreadsheet program starts and the test can
    // count the documents it was given.
    qv::CalcSpreadsheet::setDesktopOpener([&opened](const QString &path) { opened << path; });
    QStringList asked;
    // Unlike AnswerReportParams, this handler also records each parameter's display name, so the
    // test can check which parameters the report asked for.
    const TShowReportParamsHandler previousDialog = SetShowReportParamsHandler(
        [&asked](const QList<TParamRec *> &list, qv::data::Connection *, const QString &, const QString &,
                 const TParamCallback &, void *) {
            for (TParamRec *rec : list) {
                asked << rec->DisplayName;
                rec->SetValue(QDate(2024, 3, 5));
            }
            return true;
        });

    DemoReportMainWindow demo;
    TfmRepset *repset = demo.repset;
    ASSERT_NE(repset, nullptr);
    // Report 300 is the summary; the name check below confirms that the located record is that
    // report.
    RunDemoReport(repset, 300);
    EXPECT_EQ(repset->spMenu->fieldByName(u"ReportName")->asString(), QStringLiteral("Сводка по рубрикам"));

    EXPECT_EQ(asked, QStringList{QStringLiteral("Дата справки")});
    const QString workbook = OneDemoDocumentOpened(opened, QStringLiteral("xls"));
    ASSERT_FALSE(workbook.isEmpty());
    EXPECT_EQ(demo.form->statusBar()->currentMessage(), QStringLiteral("Формирование отчета завершено"));

    // Reads the workbook the desktop was handed, back through the same office.
    const qv::WorkbookState state = office.readFile(workbook, 30, 13);
    // The summary, then one sheet per author copied from the layout's second sheet (which is gone).
    QStringList names;
    for (const qv::SheetState &sheet : state.sheets)
        names << sheet.name;
    // The order matters: the summary first, then the authors in the order the report copied their
    // sheets.
    EXPECT_EQ(names, (QStringList{"Сводка", "Иванова Мария Петровна", "Петров Сергей Николаевич", "Сидоренко Ольга"}));
    ASSERT_EQ(state.sheets.size(), 4);
    EXPECT_EQ(state.sheets[1].cell(1, 1).value, QVariant(QStringLiteral("Автор:")));
    EXPECT_EQ(state.sheets[1].cell(1, 2).value, QVariant(QStringLiteral("Иванова Мария Петровна")));
    // Each author sheet has its own value in B2: 2 for the second author and 0 for the third.
    EXPECT_EQ(state.sheets[2].cell(2, 2).value, QVariant(2.0));
    EXPECT_EQ(state.sheets[3].cell(2, 2).value, QVariant(0.0));
    const qv::SheetState &s = state.sheets[0];
    // Dates are stored as day numbers counted from 1899-12-30: 2024-03-05 is day 45356, which the
    // format shows as 05.03.2024.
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
    // A QRect here is column, row, width, height: (1, 9, 13, 1) is the merge A9:M9.
    EXPECT_TRUE(s.merges.contains(QRect(1, 9, 13, 1))) << "the signature range keeps its merge";
    EXPECT_EQ(s.cell(1, 1).value, QVariant(QStringLiteral("Сводка по рубрикам"))) << "the layout's own text";

    // The articles: two header rows under the row numbers, column numbers, the fee summed with a footer.
    EXPECT_EQ(s.cell(11, 1).value, QVariant(QStringLiteral("№ п/п")));
    // The "№ п/п" header spans A11:A12, and the date heading spans B11:H11 over the header row
    // below it.
    EXPECT_TRUE(s.merges.contains(QRect(1, 11, 1, 2)));
    EXPECT_EQ(s.cell(11, 2).value, QVariant(QStringLiteral("Статьи на 05.03.2024")));
    EXPECT_TRUE(s.merges.contains(QRect(2, 11, 7, 1)));
    EXPECT_EQ(s.cell(12, 2).value, QVariant(QStringLiteral("Название")));
    EXPECT_EQ(s.cell(12, 7).value, QVariant(QStringLiteral("Гонорар")));
    // Column numbers are written as text, not numbers.
    EXPECT_EQ((QList<QVariant>{s.cell(13, 1).value, s.cell(13, 2).value, s.cell(13, 7).value}),
              (QList<QVariant>{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")}));
    EXPECT_EQ(s.cell(14, 2).value, QVariant(QStringLiteral("Запуск нового спутника связи")));
    EXPECT_EQ(s.cell(14, 7).value, QVariant(12500.0));
    // Each article row merges its title over B to F and its fee over G to H.
    EXPECT_TRUE(s.merges.contains(QRect(2, 14, 5, 1))) << "the title over five columns";
    EXPECT_TRUE(s.merges.contains(QRect(7, 14, 2, 1)));
    // The fourth article sits in row 17, so the articles fill rows 14 to 17 and the footer in row
    // 18 sums G14:G17: 12500 plus the other three fees gives 25300.5.
    EXPECT_EQ(s.cell(17, 1).value, QVariant(QStringLiteral("4")));
    EXPECT_EQ(s.cell(18, 7).formula, QStringLiteral("=SUM(G14:G17)"));
    EXPECT_EQ(s.cell(18, 7).value, QVariant(25300.5));
    EXPECT_EQ(s.cell(18, 2).value, QVariant(QStringLiteral("Итого")));
    // The crosstab below, pushed down by the articles and one row: rubrics by publication state.
    EXPECT_EQ(s.cell(22, 3).value, QVariant(QStringLiteral("не опубликована")));
    EXPECT_EQ(s.cell(22, 4).value, QVariant(QStringLiteral("опубликована")));
    EXPECT_EQ(s.cell(23, 3).value, QVariant(QStringLiteral("Статей")));
    EXPECT_EQ(s.cell(24, 1).value, QVariant(QStringLiteral("Космос")));
    EXPECT_EQ((QList<QVariant>{s.cell(24, 3).value, s.cell(24, 4).value}), (QList<QVariant>{1.0, 1.0}));
    // A rubric with no unpublished article leaves its cell empty rather than writing 0.
    EXPECT_EQ((QList<QVariant>{s.cell(25, 3).value, s.cell(25, 4).value}), (QList<QVariant>{QVariant(), 1.0}));
    EXPECT_EQ(s.cell(26, 1).value, QVariant(QStringLiteral("Новости")));
    // The total row sums the three rubric rows, 24 to 26, one per rubric counted in B3.
    EXPECT_EQ(s.cell(27, 3).formula, QStringLiteral("=SUM(C24:C26)"));
    EXPECT_EQ(s.cell(27, 4).value, QVariant(2.0));
    ASSERT_EQ(s.charts.size(), 1);
    // The chart's range runs from the state headings in row 22 to the totals in row 27, so it
    // moved down with the crosstab.
    EXPECT_EQ(s.charts[0].source, QStringLiteral("A22:D27")) << "the layout's chart shows the crosstab";
    // Series by columns: one series for each publication state.
    EXPECT_FALSE(s.charts[0].seriesInRows);
    EXPECT_EQ(s.cell(3, 10).value, QVariant(1.0)) << "the marked cell: articles of the rubric «Наука»";
    // Printed as the reader sees it, every number fits its cell (none shows as "###") and every title
    // its line.
    const QString printed = DemoPrintedText(workbook);
    EXPECT_TRUE(printed.contains(QStringLiteral("Итого"))) << printed.toStdString();
    EXPECT_TRUE(printed.contains(QStringLiteral("Запуск нового спутника связи"))) << printed.toStdString();
    EXPECT_FALSE(printed.contains(QStringLiteral("###"))) << printed.toStdString();
    qvtest::saveScreenshot(demo.form, QStringLiteral("reports_demo_excel_summary"));

    // The process-wide handlers are restored so that later tests do not inherit this test's
    // recorders.
    SetShowReportParamsHandler(previousDialog);
    TExcelEngine::SetSpreadsheetSource(previousSource);
    qv::CalcSpreadsheet::setDesktopOpener(nullptr);
    office.setStatusHandler(nullptr);
}

TEST(DemoReports, TheArticlesGoToTheDesktopSpreadsheetInALayoutOfTheirOwn)
{
    DemoReportsFolder reportsFolder;
    qv::CalcSpreadsheet &office = OfficeEnvironment::office();
    // This report is run without a status handler; only the spreadsheet source and the opener are
    // replaced.
    const TExcelEngine::TSpreadsheetSource previousSource =
        TExcelEngine::SetSpreadsheetSource([&office]() -> qv::SpreadsheetApplication & { return office; });
    QStringList opened;
    qv::CalcSpreadsheet::setDesktopOpener([&opened](const QString &path) { opened << path; });

    DemoReportMainWindow demo;
    TfmRepset *repset = demo.repset;
    ASSERT_NE(repset, nullptr);
    // Report 32 puts the articles into its own layout, and the workbook has just one sheet.
    RunDemoReport(repset, 32);
    EXPECT_EQ(repset->spMenu->fieldByName(u"ReportName")->asString(), QStringLiteral("Статьи в MS Excel"));
    const QString workbook = OneDemoDocumentOpened(opened, QStringLiteral("xls"));
    ASSERT_FALSE(workbook.isEmpty());

    const qv::WorkbookState state = office.readFile(workbook, 12, 8);
    ASSERT_EQ(state.sheets.size(), 1);
    const qv::SheetState &s = state.sheets[0];
    EXPECT_EQ(s.cell(1, 1).value, QVariant(QStringLiteral("Статьи"))) << "the layout's own heading";
    QStringList header;
    for (int col = 1; col <= 6; ++col)
        header << s.cell(4, col).value.toString();
    EXPECT_EQ(header, (QStringList{"№ п/п", "Название", "Рубрика", "Авторы", "Дата публикации", "Гонорар"}));
    // The count comes from the database, so the row checks below rest on four articles: rows 5 to
    // 8, with the footer in row 9.
    const int articles = demo.articleCount();
    ASSERT_EQ(articles, 4);
    EXPECT_EQ((QList<QVariant>{s.cell(5, 1).value, s.cell(5, 2).value, s.cell(5, 3).value, s.cell(5, 4).value}),
              (QList<QVariant>{QStringLiteral("1"), QStringLiteral("Запуск нового спутника связи"), QStringLiteral("Космос"),
                               QStringLiteral("Иванова Мария Петровна, Петров Сергей Николаевич")}));
    // 2024-02-03 is day 45325 counted from 1899-12-30.
    EXPECT_EQ(s.cell(5, 5).value, QVariant(double(QDate(1899, 12, 30).daysTo(QDate(2024, 2, 3)))));
    EXPECT_EQ(s.cell(5, 5).numberFormat, QStringLiteral("DD.MM.YYYY"));
    EXPECT_EQ(s.cell(5, 6).value, QVariant(12500.0));
    // The fourth article, a draft, is exported as well, in row 8.
    EXPECT_EQ(s.cell(8, 2).value, QVariant(QStringLiteral("Черновик: обзор телескопов")));
    EXPECT_EQ(s.cell(9, 2).value, QVariant(QStringLiteral("Итого")));
    // The footer sums F5:F8, all four fees, to 25300.5.
    EXPECT_EQ(s.cell(9, 6).formula, QStringLiteral("=SUM(F5:F8)"));
    EXPECT_EQ(s.cell(9, 6).value, QVariant(25300.5));

    const QString printed = DemoPrintedText(workbook);
    EXPECT_TRUE(printed.contains(QStringLiteral("Запуск нового спутника связи"))) << printed.toStdString();
    EXPECT_FALSE(printed.contains(QStringLiteral("###"))) << printed.toStdString();
    qvtest::saveScreenshot(demo.form, QStringLiteral("reports_demo_excel_articles"));

    TExcelEngine::SetSpreadsheetSource(previousSource);
    qv::CalcSpreadsheet::setDesktopOpener(nullptr);
}

// The Excel summary run while the disk of the office's profile is full: the box says the office ended
// because the disk has no space for its profile, and the profile the failed start began is gone.
TEST(DemoReports, TheExcelSummaryOnAFullCacheSaysTheDiskIsFullAndLeavesNoHalfMadeProfile)
{
    // A 64 KiB disk of the test's own; without one the test is skipped rather than failed.
    FullDisk disk(64 * 1024);
    if (!disk.valid())
        GTEST_SKIP() << "no small disk of its own can be mounted here";
    const QString cache = disk.path() + QStringLiteral("/Quorvane");
    ASSERT_TRUE(QDir().mkpath(cache));
    // The profile is only a path on the full disk; the office is to create it there and fails.
    const QString profile = cache + QStringLiteral("/office-profile");
    // Filled before the office starts, so its first start has no room to write the profile.
    disk.fill();

    DemoReportsFolder reportsFolder;
    // An office of its own with that profile, so the shared office and its profile are never
    // touched.
    qv::CalcSpreadsheet office(profile);
    const TExcelEngine::TSpreadsheetSource previousSource =
        TExcelEngine::SetSpreadsheetSource([&office]() -> qv::SpreadsheetApplication & { return office; });
    QStringList opened;
    qv::CalcSpreadsheet::setDesktopOpener([&opened](const QString &path) { opened << path; });
    const TShowReportParamsHandler previousDialog = AnswerReportParams(QDate(2024, 3, 5));
    QStringList boxes;
    // Each box's text is recorded and answered with 0, so no modal dialog blocks the test.
    const MessageBoxHandler previousBoxes = SetMessageBoxHandler([&boxes](MessageBoxKind, const QString &text, const QString &) {
        boxes << text;
        return 0;
    });
    {
        DemoReportMainWindow demo;
        ASSERT_NE(demo.repset, nullptr);
        RunDemoReport(demo.repset, 300);
        // Waits up to a minute, processing events, until the failed start has produced its box.
        EXPECT_TRUE(QTest::qWaitFor([&] { return !boxes.isEmpty(); }, 60000));
    }
    // Exactly one box, naming the profile path the office was given.
    EXPECT_EQ(boxes, QStringList(QStringLiteral("Офисный пакет завершился при запуске: на диске нет места для его профиля \"%1\"")
                                     .arg(profile)));
    EXPECT_TRUE(opened.isEmpty());
    // The half-made profile is removed and no office process is left running on it.
    EXPECT_FALSE(QFileInfo::exists(profile));
    EXPECT_TRUE(officetest::officeProcessesOfProfile(profile).isEmpty());

    SetMessageBoxHandler(previousBoxes);
    SetShowReportParamsHandler(previousDialog);
    TExcelEngine::SetSpreadsheetSource(previousSource);
    qv::CalcSpreadsheet::setDesktopOpener(nullptr);
}
