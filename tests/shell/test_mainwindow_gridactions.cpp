// The main window's grid and list actions on the grid or tree list that has the focus in one of its
// windows: enabling, the switches and commands they run there, the footer summary, the search with its
// remembered texts and the expand and collapse shortcuts.

#include "shelldbtest.h"
#include "shellfixture.h"

#include "platform/data/datasets/query.h"
#include "platform/grid/treelist/columncustomizebox.h"
#include "platform/grid/dbgrid/dbgrid.h"
#include "platform/grid/treelist/gridcolumn.h"
#include "platform/grid/dbgrid/gridfilter.h"
#include "platform/grid/treelist/treelist.h"
#include "platform/grid/treelist/treelistnode.h"
#include "platform/registry/registry.h"
#include "qel_common/gridactions/search/tdxsearchdlg.h"
#include "qel_common/gridactions/view/tfmfooterset.h"
#include "platform/grid/export/tbasedxreportlink.h"
#include "qel_common/codeeditor/treplacedialog.h"
#include "qvtest.h"
#include "shell/main/tmainactions.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMdiArea>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrinter>
#include <QTemporaryDir>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTest>
#include <QToolBar>
#include <QTreeView>
#include <QVBoxLayout>

#include <functional>

using namespace qv::grid;

namespace {

// The main window with a window holding a grid over five rows, a window holding an unbound tree list of
// two levels under two top nodes, and a line edit in the grid's window.
class MainWindowGrid : public ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        // The grid's query runs on this connection, so the five-row select below needs the test
        // database that shelltest::connect sets up.
        shelltest::connect(conn);
        query.setConnection(&conn);
        query.setSqlText(QStringLiteral(
            "select * from (values (1, 'Альфа', 'Книги', 120), (2, 'Бета', 'Книги', 80), (3, 'Гамма', 'Журналы', 45),"
            " (4, 'Дельта', 'Журналы', 300), (5, 'Эпсилон', 'Карты', 12)) as t(\"Id\", \"Name\", \"Kind\", "
            "\"Pages\")"));
        // The source wraps the query before the grid is bound to it, and the query is opened only
        // after the grid is bound, so the grid fills from the open data set.
        source.setDataSet(&query);

        // One host widget carries both the line edit and the grid, so focusing either one
        // activates the same sub-window; the tests tell the edit and the grid apart by focus
        // alone.
        auto *gridHost = new QWidget;
        auto *layout = new QVBoxLayout(gridHost);
        edit = new QLineEdit(gridHost);
        layout->addWidget(edit);
        grid = new DBGrid(gridHost);
        grid->setObjectName(QStringLiteral("Grid"));
        // Id is the key field; the five Id values are unique (1 to 5), so each row gets a distinct
        // key.
        grid->setKeyField(QStringLiteral("Id"));
        grid->setDataSource(&source);
        layout->addWidget(grid);
        query.open();
        gridWindow = form->MdiArea->addSubWindow(gridHost);
        gridWindow->resize(560, 330);
        gridWindow->show();

