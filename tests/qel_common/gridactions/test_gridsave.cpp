// Saving a grid or tree list to a file and the report actions: the file-name rules of the save dialog's
// filters, the question before a changed name replaces another file, the tree lists' text file, and the
// enabling and running of print and preview through their report links.

#include "gridspace.h"

#include "boxanswers.h"
#include "platform/grid/treelist/gridcolumn.h"
#include "platform/grid/export/tbasedxreportlink.h"
#include "platform/grid/treelist/treelist.h"
#include "platform/grid/treelist/treelistnode.h"
#include "qel_common/gridactions/output/tdxcontrolpreview.h"
#include "qel_common/gridactions/output/tdxcontrolprint.h"
#include "qel_common/gridactions/output/tdxdbgridsave.h"
#include "qel_common/codeeditor/ttestprintpreviewdlg.h"
#include "platform/grid/dbgrid/summarygroup.h"
#include "qvtest.h"

#include <QApplication>
#include <QFile>
#include <QPrintPreviewWidget>
#include <QFileInfo>
#include <QItemSelectionModel>
#include <QPrinter>
#include <QTemporaryDir>
#include <QTreeView>

using namespace qv::grid;

namespace {

// Returns an empty array when the file cannot be opened, so a missing file compares as empty.
QByteArray readAll(const QString &fileName)
{
    QFile f(fileName);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Answers the save dialog with a name and a filter, and records the filters it was offered.
class SaveDialogAnswer {
public:
    SaveDialogAnswer(QString fileName, int filterIndex)
    {
        m_previous = TdxDBGridSave::SetSaveDialogFunction(
            [this, fileName, filterIndex](const QString &title, const QString &filter, QString &name, int &index) {
                titles << title;
                filters << filter;
                name = fileName;
                index = filterIndex;
                return !fileName.isEmpty();
            });
    }
    ~SaveDialogAnswer() { TdxDBGridSave::SetSaveDialogFunction(m_previous); }

    QStringList titles;
    QStringList filters;

private:
    TdxDBGridSave::SaveDialogFunction m_previous;
};

// Filter 1 for a grid always replaces the typed extension with XLSX. Filters 2 to 4 only append
// their upper-case default when the name has none, so report.dat is kept. A dot in a directory
// name is not taken as an extension. For a tree list, filter 1 is text and replaces the extension.
TEST(GridSaveNames, TheWrittenNameFollowsTheFilter)
{
    const struct {
        bool grid;
        int filter;
        const char *typed;
        const char *written;
    } cases[] = {
        {true, 1, "/d/report", "/d/report.XLSX"},
        {true, 1, "/d/report.txt", "/d/report.XLSX"},
        {true, 1, "/d/report.xls", "/d/report.XLSX"},
        {true, 2, "/d/report", "/d/report.XML"},
        {true, 2, "/d/report.dat", "/d/report.dat"},
        {true, 3, "/d/report", "/d/report.HTM"},
        {true, 3, "/d/report.html", "/d/report.html"},
        {true, 4, "/d/report", "/d/report.TXT"},
        {true, 4, "/d/report.csv", "/d/report.csv"},
        {true, 2, "/d.dir/report", "/d.dir/report.XML"},
        {false, 1, "/d/list.xml", "/d/list.TXT"},
        {false, 1, "/d/list", "/d/list.TXT"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(TdxDBGridSave::FinalFileName(c.grid, c.filter, QString::fromUtf8(c.typed)), QString::fromUtf8(c.written))
            << c.typed << " under filter " << c.filter;
}

// Each test gets its own temporary directory, removed with its files afterwards, and a save action
// already bound to the open grid.
class GridSave : public GridSpace {
protected:
    void SetUp() override
    {
        GridSpace::SetUp();
        query.open();
        ASSERT_TRUE(dir.isValid());
        action.SetControl(&grid);
        action.Update();
    }
    QString path(const char *name) const { return dir.filePath(QString::fromUtf8(name)); }

    QTemporaryDir dir;
    TdxDBGridSave action;
};

TEST_F(GridSave, TheGridOffersFourFormatsAndWritesTheChosenOne)
{
    EXPECT_EQ(action.text(), QStringLiteral("Сохранить как..."));
    EXPECT_EQ(action.statusTip(), QStringLiteral("Сохранить содержимое"));
    ASSERT_TRUE(action.isEnabled());
    // The typed name has no extension, so the XML filter writes out.XML.
    SaveDialogAnswer answer(path("out"), TdxDBGridSave::sfXml);
    ASSERT_TRUE(action.Execute());
    EXPECT_EQ(answer.titles, QStringList{QStringLiteral("Сохранить как")});
    // The filter string alternates descriptions and patterns separated by |, so eight parts are
    // four formats.
    EXPECT_EQ(answer.filters.value(0).split(u'|').size(), 8);
    EXPECT_TRUE(answer.filters.value(0).startsWith(QStringLiteral("Файлы MS Excel (*.xlsx)|*.XLSX|")));
    const QByteArray xml = readAll(path("out.XML"));
    EXPECT_TRUE(xml.startsWith("<?xml"));
    // Every record with SaveAll, else the focused one.
    EXPECT_EQ(xml.count("<row>"), scalar(QStringLiteral("SELECT count(*) FROM vw_APP_InterfaceInstances i JOIN MD_BaseTypes t"
                                                         " ON t.IdBaseType = i.IdBaseType AND t.BaseTypeAlias LIKE 'Q%'"))
                                       .toInt());
    // Without SaveAll only the focused record is written. The text file then holds a header line
    // and one record line, each ending in a newline.
    action.setSaveAll(false);
    SaveDialogAnswer second(path("one.txt"), TdxDBGridSave::sfText);
    ASSERT_TRUE(action.Execute());
    EXPECT_EQ(QString::fromUtf8(readAll(path("one.txt"))).count(u'\n'), 2);
}

TEST_F(GridSave, AChangedNameAsksBeforeItReplacesAnotherFile)
{
    {
        QFile existing(path("data.XLSX"));
        ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
        existing.write("keep");
    }
    // The typed data.txt becomes data.XLSX under the workbook filter. That file already exists,
    // and the dialog never confirmed that name, so a question must be asked.
    SaveDialogAnswer answer(path("data.txt"), TdxDBGridSave::sfWorkbook);
    {
        BoxAnswers boxes({mrNo});
        ASSERT_TRUE(action.Execute());
        ASSERT_EQ(boxes.texts.size(), 1);
        EXPECT_EQ(boxes.texts[0], QStringLiteral("Файл \"%1\" уже существует. Заменить?").arg(path("data.XLSX")));
        // Answering No keeps the old file's content, and nothing is written under the typed name
        // either.
        EXPECT_EQ(readAll(path("data.XLSX")), QByteArray("keep"));
        EXPECT_FALSE(QFileInfo::exists(path("data.txt")));
    }
    {
        BoxAnswers boxes({mrYes});
        ASSERT_TRUE(action.Execute());
        EXPECT_EQ(boxes.texts.size(), 1);
        // Answering Yes overwrites the file. An xlsx workbook is a zip archive, hence the PK
        // start.
        EXPECT_TRUE(readAll(path("data.XLSX")).startsWith("PK"));
    }
    // The name the dialog confirmed itself is not asked about again.
    SaveDialogAnswer same(path("data.XLSX"), TdxDBGridSave::sfWorkbook);
    BoxAnswers boxes;
    ASSERT_TRUE(action.Execute());
    EXPECT_TRUE(boxes.texts.isEmpty());
}

// A tree list without data offers only the text filter. It writes a tab-separated header and then
// the nodes in depth-first order, with an empty cell where a node has no value.
TEST_F(GridSave, APlainTreeListOffersOnlyTextAndWritesItsNodes)
{
    TreeList list;
    list.createColumn()->setCaption(QStringLiteral("Название"));
    list.createColumn()->setCaption(QStringLiteral("Число"));
    for (int i = 1; i <= 2; ++i) {
        TreeListNode *top = list.add();
        top->setValue(0, QStringLiteral("Раздел %1").arg(i));
        top->setValue(1, i);
        top->addChild()->setValue(0, QStringLiteral("Подраздел %1").arg(i));
    }
    TdxDBGridSave save;
    save.SetControl(&list);
    save.Update();
    ASSERT_TRUE(save.isEnabled());
    // Index 1 is the text filter, the only one offered, so list.xml is written as list.TXT.
    SaveDialogAnswer answer(path("list.xml"), 1);
    ASSERT_TRUE(save.Execute());
    EXPECT_EQ(answer.filters, QStringList{QStringLiteral("Текстовые файлы (*.txt)|*.TXT")});
    EXPECT_EQ(QString::fromUtf8(readAll(path("list.TXT"))),
              QStringLiteral("Название\tЧисло\nРаздел 1\t1\nПодраздел 1\t\nРаздел 2\t2\nПодраздел 2\t\n"));

    // Without SaveAll: the selected nodes in their order.
    save.setSaveAll(false);
    list.setOption(TreeListOption::MultiSelect, true);
    QItemSelectionModel *selection = list.view()->selectionModel();
    // Section 2 is selected before subsection 1, yet the file lists subsection 1 first: the nodes
    // follow tree order, not selection order.
    selection->select(list.indexOf(list.item(1)), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    selection->select(list.indexOf(list.item(0)->item(0)), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    BoxAnswers boxes({mrYes});
    ASSERT_TRUE(save.Execute());
    EXPECT_EQ(boxes.texts.size(), 1) << "list.TXT exists and list.xml was confirmed";
    EXPECT_EQ(QString::fromUtf8(readAll(path("list.TXT"))), QStringLiteral("Название\tЧисло\nПодраздел 1\t\nРаздел 2\t2\n"));
}

// Previews are recorded instead of shown. The print dialog is answered by sending output to a PDF
// in the temporary directory and counting each call. TearDown reinstates both previous functions.
class ReportActions : public GridSpace {
protected:
    void SetUp() override
    {
        GridSpace::SetUp();
        query.open();
        previewPrevious = TdxControlPreview::SetPreviewFunction([this](TBasedxReportLink *link, QWidget *) {
            previews << link;
        });
        printPrevious = TBasedxReportLink::SetPrintDialogFunction([this](QPrinter *printer, QWidget *) {
            printer->setOutputFormat(QPrinter::PdfFormat);
            printer->setOutputFileName(dir.filePath(QStringLiteral("p.pdf")));
            ++printDialogs;
            return true;
        });
    }
    void TearDown() override
    {
        TdxControlPreview::SetPreviewFunction(previewPrevious);
        TBasedxReportLink::SetPrintDialogFunction(printPrevious);
    }

    QTemporaryDir dir;
    QList<TBasedxReportLink *> previews;
    int printDialogs = 0;
    TdxControlPreview::PreviewFunction previewPrevious;
    TBasedxReportLink::PrintDialogFunction printPrevious;
    TdxDBGridReportLink gridLink;
    TdxTreeListReportLink treeLink;
};

TEST_F(ReportActions, WithoutALinkTheyAreDisabledAndDoNothing)
{
    TdxControlPreview preview;
    TdxControlPrint print;
    // With no link and no OnGetLink handler, Update still reports the grid as handled but leaves
    // the action disabled. Execute then neither previews nor prints.
    for (TdxControlReport *a : std::initializer_list<TdxControlReport *>{&preview, &print}) {
        a->SetControl(&grid);
        EXPECT_TRUE(a->Update()) << "the target is handled while no link is fixed";
        EXPECT_FALSE(a->isEnabled());
        a->Execute();
    }
    EXPECT_TRUE(previews.isEmpty());
    EXPECT_EQ(printDialogs, 0);
    // A fixed link that cannot print the control: the target is not handled.
    preview.SetReportLink(&treeLink);
    EXPECT_FALSE(preview.HandlesTarget(&grid));
    EXPECT_FALSE(preview.isEnabled());
    EXPECT_TRUE(preview.Modal());
}

TEST_F(ReportActions, TheLinkFromOnGetLinkPrintsAndPreviewsUnlessOnWillExecuteStopsIt)
{
    TdxControlPreview preview;
    TdxControlPrint print;
    QList<QObject *> asked;
    for (TdxControlReport *a : std::initializer_list<TdxControlReport *>{&preview, &print}) {
        // The handler offers the grid link only for targets it supports; otherwise it leaves no
        // link. With a link, binding to the grid enables the action.
        a->OnGetLink = [&](TdxControlReport *, QObject *target, TBasedxReportLink *&link) {
            asked << target;
            link = gridLink.Supports(target) ? &gridLink : nullptr;
        };
        a->SetControl(&grid);
        EXPECT_TRUE(a->isEnabled());
    }
    EXPECT_TRUE(asked.contains(&grid));

    bool allow = false;
    int willUpdate = 0;
    // OnWillUpdate runs during Update with the chosen link and enabled already true.
    preview.OnWillUpdate = [&](TdxControlReport *, QObject *, TBasedxReportLink *link, bool &enabled) {
        ++willUpdate;
        EXPECT_EQ(link, &gridLink);
        EXPECT_TRUE(enabled);
    };
    preview.Update();
    EXPECT_EQ(willUpdate, 1);
    // Clearing enabled in OnWillExecute cancels the run, so the first Execute produces no preview
    // and the second one, with allow set, produces it.
    preview.OnWillExecute = [&](TdxControlReport *, QObject *, TBasedxReportLink *link, bool &enabled) {
        EXPECT_EQ(link->Component(), &grid);
        enabled = allow;
    };
    preview.Execute();
    EXPECT_TRUE(previews.isEmpty()) << "OnWillExecute cleared AEnabled";
    allow = true;
    preview.Execute();
    ASSERT_EQ(previews.size(), 1);
    EXPECT_EQ(previews[0], &gridLink);
    // Previewing has bound the link to the grid, so it can now count at least one page.
    EXPECT_GE(gridLink.PageCount(), 1);

    // Printing goes through the replaced dialog once and writes a non-empty PDF.
    print.Execute();
    EXPECT_EQ(printDialogs, 1);
    EXPECT_GT(QFileInfo(dir.filePath(QStringLiteral("p.pdf"))).size(), 0);
}

TEST_F(ReportActions, ThePreviewOfAGroupedGridShowsGroupRowsFootersAndPages)
{
    col("BaseTypeName")->setGroupIndex(0);
    col("VersionNumber")->setSummaryFooterType(SummaryKind::Count);
    col("Pages")->setSummaryFooterType(SummaryKind::Sum);
    // Adds a per-group sum of Pages next to the column footers, so the report has group rows,
    // group footers and a grand footer to lay out.
    grid.defaultSummaryGroup()->setItem({col("Pages")->objectName(), QString(), QString(), SummaryKind::Sum});
    grid.setShowFooter(true);
    grid.setShowRowFooter(true);
    grid.fullExpand();
    gridLink.setComponent(&grid);
    // The 200 expanded records with group rows and footers must run past one page.
    const int pages = gridLink.PageCount();
    ASSERT_GT(pages, 1);

    TTestPrintPreviewDlg dialog(&gridLink);
    dialog.setWindowState(Qt::WindowNoState);
    dialog.resize(1000, 900);
    dialog.show();
    QApplication::processEvents();
    // Events are processed after the dialog is shown and after each zoom change, so the preview
    // has laid out its pages before they are counted and captured.
    dialog.SetPageWidth();
    QApplication::processEvents();
    EXPECT_EQ(dialog.PageCount(), pages);
    qvtest::saveScreenshot(&dialog, QStringLiteral("grid_preview_grouped"));
    // The last-page button moves the preview to the final page, whose number must equal the link's
    // page count.
    dialog.aLast->trigger();
    dialog.SetWholePage();
    QApplication::processEvents();
    EXPECT_EQ(dialog.CurrentPage(), pages);
    qvtest::saveScreenshot(&dialog, QStringLiteral("grid_preview_last_page"));
}

} // namespace
