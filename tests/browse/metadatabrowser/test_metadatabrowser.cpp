// "Список экземпляров" on the demo information space, logged in as the database's administrator through
// the main window: the menu filter's split, the folder panel and its filter, the last folder and the
// docking layout across a reopen, and the picker (SelectInstances / SelectOneInstance through the
// program's service hooks). Rubrics 1 Новости, 2 Наука (3 Космос inside it); articles 7 and 10 are filed
// in Космос, 8 in Наука, 9 in Новости. A folder lists what is filed in it, subfolders too; the root lists
// the top-level rubrics. Screenshots go to the build folder.

#include "browse/browselibrary.h"
#include "browse/tfmmetadata.h"
#include "browse/tfrmmetadata.h"
#include "browse/tinstancelistops.h"
#include "browse/tzrinstancetree.h"
#include "cards/framework/cardcontrolgroups.h"
#include "cards/framework/cardslibrary.h"
#include "cards/card/tfrminstancecard.h"
#include "cards/card/tfrminstancepreview.h"
#include "cards/standard/zrctrls.h"
#include "platform/com/comruntime.h"
#include "platform/data/connection/connection.h"
#include "platform/data/datasets/dataset.h"
#include "platform/data/datasets/field.h"
#include "platform/grid/dbgrid/dbgrid.h"
#include "platform/grid/dockpanel.h"
#include "platform/grid/treelist/gridcolumn.h"
#include "platform/grid/treelist/treelistnode.h"
#include "platform/registry/registry.h"
#include "qel_common/data/tqeladoquery.h"
#include "qel_common/ui/messageboxes.h"
#include "richtext_forms/richtextpanels.h"
#include "shell/datamodule/neighbourservices.h"
#include "shell/datamodule/tdm.h"
#include "qel_common/datasetactions/trefreshdataset.h"
#include "qel_common/gridactions/view/tdxdbgridautofilter.h"
#include "qel_common/gridactions/view/tdxdbgridautoheight.h"
#include "qel_common/gridactions/view/tdxdbgridautosearch.h"
#include "qel_common/gridactions/view/tdxdbgridautowidth.h"
#include "qel_common/gridactions/view/tdxdbgridcustomize.h"
#include "qel_common/gridactions/view/tdxdbgridfooter.h"
#include "qel_common/gridactions/view/tdxdbgridgroups.h"
#include "qel_common/gridactions/search/tdxdbgridsearchdlg.h"
#include "shell/main/tmainactions.h"
#include "shell/main/tmainform.h"
#include "shell/ui/shortcutcodes.h"
#include "shell/ui/tregistryinifile.h"

#include "demologin.h"
#include "qvtest.h"

#include <QApplication>
#include <QColor>
#include <QContextMenuEvent>
#include <QDialog>
#include <QDir>
#include <QHeaderView>
#include <QIcon>
#include <QImage>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <QTreeView>
#include <gtest/gtest.h>

#include <algorithm>

using qv::grid::TreeListNode;

namespace {

QString browserShot(const QString &name)
{
    const QString dir = QCoreApplication::applicationDirPath() + QStringLiteral("/screenshots");
    QDir().mkpath(dir);
    return dir + u'/' + name;
}

class MetaBrowserDemo : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        static QTemporaryDir classes;
        qputenv("QV_CLASS_REGISTRY_FILE", classes.filePath(QStringLiteral("classes.reg")).toLocal8Bit());
        ASSERT_EQ(qv::com::RegisterServerLibrary(QStringLiteral(QV_PELLION2_LIBRARY)), qv::com::S_OK);
        RegisterBrowseLibrary();
        RegisterCardsLibrary();
        RegisterStandardControls();
        // An article's card opened from its list holds its text in a rich-text control.
        RegisterRichTextPanels();
        RegisterCardControlGroups();
        OpenDemoMainWindow(form, data);
    }
    static void TearDownTestSuite()
    {
        CloseDemoMainWindow(form, data);
    }
    void SetUp() override
    {
        ASSERT_TRUE(form->MainConn->connected());
        SetMessageBoxHandler([](MessageBoxKind, const QString &text, const QString &) {
            ADD_FAILURE() << text.toStdString();
            return int(mrNo);
        });
        // Every test starts without a stored layout of the article lists.
        qv::Registry registry;
        for (const char *key : {"fmMetaData_3", "fmMetaData_2", "fmMetaData_3123", "fmMetaData_2123"})
            registry.deleteKey(QStringLiteral("\\Software\\Quorvane\\2.0\\Application\\Layout\\") + QLatin1String(key));
    }
    void TearDown() override
    {
        TfmMetaData::OnPickerShown = {};
        SetMessageBoxHandler({});
    }

    // The articles with the rubric tree, as the menu entry "Статьи" opens them.
    static TfmMetaData *openArticles(const QString &extFilter = QStringLiteral("|IdBaseType = 1"), int folders = 1)
    {
        auto *w = new TfmMetaData;
        w->InitFromMenu(3, folders, QStringLiteral("Статьи"), 1, extFilter);
        w->show();
        w->resize(1000, 640);
        QApplication::processEvents();
        return w;
    }
    static void closeWindow(TfmMetaData *w)
    {
        w->close();
        QApplication::processEvents();
    }
    static QList<int> listed(TfmMetaData *w)
    {
        QList<int> r;
        qv::data::DataSet *ds = w->Data->spRight;
        for (ds->first(); !ds->eof(); ds->next())
            r << ds->fieldByName(u"IdInstance")->asInteger();
        std::sort(r.begin(), r.end());
        return r;
    }
    static TreeListNode *folderNode(TfmMetaData *w, int id)
    {
        w->aExpand->trigger();
        EXPECT_TRUE(w->Tree->SelectInstance(id)) << id;
        return w->Tree->focusedTreeNode();
    }
    static bool focusOn(TfmMetaData *w, int id)
    {
        return w->Data->spRight->locate(QStringLiteral("IdInstance"), id);
    }

    // "Статьи" as its menu entry opens it (the windows closed before are gone, so the entry opens a new one).
    static TfmMetaData *openArticlesFromMenu()
    {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        auto *w = qobject_cast<TfmMetaData *>(OpenFromDemoMenu(*form, QStringLiteral("Статьи"), TfmMetaData::staticMetaObject));
        QApplication::processEvents();
        return w;
    }
    // Closes a window the menu opened, as the user does, and lets it go.
    static void closeFromMenu(TfmMetaData *w)
    {
        w->close();
        QApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QApplication::processEvents();
    }
    // The list's state command with that key; nullptr for none.
    static QAction *stateCommandOfKey(TfmMetaData *w, const QKeySequence &key)
    {
        for (QAction *a : w->Data->Ops->StatusActions)
            if (a->shortcut() == key)
                return a;
        return nullptr;
    }
    // The main window active and a click on the first row of the grid: the keyboard is in the list.
    static void clickFirstRow(qv::grid::DBGrid *grid)
    {
        form->activateWindow();
        QApplication::setActiveWindow(form);
        ASSERT_TRUE(QTest::qWaitForWindowActive(form));
        QTest::mouseClick(grid->view()->viewport(), Qt::LeftButton, {}, QPoint(40, 8));
        QApplication::processEvents();
    }
    // The visible columns of a grid by field name, in their order, with their widths.
    static QList<QPair<QString, int>> columnLayout(qv::grid::DBGrid *grid)
    {
        QList<QPair<QString, int>> r;
        for (int i = 0; i < grid->visibleColumnCount(); ++i)
            r.append({grid->visibleColumn(i)->fieldName(), grid->visibleColumn(i)->width()});
        return r;
    }
    // Every row of the grid shows a picture in the status column and no number.
    static void expectStatusPictures(qv::grid::DBGrid *grid, qv::grid::GridColumn *status)
    {
        ASSERT_NE(status, nullptr);
        ASSERT_GT(grid->recordCount(), 0);
        EXPECT_TRUE(status->visible());
        EXPECT_EQ(status->kind(), qv::grid::GridColumn::Kind::Image);
        for (int row = 0; row < grid->recordCount(); ++row) {
            const QModelIndex node = grid->nodeOfDisplayRow(row);
            SCOPED_TRACE(row);
            EXPECT_TRUE(grid->cell(node, status).data(Qt::DecorationRole).isValid());
            EXPECT_EQ(grid->cellText(node, status), QString());
        }
    }

    static TMainForm *form;
    static Tdm *data;
};