        // The tree list has no data source: its nodes are built by hand as two tops, each with two
        // children, and each child with one leaf, so every expand and collapse test has three
        // levels to work on.
        list = new TreeList;
        list->setObjectName(QStringLiteral("List"));
        list->createColumn(QString(), QStringLiteral("colName"))->setCaption(QStringLiteral("Название"));
        for (int i = 0; i < 2; ++i) {
            TreeListNode *top = list->add();
            top->setValue(0, QStringLiteral("Раздел %1").arg(i + 1));
            for (int j = 0; j < 2; ++j) {
                TreeListNode *child = top->addChild();
                child->setValue(0, QStringLiteral("Подраздел %1.%2").arg(i + 1).arg(j + 1));
                child->addChild()->setValue(0, QStringLiteral("Лист %1.%2.1").arg(i + 1).arg(j + 1));
            }
        }
        listWindow = form->MdiArea->addSubWindow(list);
        listWindow->move(580, 0);
        listWindow->resize(300, 330);
        listWindow->show();
        // The form must be the active window before any test runs; otherwise focus changes below
        // would not reach the MDI area, and the setup fails after the hang limit.
        QApplication::setActiveWindow(form.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(form.get(), qvtest::HangLimitMs));
    }

    void focus(QMdiSubWindow *window, QWidget *widget)
    {
        // The form is activated again because a closed dialog may have left another window active.
        QApplication::setActiveWindow(form.get());
        form->MdiArea->setActiveSubWindow(window);
        widget->setFocus(Qt::OtherFocusReason);
        // Waiting on QApplication::focusWidget matters because the actions decide their state from
        // the focused widget; on timeout the message names the class that has focus instead.
        ASSERT_TRUE(QTest::qWaitFor([widget] { return QApplication::focusWidget() == widget; }, qvtest::HangLimitMs))
            << "focus at "
            << (QApplication::focusWidget() ? QApplication::focusWidget()->metaObject()->className() : "none");
    }
    // The grid and tree list are focused through their inner views, since those views are the
    // widgets that actually take keyboard focus.
    void focusGrid() { focus(gridWindow, grid->view()); }
    void focusList() { focus(listWindow, list->view()); }
    void focusEdit() { focus(gridWindow, edit); }

    // This returns null for a field name the grid does not have, so callers pass only Id, Name,
    // Kind or Pages.
    GridColumn *col(const char *field) const { return grid->columnByFieldName(QString::fromLatin1(field)); }

    // Whether every node with children in the tree list is expanded (all) or none is (!all).
    bool allExpanded(bool all) const
    {
        // nextNode walks every node in depth order, leaves included; leaves are skipped by the
        // childCount test, so only the two tops and four children decide the result.
        for (QModelIndex n = list->topNode(0); n.isValid(); n = list->nextNode(n))
            if (list->childCount(n) > 0 && list->isExpanded(n) != all)
                return false;
        return true;
    }

    qv::data::Connection conn;
    qv::data::Query query;
    qv::data::DataSource source;
    QLineEdit *edit = nullptr;
    DBGrid *grid = nullptr;
    TreeList *list = nullptr;
    QMdiSubWindow *gridWindow = nullptr;
    QMdiSubWindow *listWindow = nullptr;
};

} // namespace

TEST_F(ShellTest, TheGridActionsStartDisabledWithTheSearchModeChecked)
{
    TMainActions &a = *form->Actions;
    for (QAction *x : a.All()) {
        // Only actions derived from TdxDBControlAction, plus SearchFind1, are checked; other
        // actions may start enabled.
        if (qobject_cast<TdxDBControlAction *>(x) || x == a.SearchFind1) {
            EXPECT_FALSE(x->isEnabled()) << x->objectName().toStdString();
        }
    }
    EXPECT_TRUE(a.dxDBGridAutoSearch1->isChecked());
    EXPECT_FALSE(a.dxDBGridFooter1->CanLoadAllRecords());
    // SearchFind1 has a registry path and the grid search dialog action has none; this is the
    // difference the search test relies on when it counts remembered texts.
    EXPECT_EQ(a.SearchFind1->RegistryPath(), QStringLiteral("Software\\Quorvane\\2.0\\Application\\SearchOpt"));
    EXPECT_TRUE(a.dxDBGridSearchDlg1->RegistryPath().isEmpty());
    // The hint's long part goes to the status bar.
    EXPECT_EQ(a.dxDBGridAutoWidth1->statusTip(), QStringLiteral("Подобрать ширину колонок на основе их содержимого"));
    EXPECT_EQ(a.dxDBGridAutoWidth1->toolTip(), QStringLiteral("Подобрать ширину колонок"));
}

