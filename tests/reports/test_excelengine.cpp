// The Excel export engine against the in-memory spreadsheet: block placement with a stand-in table
// filler of fixed size, cells and formats, fields one character per cell and amounts in words, macros,
// commands, the run's failures and how it ends; against the reference database for its queries.

#include "platform/core/exception.h"
#include "platform/core/variant.h"
#include "platform/data/connection/connection.h"
#include "platform/data/connection/dataerror.h"
#include "platform/data/datasets/field.h"
#include "platform/data/datasets/query.h"
#include "platform/office/calcspreadsheet.h"
#include "platform/office/memoryspreadsheet.h"
#include "platform/office/sheetstate.h"
#include "platform/xml/xmldocument.h"
#include "qel_common/reportparams/tparamrec.h"
#include "reports/texcelengine.h"

#include "excelrunfixture.h"

#include "qvtest.h"

#include <QDir>
#include <QDomElement>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Tables of a fixed size from the table element: "rows" x "cols" cells "T<name><r>.<c>" written at the
// block's shifted place; the block then spans them.
class ExcelStandInEngine : public TExcelEngine {
public:
    // Returning true lets the engine accept templates that hold tables, areas or copies.
    // FailuresCloseOnlyWhatExists checks the refusal that a false return causes.
    bool CanFillTables() const override { return true; }
    // Each cell is offset by RowShift and ColShift, so the cells land where the engine has pushed
    // the block. The test reads these shifted places back.
    void FillTable(TExcelTable &Block, int ColShift, int RowShift) override
    {
        // A missing or non-numeric attribute gives 0, which writes no cells and leaves the block
        // with no span.
        const int rows = Block.Owner.attribute(QStringLiteral("rows")).toInt();
        const int cols = Block.Owner.attribute(QStringLiteral("cols")).toInt();
        for (int r = 0; r < rows; ++r) {
            for (int c = 0; c < cols; ++c)
                PutSimpleValue(QStringLiteral("T%1%2.%3").arg(Block.Owner.tagName()).arg(r).arg(c), Block.Sheet(),
                               QString(), false, Block.Row() + RowShift + r, Block.Col() + ColShift + c);
        }
        // The engine uses these spans to push the blocks after this one. Without them, later
        // tables, fields and ranges would keep their template places.
        Block.ColSpan = cols;
        Block.RowSpan = rows;
        // Records "tag@row:col" of the block's first cell after shifting, in call order. The
        // placement test compares the whole list.
        placed << QStringLiteral("%1@%2:%3").arg(Block.Owner.tagName()).arg(Block.Row() + RowShift).arg(Block.Col() + ColShift);
    }
    QStringList placed;
};

// Each call reloads the shared document with one <format> element that carries the given
// attributes. A failed load counts as a failed expectation and does not stop the test.
QDomElement excelTestFormat(qv::xml::XmlDocument &doc, const QString &attributes)
{
    EXPECT_TRUE(doc.loadXML(QStringLiteral("<format %1/>").arg(attributes)));
    return doc.documentElement();
}

class ExcelEngineRun : public ExcelRunFixture<ExcelStandInEngine> {};

// The first sheet holds a merged, bold, framed block at A7:B8, which the template's <ranges> entry
// moves. Cells are addressed as (row, column), while QRect takes (column, row, width, height).
qv::WorkbookState excelTwoSheetLayout()
{
    qv::WorkbookState state;
    qv::SheetState first;
    first.name = QStringLiteral("Первый");
    // The movable range A7:B8: merged, bold, framed.
    qv::CellState &r = first.cellForWrite(7, 1);
    r.value = QStringLiteral("Итого по отчёту");
    r.bold = true;
    for (int row = 7; row <= 8; ++row) {
        for (int col = 1; col <= 2; ++col) {
            qv::CellState &c = first.cellForWrite(row, col);
            c.bold = true;
            c.borderLeft = c.borderRight = c.borderTop = c.borderBottom = true;
        }
    }
    // QRect(1, 7, 2, 2) covers columns A–B of rows 7–8, the same cells that were set above.
    first.merges << QRect(1, 7, 2, 2);
    qv::SheetState second;
    second.name = QStringLiteral("Второй");
    state.sheets << first << second;
    return state;
}