TMainForm *MetaBrowserDemo::form = nullptr;
Tdm *MetaBrowserDemo::data = nullptr;

} // namespace

TEST_F(MetaBrowserDemo, TheMenuFilterSplitsBetweenListAndTree)
{
    const struct {
        const char *filter, *frame, *tree;
        QList<int> articles; // with the folder panel closed
    } cases[] = {
        {"|IdBaseType = 1", "", "IdBaseType = 1", {7, 8, 9, 10}},
        {"i.IdInstance <> 9|IdBaseType = 1", "i.IdInstance <> 9", "IdBaseType = 1", {7, 8, 10}},
        {"IdBaseType = 1", "IdBaseType = 1", "IdBaseType = 1", {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.filter);
        TfmMetaData *w = openArticles(QString::fromUtf8(c.filter));
        EXPECT_EQ(w->ExtFilter, QString::fromUtf8(c.frame));
        EXPECT_EQ(w->Data->Filter.ExtFilter, QString::fromUtf8(c.frame));
        EXPECT_EQ(w->Tree->AdditionalDataFilter, QString::fromUtf8(c.tree));
        EXPECT_EQ(w->GetLayoutKey(), QStringLiteral("Software\\Quorvane\\2.0\\Application\\Layout\\fmMetaData_3"));
        ASSERT_TRUE(w->FolderPanel->ClosePanel());
        QApplication::processEvents();
        EXPECT_EQ(listed(w), c.articles);
        closeWindow(w);
    }
}

TEST_F(MetaBrowserDemo, WithoutAFolderTypeThereIsNoFolderPanel)
{
    TfmMetaData *w = openArticles(QString(), 0);
    EXPECT_FALSE(w->aFolders->isVisible());
    for (QToolButton *b : w->Data->ToolBar2->findChildren<QToolButton *>())
        EXPECT_FALSE(b->defaultAction() == w->aFolders && b->isVisibleTo(w)) << "the folders' button is shown";
    EXPECT_FALSE(qv::grid::IsDockPanelShown(w->FolderPanel));
    EXPECT_EQ(w->Data->CurrentParent().IdInstance, -1);
    EXPECT_FALSE(w->Panel3->isVisibleTo(w));
    EXPECT_EQ(listed(w), (QList<int>{7, 8, 9, 10}));
    closeWindow(w);
}

TEST_F(MetaBrowserDemo, ClosingTheFolderPanelDropsTheFolderFilterAndReopeningAppliesIt)
{
    TfmMetaData *w = openArticles();
    folderNode(w, 2);
    EXPECT_EQ(w->Data->CurrentParent().IdInstance, 2);
    EXPECT_EQ(w->Panel3->text(), QStringLiteral("Наука"));
    EXPECT_EQ(listed(w), (QList<int>{3, 8}));
    w->Tree->setFocusedTreeNode(w->Tree->item(0));
    EXPECT_EQ(listed(w), (QList<int>{1, 2}));
    folderNode(w, 3);
    EXPECT_EQ(listed(w), (QList<int>{7, 10}));
    w->grab().save(browserShot(QStringLiteral("metadatabrowser-folder.png")));

    // F4 closes the panel; the list drops its filter once the close has finished.
    w->aFolders->trigger();
    EXPECT_FALSE(w->aFolders->isChecked());
    QApplication::processEvents();
    EXPECT_FALSE(qv::grid::IsDockPanelShown(w->FolderPanel));
    EXPECT_EQ(w->Data->CurrentParent().IdInstance, -1);
    EXPECT_FALSE(w->Panel3->isVisibleTo(w));
    EXPECT_EQ(listed(w), (QList<int>{7, 8, 9, 10}));

    w->aFolders->trigger();
    EXPECT_TRUE(w->aFolders->isChecked());
    EXPECT_EQ(w->Data->CurrentParent().IdInstance, 3);
    EXPECT_EQ(listed(w), (QList<int>{7, 10}));

    // The tree's own actions.
    w->aMoveUp->trigger();
    EXPECT_EQ(TZRInstanceTree::EntryOf(w->Tree->focusedTreeNode()).IdInstance, 2);
    w->aCollapse->trigger();
    EXPECT_FALSE(w->Tree->item(0)->expanded());
    w->aExpand->trigger();
    EXPECT_TRUE(w->Tree->item(0)->expanded());
    closeWindow(w);
}

TEST_F(MetaBrowserDemo, LastFolderAndTheDockingLayoutSurviveAReopen)
{
    const struct {
        const char *what;
        int focused;  // 0: the root
        int restored; // the folder focused after the reopen
    } cases[] = {
        {"a top-level folder", 1, 1},
        {"a nested folder: its top-level folder", 3, 2},
        {"the root", 0, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        TfmMetaData *w = openArticles();
        if (c.focused > 0)
            folderNode(w, c.focused);
        else
            w->Tree->setFocusedTreeNode(w->Tree->item(0));
        closeWindow(w);
        EXPECT_EQ(TRegistryIniFile(QStringLiteral("Software\\Quorvane\\2.0\\Application\\Layout\\fmMetaData_3"))
                      .ReadInteger(QStringLiteral("Options"), QStringLiteral("LastFolder"), -1),
                  c.restored);
        w = openArticles();
        EXPECT_EQ(TZRInstanceTree::EntryOf(w->Tree->focusedTreeNode()).IdInstance, c.restored);
        EXPECT_EQ(w->Data->CurrentParent().IdInstance, c.restored);
        closeWindow(w);
    }

    // Preview shown and floating, folders closed: so again after a reopen.
    TfmMetaData *w = openArticles();
    w->aPreview->trigger();
    EXPECT_TRUE(qv::grid::IsDockPanelShown(w->CardPanel));
    EXPECT_EQ(w->Data->PreviewCard.data(), static_cast<TfrmInstanceCard *>(w->PreviewCard));
    w->CardPanel->setFloating(true);
    w->FolderPanel->ClosePanel();
    QApplication::processEvents();
    closeWindow(w);
    w = openArticles();
    EXPECT_FALSE(qv::grid::IsDockPanelShown(w->FolderPanel));
    EXPECT_FALSE(w->aFolders->isChecked());
    EXPECT_EQ(w->Data->CurrentParent().IdInstance, -1);
    EXPECT_TRUE(qv::grid::IsDockPanelShown(w->CardPanel));
    EXPECT_TRUE(w->CardPanel->isFloating());
    EXPECT_TRUE(w->aPreview->isChecked());
    EXPECT_EQ(w->Data->PreviewCard.data(), static_cast<TfrmInstanceCard *>(w->PreviewCard));
    // Closing the preview panel lets the frame go of the card.
    w->aPreview->trigger();
    EXPECT_FALSE(qv::grid::IsDockPanelShown(w->CardPanel));
    EXPECT_EQ(w->Data->PreviewCard.data(), nullptr);
    closeWindow(w);
}

TEST_F(MetaBrowserDemo, TheWindowWithRubricsAndPreview)
{
    TfmMetaData *w = openArticles();
    folderNode(w, 3);
    w->aPreview->trigger();
    ASSERT_TRUE(focusOn(w, 10));
    QApplication::processEvents();
    EXPECT_EQ(w->PreviewCard->IdInstance, 10);
    w->ClientArea->grab().save(browserShot(QStringLiteral("metadatabrowser-window.png")));
    closeWindow(w);
}

TEST_F(MetaBrowserDemo, SelectOneInstancePreselectsDrawsGreyAndTakesTheFocusedRow)
{
    TfmMetaData::OnPickerShown = [](TfmMetaData &w, QDialog &dialog) {
        EXPECT_TRUE(w.IsPicker());
        EXPECT_TRUE(w.Panel6->isVisibleTo(&dialog));
        EXPECT_EQ(w.Label1->text(), QStringLiteral("Выберите статью"));
        EXPECT_FALSE(w.bSelect->isVisibleTo(&dialog));
        // Positioned on the preselected article, which is chosen already.
        EXPECT_EQ(w.Data->GetCurrentInstanceId(), 8);
        EXPECT_EQ(w.Chosen, (TChosenInstances{{QString(), 8}}));
        EXPECT_FALSE(w.BtnOk->isEnabled());
        QColor color(Qt::black);
        QFont font;
        w.GetChosenFont(8, color, font);
        EXPECT_EQ(color, w.palette().color(QPalette::Disabled, QPalette::Text));
        QColor other(Qt::black);
        w.GetChosenFont(9, other, font);
        EXPECT_EQ(other, QColor(Qt::black));
        dialog.grab().save(browserShot(QStringLiteral("metadatabrowser-picker.png")));
        ASSERT_TRUE(w.Data->spRight->locate(QStringLiteral("IdInstance"), 9));
        EXPECT_TRUE(w.BtnOk->isEnabled());
        w.BtnOk->click();
    };
    int id = 8;
    EXPECT_TRUE(SelectOneInstance(0, QStringLiteral("Статьи"), QStringLiteral("Выберите статью"), 3, id));
    EXPECT_EQ(id, 9);

    // Escape cancels: no choice, the id unchanged.
    TfmMetaData::OnPickerShown = [](TfmMetaData &w, QDialog &dialog) {
        ASSERT_TRUE(w.Data->spRight->locate(QStringLiteral("IdInstance"), 7));
        QTest::keyClick(&dialog, Qt::Key_Escape);
    };
    id = 8;
    EXPECT_FALSE(SelectOneInstance(0, QStringLiteral("Статьи"), QStringLiteral("Выберите статью"), 3, id));
    EXPECT_EQ(id, 8);
}

namespace {

// The darkest pixel of the text in a row's name cell as the grid draws it (left of the text, where the
// common list draws a picture, left out).
int darkestNameText(qv::grid::DBGrid *grid, int id)
{
    qv::grid::GridColumn *ids = grid->columnByFieldName(QStringLiteral("IdInstance"));
    qv::grid::GridColumn *names = grid->columnByFieldName(QStringLiteral("InstanceName"));
    if (!ids || !names)
        return -1;
    for (int row = 0;; ++row) {
        const QModelIndex node = grid->nodeOfDisplayRow(row);
        if (!node.isValid())
            return -1;
        if (grid->cellValue(node, ids).toInt() != id)
            continue;
        QTreeView *view = grid->view();
        const QRect cell = view->visualRect(node.siblingAtColumn(names->index()));
        const QImage shot = view->viewport()->grab().toImage();
        int darkest = 256;
        for (int x = cell.left() + 20; x <= cell.right() && x < shot.width(); ++x)
            for (int y = cell.top(); y <= cell.bottom() && y < shot.height(); ++y)
                darkest = qMin(darkest, QColor(shot.pixel(x, y)).lightness());
        return darkest;
    }
}

} // namespace

// The picker greys the rows chosen already, in the common list and on a type's own tab alike: read from
// the cells as the grid draws them.
TEST_F(MetaBrowserDemo, ChosenRowsAreDrawnGreyOnEveryTabOfThePicker)
{
    std::vector<std::pair<QString, std::pair<int, int>>> seen; // tab: darkest text of the chosen row, another
    int grey = 0;
    TfmMetaData::OnPickerShown = [&](TfmMetaData &w, QDialog &dialog) {
        dialog.resize(1000, 600);
        grey = w.palette().color(QPalette::Disabled, QPalette::Text).lightness();
        QTabBar *tabs = w.Data->Pages->tabBar();
        for (const QString &tab : {QStringLiteral("Все экземпляры"), QStringLiteral("Статья")}) {
            for (int i = 0; i < tabs->count(); ++i)
                if (tabs->tabText(i) == tab)
                    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(i).center());
            QApplication::processEvents();
            qv::grid::DBGrid *grid = w.Data->GetCurrentGrid();
            ASSERT_NE(grid, nullptr);
            ASSERT_EQ(tabs->tabText(w.Data->Pages->currentIndex()), tab);
            // The focus on another article and nothing selected: the chosen row is drawn as a plain row.
            ASSERT_TRUE(w.Data->GetCurrentDataSet()->locate(QStringLiteral("IdInstance"), 9));
            grid->view()->selectionModel()->clearSelection();
            QApplication::processEvents();
            seen.push_back({tab, {darkestNameText(grid, 8), darkestNameText(grid, 10)}});
            dialog.grab().save(browserShot(tab == QStringLiteral("Статья")
                                               ? QStringLiteral("metadatabrowser-picker-type-tab.png")
                                               : QStringLiteral("metadatabrowser-picker-common.png")));
        }
        QTest::keyClick(&dialog, Qt::Key_Escape);
    };
    int id = 8;
    EXPECT_FALSE(SelectOneInstance(0, QStringLiteral("Статьи"), QStringLiteral("Выберите статью"), 3, id));
    ASSERT_EQ(seen.size(), 2u);
    for (const auto &[tab, darkest] : seen) {
        EXPECT_GE(darkest.first, grey - 40) << tab.toStdString() << ": the chosen row is not grey";
        EXPECT_GE(darkest.second, 0) << tab.toStdString();
        EXPECT_LT(darkest.second, 100) << tab.toStdString() << ": another row is drawn grey";
    }
}

TEST_F(MetaBrowserDemo, OkOnARowThatCannotBeChosenKeepsTheEarlierChoice)
{
    // The rubric tree's root lists rubrics only: OK on one keeps the article chosen before.
    TfmMetaData::OnPickerShown = [](TfmMetaData &w, QDialog &) {
        ASSERT_TRUE(w.Data->spRight->locate(QStringLiteral("IdInstance"), 9));
        w.bSelectClick(); // as OK's collection, with the focus on article 9
        EXPECT_EQ(w.Chosen, (TChosenInstances{{QStringLiteral("Городские новости недели"), 9}}));
        w.Tree->setFocusedTreeNode(w.Tree->item(0));
        EXPECT_EQ(w.Data->GetCurrentBaseTypeId(), 1);
        EXPECT_FALSE(w.bSelect->isEnabled());
        EXPECT_TRUE(w.BtnOk->isEnabled());
        w.BtnOk->click();
    };
    int id = 0;
    EXPECT_TRUE(SelectOneInstance(1, QStringLiteral("Статьи"), QString(), 3, id));
    EXPECT_EQ(id, 9);
}

TEST_F(MetaBrowserDemo, SeveralRowsAreChosenByTheRules)
{
    TfmMetaData::OnPickerShown = [](TfmMetaData &w, QDialog &dialog) {
        EXPECT_TRUE(w.bSelect->isVisibleTo(&dialog));
        qv::grid::DBGrid *grid = w.Data->GetCurrentGrid();
        ASSERT_NE(grid, nullptr);
        grid->view()->selectAll();
        w.bSelect->click();
        EXPECT_TRUE(w.SelectionDone);
        dialog.grab().save(browserShot(QStringLiteral("metadatabrowser-picker-several.png")));
        w.BtnOk->click();
    };
    TChosenInstances list{{QStringLiteral("Открытие года в биологии"), 8}};
    EXPECT_EQ(SelectInstances(0, QStringLiteral("Статьи"), QStringLiteral("Отметьте статьи"), list, 3, false, true, 0), 1);
    QList<int> ids;
    for (const TChosenInstance &c : list)
        ids << c.Id;
    EXPECT_EQ(ids.first(), 8);
    std::sort(ids.begin(), ids.end());
    EXPECT_EQ(ids, (QList<int>{7, 8, 9, 10}));

    // Cancel leaves the list as it was.
    TfmMetaData::OnPickerShown = [](TfmMetaData &w, QDialog &) {
        w.Data->GetCurrentGrid()->view()->selectAll();
        w.bSelect->click();
        w.BitBtn1->click();
    };
    TChosenInstances unchanged{{QStringLiteral("Открытие года в биологии"), 8}};
    EXPECT_EQ(SelectInstances(0, QStringLiteral("Статьи"), QString(), unchanged, 3, false, true, 0), -1);
    EXPECT_EQ(unchanged, (TChosenInstances{{QStringLiteral("Открытие года в биологии"), 8}}));
}

TEST_F(MetaBrowserDemo, ArticlesOpenFromTheMenuWithTheRubricTree)
{
    auto *w = qobject_cast<TfmMetaData *>(OpenFromDemoMenu(*form, QStringLiteral("Статьи"), TfmMetaData::staticMetaObject));
    ASSERT_NE(w, nullptr);
    QApplication::processEvents();
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Статьи"));
    EXPECT_TRUE(qv::grid::IsDockPanelShown(w->FolderPanel));
    EXPECT_EQ(w->Tree->RootCaption, QStringLiteral("Рубрика"));
    EXPECT_EQ(w->Tree->AdditionalDataFilter, QStringLiteral("IdBaseType = 1"));
    EXPECT_EQ(w->Data->IdBaseType(), 3);
    w->grab().save(browserShot(QStringLiteral("metadatabrowser-menu.png")));
    closeWindow(w);
}

// The main road: with "Статьи" open, "Авторы" opened from the menu, then the article type's tab of
// "Статьи" clicked. The tab shows the articles.
TEST_F(MetaBrowserDemo, ATypeTabOfTheArticlesWorksAfterTheAuthorsOpened)
{
    auto findWindow = [](const QString &title) -> TfmMetaData * {
        for (QMdiSubWindow *s : form->MdiArea->subWindowList())
            if (s->windowTitle() == title)
                return qobject_cast<TfmMetaData *>(s);
        return nullptr;
    };
    // The windows closed by the tests before are gone, so the menu entries open new ones.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    auto *articles = qobject_cast<TfmMetaData *>(OpenFromDemoMenu(*form, QStringLiteral("Статьи"), TfmMetaData::staticMetaObject));
    ASSERT_NE(articles, nullptr);
    const QList<int> all = listed(articles);
    form->activateWindow();
    QApplication::setActiveWindow(form);
    ASSERT_TRUE(QTest::qWaitForWindowActive(form));
    // A click on a row of the common page: the keyboard focus is on that page.
    qv::grid::DBGrid *common = articles->Data->GetCurrentGrid();
    ASSERT_NE(common, nullptr);
    QTest::mouseClick(common->view()->viewport(), Qt::LeftButton, {}, QPoint(40, 8));
    QApplication::processEvents();
    QAction *authorsEntry = FindMenuEntry(form->menuBar()->actions(), QStringLiteral("Авторы"));
    ASSERT_NE(authorsEntry, nullptr);
    authorsEntry->trigger();
    QApplication::processEvents();
    TfmMetaData *authors = findWindow(QStringLiteral("Авторы"));
    ASSERT_NE(authors, nullptr);
    QApplication::processEvents();

    QTabBar *tabs = articles->Data->Pages->tabBar();
    int tab = -1;
    for (int i = 0; i < tabs->count(); ++i)
        if (tabs->tabText(i) == QStringLiteral("Статья"))
            tab = i;
    ASSERT_GE(tab, 0);
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(tab).center());
    QApplication::processEvents();
    EXPECT_EQ(articles->Data->Pages->currentIndex(), tab);
    EXPECT_EQ(articles->Data->GetCurrentBaseTypeId(), 3);
    // The focus passing through the folder tree chose no folder: the list is as it was.
    EXPECT_EQ(articles->Data->CurrentParent().IdInstance, -1);
    EXPECT_EQ(listed(articles), all);
    closeWindow(authors);
    closeWindow(articles);
}