TEST_F(MainWindowGrid, TheActionsServeTheFocusedGridOrTreeListOnly)
{
    TMainActions &a = *form->Actions;
    struct Case {
        QAction *action;
        bool onEdit;
        bool onGrid;
        bool onList;
    };
    // Each row lists whether the action is enabled with focus on the edit, on the grid and on the
    // tree list; auto filter, groups and footer are grid-only, so the tree list disables them.
    const Case cases[] = {
        {a.SearchFind1, false, true, true},
        {a.dxDBGridCustomize1, false, true, true},
        {a.dxDBGridAutoWidth1, false, true, true},
        {a.dxDBGridAutoSearch1, false, true, true},
        {a.dxDBGridAutoFilter1, false, true, false},
        {a.dxDBGridGroups1, false, true, false},
        {a.dxDBGridFooter1, false, true, false},
        {a.dxDBGridSearchDlg1, false, true, true},
        {a.dxDBGridAutoHeight1, false, true, true},
        {a.dxDBControlStatus1, false, true, true},
        {a.aExpand, false, true, true},
        {a.aCollapse, false, true, true},
        // Printing, preview and saving through the report link of the control's kind.
        {a.dxDBGridPrint1, false, true, true},
        {a.dxDBGridPreview1, false, true, true},
        {a.dxDBGridSave1, false, true, true},
        // Replace works on an editable text control; find next once something was searched for.
        {a.SearchReplace1, true, false, false},
        {a.SearchFindNext1, false, false, false},
        {a.FilePrintSetup1, true, true, true},
        // The error-report options are there wherever the focus is.
        {a.aErrorReports, true, true, true},
    };
    struct Place {
        const char *name;
        std::function<void()> focus;
        bool Case::*expected;
    };
    // The line edit is visited again last, to check that actions enabled by the grid or tree list
    // turn off again once focus leaves them.
    const Place places[] = {
        {"line edit", [this] { focusEdit(); }, &Case::onEdit},
        {"grid", [this] { focusGrid(); }, &Case::onGrid},
        {"tree list", [this] { focusList(); }, &Case::onList},
        {"line edit again", [this] { focusEdit(); }, &Case::onEdit},
    };
    for (const Place &p : places) {
        SCOPED_TRACE(p.name);
        p.focus();
        for (const Case &c : cases)
            EXPECT_EQ(c.action->isEnabled(), c.*p.expected) << c.action->objectName().toStdString();
    }
    // The grid's option shows in the check mark once the grid is served.
    focusGrid();
    // The check mark is read only after the grid is focused, because the action mirrors whichever
    // control it currently serves.
    EXPECT_EQ(a.dxDBGridAutoSearch1->isChecked(), grid->testOption(TreeListOption::AutoSearch));
}

TEST_F(MainWindowGrid, TheSwitchesToggleTheFocusedGridsPanelsAndOptions)
{
    TMainActions &a = *form->Actions;
    struct Case {
        QAction *action;
        std::function<bool()> state;
    };
    const Case cases[] = {
        {a.dxDBGridGroups1, [this] { return grid->showGroupPanel(); }},
        {a.dxDBGridAutoFilter1, [this] { return grid->filter()->active(); }},
        {a.dxDBGridAutoSearch1, [this] { return grid->testOption(TreeListOption::AutoSearch); }},
        {a.dxDBGridAutoHeight1, [this] { return grid->testOption(TreeListOption::RowAutoHeight); }},
    };
    focusGrid();
    // Each switch is triggered twice, so the grid ends in its starting state and the next case
    // starts from the fixture's defaults.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.action->objectName().toStdString());
        ASSERT_TRUE(c.action->isEnabled());
        const bool before = c.state();
        EXPECT_EQ(c.action->isChecked(), before);
        c.action->trigger();
        // The check mark and the grid's own state must change together; a mismatch would mean the
        // action toggled one without the other.
        EXPECT_NE(c.state(), before);
        EXPECT_EQ(c.action->isChecked(), !before);
        c.action->trigger();
        EXPECT_EQ(c.state(), before);
        EXPECT_EQ(c.action->isChecked(), before);
    }
}

TEST_F(MainWindowGrid, CommandsFitTheColumnsOpenTheCustomizeBoxAndShowThePosition)
{
    TMainActions &a = *form->Actions;
    focusGrid();
    EXPECT_EQ(a.dxDBControlStatus1->text(), QStringLiteral("Запись 1 из 5"));
    // topNode takes a zero-based index, so index 2 is the third row and the status reads record 3
    // of 5.
    grid->setFocusedNode(grid->topNode(2));
    EXPECT_EQ(a.dxDBControlStatus1->text(), QStringLiteral("Запись 3 из 5"));

    // A width of 8 pixels is too narrow for any name, so auto width must widen the column past 30.
    col("Name")->setWidth(8);
    a.dxDBGridAutoWidth1->trigger();
    EXPECT_GT(col("Name")->width(), 30);

    a.dxDBGridCustomize1->trigger();
    ASSERT_NE(grid->customizeBox(), nullptr);
    EXPECT_TRUE(grid->customizeBox()->isVisible());
    // The box is closed so that it does not stay open over later steps.
    grid->customizeBox()->close();

    focusEdit();
    // With the edit focused the status action serves no grid, so its text is empty rather than
    // stale.
    EXPECT_TRUE(a.dxDBControlStatus1->text().isEmpty());
}

