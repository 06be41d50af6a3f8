// The file writers and the report link of the grid layer on rows of the reference database: each
// file read back, the records chosen (every one, the selected, the focused, records only in a grouped
// grid), an interrupted write that leaves the old file, and a print to PDF read back with pdftotext.

#include "gridfixture.h"
#include "loadedlibraries.h"

#include "platform/core/exception.h"
#include "platform/grid/export/controlexportsource.h"
#include "platform/grid/dbgrid/dbgrid.h"
#include "platform/grid/treelist/gridcolumn.h"
#include "platform/grid/export/gridtextwriters.h"
#include "platform/grid/export/gridxlsxwriter.h"
#include "platform/grid/export/tbasedxreportlink.h"
#include "platform/grid/treelist/treelist.h"
#include "platform/grid/treelist/treelistnode.h"
#include "platform/xml/xmldocument.h"

#include <QDir>
#include <QFile>
#include <QItemSelectionModel>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTreeView>

using namespace qv::grid;

namespace {

// Returns an empty array when the file cannot be opened, so a missing file never equals the
// expected contents.
QByteArray readAll(const QString &fileName)
{
    QFile f(fileName);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The output of a program run to its end.
QString run(const QString &program, const QStringList &args)
{
    // Waits at most 60 s. If the program cannot start or does not finish in time, whatever stdout
    // holds is returned, possibly an empty string.
    QProcess p;
    p.start(program, args);
    p.waitForFinished(60000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

// Three documents of the generated space: a Cyrillic name, a number, a date and a Null.
class GridExport : public SpaceTest {
protected:
    void SetUp() override
    {
        SpaceTest::SetUp();
        // Selects the first three documents of base type GDoc in id order. The select order (Name,
        // Status, Day, Note, Kind) is the order the captions below are given by index.
        query.setSqlText(QStringLiteral(
            "select i.InstanceName as \"Name\", i.GeneratorStatus as \"Status\", i.Created::date as \"Day\","
            " i.CheckedOut as \"Note\", t.BaseTypeName as \"Kind\""
            " from vw_APP_InterfaceInstances i"
            " join MD_BaseTypes t on t.IdBaseType = i.IdBaseType and t.BaseTypeAlias = 'GDoc'"
            " order by i.IdInstance limit 3"));
        grid.resize(800, 400);
        grid.setDataSource(&source);
        query.open();
        const char *captions[] = {"Название", "Статус", "День", "Примечание", "Тип"};
        for (int i = 0; i < grid.columnCount(); ++i)
            grid.column(i)->setCaption(QString::fromUtf8(captions[i]));
        // Written in the order on the screen, hidden columns left out.
        grid.columnByFieldName(QStringLiteral("Kind"))->setVisible(false);
        grid.moveColumn(grid.columnByFieldName(QStringLiteral("Day")), 0);
        ASSERT_TRUE(dir.isValid());
    }

    QString path(const QString &name) const { return dir.filePath(name); }

    // Each test gets its own empty folder, deleted with the fixture. The file count in the
    // failed-write test relies on this.
    QTemporaryDir dir;
    DBGrid grid;
};

// The expected text rows: the day written as dd.MM.yyyy, and the Null note written as an empty
// last field after the final tab.
const QString HeaderLine = QStringLiteral("День\tНазвание\tСтатус\tПримечание");
const QStringList RecordLines = {QStringLiteral("01.01.2020\tДокумент 1\t1\t"),
                                 QStringLiteral("01.01.2020\tДокумент 2\t2\t"),
                                 QStringLiteral("01.01.2020\tДокумент 3\t3\t")};

TEST_F(GridExport, TextAndHtmlFilesHoldTheCaptionsAndTheDisplayedRecords)
{
    // Passing true exports every record rather than the selection or focus, as the names lambda
    // below shows.
    const ControlExportSource source(&grid, true);
    // Fields are joined by the tab, and the two "|" arguments wrap each line, e.g.
    // "|01.01.2020\tДокумент 1\t1\t|\n".
    GridTextWriters::writeText(source, path("a.txt"), QStringLiteral("\t"), QStringLiteral("|"), QStringLiteral("|"));
    QString expected = u'|' + HeaderLine + QStringLiteral("|\n");
    for (const QString &line : RecordLines)
        expected += u'|' + line + QStringLiteral("|\n");
    EXPECT_EQ(QString::fromUtf8(readAll(path("a.txt"))), expected);

    GridTextWriters::writeHtml(source, path("a.htm"));
    const QString html = QString::fromUtf8(readAll(path("a.htm")));
    EXPECT_TRUE(html.contains(QStringLiteral("<meta charset=\"utf-8\">")));
    // The status cell is right-aligned because it is a number, and the Null note becomes an empty
    // td.
    EXPECT_TRUE(html.contains(QStringLiteral(
        "<tr><th>День</th><th>Название</th><th>Статус</th><th>Примечание</th></tr>\n"
        "<tr><td>01.01.2020</td><td>Документ 1</td><td align=\"right\">1</td><td></td></tr>\n")))
        << html.toStdString();
    // Four rows are the header plus the three records, so nothing else such as the hidden column
    // adds a row.
    EXPECT_EQ(html.count(QStringLiteral("<tr>")), 4);
}

TEST_F(GridExport, HtmlEscapesTexts)
{
    // A one-column, one-node list without the database checks that both captions and cell texts
    // are escaped.
    TreeList list;
    list.createColumn()->setCaption(QStringLiteral("a<b"));
    list.add()->setValue(0, QStringLiteral("x & \"y\" <z>"));
    const ControlExportSource source(&list, true);
    GridTextWriters::writeHtml(source, path("e.htm"));
    const QString html = QString::fromUtf8(readAll(path("e.htm")));
    EXPECT_TRUE(html.contains(QStringLiteral("<th>a&lt;b</th>")));
    EXPECT_TRUE(html.contains(QStringLiteral("<td>x &amp; &quot;y&quot; &lt;z&gt;</td>")));
}

TEST_F(GridExport, XmlDocumentNamesTheColumnsAndHoldsOneCellPerColumn)
{
    GridTextWriters::writeXml(ControlExportSource(&grid, true), path("a.xml"));
    qv::xml::XmlDocument doc;
    ASSERT_TRUE(doc.loadFile(path("a.xml")));
    const QDomElement root = doc.documentElement();
    EXPECT_EQ(root.tagName(), QStringLiteral("grid"));
    const QDomNodeList columns = root.firstChildElement(QStringLiteral("columns")).elementsByTagName(QStringLiteral("column"));
    // Only four columns are written, without Kind. The first is identified by field name, the
    // second by caption.
    ASSERT_EQ(columns.size(), 4);
    EXPECT_EQ(columns.at(0).toElement().attribute(QStringLiteral("field")), QStringLiteral("Day"));
    EXPECT_EQ(columns.at(1).toElement().attribute(QStringLiteral("caption")), QStringLiteral("Название"));
    const QDomNodeList rows = root.firstChildElement(QStringLiteral("rows")).elementsByTagName(QStringLiteral("row"));
    ASSERT_EQ(rows.size(), 3);
    for (int r = 0; r < rows.size(); ++r) {
        const QDomNodeList cells = rows.at(r).toElement().elementsByTagName(QStringLiteral("cell"));
        ASSERT_EQ(cells.size(), 4);
        QStringList texts;
        for (int c = 0; c < cells.size(); ++c)
            texts << cells.at(c).toElement().text();
        EXPECT_EQ(texts.join(u'\t'), RecordLines[r]);
        // A Null cell has no child at all, not even empty text, so an empty string and Null stay
        // distinguishable.
        EXPECT_FALSE(cells.at(3).hasChildNodes()) << "Null is an empty cell";
    }
}

TEST_F(GridExport, WorkbookHasAFrozenBoldHeaderTypedCellsAndTheColumnWidths)
{
    // Name is the second column once Day is moved first. The regex below only pins its width to 27
    // or 28-point-something characters, leaving the exact rounding open.
    grid.columnByFieldName(QStringLiteral("Name"))->setWidth(200);
    GridXlsxWriter::write(ControlExportSource(&grid, true), path("a.xlsx"));
    // unzip -p prints one member of the workbook archive to stdout, so the sheet, shared strings
    // and styles can be searched as text.
    const QString sheet = run(QStringLiteral("unzip"), {QStringLiteral("-p"), path("a.xlsx"), QStringLiteral("xl/worksheets/sheet1.xml")});
    const QString shared = run(QStringLiteral("unzip"), {QStringLiteral("-p"), path("a.xlsx"), QStringLiteral("xl/sharedStrings.xml")});
    const QString styles = run(QStringLiteral("unzip"), {QStringLiteral("-p"), path("a.xlsx"), QStringLiteral("xl/styles.xml")});
    ASSERT_FALSE(sheet.isEmpty());
    // A text may be stored inline in the sheet or in the shared-string table, so both are searched
    // together.
    const QString strings = sheet + shared;
    for (const char *text : {"День", "Название", "Статус", "Примечание", "Документ 1", "Документ 3"})
        EXPECT_TRUE(strings.contains(QString::fromUtf8(text))) << text;
    EXPECT_FALSE(strings.contains(QStringLiteral("Тип"))) << "hidden columns are not written";
    // The header row is frozen; the status is a number cell (no type attribute), the day a date serial
    // (43831 is 2020-01-01) with a date format, the Null note no cell at all.
    EXPECT_TRUE(sheet.contains(QStringLiteral("state=\"frozen\"")));
    // Row 2 is the first record and columns run A Day, B Name, C Status, D Note. C2 may carry a
    // style but must hold the plain number 1.
    EXPECT_TRUE(sheet.contains(QRegularExpression(QStringLiteral("<c r=\"C2\"( s=\"\\d+\")?><v>1</v></c>")))) << sheet.toStdString();
    EXPECT_TRUE(sheet.contains(QRegularExpression(QStringLiteral("<c r=\"A2\" s=\"\\d+\"><v>43831</v></c>"))));
    // The Null note of the first record produces no D2 cell.
    EXPECT_FALSE(sheet.contains(QStringLiteral("r=\"D2\"")));
    EXPECT_TRUE(styles.contains(QStringLiteral("dd.mm.yyyy")));
    EXPECT_TRUE(styles.contains(QStringLiteral("<b/>")));
    EXPECT_TRUE(sheet.contains(QRegularExpression(QStringLiteral("<col min=\"2\" max=\"2\" width=\"2[78][.\\d]*\""))))
        << sheet.toStdString();
}

// libxlsxwriter is opened at the first export to a workbook, not linked: a run that writes none never
// loads it, nor the zip and crypto libraries behind it.
TEST_F(GridExport, TheWorkbookLibraryIsLoadedAtTheFirstWorkbookWrittenAndNotBefore)
{
    // An earlier workbook test in the same process would already have loaded the library, so this
    // test is handed to a fresh process where the check below is meaningful.
    if (!qvtest::inFreshProcess())
        return qvtest::runAloneInFreshProcess();
    EXPECT_FALSE(qvtest::libraryLoaded(QV_XLSX_LIBRARY));
    GridXlsxWriter::write(ControlExportSource(&grid, true), path("a.xlsx"));
    EXPECT_TRUE(run(QStringLiteral("unzip"), {QStringLiteral("-p"), path("a.xlsx"), QStringLiteral("xl/worksheets/sheet1.xml")})
                    .contains(QStringLiteral("Документ 1")));
    EXPECT_TRUE(qvtest::libraryLoaded(QV_XLSX_LIBRARY));
}

TEST_F(GridExport, RecordsWrittenFollowSaveAllTheSelectionAndTheFocus)
{
    // Builds a source with the given "all" flag and collects column 1, which is Name once Day has
    // been moved to position 0.
    auto names = [this](bool all) {
        const ControlExportSource source(&grid, all);
        QStringList result;
        for (int r = 0; r < source.rowCount(); ++r)
            result << source.text(r, 1);
        return result;
    };
    // With display row 1 focused and nothing selected, a partial export holds that single record.
    grid.setFocusedNode(grid.nodeOfDisplayRow(1));
    EXPECT_EQ(names(true), QStringList({"Документ 1", "Документ 2", "Документ 3"}));
    EXPECT_EQ(names(false), QStringList({"Документ 2"})) << "the focused record when none is selected";

    grid.setOption(TreeListOption::MultiSelect, true);
    QItemSelectionModel *selection = grid.view()->selectionModel();
    selection->clearSelection();
    selection->select(grid.nodeOfDisplayRow(2), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    // Rows are selected in the order 2 then 0, but the export lists them 1, 3, which is display
    // order, not the order of selection.
    selection->select(grid.nodeOfDisplayRow(0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    EXPECT_EQ(names(false), QStringList({"Документ 1", "Документ 3"})) << "selected records in display order";

    // Grouped: group rows are no records.
    selection->clearSelection();
    // Grouping by the hidden Kind column adds a group node at the top. All three records share the
    // kind, and the source must skip that node and still yield just the records.
    grid.columnByFieldName(QStringLiteral("Kind"))->setGroupIndex(0);
    ASSERT_EQ(grid.nodeKind(grid.topNode(0)), NodeKind::Group);
    EXPECT_EQ(names(true), QStringList({"Документ 1", "Документ 2", "Документ 3"}));
}

// A source that fails after its first record.
class FailingSource : public GridExportSource {
public:
    const QList<Column> &columns() const override { return m_columns; }
    int rowCount() const override { return 3; }
    QVariant value(int row, int) const override { return text(row, 0); }
    // Row 0 succeeds and every later row throws, so each writer fails after starting output.
    QString text(int row, int) const override
    {
        if (row > 0)
            throw qv::Exception(QStringLiteral("сбой"));
        return QStringLiteral("первая");
    }

private:
    QList<Column> m_columns{Column{QStringLiteral("A"), QStringLiteral("A")}};
};

TEST_F(GridExport, AFailedWriteLeavesTheExistingFileAndNoTemporaryFile)
{
    struct Case {
        const char *name;
        std::function<void(const QString &)> write;
    };
    const FailingSource failing;
    const Case cases[] = {
        {"text", [&](const QString &f) { GridTextWriters::writeText(failing, f, QStringLiteral("\t"), {}, {}); }},
        {"html", [&](const QString &f) { GridTextWriters::writeHtml(failing, f); }},
        {"xml", [&](const QString &f) { GridTextWriters::writeXml(failing, f); }},
        {"xlsx", [&](const QString &f) { GridXlsxWriter::write(failing, f); }},
    };
    // Each file is first filled with "old contents". A writer that throws must leave those bytes
    // untouched, so it cannot write into the target before it has finished.
    for (const Case &c : cases) {
        const QString file = path(QString::fromLatin1(c.name));
        {
            QFile old(file);
            ASSERT_TRUE(old.open(QIODevice::WriteOnly));
            old.write("old contents");
        }
        EXPECT_THROW(c.write(file), qv::Exception) << c.name;
        EXPECT_EQ(readAll(file), QByteArray("old contents")) << c.name;
    }
    // The four files are the pre-filled ones. Hidden entries are counted too, so a leftover
    // dot-named temporary would raise the count.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 4) << "no temporary file is left";
    // A target in a folder that does not exist raises qv::Exception instead of failing silently.
    EXPECT_THROW(GridTextWriters::writeText(failing, path("missing/folder/x.txt"), {}, {}, {}), qv::Exception);
}

// Built on SpaceTest directly with its own folder and 200 rows, so the print spans several pages.
TEST_F(SpaceTest, APrintOfTwoHundredRowsRepeatsTheHeadersAndEndsWithTheFooterSum)
{
    QTemporaryDir dir;
    query.setSqlText(QStringLiteral(
        "select i.IdInstance as \"Id\", i.InstanceName as \"Name\", i.GeneratorStatus as \"Status\""
        " from vw_APP_InterfaceInstances i"
        " join MD_BaseTypes t on t.IdBaseType = i.IdBaseType and t.BaseTypeAlias = 'GDoc'"
        " order by i.IdInstance limit 200"));
    DBGrid grid;
    grid.resize(800, 400);
    grid.setDataSource(&source);
    query.open();
    grid.columnByFieldName(QStringLiteral("Id"))->setCaption(QStringLiteral("Код"));
    grid.columnByFieldName(QStringLiteral("Name"))->setCaption(QStringLiteral("Наименование"));
    grid.columnByFieldName(QStringLiteral("Status"))->setCaption(QStringLiteral("Состояние"));
    grid.columnByFieldName(QStringLiteral("Status"))->setSummaryFooterType(SummaryKind::Sum);
    for (GridColumn *c : grid.columns())
        c->setWidth(160);
    grid.setShowFooter(true);
    // The expected footer is summed by SQL over the same 200 rows, giving an independent check of
    // the grid's Sum footer.
    const QString sum = scalar(QStringLiteral(
        "select sum(s) from (select i.GeneratorStatus as s from vw_APP_InterfaceInstances i join MD_BaseTypes t"
        " on t.IdBaseType = i.IdBaseType and t.BaseTypeAlias = 'GDoc' order by i.IdInstance limit 200) x")).toString();
    ASSERT_EQ(grid.footerText(grid.columnByFieldName(QStringLiteral("Status"))), sum);

    TdxDBGridReportLink link;
    TreeList plain;
    // A plain TreeList is not accepted by this link; the DBGrid set next is.
    EXPECT_FALSE(link.Supports(&plain));
    link.setComponent(&grid);
    ASSERT_EQ(link.Component(), &grid);
    QString printedTo;
    // Stands in for the user's print dialog: it sends the output to a PDF in the folder and
    // returns true as if accepted. The previous function is restored right after printing.
    const auto previous = TBasedxReportLink::SetPrintDialogFunction([&](QPrinter *printer, QWidget *) {
        printer->setOutputFormat(QPrinter::PdfFormat);
        printer->setOutputFileName(dir.filePath(QStringLiteral("grid.pdf")));
        printedTo = printer->outputFileName();
        return true;
    });
    ASSERT_TRUE(link.PrintWithDialog());
    TBasedxReportLink::SetPrintDialogFunction(previous);
    const int pages = link.PageCount();
    ASSERT_GT(pages, 1);

    const QString text = run(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), printedTo, QStringLiteral("-")});
    // pdftotext ends each page with a form feed. SkipEmptyParts drops the empty piece after the
    // last one, so the count equals the pages.
    const QStringList pageTexts = text.split(u'\f', Qt::SkipEmptyParts);
    ASSERT_EQ(pageTexts.size(), pages);
    for (int p = 0; p < pages; ++p) {
        for (const char *caption : {"Код", "Наименование", "Состояние"})
            EXPECT_TRUE(pageTexts[p].contains(QString::fromUtf8(caption))) << "page " << p + 1 << ": " << caption;
        // Every page repeats all three captions and carries a page footer of the form "Страница p
        // из n".
        EXPECT_TRUE(pageTexts[p].contains(QStringLiteral("Страница %1 из %2").arg(p + 1).arg(pages)));
    }
    qsizetype at = 0;
    for (int n = 1; n <= 200; ++n) {
        // The trailing \s keeps "Документ 1" from matching inside "Документ 10". Searching from
        // the previous hit checks that rows 1 to 200 appear in order.
        const QRegularExpression row(QStringLiteral("Документ %1\\s").arg(n));
        const qsizetype found = text.indexOf(row, at);
        ASSERT_GE(found, 0) << "row " << n << " in order";
        at = found;
    }
    const QStringList lastLines = pageTexts.last().split(u'\n', Qt::SkipEmptyParts);
    // The sum must stand alone between whitespace on the last page, not inside a longer number.
    EXPECT_TRUE(pageTexts.last().contains(QRegularExpression(QStringLiteral("\\s%1\\s").arg(sum))));
    EXPECT_FALSE(lastLines.isEmpty());
}

} // namespace