// A menu entry with a state command's key (a database stored before the menu setup refused such keys): in
// the list the list's own command wins, and a command the row does not offer leaves the key to the menu.
TEST_F(MetaBrowserDemo, AStateKeyInTheListRunsTheListsCommandNotTheMenuEntry)
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    TfmMetaData *w = openArticlesFromMenu();
    ASSERT_NE(w, nullptr);
    qv::grid::DBGrid *grid = w->Data->dxDBGrid1;
    ASSERT_NO_FATAL_FAILURE(clickFirstRow(grid));
    QAction *state = stateCommandOfKey(w, QKeySequence(Qt::CTRL | Qt::Key_2));
    ASSERT_NE(state, nullptr);
    const auto windows = [] {
        QStringList titles;
        for (QMdiSubWindow *s : form->MdiArea->subWindowList())
            if (s->isVisible())
                titles << s->windowTitle();
        return titles;
    };
    const QStringList before = windows();
    // The first row whose state the command can change.
    int row = 0;
    for (w->Data->Ops->UpdateStatusActions(); !state->isEnabled() && row < grid->recordCount(); ++row) {
        grid->setFocusedNode(grid->nodeOfDisplayRow(row));
        QApplication::processEvents();
        w->Data->Ops->UpdateStatusActions();
    }
    ASSERT_TRUE(state->isEnabled()) << "no row offers " << state->text().toStdString();
    // The list changes a state without asking; here it asks, and "Нет" leaves the article as it is.
    w->Data->Ops->AskBeforeStateChange = true;
    QStringList asked;
    SetMessageBoxHandler([&](MessageBoxKind, const QString &text, const QString &) {
        asked << text;
        return int(mrNo);
    });
    int ran = 0;
    const QMetaObject::Connection counting = QObject::connect(state, &QAction::triggered, [&ran] { ++ran; });
    QTest::keyClick(grid->view(), Qt::Key_2, Qt::ControlModifier);
    QApplication::processEvents();
    QObject::disconnect(counting);
    EXPECT_EQ(ran, 1) << "the list's command did not run";
    EXPECT_EQ(windows(), before) << "the menu entry opened a window";
    ASSERT_EQ(asked.size(), 1) << asked.join(u'|').toStdString();
    EXPECT_TRUE(asked.first().contains(state->text())) << asked.first().toStdString();
    closeFromMenu(w);
}