TEST_F(MainWindowGrid, TheFooterSetsTheColumnSummaryOnlyWhileTheGridHoldsAllRecords)
{
    TMainActions &a = *form->Actions;
    // The focused column is set before focusing, so the footer dialog opens for Pages, the numeric
    // column.
    grid->setFocusedColumn(col("Pages"));
    focusGrid();
    ASSERT_TRUE(a.dxDBGridFooter1->isEnabled());
    EXPECT_FALSE(a.dxDBGridFooter1->isChecked());
    // The handler must be registered before trigger, because the footer dialog is modal and
    // trigger returns only after it closes.
    qvtest::whenModalShown([](QWidget *modal) {
        auto *d = qobject_cast<TfmFooterSet *>(modal);
        ASSERT_NE(d, nullptr);
        d->cbShow->setChecked(true);
        d->edType->setCurrentIndex(1); // Сумма
        qvtest::clickButton(d, QStringLiteral("OK"));
    });
    a.dxDBGridFooter1->trigger();
    EXPECT_TRUE(grid->showFooter());
    // The sum of Pages over all five rows is 120 + 80 + 45 + 300 + 12 = 557.
    EXPECT_EQ(grid->footerValue(col("Pages")).toInt(), 557);
    // Focus is set again because the closed modal dialog may have taken it.
    focusGrid(); // back from the dialog
    ASSERT_TRUE(a.dxDBGridFooter1->isEnabled());
    EXPECT_TRUE(a.dxDBGridFooter1->isChecked());
    // The check mark follows the focused column: only the column with the sum has a summary.
    grid->setFocusedColumn(col("Name"));
    EXPECT_FALSE(a.dxDBGridFooter1->isChecked());
    grid->setFocusedColumn(col("Pages"));
    EXPECT_TRUE(a.dxDBGridFooter1->isChecked());

    // The main window's footer may not load all records: a grid in grid mode is not served.
    grid->setOption(TreeListOption::LoadAllRecords, false);
    // With LoadAllRecords off, the footer action disables itself for this grid and comes back as
    // soon as the option is restored.
    EXPECT_FALSE(a.dxDBGridFooter1->isEnabled());
    grid->setOption(TreeListOption::LoadAllRecords, true);
    EXPECT_TRUE(a.dxDBGridFooter1->isEnabled());
}

