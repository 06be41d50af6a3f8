// Tables of the Excel engine against the in-memory spreadsheet and the reference database: nested
// headers with caption values, row and column numbers, bottom sums and the footer, charts, crosstabs,
// hidden headers, the key-based fill-in of marked cells and the sheet copies with their names.

#include "platform/core/exception.h"
#include "platform/data/datasets/query.h"
#include "platform/xml/xmldocument.h"
#include "reports/texcelengine.h"

#include "excelrunfixture.h"

#include <gtest/gtest.h>

namespace {

class ExcelTablesRun : public ExcelRunFixture<TExcelEngine> {
protected:
    QString text(int row, int column, int position = 1) { return value(row, column, position).toString(); }
    QString formula(int row, int column) { return sheet().cell(row, column).formula; }
    // Runs and answers the error text (empty when the run succeeded).
    QString runError(const QString &file)
    {
        try {
            run(file);
        } catch (const std::exception &e) {
            return QString::fromUtf8(e.what());
        }
        return QString();
    }
};

qv::WorkbookState excelTablesLayout()
{
    qv::WorkbookState state;
    qv::SheetState first;
    first.name = QStringLiteral("Первый");
    first.charts << qv::ChartState{};
    state.sheets << first;
    return state;
}

// Rows 1 and 3 are total rows; "zeros" has no total row, "none" no rows at all.
const char *const excelTablesCommands = R"(
  <commands>
    <rows>SELECT * FROM (VALUES (1, 'a', 10.5, 1), (2, 'b', 20.0, 0), (3, 'c', 30.25, 1)) AS t(id, name, amount, tot) ORDER BY id</rows>
    <zeros>SELECT * FROM (VALUES (1, 'a', 10.5, 0), (2, 'b', 20.0, 0)) AS t(id, name, amount, tot) ORDER BY id</zeros>
    <none>SELECT 1 AS id, 'x'::text AS name, 1.0 AS amount, 0 AS tot WHERE false</none>
  </commands>)";

// A two-level header over B2: "№ п/п" (B2:B3), a parent caption with two values (C2:E2), "Название" (C3)
// and "Сумма" over two sheet columns (D3:E3); column numbers on row 4, data from row 5.
QString excelTablesTable(const QString &attributes, const QString &command, const QString &columnsAttributes = {})
{
    return QStringLiteral(R"(<report>
  <params>
    <title name="@title" datatype="ptString"><value>Статьи</value></title>
  </params>%1
  <tables>
    <t command="%2" rownumbers="1" colnumbers="1" %3>
      <area row="2" col="B"><params name="@title">Новое</params></area>
      <rownum_format halign="xlLeft" format="0"/>
      <footer_text text="Итого" format="@" font_bold="1"/>
      <columns rowcount="2" %4>
        <column caption="%s за %s"><formatparam paramname="@title"/><formatparam command="rows" field="name"/>
          <column caption="Название" field="name"/>
          <column caption="Сумма" field="amount" bottomsum="1" colcount="2"><format format="0.00"/></column>
        </column>
        <chart source="xlRows"/>
      </columns>
    </t>
  </tables>
</report>)")
        .arg(QLatin1String(excelTablesCommands), command, attributes, columnsAttributes);
}

} // namespace

TEST_F(ExcelTablesRun, NestedHeaderNumbersSumsFooterAndChart)
{
    const qv::WorkbookState layout = excelTablesLayout();
    run(templateFile(excelTablesTable({}, QStringLiteral("rows")), &layout));

    EXPECT_EQ(text(2, 2), QStringLiteral("№ п/п"));
    EXPECT_EQ(sheet().mergeAt(2, 2), QRect(2, 2, 1, 2));
    // The area's params gave "@title" its value before the header; "%s" took the values in order.
    EXPECT_EQ(text(2, 3), QStringLiteral("Новое за a"));
    EXPECT_EQ(sheet().mergeAt(2, 3), QRect(3, 2, 3, 1));
    EXPECT_EQ(text(3, 3), QStringLiteral("Название"));
    EXPECT_EQ(text(3, 4), QStringLiteral("Сумма"));
    EXPECT_EQ(sheet().mergeAt(3, 4), QRect(4, 3, 2, 1));
    // Column numbers: the row-number column, then one per leaf over its sheet columns.
    EXPECT_EQ((QStringList{text(4, 2), text(4, 3), text(4, 4)}), (QStringList{"1", "2", "3"}));
    EXPECT_EQ(sheet().mergeAt(4, 4), QRect(4, 4, 2, 1));
    // Data rows with running numbers in the first column.
    for (int r = 0; r < 3; ++r) {
        EXPECT_EQ(text(5 + r, 2), QString::number(r + 1));
        EXPECT_EQ(sheet().cell(5 + r, 2).horizontalAlignment, qv::xl::Left);
        EXPECT_EQ(text(5 + r, 3), QString(QChar(u'a' + r)));
        EXPECT_EQ(sheet().mergeAt(5 + r, 4), QRect(4, 5 + r, 2, 1));
        EXPECT_EQ(sheet().cell(5 + r, 4).numberFormat, QStringLiteral("0.00"));
    }
    EXPECT_EQ(value(6, 4).toDouble(), 20.0);
    // The footer: the sum as a formula, the text in the first data column, the bottom line to the sum.
    EXPECT_EQ(formula(8, 4), QStringLiteral("=SUM(D5:D7)"));
    EXPECT_EQ(text(8, 3), QStringLiteral("Итого"));
    EXPECT_TRUE(sheet().cell(8, 3).bold);
    EXPECT_TRUE(sheet().cell(8, 3).borderBottom);
    const QSet<QString> lines = sheet().borderLines();
    EXPECT_TRUE(lines.contains(QStringLiteral("v:2:2")) && lines.contains(QStringLiteral("h:8:5")))
        << "the table is framed from B2 to E7";
    // The chart's source: the whole table with its footer, series in rows.
    ASSERT_EQ(sheet().charts.size(), 1);
    EXPECT_EQ(sheet().charts.at(0).source, QStringLiteral("B2:E8"));
    EXPECT_TRUE(sheet().charts.at(0).seriesInRows);
}