// The key of the demo's menu entry "Авторы", pressed in the "Статьи" list on a row whose state a command
// of that key could change, opens "Авторы" and leaves the row's state as it was.
TEST_F(MetaBrowserDemo, TheDemoMenuKeyPressedInTheListOpensItsEntryAndChangesNoState)
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    const QKeySequence key = ShortCutToKeySequence(
        DemoValue(*form->MainConn, QStringLiteral("select ShortCut from APP_MenuEntry where MenuEntryName = 'Авторы'")).toInt());
    ASSERT_FALSE(key.isEmpty());
    TfmMetaData *w = openArticlesFromMenu();
    ASSERT_NE(w, nullptr);
    qv::grid::DBGrid *grid = w->Data->dxDBGrid1;
    ASSERT_NO_FATAL_FAILURE(clickFirstRow(grid));
    // The row a state command of that key (if there is one) could change.
    QAction *state = stateCommandOfKey(w, key);
    for (int row = 0; state && row < grid->recordCount(); ++row) {
        grid->setFocusedNode(grid->nodeOfDisplayRow(row));
        QApplication::processEvents();
        w->Data->Ops->UpdateStatusActions();
        if (state->isEnabled())
            break;
    }
    const int id = w->Data->GetCurrentInstanceId();
    ASSERT_GT(id, 0);
    const auto status = [id] {
        return DemoValue(*form->MainConn, QStringLiteral("select GeneratorStatus from vw_APP_InterfaceInstances where IdInstance = :Id"),
                         {id})
            .toString();
    };
    const QString before = status();
    QStringList asked;
    const MessageBoxHandler previous = SetMessageBoxHandler([&](MessageBoxKind, const QString &text, const QString &) {
        asked << text;
        return int(mrNo);
    });
    grid->view()->setFocus();
    QTest::keyClick(grid->view(), key[0].key(), key[0].keyboardModifiers());
    QApplication::processEvents();
    SetMessageBoxHandler(previous);
    EXPECT_EQ(status(), before) << "the key changed the state of " << id;
    EXPECT_TRUE(asked.isEmpty()) << asked.join(u'|').toStdString();
    QStringList titles;
    QMdiSubWindow *authors = nullptr;
    for (QMdiSubWindow *s : form->MdiArea->subWindowList()) {
        titles << s->windowTitle();
        if (s->windowTitle() == QStringLiteral("Авторы"))
            authors = s;
    }
    EXPECT_NE(authors, nullptr) << titles.join(u'|').toStdString();
    if (auto *list = authors ? qobject_cast<TfmMetaData *>(authors->widget()) : nullptr)
        closeFromMenu(list);
    closeFromMenu(w);
}