// Table tc has an unparsable skip_rows and td sits on sheet 2. The fields cover every char mode
// plus Null, zero, text and an unknown command. The <ranges> entry names the layout's A7:B8.
const char *const excelPlacementTemplate = R"(<report>
  <params>
    <day name="@day" datatype="ptDate"><value>2024-03-05T00:00:00</value>
      <area row="1" col="A" colcount="2"><format format="DD.MM.YYYY" halign="xlLeft"/></area></day>
    <sum name="@sum" datatype="ptFloat"><value>1234.5</value><area row="1" col="D"/></sum>
    <nothing name="@nothing" datatype="ptString"><area row="1" col="F"/></nothing>
  </params>
  <commands>
    <c><![CDATA[SELECT 12.5::float8 AS Total, 'AB7' AS Code, 2222.22::float8 AS Amount, 21.05::float8 AS Short,
      CAST(NULL AS float8) AS Missing, 0::integer AS Zero, 5::integer AS Five, 'x' AS Txt]]></c>
  </commands>
  <tables>
    <ta rows="3" cols="2"><area row="3" col="A"/></ta>
    <tb rows="4" cols="1" skip_rows="1"><area row="3" col="C"/></tb>
    <tc rows="5" cols="1" skip_rows="X"><area row="10" col="D"/></tc>
    <td rows="2" cols="1"><area sheet="2" row="2" col="B"/></td>
  </tables>
  <fields>
    <total command="c" field="Total"><area row="5" col="A"/></total>
    <first command="c"><area row="17" col="A"/></first>
    <code command="c" field="Code"><area row="18" col="A" colcount="2" char="1"><format halign="xlRight"/></area></code>
    <words command="c" field="Amount"><area row="19" col="A" colcount="3" char="2"/></words>
    <short command="c" field="Short"><area row="20" col="A" char="3"/></short>
    <missing command="c" field="Missing"><area row="21" col="A" char="2"/></missing>
    <zero command="c" field="Zero"><area row="22" col="A"><format halign="xlRight" center_if_zero="1"/></area></zero>
    <five command="c" field="Five"><area row="22" col="B"><format halign="xlRight" center_if_zero="1"/></area></five>
    <txt command="c" field="Txt"><area row="22" col="C"><format halign="xlRight" center_if_zero="1"/></area></txt>
    <nocommand command="none"><area row="23" col="A"/></nocommand>
    <other command="c" field="Total"><area sheet="2" row="4" col="A"/></other>
  </fields>
  <ranges>
    <sum sheet="1" row="7" col="A" colcount="2" rowcount="2"/>
  </ranges>
</report>)";

} // namespace