TEST_F(ExcelTablesRun, BottomSumsAndEmptyCommands)
{
    const struct {
        const char *attributes;
        const char *command;
        int footerRow;
        const char *formula;
    } cases[] = {
        {"", "rows", 8, "=SUM(D5:D7)"},
        {"rowtotal_field=\"tot\"", "rows", 8, "=D5+D7"},
        // No row holds 1: a zero, not a bare "=" that the spreadsheet refuses.
        {"rowtotal_field=\"tot\"", "zeros", 7, "=0"},
        // No rows: the header, one empty row merged where a column spans, and the footer.
        {"", "none", 6, "=SUM(D5:D5)"},
    };
    const qv::WorkbookState layout = excelTablesLayout();
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.command) + " " + c.attributes);
        run(templateFile(excelTablesTable(QLatin1String(c.attributes), QLatin1String(c.command)), &layout));
        EXPECT_EQ(formula(c.footerRow, 4), QLatin1String(c.formula));
        EXPECT_EQ(text(c.footerRow, 3), QStringLiteral("Итого"));
        EXPECT_EQ(sheet().mergeAt(5, 4), QRect(4, 5, 2, 1));
    }
    EXPECT_TRUE(value(5, 3).isNull() && value(5, 2).isNull()) << "the empty row holds no values";
    EXPECT_EQ(text(3, 3), QStringLiteral("Название"));
}

TEST_F(ExcelTablesRun, HiddenHeaderWritesNoCaptions)
{
    const qv::WorkbookState layout = excelTablesLayout();
    run(templateFile(excelTablesTable({}, QStringLiteral("rows"), QStringLiteral("hide_header=\"1\"")), &layout));
    EXPECT_EQ(sheet().hiddenRows, (QSet<int>{2, 3}));
    EXPECT_TRUE(value(2, 3).isNull() && value(3, 3).isNull());
    EXPECT_EQ(text(5, 3), QStringLiteral("a"));
}

TEST_F(ExcelTablesRun, AreaParamNamingNoTemplateParameterFails)
{
    QString xml = excelTablesTable({}, QStringLiteral("rows"));
    xml.replace(QStringLiteral("<params name=\"@title\">"), QStringLiteral("<params name=\"@nope\">"));
    const QString error = runError(templateFile(xml));
    EXPECT_TRUE(error.contains(QLatin1String("@nope"))) << error.toStdString();
}

namespace {

// Counts per rubric (rows) and state (generated columns); the data ordered by rubric.
QString excelCrosstabTemplate(const QString &statesCommand)
{
    return QStringLiteral(R"(<report>
  <commands>
    <data>SELECT rubric, state, count(*) AS cnt FROM tt_excel_articles GROUP BY rubric, state ORDER BY rubric, state</data>
    <states>SELECT DISTINCT state FROM tt_excel_articles ORDER BY state</states>
    <nostates>SELECT 's'::text AS state WHERE false</nostates>
  </commands>
  <tables>
    <t command="data" colnumbers="1">
      <area row="1" col="A"/>
      <columns rowcount="2">
        <column caption="Рубрика" field="rubric" rowcount="2"/>
        <column crosstab="1" command="%1">
          <column fieldname="state"><column caption="Число" field="cnt" bottomsum="1"/></column>
        </column>
      </columns>
    </t>
  </tables>
</report>)")
        .arg(statesCommand);
}

} // namespace