// ---- the common list of "Статьи" as the menu opens it

TEST_F(MetaBrowserDemo, TheCommonListShowsStatusPicturesAndItsColumns)
{
    TfmMetaData *w = openArticlesFromMenu();
    ASSERT_NE(w, nullptr);
    w->showMaximized();
    QApplication::processEvents();
    TfrmMetaData *f = w->Data;
    qv::grid::DBGrid *grid = f->dxDBGrid1;
    // "Состояние" shows each status's picture, the status name as its hint.
    expectStatusPictures(grid, f->StatusColumn);
    const QModelIndex first = grid->nodeOfDisplayRow(0);
    const int status = grid->cellValue(first, f->StatusColumn).toInt();
    EXPECT_EQ(TInstanceListOps::CellHint(grid, first, f->StatusColumn), data->GetStatusName(status));
    // The signature column is there but hidden; the lock column has a caption, not the field's name.
    ASSERT_NE(grid->columnByFieldName(QStringLiteral("IsSigned")), nullptr);
    EXPECT_FALSE(grid->columnByFieldName(QStringLiteral("IsSigned"))->visible());
    EXPECT_EQ(f->dxDBGrid1CheckedOut->caption(), QStringLiteral("Статус"));
    QStringList headers;
    for (int i = 0; i < grid->visibleColumnCount(); ++i)
        headers << grid->visibleColumn(i)->caption();
    EXPECT_FALSE(headers.contains(QStringLiteral("IsCheckedOut"))) << headers.join(u',').toStdString();
    EXPECT_FALSE(headers.contains(QStringLiteral("ЭЦП"))) << headers.join(u',').toStdString();
    // The code column is headed by a picture without a caption (its name stays the header's hint).
    QAbstractItemModel *model = grid->view()->model();
    const int code = grid->columnByFieldName(QStringLiteral("IdInstance"))->index();
    EXPECT_EQ(model->headerData(code, Qt::Horizontal, Qt::DisplayRole).toString(), QString());
    EXPECT_FALSE(model->headerData(code, Qt::Horizontal, Qt::DecorationRole).value<QIcon>().isNull());
    EXPECT_EQ(model->headerData(code, Qt::Horizontal, Qt::ToolTipRole).toString(), QStringLiteral("Код"));
    // The status pictures are drawn at the right of their cells: every cell's painted pixels lie in its
    // right half.
    QTreeView *view = grid->view();
    const QImage shot = view->viewport()->grab().toImage();
    int cells = 0;
    for (int row = 0; row < grid->recordCount(); ++row) {
        const QRect cell = view->visualRect(grid->nodeOfDisplayRow(row).siblingAtColumn(f->StatusColumn->index()));
        if (!cell.isValid() || !shot.rect().contains(cell))
            continue;
        const QRgb background = shot.pixel(cell.left() + 2, cell.center().y());
        int leftmost = cell.right() + 1;
        for (int x = cell.left() + 1; x < cell.right() - 1; ++x)
            for (int y = cell.top() + 2; y < cell.bottom() - 1; ++y)
                if (shot.pixel(x, y) != background)
                    leftmost = std::min(leftmost, x);
        EXPECT_GT(leftmost, cell.center().x()) << "row " << row;
        EXPECT_LE(leftmost, cell.right()) << "row " << row << ": no picture";
        ++cells;
    }
    EXPECT_GT(cells, 0);
    qvtest::saveScreenshot(form, QStringLiteral("metadatabrowser-articles"));
    closeFromMenu(w);
}