TEST_F(ExcelEngineRun, PlacesBlocksBehindTablesAndMovesRanges)
{
    const qv::WorkbookState layout = excelTwoSheetLayout();
    // The layout is handed to templateFile, so the run starts from it and not from an empty
    // workbook.
    run(templateFile(QString::fromUtf8(excelPlacementTemplate), &layout));

    // Tables: the second on a template row shifted right by the first's width; the next template row
    // pushed down by the last table's rows plus its skip_rows (4 + 1); "X" pushes nothing; the second
    // sheet starts from no shift.
    EXPECT_EQ(engine.placed, (QStringList{QStringLiteral("ta@3:1"), QStringLiteral("tb@3:5"),
                                          QStringLiteral("tc@15:4"), QStringLiteral("td@2:2")}));
    // tb's first cell is at row 3, column 5: template column C (3) plus ta's 2 columns.
    EXPECT_EQ(value(3, 5), QVariant(QStringLiteral("Ttb0.0")));
    // Total's template row 5 plus the shift of 5 (tb's 4 rows plus skip_rows 1) gives row 10.
    EXPECT_EQ(value(10, 1), QVariant(12.5)) << "the field of row 5 comes 5 rows down";
    EXPECT_EQ(value(22, 1), QVariant(12.5)) << "after the \"X\" table the shift stays 5 (row 17)";
    EXPECT_EQ(value(6, 1, 2), QVariant(12.5)) << "sheet 2: 2 table rows pushed the field of row 4";
    // The field's template place on sheet 2 stays empty; only the shifted cell is written.
    EXPECT_TRUE(sheet(2).cell(4, 1).value.isNull());

    // Parameters typed by their datatype: a date under the area's format, a number as a number, Null as
    // an empty merged-free cell.
    EXPECT_EQ(value(1, 1), QVariant(double(QDate(1899, 12, 30).daysTo(QDate(2024, 3, 5)))));
    EXPECT_EQ(sheet().cell(1, 1).numberFormat, QStringLiteral("DD.MM.YYYY"));
    EXPECT_EQ(sheet().cell(1, 1).horizontalAlignment, qv::xl::Left);
    // colcount="2" on the day's area merges A1:B1, which is QRect(1, 1, 2, 1).
    EXPECT_TRUE(sheet().merges.contains(QRect(1, 1, 2, 1)));
    EXPECT_EQ(value(1, 4), QVariant(1234.5));
    EXPECT_EQ(sheet().cell(1, 4).horizontalAlignment, qv::xl::Center) << "no format element: centred";
    // Wrapping is also turned on for an area that has no format element.
    EXPECT_TRUE(sheet().cell(1, 4).wrap);
    // @nothing has no <value>, so F1 stays empty.
    EXPECT_FALSE(value(1, 6).isValid());
    // Only the parameter without a value is expected in asked; @day and @sum carry their own
    // values.
    EXPECT_EQ(asked, QStringList{QStringLiteral("@nothing")});

    // The range block below the tables moved down by 5 with its contents and formats; its old place
    // left unmerged and without borders.
    EXPECT_EQ(value(12, 1), QVariant(QStringLiteral("Итого по отчёту")));
    // The moved block keeps its 2 x 2 merge at rows 12–13, which is template row 7 plus the shift
    // of 5.
    EXPECT_TRUE(sheet().merges.contains(QRect(1, 12, 2, 2)));
    EXPECT_TRUE(sheet().cell(13, 2).bold);
    EXPECT_TRUE(sheet().cell(13, 2).borderBottom);
    EXPECT_FALSE(value(7, 1).isValid());
    // No merge may still touch the old place A7:B8.
    for (const QRect &m : sheet().merges)
        EXPECT_FALSE(m.intersects(QRect(1, 7, 2, 2)));
    EXPECT_FALSE(sheet().cell(7, 1).borderLeft);
    EXPECT_FALSE(sheet().cell(8, 2).borderBottom);
    EXPECT_EQ(memory.lastState().sheets.size(), 2) << "the temporary sheet is gone";

    // Fields: the first field for an empty name; one character per cell every ColSpan + 1 columns, the
    // format over the strip; amounts in words; Null writes an empty cell; a missing command nothing.
    EXPECT_EQ(value(22, 1), QVariant(12.5));
    // Code "AB7" with char="1" puts one character per cell in row 23 (18 + 5) at columns 1, 3 and
    // 5. The columns in between stay empty.
    EXPECT_EQ(value(23, 1), QVariant(QStringLiteral("A")));
    EXPECT_EQ(value(23, 3), QVariant(QStringLiteral("B")));
    EXPECT_EQ(value(23, 5), QVariant(QStringLiteral("7")));
    EXPECT_FALSE(value(23, 2).isValid());
    // The right alignment reaches column 6, the end of the three two-column steps, and stops
    // before column 7.
    EXPECT_EQ(sheet().cell(23, 6).horizontalAlignment, qv::xl::Right);
    EXPECT_EQ(sheet().cell(23, 7).horizontalAlignment, qv::xl::General);
    // char="2" writes 2222.22 as words followed by the fractional part in digits. The area is at
    // template row 19 plus 5.
    EXPECT_EQ(value(24, 1), QVariant(QStringLiteral("Две тысячи двести двадцать два рубля 22 копейки")));
    // colcount="3" merges A24:C24 for the text.
    EXPECT_TRUE(sheet().merges.contains(QRect(1, 24, 3, 1)));
    // char="3" for 21.05 is expected to give only the whole part in words, ending with a space.
    EXPECT_EQ(value(25, 1), QVariant(QStringLiteral("Двадцать один рубль ")));
    // Missing is NULL, so A26 stays empty.
    EXPECT_FALSE(value(26, 1).isValid());
    EXPECT_EQ(sheet().cell(26, 1).horizontalAlignment, qv::xl::Center) << "formatted all the same";
    // "nocommand" names no existing command, so row 28 (23 + 5) gets nothing and the run raises no
    // error.
    EXPECT_FALSE(value(28, 1).isValid());

    // center_if_zero: 0 centred, 5 right-aligned, a text keeps the default alignment.
    EXPECT_EQ(sheet().cell(27, 1).horizontalAlignment, qv::xl::Center);
    EXPECT_EQ(sheet().cell(27, 2).horizontalAlignment, qv::xl::Right);
    // A text is not a number, so center_if_zero leaves the default alignment and writes the value
    // unchanged.
    EXPECT_EQ(sheet().cell(27, 3).horizontalAlignment, qv::xl::General);
    EXPECT_EQ(value(27, 3), QVariant(QStringLiteral("x")));

    // Shown: saved as an output file in the layout's format and handed to the desktop once; the
    // workbook is closed.
    ASSERT_EQ(opened.size(), 1);
    // With a layout the output keeps the layout's .xls format; the macro test, which has no
    // layout, gets .xlsx.
    EXPECT_TRUE(opened[0].endsWith(QLatin1String(".xls"))) << opened[0].toStdString();
    // The save goes to the same path that is opened, and the workbook is closed after the save.
    EXPECT_EQ(memory.calls(), (QStringList{QStringLiteral("save:%1:xls").arg(opened[0]), QStringLiteral("close")}));
    // OutputFile keeps the path of the saved file.
    EXPECT_EQ(engine.OutputFile, opened[0]);
    EXPECT_TRUE(statuses.isEmpty()) << "no status texts without ShowExcel";
}