TEST_F(ExcelTablesRun, CrosstabAgreesWithGroupedCount)
{
    conn.execute(QStringLiteral("create temp table if not exists tt_excel_articles (rubric text, state text)"));
    conn.execute(QStringLiteral("delete from tt_excel_articles"));
    conn.execute(QStringLiteral("insert into tt_excel_articles values ('Новости', 'опубликована'), "
                                "('Новости', 'опубликована'), ('Новости', 'черновик'), ('Спорт', 'черновик'), "
                                "('Спорт', 'черновик'), ('Спорт', 'черновик'), ('Экономика', 'опубликована')"));
    run(templateFile(excelCrosstabTemplate(QStringLiteral("states"))));

    // Generated columns B and C, one per state, each with its sub-column caption on row 2.
    EXPECT_EQ(text(1, 2), QStringLiteral("опубликована"));
    EXPECT_EQ(text(1, 3), QStringLiteral("черновик"));
    EXPECT_EQ(text(2, 2), QStringLiteral("Число"));
    EXPECT_EQ(text(2, 3), QStringLiteral("Число"));
    // Column numbers count the generated columns.
    EXPECT_EQ((QStringList{text(3, 1), text(3, 2), text(3, 3)}), (QStringList{"1", "2", "3"}));
    // Consecutive records of one rubric fill one sheet row; every cell agrees with a grouped count.
    qv::data::Query check;
    check.setConnection(&conn);
    check.setSqlText(QStringLiteral("SELECT rubric, state, count(*) AS cnt FROM tt_excel_articles GROUP BY rubric, state"));
    check.open();
    int matched = 0;
    for (check.first(); !check.eof(); check.next()) {
        const QString rubric = check.fieldByName(u"rubric")->asString();
        const int row = rubric == QStringLiteral("Новости") ? 4 : rubric == QStringLiteral("Спорт") ? 5 : 6;
        const int column = check.fieldByName(u"state")->asString() == QStringLiteral("опубликована") ? 2 : 3;
        EXPECT_EQ(text(row, 1), rubric);
        EXPECT_EQ(value(row, column).toInt(), check.fieldByName(u"cnt")->value().toInt()) << rubric.toStdString();
        ++matched;
    }
    EXPECT_EQ(matched, 4);
    EXPECT_TRUE(value(5, 2).isNull() && value(6, 3).isNull()) << "no count, no value";
    EXPECT_TRUE(value(7, 1).isNull()) << "three rubrics, three rows";
    EXPECT_EQ(formula(7, 2), QStringLiteral("=SUM(B4:B6)"));
    EXPECT_EQ(formula(7, 3), QStringLiteral("=SUM(C4:C6)"));

    // Without states: one marker column per sub-column; no data row matches it.
    run(templateFile(excelCrosstabTemplate(QStringLiteral("nostates"))));
    EXPECT_EQ(text(1, 2), QStringLiteral(" "));
    EXPECT_EQ(text(2, 2), QStringLiteral("Число"));
    EXPECT_TRUE(value(2, 3).isNull());
    for (int row = 4; row <= 6; ++row)
        EXPECT_TRUE(value(row, 2).isNull()) << row;
    EXPECT_EQ(text(6, 1), QStringLiteral("Экономика"));
}