TEST_F(MainWindowGrid, SearchFindRemembersItsTextsTheGridSearchDoesNot)
{
    TMainActions &a = *form->Actions;
    struct Case {
        QAction *action;
        const char *text;
        int focusedRow;
        int remembered; // texts in the main window's list afterwards
    };
    const Case cases[] = {
        {a.SearchFind1, "Гамма", 2, 1},
        {a.dxDBGridSearchDlg1, "Эпсилон", 4, 1},
        {a.SearchFind1, "Дельт", 3, 2},
    };
    // Searches run on the Name column, so each text is matched against the names.
    grid->setFocusedColumn(col("Name"));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        focusGrid();
        // Every search starts from the first row, so the row found depends on the text alone.
        grid->setFocusedNode(grid->topNode(0));
        const QString text = QString::fromUtf8(c.text);
        // The text is captured by value because the handler runs later, inside trigger, when the
        // dialog appears.
        qvtest::whenModalShown([text](QWidget *modal) {
            auto *d = qobject_cast<TdxSearchDlg *>(modal);
            ASSERT_NE(d, nullptr);
            d->edValue->setCurrentText(text);
            d->BitBtn2->click();
        });
        c.action->trigger();
        // Searching Дельт finds row 3 (Дельта), which shows that a prefix of a name is enough.
        EXPECT_EQ(grid->focusedNode(), grid->topNode(c.focusedRow));
        qv::Registry reg;
        ASSERT_TRUE(
            reg.openKeyReadOnly(QStringLiteral("\\Software\\Quorvane\\2.0\\Application\\SearchOpt\\SearchOptions")));
        // SearchFind1 stores each text it runs under its registry path, while dxDBGridSearchDlg1,
        // which has none, stores nothing; so the count goes 1, stays 1 after Эпсилон, then becomes
        // 2.
        EXPECT_EQ(reg.readInteger(QStringLiteral("ItemCount")), c.remembered);
    }
    qv::Registry reg;
    ASSERT_TRUE(reg.openKeyReadOnly(QStringLiteral("\\Software\\Quorvane\\2.0\\Application\\SearchOpt\\SearchItems")));
    // The stored texts keep the order in which they were searched: the first search is Item0.
    EXPECT_EQ(reg.readString(QStringLiteral("Item0")), QStringLiteral("Гамма"));
    EXPECT_EQ(reg.readString(QStringLiteral("Item1")), QStringLiteral("Дельт"));
    // None of the searches may leave message box texts in the fixture; on failure all of them are
    // printed.
    EXPECT_TRUE(boxes.texts.isEmpty()) << boxes.texts.join(u'\n').toStdString();
}

TEST_F(MainWindowGrid, ExpandAndCollapseWorkOnTheFocusedTreeListAlsoByTheirKeys)
{
    TMainActions &a = *form->Actions;
    focusList();
    struct Case {
        const char *name;
        std::function<void()> run;
        bool expanded;
    };
    // The shortcuts follow the actions, so each case expects the opposite of the one before it,
    // and a key that did nothing would fail.
    const Case cases[] = {
        {"Развернуть все", [&] { a.aExpand->trigger(); }, true},
        {"Свернуть все", [&] { a.aCollapse->trigger(); }, false},
        {"Ctrl+Num *",
         [this] { QTest::keyClick(list->view(), Qt::Key_Asterisk, Qt::ControlModifier | Qt::KeypadModifier); }, true},
        // The short dash shares the key; it serves text controls only, so the tree list gets the collapse.
        {"Ctrl+Num -",
         [this] { QTest::keyClick(list->view(), Qt::Key_Minus, Qt::ControlModifier | Qt::KeypadModifier); }, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        c.run();
        EXPECT_TRUE(allExpanded(c.expanded));
    }
}

TEST_F(MainWindowGrid, TheDataBarsShowTheGridSwitchesOfTheFocusedGrid)
{
    focusGrid();
    // The toolbars are shown explicitly so that their actions exist in visible bars for the
    // screenshot.
    form->bEdit->show();
    form->bDataSet->show();
    grid->setFocusedNode(grid->topNode(1));
    // Processing events and waiting briefly lets the toolbars update before they are inspected.
    QApplication::processEvents();
    QTest::qWait(50);
    const QList<QAction *> onBar = form->bDataSet->actions();
    EXPECT_TRUE(onBar.contains(form->Actions->dxDBGridAutoFilter1));
    EXPECT_TRUE(onBar.contains(form->Actions->dxDBGridAutoSearch1));
    for (QAction *x : {static_cast<QAction *>(form->Actions->dxDBGridAutoFilter1),
                       static_cast<QAction *>(form->Actions->dxDBGridAutoSearch1),
                       static_cast<QAction *>(form->Actions->SearchFind1)})
        EXPECT_TRUE(x->isEnabled()) << x->objectName().toStdString();
    qvtest::saveScreenshot(form.get(), QStringLiteral("shell_mainwindow_gridactions"));
}

TEST_F(ShellTest, NoGridSearchOrPrintActionIsAPlainPlaceholder)
{
    TMainActions &a = *form->Actions;
    const char *names[] = {"SearchFind1", "SearchReplace1", "SearchFindNext1", "dxDBGridPrint1", "dxDBGridPreview1",
                           "dxDBGridCustomize1", "dxDBGridAutoWidth1", "dxDBGridAutoSearch1", "dxDBGridAutoFilter1",
                           "dxDBGridGroups1", "dxDBGridSave1", "dxDBGridFooter1", "dxDBGridSearchDlg1",
                           "dxDBGridAutoHeight1", "dxDBControlStatus1", "aExpand", "aCollapse"};
    for (const char *name : names) {
        QAction *x = a.Find(QString::fromLatin1(name));
        ASSERT_NE(x, nullptr) << name;
        // A plain QAction would report QAction's own static meta object; each of these is expected
        // to be an instance of a subclass with its own meta object.
        EXPECT_NE(x->metaObject(), &QAction::staticMetaObject) << name << " is still a plain action";
    }
    EXPECT_EQ(a.dxDBGridSave1->SaveAll(), false);
    EXPECT_TRUE(a.dxDBGridPreview1->Modal());
    EXPECT_EQ(a.DBGridLink->objectName(), QStringLiteral("DBGridLink"));

    // Printer setup is the page setup dialog (the print dialog while there is no system printer); a
    // confirmed setup is kept under Application\PrintStyle.
    ASSERT_TRUE(a.FilePrintSetup1->isEnabled());
    QString shown;
    qvtest::whenModalShown([&shown](QWidget *modal) {
        shown = modal->windowTitle();
        QPrinter *printer = nullptr;
        // Which dialog appears depends on whether a system printer exists, so both kinds are
        // handled and the printer is taken from whichever one was shown.
        if (auto *setup = qobject_cast<QPageSetupDialog *>(modal))
            printer = setup->printer();
        else if (auto *print = qobject_cast<QPrintDialog *>(modal))
            printer = print->printer();
        ASSERT_NE(printer, nullptr);
        printer->setPageOrientation(QPageLayout::Landscape);
        // Accepting confirms the setup, which is what makes the new orientation become the report
        // links' default page layout.
        qobject_cast<QDialog *>(modal)->accept();
    });
    a.FilePrintSetup1->trigger();
    EXPECT_EQ(shown, QStringLiteral("Настройка принтера"));
    EXPECT_EQ(qv::grid::TBasedxReportLink::DefaultPageLayout().orientation(), QPageLayout::Landscape);
    qv::Registry reg;
    ASSERT_TRUE(reg.openKeyReadOnly(QStringLiteral("\\Software\\Quorvane\\2.0\\Application\\PrintStyle")));
    // QPageLayout::Landscape has the enum value 1, which is what is stored under Orientation.
    EXPECT_EQ(reg.readInteger(QStringLiteral("Orientation")), 1);
    reg.closeKey();
    // The default page layout is put back to portrait A4 with 15 mm margins, so the landscape
    // choice made here does not carry into later tests.
    qv::grid::TBasedxReportLink::SetDefaultPageLayout(
        QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(15, 15, 15, 15), QPageLayout::Millimeter));
}