// The rows of the common list come in the order its header marks, from the list's first fill on: at the
// first opening (no stored layout) and at the next one (the layout the first one stored).
TEST_F(MetaBrowserDemo, TheCommonListComesInTheOrderItsHeaderMarks)
{
    const QStringList demoArticles{
        QStringLiteral("Городские новости недели"), QStringLiteral("Запуск нового спутника связи"),
        QStringLiteral("Открытие года в биологии"), QStringLiteral("Черновик: обзор телескопов")};
    for (const char *opening : {"first opening", "opening with the stored layout"}) {
        SCOPED_TRACE(opening);
        TfmMetaData *w = openArticlesFromMenu();
        ASSERT_NE(w, nullptr);
        qv::grid::DBGrid *grid = w->Data->dxDBGrid1;
        qv::grid::GridColumn *name = grid->columnByFieldName(QStringLiteral("InstanceName"));
        ASSERT_NE(name, nullptr);
        // The header marks "Название" ascending, and no other column.
        const QList<qv::grid::GridColumn *> sorted = grid->sortedColumns();
        ASSERT_EQ(sorted.size(), 1);
        EXPECT_EQ(sorted.first(), name);
        EXPECT_EQ(name->caption(), QStringLiteral("Название"));
        EXPECT_EQ(name->sorted(), qv::grid::SortOrder::Ascending);
        // The names as the grid shows them, top to bottom.
        QStringList shown;
        for (int i = 0; i < grid->topNodeCount(); ++i)
            shown << grid->cellText(grid->topNode(i), name);
        QStringList ordered = shown;
        std::stable_sort(ordered.begin(), ordered.end(),
                         [](const QString &a, const QString &b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
        EXPECT_EQ(shown.join(u'|').toStdString(), ordered.join(u'|').toStdString());
        QStringList demo;
        for (const QString &n : shown)
            if (demoArticles.contains(n))
                demo << n;
        EXPECT_EQ(demo.join(u'|').toStdString(), demoArticles.join(u'|').toStdString());
        // The first row is the current one: the list stands on the top row it shows.
        EXPECT_EQ(w->Data->spRight->fieldByName(u"InstanceName")->asString(), shown.value(0));
        qvtest::saveScreenshot(w, QStringLiteral("metadatabrowser-articles-order"));
        closeFromMenu(w);
    }
}

TEST_F(MetaBrowserDemo, TheStatusPanelShowsTheFocusedRecord)
{
    TfmMetaData *w = openArticlesFromMenu();
    ASSERT_NE(w, nullptr);
    TfrmMetaData *f = w->Data;
    qv::grid::DBGrid *grid = f->dxDBGrid1;
    ASSERT_GE(grid->recordCount(), 2);
    auto *pStatus = f->findChild<QLabel *>(QStringLiteral("pStatus"));
    ASSERT_NE(pStatus, nullptr);
    EXPECT_TRUE(pStatus->isVisible());
    ASSERT_NO_FATAL_FAILURE(clickFirstRow(grid));
    EXPECT_EQ(pStatus->text(), QStringLiteral("Запись 1 из %1").arg(grid->recordCount()));
    QTest::keyClick(grid->view(), Qt::Key_Down);
    QApplication::processEvents();
    EXPECT_EQ(pStatus->text(), QStringLiteral("Запись 2 из %1").arg(grid->recordCount()));
    qvtest::saveScreenshot(w, QStringLiteral("metadatabrowser-articles-position"));
    closeFromMenu(w);
}

TEST_F(MetaBrowserDemo, ThePickerShowsStatusPictures)
{
    bool shown = false;
    TfmMetaData::OnPickerShown = [&shown](TfmMetaData &w, QDialog &dialog) {
        shown = true;
        expectStatusPictures(w.Data->dxDBGrid1, w.Data->StatusColumn);
        qvtest::saveScreenshot(&dialog, QStringLiteral("metadatabrowser-picker-statuses"));
        w.BitBtn1->click();
    };
    int id = 8;
    EXPECT_FALSE(SelectOneInstance(0, QStringLiteral("Статьи"), QStringLiteral("Выберите статью"), 3, id));
    EXPECT_TRUE(shown);
}

TEST_F(MetaBrowserDemo, TheCommonListKeepsItsColumnLayoutAcrossAReopen)
{
    TfmMetaData *w = openArticlesFromMenu();
    ASSERT_NE(w, nullptr);
    qv::grid::DBGrid *grid = w->Data->dxDBGrid1;
    QHeaderView *header = grid->view()->header();
    const QList<QPair<QString, int>> before = columnLayout(grid);
    // The user widens "Название" and drags "Тип" to the front.
    qv::grid::GridColumn *name = grid->columnByFieldName(QStringLiteral("InstanceName"));
    qv::grid::GridColumn *type = grid->columnByFieldName(QStringLiteral("BaseTypeName"));
    ASSERT_NE(name, nullptr);
    ASSERT_NE(type, nullptr);
    header->resizeSection(name->index(), name->width() + 77);
    header->moveSection(header->visualIndex(type->index()), 0);
    QApplication::processEvents();
    const QList<QPair<QString, int>> changed = columnLayout(grid);
    ASSERT_EQ(changed.first().first, QStringLiteral("BaseTypeName"));
    ASSERT_NE(changed, before);
    closeFromMenu(w);

    w = openArticlesFromMenu();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(columnLayout(w->Data->dxDBGrid1), changed);
    closeFromMenu(w);
}

TEST_F(MetaBrowserDemo, AFailedRefreshLeavesTheListFollowingItsRows)
{
    QStringList errors;
    SetMessageBoxHandler([&errors](MessageBoxKind, const QString &text, const QString &) {
        errors << text;
        return int(mrYes);
    });
    TfmMetaData *w = openArticlesFromMenu();
    ASSERT_NE(w, nullptr);
    w->aPreview->trigger();
    TfrmMetaData *f = w->Data;
    ASSERT_NO_FATAL_FAILURE(clickFirstRow(f->dxDBGrid1));
    qv::data::Connection &db = *form->MainConn;
    // The server fails the list's query once: F5 reports it and leaves the list closed.
    DemoValue(db, QStringLiteral("ALTER VIEW vw_APP_InterfaceInstances RENAME TO vw_APP_InterfaceInstances_away"));
    QTest::keyClick(f->dxDBGrid1->view(), Qt::Key_F5);
    QApplication::processEvents();
    DemoValue(db, QStringLiteral("ALTER VIEW vw_APP_InterfaceInstances_away RENAME TO vw_APP_InterfaceInstances"));
    EXPECT_EQ(errors.size(), 1);
    EXPECT_FALSE(f->spRight->active());
    EXPECT_FALSE(f->IsUpdating());
    // Choosing a folder lists its articles again, and the preview follows the row.
    folderNode(w, 2);
    folderNode(w, 3);
    ASSERT_EQ(listed(w), (QList<int>{7, 10}));
    ASSERT_TRUE(focusOn(w, 7));
    QApplication::processEvents();
    EXPECT_EQ(w->PreviewCard->IdInstance, 7);
    ASSERT_TRUE(focusOn(w, 10));
    QApplication::processEvents();
    EXPECT_EQ(w->PreviewCard->IdInstance, 10);
    closeFromMenu(w);
}

TEST_F(MetaBrowserDemo, TheBarShowsOnlyTheDefaultButtons)
{
    TfmMetaData *w = openArticlesFromMenu();
    ASSERT_NE(w, nullptr);
    w->showMaximized();
    QApplication::processEvents();
    TfrmMetaData *f = w->Data;
    // The grid takes the focus: the main window's grid actions follow it and change.
    ASSERT_NO_FATAL_FAILURE(clickFirstRow(f->dxDBGrid1));
    TMainActions *main = form->Actions;
    const struct {
        QAction *action;
        bool shown;
    } cases[] = {
        {main->RefreshDataSet1, true},      {main->dxDBGridSearchDlg1, true},   {main->dxDBGridAutoSearch1, false},
        {main->dxDBGridAutoFilter1, false}, {main->dxDBGridGroups1, false},     {main->dxDBGridFooter1, false},
        {main->dxDBGridAutoWidth1, false},  {main->dxDBGridAutoHeight1, false}, {main->dxDBGridCustomize1, false},
    };
    // A button counts as shown when its action is visible on the bar and the button is not hidden (a bar
    // too narrow for it keeps it in its extension menu).
    for (const auto &c : cases) {
        SCOPED_TRACE(c.action->text().toStdString());
        bool shown = false;
        for (QAction *a : f->ToolBar1->actions()) {
            QWidget *button = f->ToolBar1->widgetForAction(a);
            if (a->text() == c.action->text() && a->isVisible() && button && !button->isHidden())
                shown = true;
        }
        EXPECT_EQ(shown, c.shown);
    }
    // The refresh button refreshes the list.
    QToolButton *refreshButton = nullptr;
    for (QAction *a : f->ToolBar1->actions())
        if (a->text() == main->RefreshDataSet1->text())
            refreshButton = qobject_cast<QToolButton *>(f->ToolBar1->widgetForAction(a));
    ASSERT_NE(refreshButton, nullptr);
    ASSERT_TRUE(refreshButton->isEnabled());
    int refreshed = 0;
    const auto afterRefreshing = f->spRight->AfterRefreshing;
    f->spRight->AfterRefreshing = [&refreshed, afterRefreshing](qv::data::DataSet *ds) {
        ++refreshed;
        afterRefreshing(ds);
    };
    QTest::mouseClick(refreshButton, Qt::LeftButton);
    f->spRight->AfterRefreshing = afterRefreshing;
    EXPECT_EQ(refreshed, 1);
    qvtest::saveScreenshot(w, QStringLiteral("metadatabrowser-articles-bar"));
    closeFromMenu(w);
}

// A type whose list page has no InstanceName: the list names its rows by their code, and a run that
// changes nothing does not read the list again.
TEST_F(MetaBrowserDemo, ATypePageWithoutNamesAsksByCodeAndRefreshesOnlyAfterAChange)
{
    qv::data::Connection &db = *form->MainConn;
    const int type = DemoValue(db, QStringLiteral(
        "insert into MD_BaseTypes (IdBaseTypeGroup, BaseTypeName, BaseTypeAlias, BaseTypeDescript, Ordinal) "
        "select IdBaseTypeGroup, 'Заметка без названия', 'NamelessNote', '', 99 from MD_BaseTypes where IdBaseType = 3 "
        "returning IdBaseType")).toInt();
    ASSERT_GT(type, 0);
    DemoValue(db, QStringLiteral("insert into APP_InstanceCards (IdBaseType, FormStyle, FormWidth, FormHeight, ListControls, "
                                 "ListQuery, CardControls) values (:t, 3, 400, 300, :c, :q, '') returning IdBaseType"),
              {type, QStringLiteral("[FIELDS]\r\nGeneratorStatus=3\r\n"),
               QStringLiteral("SELECT i.IdInstance, i.IdBaseType, i.GeneratorStatus FROM vw_APP_InterfaceInstances i "
                              "WHERE i.IdBaseType = %1").arg(type)});
    const int note = DemoValue(db, QStringLiteral("insert into MD_Instances (IdBaseType, InstanceName, GeneratorStatus, Created, "
                                                  "LastModified) values (:t, 'Заметка', 0, now(), now()) returning IdInstance"),
                               {type}).toInt();
    ASSERT_GT(note, 0);
    QStringList questions;
    SetMessageBoxHandler([&questions](MessageBoxKind, const QString &text, const QString &) {
        questions << text;
        return int(mrNo);
    });
    auto *w = new TfmMetaData;
    w->InitFromMenu(type, 0, QStringLiteral("Заметки"), 1, QString());
    w->show();
    w->resize(1000, 640);
    QApplication::processEvents();
    TfrmMetaData *f = w->Data;
    QTabBar *tabs = f->Pages->tabBar();
    int tab = -1;
    for (int i = 0; i < tabs->count(); ++i)
        if (tabs->tabText(i) == QStringLiteral("Заметка без названия"))
            tab = i;
    ASSERT_GE(tab, 0);
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(tab).center());
    QApplication::processEvents();
    TPageData *page = f->PageData(f->Pages->currentIndex());
    ASSERT_NE(page, nullptr);
    ASSERT_NE(page->Grid, nullptr);
    ASSERT_EQ(page->Grid->recordCount(), 1);
    int refreshed = 0;
    const auto afterRefreshing = page->Query->AfterRefreshing;
    page->Query->AfterRefreshing = [&refreshed, afterRefreshing](qv::data::DataSet *ds) {
        ++refreshed;
        if (afterRefreshing)
            afterRefreshing(ds);
    };
    QTest::mouseClick(page->Grid->view()->viewport(), Qt::LeftButton, {}, QPoint(40, 8));
    QApplication::processEvents();
    ASSERT_EQ(page->Grid->selectedNodeCount(), 1);
    QWidget *deleteButton = f->ToolBar1->widgetForAction(f->aDelete);
    ASSERT_NE(deleteButton, nullptr);
    ASSERT_TRUE(deleteButton->isEnabled());
    QTest::mouseClick(deleteButton, Qt::LeftButton);
    EXPECT_EQ(questions, QStringList{QStringLiteral("Удалить объект \"Код=%1\"?").arg(note)});
    // Nothing was deleted: the list is not read again.
    EXPECT_EQ(refreshed, 0);
    EXPECT_EQ(DemoValue(db, QStringLiteral("select count(*) from MD_Instances where IdInstance = :i"), {note}).toInt(), 1);
    page->Query->AfterRefreshing = afterRefreshing;
    closeWindow(w);
}

TEST_F(MetaBrowserDemo, TheArticleTabKeepsItsColumnLayoutAcrossAReopen)
{
    auto articleTab = [](TfmMetaData *w) -> qv::grid::DBGrid * {
        QTabBar *tabs = w->Data->Pages->tabBar();
        for (int i = 0; i < tabs->count(); ++i)
            if (tabs->tabText(i) == QStringLiteral("Статья")) {
                QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(i).center());
                QApplication::processEvents();
                return w->Data->GetCurrentGrid();
            }
        return nullptr;
    };
    TfmMetaData *w = openArticlesFromMenu();
    ASSERT_NE(w, nullptr);
    qv::grid::DBGrid *grid = articleTab(w);
    ASSERT_NE(grid, nullptr);
    ASSERT_NE(grid, w->Data->dxDBGrid1);
    ASSERT_GE(grid->visibleColumnCount(), 2);
    QHeaderView *header = grid->view()->header();
    qv::grid::GridColumn *first = grid->visibleColumn(0);
    qv::grid::GridColumn *second = grid->visibleColumn(1);
    header->resizeSection(first->index(), first->width() + 55);
    header->moveSection(header->visualIndex(second->index()), header->visualIndex(first->index()));
    QApplication::processEvents();
    const QList<QPair<QString, int>> changed = columnLayout(grid);
    ASSERT_EQ(changed.first().first, second->fieldName());
    closeFromMenu(w);

    w = openArticlesFromMenu();
    ASSERT_NE(w, nullptr);
    grid = articleTab(w);
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(columnLayout(grid), changed);
    closeFromMenu(w);
}