// Maps alignment names to constants. The empty name and the wrongly cased "xlright" fall back to
// the same value as xlCenter, so matching depends on case.
TEST(ExcelEngineFormats, AlignmentNamesAndBorderLines)
{
    const struct {
        const char *name;
        int value;
    } names[] = {{"xlLeft", -4131},   {"xlGeneral", 1},  {"xlBottom", -4107},
                 {"xlRight", -4152},  {"xlFill", 5},     {"xlJustify", -4130},
                 {"xlCenterAcrossSelection", 7},         {"xlTop", -4160},
                 {"xlDistributed", -4117}, {"xlCenter", -4108}, {"", -4108}, {"xlright", -4108}};
    // The name is streamed into the message, so a failure shows which entry broke.
    for (const auto &n : names)
        EXPECT_EQ(ExcelAlignmentConstant(QString::fromLatin1(n.name)), n.value) << n.name;

    // Each flag draws its line; inside lines only where the range has more than one column or row.
    const struct {
        // Bit flags passed to SetRangeBorders.
        int flags;
        QRect range;
        // "h:row:col" is the horizontal segment above that cell and "v:row:col" the vertical
        // segment left of it. So the right edge of cell (2, 2) is "v:2:3" and the bottom edge of a
        // row-2 range is "h:3:…".
        QStringList lines;
    } borders[] = {
        {1, QRect(2, 2, 1, 1), {"v:2:2"}},
        {2 | 4, QRect(2, 2, 1, 1), {"v:2:3", "h:2:2"}},
        {8, QRect(2, 2, 2, 1), {"h:3:2", "h:3:3"}},
        {16, QRect(2, 2, 2, 1), {"v:2:3"}},
        {16, QRect(2, 2, 1, 2), {}},
        {32, QRect(2, 2, 1, 2), {"h:3:2"}},
        {32, QRect(2, 2, 2, 1), {}},
    };
    for (const auto &b : borders) {
        qv::MemorySpreadsheet memory;
        auto book = memory.newWorkbook(QString());
        auto range = book->sheet(1)->range(b.range.y(), b.range.x(), b.range.height(), b.range.width());
        // Applying 63 first and then only b.flags shows that the second call removes every line
        // the new flags do not ask for, since the expected set holds b.flags' lines alone.
        TExcelEngine::SetRangeBorders(*range, 63);
        TExcelEngine::SetRangeBorders(*range, b.flags);
        const QSet<QString> expected(b.lines.begin(), b.lines.end());
        EXPECT_EQ(memory.lastState().sheets[0].borderLines(), expected) << b.flags;
    }

    // Border attributes: nothing changes when all are empty; border_all wins over single lines;
    // font_underline "1" is a single underline.
    qv::xml::XmlDocument doc;
    qv::MemorySpreadsheet memory;
    auto book = memory.newWorkbook(QString());
    auto framed = book->sheet(1)->range(1, 1, 2, 2);
    // A left border is drawn first to see whether the format below touches borders.
    TExcelEngine::SetRangeBorders(*framed, 1);
    // Neither attribute is a border attribute, so the left line stays.
    TExcelEngine::ApplyCellFormat(excelTestFormat(doc, QStringLiteral("fontsize=\"0\" font_underline=\"1\"")), *framed);
    const qv::SheetState &s = memory.lastState().sheets[0];
    EXPECT_TRUE(s.cell(1, 1).borderLeft);
    EXPECT_EQ(s.cell(1, 1).underline, qv::xl::UnderlineSingle);
    // fontsize="0" leaves the size at 0.
    EXPECT_EQ(s.cell(1, 1).fontSize, 0);
    // No valign is given, yet the vertical alignment is Center.
    EXPECT_EQ(s.cell(1, 1).verticalAlignment, qv::xl::Center);
    TExcelEngine::ApplyCellFormat(
        excelTestFormat(doc, QStringLiteral("border_all=\"1\" border_left=\"0\" wraptext=\"0\" fontsize=\"14\" "
                                            "font_name=\"Arial\" font_bold=\"1\" valign=\"xlTop\"")),
        *framed);
    // border_all on a 2 x 2 range gives 12 segments: 3 rows of 2 horizontal lines plus 2 rows of 3
    // vertical lines. border_left="0" removes none of them.
    EXPECT_EQ(memory.lastState().sheets[0].borderLines().size(), 12);
    const qv::CellState &c = memory.lastState().sheets[0].cell(2, 2);
    EXPECT_FALSE(c.wrap);
    EXPECT_EQ(c.fontSize, 14);
    EXPECT_EQ(c.fontName, QStringLiteral("Arial"));
    EXPECT_TRUE(c.bold);
    // italic was not asked for and stays off.
    EXPECT_FALSE(c.italic);
    EXPECT_EQ(c.verticalAlignment, qv::xl::Top);
    // border_top alone replaces all 12 lines with the two top segments of row 1.
    TExcelEngine::ApplyCellFormat(excelTestFormat(doc, QStringLiteral("border_top=\"1\"")), *framed);
    EXPECT_EQ(memory.lastState().sheets[0].borderLines(), (QSet<QString>{"h:1:1", "h:1:2"}));

    // Without center_if_zero no alignment is returned, even though halign is set.
    EXPECT_EQ(TExcelEngine::GetValueAlignment(excelTestFormat(doc, QStringLiteral("halign=\"xlRight\""))), QString());
    EXPECT_EQ(TExcelEngine::GetValueAlignment(excelTestFormat(doc, QStringLiteral("halign=\"xlRight\" center_if_zero=\"1\""))),
              QStringLiteral("xlRight"));
    // A null element yields an empty format.
    EXPECT_EQ(TExcelEngine::GetNumberFormat(QDomElement()), QString());
}