TEST_F(MainWindowGrid, PrintPreviewAndSaveWorkOnTheFocusedGridOrTreeList)
{
    TMainActions &a = *form->Actions;
    QTemporaryDir dir;
    QList<QObject *> printed;
    // Each Set...Function hook returns the one it replaces; this one writes to a PDF file in a
    // temporary folder, so printing needs no real printer and leaves a file to check.
    const auto printPrevious = qv::grid::TBasedxReportLink::SetPrintDialogFunction([&](QPrinter *printer, QWidget *) {
        printer->setOutputFormat(QPrinter::PdfFormat);
        printer->setOutputFileName(dir.filePath(QStringLiteral("out.pdf")));
        return true;
    });
    QList<QPair<qv::grid::TBasedxReportLink *, QObject *>> previews;
    // The preview hook only records the link and the control it was bound to, so preview opens no
    // window.
    const auto previewPrevious = TdxControlPreview::SetPreviewFunction([&](qv::grid::TBasedxReportLink *link, QWidget *) {
        previews.append({link, link->Component()});
    });
    // The save hook answers the save dialog with a fixed name and the text format; the file then
    // appears with a .TXT extension added to that name.
    const auto savePrevious = TdxDBGridSave::SetSaveDialogFunction([&](const QString &, const QString &, QString &name, int &index) {
        name = dir.filePath(QStringLiteral("saved"));
        index = TdxDBGridSave::sfText;
        return true;
    });

    focusGrid();
    // Ctrl+P is sent to the focused view, so this checks that the print shortcut reaches the
    // action, not just the action itself.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_P, Qt::ControlModifier);
    EXPECT_GT(QFileInfo(dir.filePath(QStringLiteral("out.pdf"))).size(), 0);
    // Printing binds the grid link to the focused grid, and the link keeps that component
    // afterwards.
    EXPECT_EQ(a.DBGridLink->Component(), grid);
    a.dxDBGridPreview1->trigger();
    a.dxDBGridSave1->trigger();
    // Only the focused record: SaveAll is off on the main window.
    QFile saved(dir.filePath(QStringLiteral("saved.TXT")));
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    // The saved text holds two line breaks; a save of all five rows would produce more.
    EXPECT_EQ(QString::fromUtf8(saved.readAll()).count(u'\n'), 2);

    focusList();
    a.dxDBGridPreview1->trigger();
    // Two previews are expected: one for the grid and one for the tree list, each through the link
    // of its own kind.
    ASSERT_EQ(previews.size(), 2);
    EXPECT_EQ(previews[0].first, a.DBGridLink);
    EXPECT_EQ(previews[0].second, grid);
    EXPECT_EQ(previews[1].first, a.TreeListLink);
    EXPECT_EQ(previews[1].second, list);
    // A line edit has no report link, so PrintLink returns null for it.
    EXPECT_EQ(a.PrintLink(edit), nullptr);

    // The original hooks are put back for the tests that run after this one.
    qv::grid::TBasedxReportLink::SetPrintDialogFunction(printPrevious);
    TdxControlPreview::SetPreviewFunction(previewPrevious);
    TdxDBGridSave::SetSaveDialogFunction(savePrevious);
}