// The grid's menu of "Статьи": "Изменить состояние" offers the states that have a button on the bar, as
// the bar does, and no other. The names of the common list are drawn with their icons; the list of the
// type "Статья" draws its names as plain cells, also that of an article whose card is open.
TEST_F(MetaBrowserDemo, TheStateMenuFollowsTheBarAndOnlyTheCommonListDrawsNameIcons)
{
    TfmMetaData *w = openArticlesFromMenu();
    ASSERT_NE(w, nullptr);
    w->showMaximized();
    QApplication::processEvents();
    TfrmMetaData *f = w->Data;
    ASSERT_NO_FATAL_FAILURE(clickFirstRow(f->dxDBGrid1));
    // The menu as a right click in the grid opens it.
    QWidget *viewport = f->dxDBGrid1->view()->viewport();
    const QPoint at(40, 8);
    QContextMenuEvent menuEvent(QContextMenuEvent::Mouse, at, viewport->mapToGlobal(at));
    QApplication::sendEvent(viewport, &menuEvent);
    QApplication::processEvents();
    ASSERT_TRUE(f->pmData->isVisible());
    f->pmData->setActiveAction(f->N12->menuAction());
    QApplication::processEvents();
    QStringList offered, onBar;
    for (QAction *a : f->N12->actions())
        if (a->isVisible() && !a->isSeparator())
            offered << a->text();
    for (QAction *a : f->ToolBar1->actions())
        if (f->Ops->StatusActions.contains(a) && a->isVisible())
            onBar << a->text();
    qvtest::saveScreenshot(form, QStringLiteral("metadatabrowser-state-menu"));
    f->N12->close();
    f->pmData->close();
    QApplication::processEvents();
    EXPECT_EQ(offered, (QStringList{QStringLiteral("Опубликован"), QStringLiteral("Готов к публикации"),
                                    QStringLiteral("Снят с публикации")}));
    EXPECT_EQ(offered, onBar);

    // Pixels of a colour (an icon's, not the black text's) at the left of the name cells.
    auto colouredAtLeft = [](qv::grid::DBGrid *grid) {
        QTreeView *view = grid->view();
        QApplication::processEvents();
        const QImage shot = view->viewport()->grab().toImage();
        const int column = grid->columnByFieldName(QStringLiteral("InstanceName"))->index();
        int coloured = 0;
        for (int row = 0; row < grid->recordCount(); ++row) {
            const QRect cell = view->visualRect(grid->nodeOfDisplayRow(row).siblingAtColumn(column));
            for (int x = cell.left(); x < cell.left() + 18 && x <= cell.right(); ++x)
                for (int y = cell.top(); y <= cell.bottom(); ++y)
                    if (shot.rect().contains(x, y) && QColor(shot.pixel(x, y)).hsvSaturation() > 80)
                        ++coloured;
        }
        return coloured;
    };
    // No row selected, so that only the icons have colour.
    f->dxDBGrid1->view()->selectionModel()->clearSelection();
    EXPECT_GT(colouredAtLeft(f->dxDBGrid1), 0) << "the common list draws the name icons";
    QTabBar *tabs = f->Pages->tabBar();
    qv::grid::DBGrid *typeGrid = nullptr;
    for (int i = 0; i < tabs->count(); ++i)
        if (tabs->tabText(i) == QStringLiteral("Статья")) {
            QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(i).center());
            QApplication::processEvents();
            typeGrid = f->GetCurrentGrid();
        }
    ASSERT_NE(typeGrid, nullptr);
    ASSERT_NE(typeGrid, f->dxDBGrid1);
    qv::grid::GridColumn *names = typeGrid->columnByFieldName(QStringLiteral("InstanceName"));
    ASSERT_NE(names, nullptr);
    ASSERT_TRUE(names->visible());
    // The first article opened with a double click: its row would get the picture of an instance open in
    // this program, were its name drawn with a picture.
    QTreeView *typeView = typeGrid->view();
    const QRect first = typeView->visualRect(typeGrid->nodeOfDisplayRow(0).siblingAtColumn(names->index()));
    ASSERT_FALSE(first.isEmpty());
    QTest::mouseDClick(typeView->viewport(), Qt::LeftButton, {}, first.center());
    QApplication::processEvents();
    QPointer<TfrmInstanceCard> card = f->EditCard;
    ASSERT_NE(card, nullptr) << "no card opened";
    const int opened =
        typeGrid->cellValue(typeGrid->nodeOfDisplayRow(0), typeGrid->columnByFieldName(QStringLiteral("IdInstance")))
            .toInt();
    ASSERT_TRUE(dm->IsInstanceOpen(opened));
    typeGrid->view()->selectionModel()->clearSelection();
    EXPECT_EQ(colouredAtLeft(typeGrid), 0) << "the type's list draws no name icons";
    qvtest::saveScreenshot(typeView, QStringLiteral("metadatabrowser-type-list-names"));
    if (card) {
        card->Modified = false;
        card->HostWindow()->close();
        QApplication::processEvents();
    }
    closeFromMenu(w);
}