TEST_F(ExcelTablesRun, DetailCommandFollowsMasterRecord)
{
    const QString file = templateFile(QStringLiteral(R"(<report>
  <params><base name="@base" datatype="ptInteger"><value>100</value></base></params>
</report>)"));
    QString path = file;
    engine.LoadTemplate(path);
    engine.Commands.emplace_back(
        QStringLiteral("master"),
        engine.CreateCommandQuery(QStringLiteral("SELECT * FROM (VALUES (1), (2), (3)) AS t(id) ORDER BY id"), true));
    engine.Commands.emplace_back(QStringLiteral("detail"),
                                 engine.CreateCommandQuery(QStringLiteral("SELECT :master.id * 10 + :base AS v"), true));
    qv::data::Query &master = *engine.Commands.at(0).second;
    qv::data::Query &detail = *engine.Commands.at(1).second;
    // The data layer keeps the name with its command part whole.
    ASSERT_EQ(detail.parameters().count(), 2);
    EXPECT_EQ(detail.parameters().at(0)->name(), QStringLiteral("master.id"));
    master.open();
    QList<int> seen;
    for (master.first(); !master.eof(); master.next()) {
        engine.RefreshCommand(detail);
        seen << detail.fieldByName(u"v")->value().toInt();
    }
    EXPECT_EQ(seen, (QList<int>{110, 120, 130}));
}

TEST(ExcelSheetNames, MadeValid)
{
    const QString longName = QString(40, u'ж');
    const QString full31 = QString(31, u'ы');
    const struct {
        QString text;
        QStringList used;
        QString expected;
    } cases[] = {
        {QStringLiteral("Иванов"), {}, QStringLiteral("Иванов")},
        {QStringLiteral("a[b]:c*?/\\"), {}, QStringLiteral("a_b__c____")},
        {longName, {}, QString(31, u'ж')},
        {QString(), {}, QStringLiteral("3")},
        {QStringLiteral("Итоги"), {QStringLiteral("итоги")}, QStringLiteral("Итоги (2)")},
        {QStringLiteral("Итоги"), {QStringLiteral("Итоги"), QStringLiteral("Итоги (2)")}, QStringLiteral("Итоги (3)")},
        {full31, {full31}, QString(27, u'ы') + QStringLiteral(" (2)")},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ExcelValidSheetName(c.text, 3, c.used), c.expected) << c.text.toStdString();
}

TEST_F(ExcelTablesRun, SheetCopiesPerRecord)
{
    qv::WorkbookState layout;
    qv::SheetState templateSheet;
    templateSheet.name = QStringLiteral("Шаблон");
    templateSheet.cellForWrite(1, 1).value = QStringLiteral("Автор:");
    qv::SheetState last;
    last.name = QStringLiteral("Сводка");
    layout.sheets << templateSheet << last;
    run(templateFile(QStringLiteral(R"(<report>
  <commands>
    <authors>SELECT * FROM (VALUES (1, 'Иванов', 5), (2, 'Пет/ров', 3), (3, 'Иванов', 1), (4, NULL, 2)) AS t(n, name, cnt) ORDER BY n</authors>
  </commands>
  <copies><copy command="authors" sheet_name="name"><field data="name" column="B"/><field data="cnt" column="B" row="2"/></copy></copies>
</report>)"),
                     &layout));
    const QList<qv::SheetState> &sheets = memory.lastState().sheets;
    QStringList names;
    for (const qv::SheetState &s : sheets)
        names << s.name;
    // The template sheet is gone; the copies follow in record order with their names made valid.
    EXPECT_EQ(names, (QStringList{"Иванов", "Пет_ров", "Иванов (2)", "4", "Сводка"}));
    EXPECT_EQ(text(1, 1, 2), QStringLiteral("Автор:"));
    EXPECT_EQ(text(1, 2, 2), QStringLiteral("Пет/ров"));
    EXPECT_EQ(value(2, 2, 3).toInt(), 1);
}

TEST_F(ExcelTablesRun, MarkedCellsFilledByKey)
{
    qv::WorkbookState layout;
    qv::SheetState first;
    first.name = QStringLiteral("Цены");
    first.cellForWrite(2, 2).value = QStringLiteral("**price**2");  // field and key from the marker
    first.cellForWrite(3, 1).value = 3.0;                            // the key column
    first.cellForWrite(3, 3).value = QStringLiteral("**p.");         // field from the column map
    first.cellForWrite(4, 1).value = 9.0;                            // a key not found
    first.cellForWrite(4, 3).value = QStringLiteral("**p.");
    first.cellForWrite(3, 4).value = QStringLiteral("**");           // too short: not a marker
    first.cellForWrite(2, 6).value = QStringLiteral("**name**1");    // the rectangle without a name
    first.cellForWrite(2, 7).value = QStringLiteral("**nofield**1"); // no such field: left alone
    layout.sheets << first;
    layout.namedRanges.insert(QStringLiteral("prices"), QStringLiteral("Цены!B2:D4"));
    const QString xml = QStringLiteral(R"(<report>
  <commands>
    <goods>SELECT * FROM (VALUES (1, 'чай', 10.5), (2, 'кофе', 20.25), (3, 'сахар', 3.0)) AS t(id, name, price)</goods>
  </commands>
  <areas>
    <area command="goods" key="id">
      <r name="prices" keycolumn="A"><datafields><field column="C" fieldname="price"/></datafields></r>
      <r name="missing_name" sheet="1" column="F" row="2" width="1"/>
    </area>
  </areas>
</report>)");
    run(templateFile(xml, &layout));
    EXPECT_EQ(value(2, 2), QVariant(20.25));
    EXPECT_EQ(value(3, 3), QVariant(3.0));
    EXPECT_TRUE(value(4, 3).isNull());
    EXPECT_EQ(text(3, 4), QStringLiteral("**"));
    EXPECT_EQ(text(2, 6), QStringLiteral("чай"));
    EXPECT_EQ(text(2, 7), QStringLiteral("**nofield**1"));

    // A key that does not convert to the key field's type stops the run.
    layout.sheets[0].cellForWrite(2, 2).value = QStringLiteral("**price**abc");
    const QString error = runError(templateFile(xml, &layout));
    EXPECT_TRUE(error.contains(QLatin1String("abc"))) << error.toStdString();
}