TEST_F(MainWindowGrid, ReplaceAndFindNextWorkOnTheFocusedTextControl)
{
    TMainActions &a = *form->Actions;
    edit->setText(QStringLiteral("один два один два"));
    focusEdit();
    edit->setCursorPosition(0);
    ASSERT_TRUE(a.SearchReplace1->isEnabled());
    // Find next stays disabled until something has been searched for.
    EXPECT_FALSE(a.SearchFindNext1->isEnabled());
    a.SearchReplace1->trigger();
    // The replace dialog may open modal or modeless, so it is looked for as the active modal
    // widget, as a child of the form and among the top-level windows.
    auto *dialog = qobject_cast<TReplaceDialog *>(QApplication::activeModalWidget() ? QApplication::activeModalWidget()
                                                                                     : QApplication::activeWindow());
    if (dialog == nullptr)
        dialog = form->findChild<TReplaceDialog *>();
    if (dialog == nullptr)
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *d = qobject_cast<TReplaceDialog *>(w))
                dialog = d;
    ASSERT_NE(dialog, nullptr);
    dialog->SetFindText(QStringLiteral("два"));
    dialog->SetReplaceText(QStringLiteral("три"));
    // The dialog's signals are emitted directly, standing in for its buttons.
    emit dialog->find();
    EXPECT_EQ(edit->selectedText(), QStringLiteral("два"));
    // The first два starts at index 5, after один and a space.
    EXPECT_EQ(edit->selectionStart(), 5);
    emit dialog->replace();
    EXPECT_EQ(edit->text(), QStringLiteral("один три один два"));
    // After one is replaced the text is один три один два, and the remaining два starts at index
    // 14.
    EXPECT_EQ(edit->selectionStart(), 14) << "the next match is selected";
    dialog->hide();

    focusEdit();
    edit->setCursorPosition(0);
    // The text actions are updated by hand so that find next notices the search text now held by
    // the dialog.
    a.UpdateTextActions();
    ASSERT_TRUE(a.SearchFindNext1->isEnabled());
    a.SearchFindNext1->trigger();
    // From cursor 0 the first два is already gone, so find next lands on the one at index 14.
    EXPECT_EQ(edit->selectionStart(), 14);
    // Replace all changes the remaining match, which leaves no два in the text.
    emit dialog->replaceAll();
    EXPECT_EQ(edit->text(), QStringLiteral("один три один три"));
}