TEST_F(ExcelEngineRun, MacrosRunByTheirConditions)
{
    // Command c returns Flag as the text '1' and NoFlag as 0. The lazy command is inactive.
    run(templateFile(QStringLiteral(R"(<report>
  <commands><c>SELECT '1' AS Flag, 0 AS NoFlag</c><lazy active="0">SELECT 1 AS X</lazy></commands>
  <macroses>
    <m name="Always"/>
    <m name="WhenFlag"><condition command="c" field="Flag"/></m>
    <m name="WhenFirst"><condition command="C"/></m>
    <m name="WhenNoFlag"><condition command="c" field="NoFlag"/></m>
    <m name="WhenMissing"><condition command="nosuch" field="Flag"/></m>
  </macroses>
</report>)")));
    // Only the first three calls are checked in order: the unconditioned macro, the macro whose
    // Flag is true, and the one whose command "C" is given in another case and has no field.
    EXPECT_EQ(memory.calls().mid(0, 3), (QStringList{QStringLiteral("run:Always"), QStringLiteral("run:WhenFlag"),
                                                     QStringLiteral("run:WhenFirst")}));
    // The total of five limits the other calls, and the message lists them all when the count
    // differs.
    EXPECT_EQ(memory.calls().size(), 5) << memory.calls().join(u' ').toStdString();
    EXPECT_EQ(memory.lastState().sheets.size(), 1) << "a template without layout starts from an empty workbook";
    ASSERT_EQ(opened.size(), 1);
    EXPECT_TRUE(opened[0].endsWith(QLatin1String(".xlsx")));
}

TEST_F(ExcelEngineRun, InactiveCommandIsNotOpenedAndAFieldReadingItFails)
{
    // Empties the log table so that the count below reflects only this run.
    conn.execute(QStringLiteral("delete from tt_excel_log"));
    // ShowExcel="1" makes the run report status texts. The only command is inactive, so the field
    // reading it must fail.
    const QString file = templateFile(QStringLiteral(R"(<report ShowExcel="1">
  <commands><lazy active="0">INSERT INTO tt_excel_log (step) VALUES ('opened') RETURNING step</lazy></commands>
  <fields><f command="lazy" field="step"><area row="1" col="A"/></f></fields>
</report>)"));
    EXPECT_THROW(run(file), qv::data::DataError);
    qv::data::Query count;
    count.setConnection(&conn);
    count.setSqlText(QStringLiteral("select count(*) as n from tt_excel_log"));
    count.open();
    // A count of 0 shows that the INSERT never ran.
    EXPECT_EQ(count.fieldByName(u"n")->asInteger(), 0) << "the inactive command was never run";
    EXPECT_EQ(memory.calls(), QStringList{QStringLiteral("close")}) << "closed unsaved";
    EXPECT_TRUE(opened.isEmpty());
    // After a failure the second status is empty, unlike the finishing text of a successful run.
    EXPECT_EQ(statuses, (QStringList{QStringLiteral("Подождите. Идет формирование отчета..."), QString()}));
}

TEST_F(ExcelEngineRun, ShowExcelStatusAndPrinting)
{
    const QString file = templateFile(QStringLiteral("<report ShowExcel=\"1\"/>"));
    // ChoosePrinter is a static hook, so the test saves it and restores it at the end for the
    // other tests.
    const TExcelEngine::TPrinterChoice previousChoice = TExcelEngine::ChoosePrinter;
    bool cancel = false;
    // Picks a printer name and reports acceptance unless cancel is set.
    TExcelEngine::ChoosePrinter = [&cancel](QString &printer) {
        printer = QStringLiteral("Office-PDF");
        return !cancel;
    };
    // The second argument true gives a shown run, which reports the start and finish texts.
    run(file, true);
    EXPECT_EQ(statuses, (QStringList{QStringLiteral("Подождите. Идет формирование отчета..."),
                                     QStringLiteral("Формирование отчета завершено")}));
    // With false the report goes to the chosen printer. Calls pile up across runs, so mid(2) skips
    // the first run's save and close.
    run(file, false);
    EXPECT_EQ(memory.calls().mid(2), (QStringList{QStringLiteral("print:Office-PDF:"), QStringLiteral("close")}));
    cancel = true;
    // mid(4) skips the calls of the two earlier runs.
    run(file, false);
    EXPECT_EQ(memory.calls().mid(4), QStringList{QStringLiteral("close")}) << "a cancelled print dialog prints nothing";
    EXPECT_EQ(opened.size(), 1) << "a printed report is not opened";
    TExcelEngine::ChoosePrinter = previousChoice;
}

TEST_F(ExcelEngineRun, FailuresCloseOnlyWhatExists)
{
    // A missing template: nothing is asked of the spreadsheet.
    EXPECT_THROW(run(dir.filePath(QStringLiteral("none.xml"))), qv::Exception);
    EXPECT_EQ(workbookRequests, 0);

    // A template holding tables, areas or copies without an engine that fills them: refused at once.
    struct : TExcelEngine {
        bool CanFillTables() const override { return false; }
    } plain;
    // Both connections point at the reference database.
    plain.Connection = plain.ParamConnection = &conn;
    // Each element must be refused with its own name in the message; ADD_FAILURE marks a run that
    // did not throw.
    for (const char *element : {"tables", "areas", "copies"}) {
        const QString file = templateFile(QStringLiteral("<report><%1><x/></%1></report>").arg(QLatin1String(element)));
        QVariant result;
        try {
            plain.Execute(file, QString(), true, {}, nullptr, 0, result);
            ADD_FAILURE() << element;
        } catch (const qv::Exception &e) {
            EXPECT_TRUE(QString::fromUtf8(e.what()).contains(QLatin1String(element))) << e.what();
        }
    }
    // The refusals also come before any workbook is requested.
    EXPECT_EQ(workbookRequests, 0);

    // An SQL error after the workbook exists: closed unsaved; the first error is the one shown, not the
    // failing "finally" command's.
    const QString bad = templateFile(QStringLiteral(R"(<report>
  <commands><c>SELECT * FROM no_such_table_here</c></commands>
  <finally><f>SELECT * FROM no_such_finally_table</f></finally>
</report>)"));
    try {
        run(bad);
        ADD_FAILURE() << "no error";
    } catch (const std::exception &e) {
        EXPECT_TRUE(QString::fromUtf8(e.what()).contains(QLatin1String("no_such_table_here"))) << e.what();
    }
    // Only a close, so nothing was saved.
    EXPECT_EQ(memory.calls(), QStringList{QStringLiteral("close")});

    // A column beyond IV names the block and the column.
    const QString wide = templateFile(QStringLiteral(R"(<report>
  <commands><c>SELECT 1 AS V</c></commands>
  <fields><wide command="c" field="V"><area row="2" col="IV" colcount="2"/></wide></fields>
</report>)"));
    try {
        run(wide);
        ADD_FAILURE() << "no error";
    } catch (const qv::Exception &e) {
        const QString text = QString::fromUtf8(e.what());
        EXPECT_TRUE(text.contains(QLatin1String("wide")) && text.contains(QLatin1String("257"))) << e.what();
    }

    // A negative amount stops the run naming the value.
    const QString negative = templateFile(QStringLiteral(R"(<report>
  <commands><c>SELECT -1.5::float8 AS V</c></commands>
  <fields><f command="c" field="V"><area row="2" col="A" char="2"/></f></fields>
</report>)"));
    try {
        run(negative);
        ADD_FAILURE() << "no error";
    } catch (const qv::Exception &e) {
        EXPECT_TRUE(QString::fromUtf8(e.what()).contains(QLatin1String("-1.5"))) << e.what();
    }
    // None of the failing runs opened a file.
    EXPECT_TRUE(opened.isEmpty());
}
