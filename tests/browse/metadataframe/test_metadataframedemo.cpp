// The instance list frame and the folder tree on the demo information space, logged in as the
// database's administrator through the main window: folder filtering of the rubrics, an id list in its
// stored order, per-type pages, the create and schedule menus, the server's refusals, and the tree's
// lazy loading. Screenshots go to the build folder.

#include "browse/tfrmmetadata.h"
#include "browse/tinstancelistops.h"
#include "browse/tzrinstancetree.h"
#include "platform/data/connection/connection.h"
#include "platform/data/datasets/field.h"
#include "platform/grid/dbgrid/dbgrid.h"
#include "platform/grid/treelist/gridcolumn.h"
#include "platform/grid/treelist/treelistnode.h"
#include "qel_common/data/tqeladoquery.h"
#include "qel_common/ui/messageboxes.h"
#include "shell/datamodule/tdm.h"
#include "shell/ui/timagelist.h"
#include "shell/main/tmainform.h"

#include "demologin.h"
#include "shelldbtest.h"
#include "qvtest.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QMenu>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTreeView>
#include <gtest/gtest.h>

#include <memory>

namespace {

// Drives the real TfrmMetaData frame and TZRInstanceTree against the demo database through one
// main window, logged in once per suite. The tests check rows, grid contents, menus and the SQL
// traffic these produce. The MetaFrameDemo fixture shares one TMainForm and Tdm across tests and
// sends every message box to a handler that records the text and replies with answer. frameOf sets
// the place before SetActive opens the list. StatementCounter counts the statements sent while it
// lives, which proves that a page or branch is not read again. Some tests write rows and grant
// rights on the shared database.
QString shotPath(const QString &name)
{
    const QString dir = QCoreApplication::applicationDirPath() + QStringLiteral("/screenshots");
    QDir().mkpath(dir);
    return dir + u'/' + name;
}

class MetaFrameDemo : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        form = new TMainForm;
        // Tdm is built on the form's connection, so the form must exist first.
        data = new Tdm(*form->MainConn);
        form->resize(1280, 800);
        form->show();
        // Shown before logging in, so the login runs against a visible main window.
        LogInToDemo(*form);
    }
    static void TearDownTestSuite()
    {
        // Deleted in reverse order of creation, as data refers to the form's connection.
        delete data;
        delete form;
    }
    void SetUp() override
    {
        // Each test relies on the connection left by the suite's login.
        ASSERT_TRUE(form->MainConn->connected());
        // Every question is recorded and answered with answer, which is mrNo unless a test sets
        // it, so removals are declined by default.
        SetMessageBoxHandler([this](MessageBoxKind, const QString &text, const QString &) {
            questions << text;
            return answer;
        });
    }
    // Dropped because the handler captures this, which dies with the test.
    void TearDown() override { SetMessageBoxHandler({}); }

    std::unique_ptr<TfrmMetaData> frameOf(int type, int folderType, int parent, bool duplicates = false)
    {
        auto f = std::make_unique<TfrmMetaData>();
        f->resize(900, 420);
        // A layout path per type keeps the stored layouts of the test frames apart.
        f->Init(type, folderType, QStringLiteral("Software\\Quorvane\\2.0\\Application\\Layout\\test_%1").arg(type),
                QString());
        // The place is set after Init and before the test calls SetActive, which opens the list
        // with it.
        f->CurrentParent().IdInstance = parent;
        f->CurrentParent().IdBaseType = folderType;
        f->CurrentParent().Caption = QStringLiteral("Рубрика");
        f->SetShowDuplicates(duplicates);
        return f;
    }
    static QList<int> ids(qv::data::DataSet *ds)
    {
        QList<int> r;
        for (ds->first(); !ds->eof(); ds->next())
            r << ds->fieldByName(u"IdInstance")->asInteger();
        std::sort(r.begin(), r.end());
        return r;
    }
    static QList<int> gridIds(qv::grid::DBGrid *grid)
    {
        QList<int> r;
        qv::grid::GridColumn *c = grid->columnByFieldName(QStringLiteral("IdInstance"));
        for (int i = 0; i < grid->recordCount(); ++i)
            r << grid->cellValue(grid->nodeOfDisplayRow(i), c).toInt();
        return r;
    }
    qv::data::Connection &conn() { return *form->MainConn; }

    static TMainForm *form;
    static Tdm *data;
    QStringList questions;
    // Reset to mrNo for each test, since gtest builds a new fixture per test.
    int answer = mrNo;
};

