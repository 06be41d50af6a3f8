// The Excel export engine on the office's spreadsheet: a layout built in the office, filled from the
// reference database by a run shown to the user (the saved file read back), and a failing run that
// leaves the office usable for the next.

#include "../platform/office/officefixture.h"

#include "platform/core/variant.h"
#include "platform/data/connection/connection.h"
#include "platform/office/sheetstate.h"
#include "qel_common/reportparams/tparamrec.h"
#include "reports/texcelengine.h"

#include "qvtest.h"

#include <QDate>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

using officetest::OfficeEnvironment;

namespace {

// gtest owns the registered environment; this variable only forces the registration during static
// initialisation.
[[maybe_unused]] ::testing::Environment *const excelOfficeEnvironment =
    ::testing::AddGlobalTestEnvironment(new OfficeEnvironment);

// A table of 4 rows and 2 columns ("T<r>.<c>") wherever its block is placed.
class ExcelOfficeStandIn : public TExcelEngine {
public:
    bool CanFillTables() const override { return true; }
    // Always fills 4 x 2 cells whatever the block's attributes. The spans push later blocks 4 rows
    // down.
    void FillTable(TExcelTable &Block, int ColShift, int RowShift) override
    {
        for (int r = 0; r < 4; ++r) {
            for (int c = 0; c < 2; ++c)
                PutSimpleValue(QStringLiteral("T%1.%2").arg(r).arg(c), Block.Sheet(), QString(), false,
                               Block.Row() + RowShift + r, Block.Col() + ColShift + c);
        }
        Block.ColSpan = 2;
        Block.RowSpan = 4;
    }
};

class ExcelEngineOffice : public testing::Test {
protected:
    void SetUp() override
    {
        conn.setConnectionString(qvtest::database().connectionString());
        conn.open();
        engine.Connection = engine.ParamConnection = &conn;
        // SetSpreadsheetSource returns the previous source, which TearDown puts back. Meanwhile
        // every run uses the shared office.
        previousSource = TExcelEngine::SetSpreadsheetSource([]() -> qv::SpreadsheetApplication & {
            return OfficeEnvironment::office();
        });
        // Records each path instead of opening it, so opened lists every file that is shown.
        qv::CalcSpreadsheet::setDesktopOpener([this](const QString &path) { opened << path; });
        // Gives every parameter the same fixed date and returns true, as if the dialog were
        // confirmed; the previous handler is kept for TearDown.
        previousDialog = SetShowReportParamsHandler(
            [](const QList<TParamRec *> &list, qv::data::Connection *, const QString &, const QString &,
               const TParamCallback &, void *) {
                for (TParamRec *rec : list)
                    rec->SetValue(QDate(2024, 3, 5));
                return true;
            });
    }
    void TearDown() override
    {
        TExcelEngine::SetSpreadsheetSource(previousSource);
        // The opener is reset to nullptr, not to a saved one.
        qv::CalcSpreadsheet::setDesktopOpener(nullptr);
        SetShowReportParamsHandler(previousDialog);
    }
    // Writes UTF-8 and truncates any file left by an earlier test. QFile closes on scope exit,
    // before the engine reads the file.
    QString writeTemplate(const QString &name, const QString &xml)
    {
        const QString path = OfficeEnvironment::scratch(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(xml.toUtf8());
        return path;
    }

    qv::data::Connection conn;
    ExcelOfficeStandIn engine;
    QStringList opened;
    TExcelEngine::TSpreadsheetSource previousSource;
    TShowReportParamsHandler previousDialog;
};

} // namespace

TEST_F(ExcelEngineOffice, FillsTheLayoutAndOpensTheSavedFile)
{
    qv::CalcSpreadsheet &office = OfficeEnvironment::office();
    {
        // The layout is built in the office, saved as filled.xls beside the template filled.xml,
        // and closed before the run.
        auto layout = office.newWorkbook(QString());
        auto sheet = layout->sheet(1);
        sheet->range(QStringLiteral("A1"))->setValue(QStringLiteral("Дата:"));
        auto sign = sheet->range(QStringLiteral("A7:C8"));
        sign->merge();
        sign->setValue(QStringLiteral("Подпись"));
        sign->setBold(true);
        TExcelEngine::SetRangeBorders(*sign, 15);
        layout->saveAs(OfficeEnvironment::scratch(QStringLiteral("filled.xls")), QStringLiteral("xls"));
        layout->close();
    }
    // Code is the parameter formatted as DDMM text, and Next is the day after the parameter.
    const QString file = writeTemplate(QStringLiteral("filled.xml"), QStringLiteral(R"(<report>
  <params><day name="@day" datatype="ptDate"><area row="1" col="B"><format format="DD.MM.YYYY"/></area></day></params>
  <commands><c><![CDATA[SELECT TO_CHAR(CAST(:day AS date), 'DDMM') AS Code, 2222.22::float8 AS Amount,
    CAST(:day AS date) + 1 AS Next]]></c></commands>
  <tables><t><area row="3" col="A"/></t></tables>
  <fields>
    <code command="c" field="Code"><area row="4" col="D" char="1"/></code>
    <words command="c" field="Amount"><area row="5" col="D" colcount="5" char="2"/></words>
    <next command="c" field="Next"><area row="6" col="D"/></next>
  </fields>
  <ranges><sign row="7" col="A" colcount="3" rowcount="2"/></ranges>
</report>)"));
    QVariant result;
    engine.Execute(file, QStringLiteral("Отчёт"), true, {}, nullptr, 0, result);
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(QFileInfo(opened[0]).suffix(), QStringLiteral("xls"));

    const qv::WorkbookState state = office.readFile(opened[0], 16, 10);
    ASSERT_EQ(state.sheets.size(), 1) << "the temporary sheet is gone";
    const qv::SheetState &s = state.sheets[0];
    // B1 holds the date as a serial day number with the area's format.
    EXPECT_EQ(s.cell(1, 2).value, QVariant(double(QDate(1899, 12, 30).daysTo(QDate(2024, 3, 5)))));
    EXPECT_EQ(s.cell(1, 2).numberFormat, QStringLiteral("DD.MM.YYYY"));
    EXPECT_EQ(s.cell(3, 1).value, QVariant(QStringLiteral("T0.0")));
    // Fields of row 4 and below come down by the table's 4 rows.
    EXPECT_EQ(s.cell(8, 4).value, QVariant(QStringLiteral("0")));
    EXPECT_EQ(s.cell(8, 5).value, QVariant(QStringLiteral("5")));
    EXPECT_EQ(s.cell(8, 7).value, QVariant(QStringLiteral("3")));
    // Template row 5 plus 4 gives row 9; colcount 5 merges D9:H9.
    EXPECT_EQ(s.cell(9, 4).value, QVariant(QStringLiteral("Две тысячи двести двадцать два рубля 22 копейки")));
    EXPECT_TRUE(s.merges.contains(QRect(4, 9, 5, 1)));
    // The day after the parameter, again as a serial number.
    EXPECT_EQ(s.cell(10, 4).value, QVariant(double(QDate(1899, 12, 30).daysTo(QDate(2024, 3, 6)))));
    EXPECT_EQ(s.cell(10, 4).numberFormat, QStringLiteral("DD.MM.YYYY")) << "a date field is shown as a date";
    // The range moved from A7:C8 to A11:C12 with its merge, bold text and frame; its old place is plain.
    EXPECT_EQ(s.cell(11, 1).value, QVariant(QStringLiteral("Подпись")));
    EXPECT_TRUE(s.cell(11, 1).bold);
    EXPECT_TRUE(s.merges.contains(QRect(1, 11, 3, 2)));
    // The whole frame moves along, also the outer right and bottom lines, which the office keeps on the
    // neighbouring cells when it loads an .xls.
    const QSet<QString> lines = s.borderLines();
    for (const char *line : {"h:11:1", "h:11:3", "v:11:1", "v:12:1", "h:12:2", "v:12:3", "h:13:1", "h:13:2", "h:13:3",
                             "v:11:4", "v:12:4"})
        EXPECT_TRUE(lines.contains(QLatin1String(line))) << line << ": " << QStringList(lines.values()).join(u' ').toStdString();
    // No merge is left on the old place A7:C8.
    for (const QRect &m : s.merges)
        EXPECT_FALSE(m.intersects(QRect(1, 7, 3, 2)));
    for (const char *line : {"h:7:1", "v:7:1", "h:8:2", "v:8:3"})
        EXPECT_FALSE(lines.contains(QLatin1String(line))) << line;
    // The old top-left cell lost its text.
    EXPECT_TRUE(s.cell(7, 1).value.isNull());
}

TEST_F(ExcelEngineOffice, AnSqlErrorClosesTheWorkbookAndTheOfficeServesTheNextRun)
{
    // This template queries a table that does not exist.
    const QString bad = writeTemplate(QStringLiteral("bad.xml"), QStringLiteral(
        "<report><commands><c>SELECT * FROM no_such_excel_table</c></commands></report>"));
    try {
        QVariant result;
        engine.Execute(bad, QString(), true, {}, nullptr, 0, result);
        ADD_FAILURE() << "no error";
    } catch (const std::exception &e) {
        EXPECT_TRUE(QString::fromUtf8(e.what()).contains(QLatin1String("no_such_excel_table"))) << e.what();
    }
    // Nothing is shown after the failure.
    EXPECT_TRUE(opened.isEmpty());

    // The field has no field attribute, so the query's only column, Word, is written.
    const QString good = writeTemplate(QStringLiteral("good.xml"), QStringLiteral(R"(<report>
  <commands><c>SELECT 'готово' AS Word</c></commands>
  <fields><w command="c"><area row="2" col="B"/></w></fields>
</report>)"));
    QVariant result;
    // The same office serves this second Execute.
    engine.Execute(good, QString(), true, {}, nullptr, 0, result);
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(QFileInfo(opened[0]).suffix(), QStringLiteral("xlsx")) << "no layout: the office's own workbook";
    EXPECT_EQ(OfficeEnvironment::office().readFile(opened[0], 3, 3).sheets.at(0).cell(2, 2).value,
              QVariant(QStringLiteral("готово")));
}

TEST_F(ExcelEngineOffice, TableChartAreaAndCopiesInTheSavedFile)
{
    qv::CalcSpreadsheet &office = OfficeEnvironment::office();
    {
        auto layout = office.newWorkbook(QString());
        auto sheet = layout->sheet(1);
        // A marker text in H2, inside the named range "marks" (H2:H3) that the template's <areas>
        // entry uses.
        sheet->range(QStringLiteral("H2"))->setValue(QStringLiteral("**v**2"));
        auto &builder = dynamic_cast<qv::CalcLayoutBuilder &>(*layout);
        // A chart on sheet 1 at J2:N10 whose source starts as A1:B2.
        builder.addChart(1, QStringLiteral("J2:N10"), QStringLiteral("A1:B2"));
        builder.addNamedRange(QStringLiteral("marks"), 1, QStringLiteral("H2:H3"));
        // The second sheet is the template for <copies>.
        auto copyTemplate = layout->addSheet();
        copyTemplate->range(QStringLiteral("A1"))->setValue(QStringLiteral("Код:"));
        layout->saveAs(OfficeEnvironment::scratch(QStringLiteral("tables.xls")), QStringLiteral("xls"));
        layout->close();
    }
    // "Данные" heads the two field columns; bottomsum adds a total row below the data; the copies
    // make one sheet per row, named by code and with code in column B.
    const QString file = writeTemplate(QStringLiteral("tables.xml"), QStringLiteral(R"(<report>
  <commands><c><![CDATA[SELECT * FROM (VALUES (1, 'a/b', 1.5), (2, 'c', 2.25)) AS t(n, code, v) ORDER BY n]]></c></commands>
  <tables>
    <t command="c"><area row="1" col="A"/>
      <columns rowcount="2">
        <column caption="Данные"><column caption="Код" field="code"/><column caption="Сумма" field="v" bottomsum="1"/></column>
        <chart source="xlColumns"/>
      </columns>
    </t>
  </tables>
  <areas><area command="c" key="n"><r name="marks"/></area></areas>
  <copies><copy command="c" sheet="2" sheet_name="code"><field data="code" column="B"/></copy></copies>
</report>)"));
    TExcelEngine tables;
    tables.Connection = tables.ParamConnection = &conn;
    QVariant result;
    tables.Execute(file, QStringLiteral("Отчёт"), true, {}, nullptr, 0, result);
    ASSERT_EQ(opened.size(), 1);

    const qv::WorkbookState state = office.readFile(opened[0], 6, 10);
    // The main sheet plus one copy for each of the query's 2 rows.
    ASSERT_EQ(state.sheets.size(), 3);
    const qv::SheetState &s = state.sheets[0];
    EXPECT_EQ(s.cell(1, 1).value, QVariant(QStringLiteral("Данные")));
    // The group caption spans both child columns, A1:B1.
    EXPECT_TRUE(s.merges.contains(QRect(1, 1, 2, 1)));
    EXPECT_EQ(s.cell(2, 2).value, QVariant(QStringLiteral("Сумма")));
    // Data starts at row 3, after two caption rows, so row 4 holds the second row's v.
    EXPECT_EQ(s.cell(4, 2).value, QVariant(2.25));
    // The total row 5 sums B3:B4: 1.5 + 2.25 = 3.75.
    EXPECT_EQ(s.cell(5, 2).formula, QStringLiteral("=SUM(B3:B4)"));
    EXPECT_EQ(s.cell(5, 2).value, QVariant(3.75));
    ASSERT_EQ(s.charts.size(), 1);
    // The chart source grows from A1:B2 to the whole table, captions through the total row.
    EXPECT_EQ(s.charts[0].source, QStringLiteral("A1:B5"));
    EXPECT_FALSE(s.charts[0].seriesInRows);
    // H2, which held the marker text, ends up holding 2.25.
    EXPECT_EQ(s.cell(2, 8).value, QVariant(2.25)) << "the marked cell of the named range";
    // The code "a/b" appears as the sheet name "a_b".
    EXPECT_EQ(state.sheets[1].name, QStringLiteral("a_b"));
    EXPECT_EQ(state.sheets[2].name, QStringLiteral("c"));
    // The copy keeps the template's A1 text and gets the row's code in B1.
    EXPECT_EQ(state.sheets[2].cell(1, 1).value, QVariant(QStringLiteral("Код:")));
    EXPECT_EQ(state.sheets[2].cell(1, 2).value, QVariant(QStringLiteral("c")));
}