TMainForm *MetaFrameDemo::form = nullptr;
Tdm *MetaFrameDemo::data = nullptr;

} // namespace

TEST_F(MetaFrameDemo, RootFolderAndDuplicatesFilterTheRubrics)
{
    struct Case {
        const char *what;
        int parent;
        bool duplicates;
        QList<int> expect;
    };
    // Космос (3) is filed in Наука (2); Наука holds article 8 too.
    const Case cases[] = {
        {"root: rubrics filed nowhere", 0, false, {1, 2}},
        {"root with duplicates", 0, true, {1, 2, 3}},
        {"folder Наука", 2, false, {3, 8}},
        {"no folder", -1, false, {1, 2, 3}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Rubrics are type 1 and are filed in folders of type 1. SetActive opens spRight for the
        // given place.
        auto f = frameOf(1, 1, c.parent, c.duplicates);
        f->SetActive(true);
        EXPECT_EQ(ids(f->spRight), c.expect);
    }
}

TEST_F(MetaFrameDemo, AnIdListKeepsItsStoredOrder)
{
    auto f = frameOf(3, 0, -1);
    // The ids are given out of numeric order. With sorting off, the grid shows them in ord order.
    f->InstanceIds() = QStringList{QStringLiteral("9"), QStringLiteral("7"), QStringLiteral("8")};
    f->SetAllowSorting(false);
    f->SetActive(true);
    f->show();
    QApplication::processEvents();
    // The id list query binds no parameters.
    EXPECT_FALSE(f->spRight->paramCheck());
    EXPECT_EQ(gridIds(f->dxDBGrid1), (QList<int>{9, 7, 8}));
    // Other columns refuse sorting while sorting is off; "ord" takes it.
    bool allow = true;
    // The handler clears or sets allow. It starts true, so false proves a refusal.
    f->dxDBGrid1->OnColumnSorting(f->dxDBGrid1, f->dxDBGrid1->columnByFieldName(QStringLiteral("InstanceName")), allow);
    EXPECT_FALSE(allow);
    f->dxDBGrid1->OnColumnSorting(f->dxDBGrid1, f->dxDBGrid1->columnByFieldName(QStringLiteral("ord")), allow);
    EXPECT_TRUE(allow);
    // A hostile entry opens nothing.
    f->InstanceIds() << QStringLiteral("1) OR (1=1");
    // The entry that is not a whole number makes the reload throw before any list is opened.
    EXPECT_ANY_THROW(f->ReloadInstances());
}

TEST_F(MetaFrameDemo, TypePagesAreBuiltOnceAndNotReopenedUnchanged)
{
    auto f = frameOf(0, 0, -1);
    // Every type: the common page plus one page per type with a list layout and query.
    f->InstanceIds() = QStringList{QStringLiteral("2"), QStringLiteral("4"), QStringLiteral("5"), QStringLiteral("7")};
    f->SetActive(true);
    f->show();
    QApplication::processEvents();
    ASSERT_GE(f->Pages->count(), 2);
    EXPECT_TRUE(f->Pages->tabBar()->isVisible());
    int authors = -1;
    for (int i = 0; i < f->Pages->count(); ++i)
        if (TPageData *p = f->PageData(i); p && p->IdBaseType == 2)
            authors = i;
    ASSERT_GE(authors, 0);
    // A page's query is created only when the page is first shown.
    EXPECT_EQ(f->PageData(authors)->Query, nullptr);
    // Each page is named after its type as the list's rows name it.
    for (int i = 0; i < f->Pages->count(); ++i) {
        if (TPageData *p = f->PageData(i)) {
            // Moves spRight to a row of that type to read its BaseTypeName.
            ASSERT_TRUE(f->spRight->locate(QStringLiteral("IdBaseType"), p->IdBaseType));
            EXPECT_EQ(f->Pages->tabText(i), f->spRight->fieldByName(u"BaseTypeName")->asString());
        }
    }
    // Rebuilding the pages reads the rows without moving the list's current row.
    f->spRight->last();
    const int current = f->spRight->recNo();
    f->RebuildTypePages();
    EXPECT_EQ(f->spRight->recNo(), current);
    // Showing the page builds its query and grid, the grid named "Grid" plus the type id.
    f->Pages->setCurrentIndex(authors);
    TPageData *page = f->PageData(authors);
    ASSERT_NE(page->Query, nullptr);
    ASSERT_NE(page->Grid, nullptr);
    EXPECT_EQ(page->Grid->objectName(), "Grid2");
    // Of the id list, only 4 and 5 are authors.
    EXPECT_EQ(ids(page->Query), (QList<int>{4, 5}));
    // The list layout's fields and columns, the photo as a picture column.
    ASSERT_NE(page->Query->findField(u"Photo"), nullptr);
    EXPECT_EQ(page->Query->findField(u"Photo")->dataType(), qv::data::FieldType::Graphic);
    ASSERT_NE(page->Grid->columnByName(QStringLiteral("Grid2Photo")), nullptr);
    EXPECT_EQ(page->Grid->columnByName(QStringLiteral("Grid2InstanceName"))->caption(), "ФИО");
    // ViewSet: the stored width.
    EXPECT_EQ(page->Grid->columnByName(QStringLiteral("Grid2InstanceName"))->width(), 220);
    QApplication::processEvents();
    page->Grid->grab().save(shotPath(QStringLiteral("metadataframe-authors.png")));
    f->grab().save(shotPath(QStringLiteral("metadataframe-authors-frame.png")));

    f->Pages->setCurrentIndex(0);
    {
        shelltest::StatementCounter counter(conn());
        // Returning to an unchanged page must reuse its open query.
        f->Pages->setCurrentIndex(authors);
        f->PagesChange();
        EXPECT_EQ(counter.count(), 0) << counter.statements.join(u'\n').toStdString();
    }
    // A changed list reopens it.
    f->InstanceIds().removeAll(QStringLiteral("4"));
    {
        shelltest::StatementCounter counter(conn());
        // After 4 is removed from the list, the page's query is reopened.
        f->PagesChange();
        EXPECT_GE(counter.count(), 1);
    }
    EXPECT_EQ(ids(page->Query), (QList<int>{5}));

    // Tabs: the common page is hidden while per-type pages exist and comes back at index 0.
    const int pages = f->Pages->count();
    f->SetDisableCommonPage(true);
    EXPECT_EQ(f->Pages->indexOf(f->dxTabSheet1), -1);
    EXPECT_EQ(f->Pages->count(), pages - 1);
    f->SetDisableCommonPage(false);
    EXPECT_EQ(f->Pages->indexOf(f->dxTabSheet1), 0);
    // Closing the common page only takes it out; closing every per-type page brings it back alone.
    EXPECT_FALSE(f->PagesCanClose(0));
    EXPECT_EQ(f->Pages->indexOf(f->dxTabSheet1), -1);
    // Closes per-type pages until page 0 is the common one. The guard stops at 10 if a close
    // removes nothing.
    for (int guard = 0; guard < 10 && f->PageData(0); ++guard)
        f->PagesCanClose(0);
    EXPECT_EQ(f->Pages->count(), 1);
    EXPECT_EQ(f->Pages->indexOf(f->dxTabSheet1), 0);
    // With a single page left, the tab bar is hidden.
    EXPECT_FALSE(f->Pages->tabBar()->isVisible());
}

TEST_F(MetaFrameDemo, CreateMenuOffersTheTypeAndCreationThroughTheParent)
{
    auto f = frameOf(3, 0, -1);
    f->SetActive(true);
    TCreateMenuItems items = f->GetCreateMenuItems();
    QStringList captions;
    for (const TCreateMenuItem &i : items)
        captions << i.Caption;
    // «Подборка статей» links articles (demo of the card's instance-list control): a new article may go into one.
    EXPECT_EQ(captions, (QStringList{QStringLiteral("Статья"), QStringLiteral("Автор"), QStringLiteral("Подборка статей")}));
    ASSERT_EQ(items.size(), 3);
    EXPECT_TRUE(items[1].Item.ExploreDirection);
    EXPECT_EQ(items[1].Item.IdBaseType, 2);
    EXPECT_FALSE(items[2].Item.ExploreDirection);
    // The paste's side of the frame sees the same items.
    EXPECT_EQ(f->GetCreateObjectItems().size(), 3);
    ASSERT_TRUE(f->spRight->locate(QStringLiteral("IdInstance"), 7));
    int type = 0, parent = 0;
    // An author created through the parent from current row 7 gives an article held by 7, as the
    // logic test predicts.
    f->GetNewObjectPlace(items[1].Item, type, parent);
    EXPECT_EQ(type, 3);
    EXPECT_EQ(parent, 7);

    // In the folder Наука: rubrics and articles filed in rubrics.
    auto inFolder = frameOf(1, 1, 2);
    inFolder->SetActive(true);
    captions.clear();
    for (const TCreateMenuItem &i : inFolder->GetCreateMenuItems())
        captions << i.Caption;
    EXPECT_EQ(captions, (QStringList{QStringLiteral("Рубрика"), QStringLiteral("Статья")}));
    inFolder->SetReadOnly(true);
    // Read-only leaves nothing to create, even though the folder offers two types.
    EXPECT_TRUE(inFolder->GetCreateObjectItems().isEmpty());

    // The menu with the host's pick item.
    f->OnInstanceAdded = [](TfrmMetaData *, int) {};
    f->show();
    f->FillCreateMenu(f->pmNew);
    QStringList texts;
    for (QAction *a : f->pmNew->actions())
        texts << (a->isSeparator() ? QStringLiteral("-") : a->text());
    EXPECT_EQ(texts, (QStringList{QStringLiteral("Статья"), QStringLiteral("Автор"), QStringLiteral("Подборка статей"),
                                  QStringLiteral("-"), QStringLiteral("Выбрать экземпляр(ы)...")}));
}

TEST_F(MetaFrameDemo, ScheduleItemsAddAndRemoveRows)
{
    auto f = frameOf(3, 0, -1);
    f->SetActive(true);
    f->show();
    ASSERT_TRUE(f->spRight->locate(QStringLiteral("IdInstance"), 7));
    // The stub opens the status query and picks status 0 instead of showing a dialog.
    f->ChooseStatus = [](qv::data::DataSet *q, const QString &) {
        q->open();
        return q->locate(QStringLiteral("InstanceStatus"), 0);
    };
    // The menu is rebuilt on each call, so the item's check mark reflects the database after each
    // trigger.
    auto findItem = [&]() -> QAction * {
        f->FillScheduleMenu(f->pmSched);
        for (QAction *queue : f->pmSched->actions())
            if (queue->menu())
                for (QAction *item : queue->menu()->actions())
                    if (item->text().contains(QStringLiteral("Вечерний выпуск")))
                        return item;
        return nullptr;
    };
    const QString countSql = QStringLiteral("select count(*) from vw_CFG_ScheduleInstances where IdInstance = 7 and IdSchedule = 2");
    QAction *item = findItem();
    ASSERT_NE(item, nullptr);
    EXPECT_FALSE(item->isChecked());
    // An unchecked item adds the row without asking.
    item->trigger();
    EXPECT_EQ(shelltest::sqlValue(conn(), countSql).toInt(), 1);

    item = findItem();
    ASSERT_NE(item, nullptr);
    EXPECT_TRUE(item->isChecked());
    // A checked item asks before removing, and mrYes confirms the removal.
    answer = mrYes;
    item->trigger();
    EXPECT_EQ(shelltest::sqlValue(conn(), countSql).toInt(), 0);
    ASSERT_EQ(questions.size(), 1);
    EXPECT_TRUE(questions[0].startsWith(QStringLiteral("Удалить объект \""))) << questions[0].toStdString();
    EXPECT_TRUE(questions[0].contains(QStringLiteral("\" [7] из списка отложенной публикации "))) << questions[0].toStdString();
    // Exactly two quotes shows the caption itself adds none.
    EXPECT_EQ(questions[0].count(u'"'), 2);

    // Open menu screenshot.
    f->pmSched->popup(f->mapToGlobal(QPoint(40, 40)));
    QApplication::processEvents();
    f->pmSched->grab().save(shotPath(QStringLiteral("metadataframe-schedule.png")));
    if (QAction *queue = f->pmSched->actions().value(0); queue && queue->menu()) {
        queue->menu()->popup(f->mapToGlobal(QPoint(160, 40)));
        QApplication::processEvents();
        queue->menu()->grab().save(shotPath(QStringLiteral("metadataframe-schedule-queue.png")));
        queue->menu()->hide();
    }
    f->pmSched->hide();
    f->FillCreateMenu(f->pmNew);
    f->pmNew->popup(f->mapToGlobal(QPoint(40, 40)));
    QApplication::processEvents();
    f->pmNew->grab().save(shotPath(QStringLiteral("metadataframe-create.png")));
    f->pmNew->hide();
}

TEST_F(MetaFrameDemo, TheServerRefusesScheduleChangesAndForeignUnlocksWithoutTheRight)
{
    // A login with no extra rights, used through a second connection.
    shelltest::TestLogin login(conn(), QStringLiteral("qv_mf_nor"));
    qv::data::Connection as;
    shelltest::connect(as, login.name(), shelltest::TestLogin::password());
    EXPECT_ANY_THROW(shelltest::sqlValue(as, QStringLiteral("select st_CFG_ScheduleInstances(7, 1, 0, 0)")));
    // The refused call must leave nothing behind.
    EXPECT_EQ(shelltest::sqlValue(conn(), QStringLiteral("select count(*) from CFG_ScheduleInstances where IdInstance = 7")).toInt(), 0);

    // Another login's lock.
    shelltest::sqlValue(conn(), QStringLiteral("insert into APP_CheckOuts (ItemType, DBID, UserName, CheckedOut) "
                                               "values ('I', 9, 'qv_someone_else', now())"));
    EXPECT_ANY_THROW(shelltest::sqlValue(as, QStringLiteral("select sp_APP_UnDoCheckOut(9)")));
    EXPECT_EQ(shelltest::sqlValue(conn(), QStringLiteral("select count(*) from APP_CheckOuts where DBID = 9")).toInt(), 1);
    // The same call succeeds once the right is granted.
    login.grant(QStringLiteral("sp_APP_UnDoCheckOut"));
    shelltest::sqlValue(as, QStringLiteral("select sp_APP_UnDoCheckOut(9)"));
    EXPECT_EQ(shelltest::sqlValue(conn(), QStringLiteral("select count(*) from APP_CheckOuts where DBID = 9")).toInt(), 0);
}

TEST_F(MetaFrameDemo, TreeLoadsLazilyAndCapsRecursiveExpansion)
{
    TZRInstanceTree tree;
    tree.SetConnection(&conn());
    tree.setImages(ProgramImages().Icons());
    tree.DefImageIndex = 44;
    tree.DefSelectedIndex = 45;
    tree.RootIndex = 100000; // outside the list: the default images
    tree.RootCaption = QStringLiteral("Рубрика");
    tree.idBaseType = 1;
    tree.AdditionalDataFilter = QStringLiteral("IdBaseType = 1");
    // Rebuild gives one root node whose children are the top rubrics.
    tree.Rebuild();
    ASSERT_EQ(tree.count(), 1);
    qv::grid::TreeListNode *root = tree.item(0);
    EXPECT_EQ(root->imageIndex(), 44);
    EXPECT_EQ(root->selectedIndex(), 45);
    EXPECT_FALSE(tree.GetShowDuplicates());
    ASSERT_EQ(root->count(), 2);
    EXPECT_EQ(root->text(0), "Рубрика");
    qv::grid::TreeListNode *science = root->item(0)->text(0) == QStringLiteral("Наука") ? root->item(0) : root->item(1);
    EXPECT_EQ(TZRInstanceTree::EntryOf(science).IdInstance, 2);
    ASSERT_EQ(science->count(), 1);
    // An unloaded branch holds one placeholder child named "virtual".
    EXPECT_TRUE(science->item(0)->isPlaceholder());
    EXPECT_EQ(science->item(0)->text(0), "virtual");
    EXPECT_FALSE(tree.SelectInstance(3)); // below a branch not loaded yet
    {
        shelltest::StatementCounter counter(conn());
        // The first expansion loads the branch with a single statement.
        tree.expandNode(science, false);
        EXPECT_EQ(counter.count(), 1);
    }
    ASSERT_EQ(science->count(), 1); // the filter keeps the article out
    EXPECT_EQ(science->item(0)->text(0), "Космос");
    EXPECT_TRUE(tree.SelectInstance(3));
    tree.setExpanded(tree.indexOf(science), false);
    {
        shelltest::StatementCounter counter(conn());
        // Expanding again after a collapse sends nothing; the children are kept.
        tree.expandNode(science, false);
        EXPECT_EQ(counter.count(), 0);
    }
    // Left collapses the focused node, Right expands it again.
    tree.setFocusedTreeNode(science);
    // The tree acts on key release, so the test sends releases rather than presses.
    QTest::keyRelease(&tree, Qt::Key_Left);
    EXPECT_FALSE(science->expanded());
    QTest::keyRelease(&tree, Qt::Key_Right);
    EXPECT_TRUE(science->expanded());
    tree.resize(300, 200);
    tree.show();
    QApplication::processEvents();
    tree.grab().save(shotPath(QStringLiteral("instancetree.png")));

    // A chain of 14 nested rubrics under Новости: a recursive expand loads at most ten of them.
    int parent = 1;
    // Each new rubric is filed under the previous one, starting at Новости (1).
    for (int i = 0; i < 14; ++i) {
        const int id = shelltest::sqlValue(conn(), QStringLiteral("insert into MD_Instances (IdBaseType, InstanceName, GeneratorStatus) "
                                                                  "values (1, :n, 0) returning IdInstance"),
                                           {QStringLiteral("Глубина %1").arg(i)})
                           .toInt();
        shelltest::sqlValue(conn(), QStringLiteral("insert into MD_DerivedAttrInstances (IdDerivedAttrib, IdInstance, IdDerivedInstance, IdBaseType, IdBaseTypeDerived) "
                                                   "values (1, :i, :p, 1, 1)"),
                            {id, parent});
        parent = id;
    }
    tree.Rebuild();
    root = tree.item(0);
    qv::grid::TreeListNode *news = root->item(0)->text(0) == QStringLiteral("Новости") ? root->item(0) : root->item(1);
    {
        shelltest::StatementCounter counter(conn());
        // A recursive expand stops after about ten levels, so at most 11 statements are sent.
        tree.expandNode(news, true);
        EXPECT_LE(counter.count(), 11);
    }
    int depth = 0;
    // Counts levels that hold real entries and stops at a placeholder.
    for (qv::grid::TreeListNode *n = news; n && n->count() > 0 && TZRInstanceTree::HasEntry(n->item(0)); n = n->item(0))
        ++depth;
    EXPECT_GE(depth, 10);
    EXPECT_LE(depth, 11);
    // Removes the rubrics added above, so they do not leak into the other tests.
    shelltest::sqlValue(conn(), QStringLiteral("delete from MD_Instances where InstanceName like 'Глубина %'"));
}
