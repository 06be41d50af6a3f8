// The shared grid and tree-list actions on a grid over a generated space of the reference database:
// captions, enabling, the switches they toggle, navigation, the record position and symbol insertion.

#include "gridspace.h"

#include "platform/core/exception.h"
#include "platform/data/datasets/field.h"
#include "platform/grid/treelist/columncustomizebox.h"
#include "platform/grid/treelist/gridcolumn.h"
#include "platform/grid/dbgrid/gridfilter.h"
#include "platform/grid/dbgrid/grouptree.h"
#include "platform/grid/treelist/treelist.h"
#include "platform/grid/treelist/treelistnode.h"
#include "qel_common/datasetactions/tpostdataset.h"
#include "qel_common/gridactions/navigation/tdxdbcontrolcollapse.h"
#include "qel_common/gridactions/navigation/tdxdbcontrolexpand.h"
#include "qel_common/gridactions/navigation/tdxdbcontrolfirst.h"
#include "qel_common/gridactions/navigation/tdxdbcontrollast.h"
#include "qel_common/gridactions/navigation/tdxdbcontrolmultiselect.h"
#include "qel_common/gridactions/navigation/tdxdbcontrolnext.h"
#include "qel_common/gridactions/navigation/tdxdbcontrolprev.h"
#include "qel_common/gridactions/view/tdxdbcontrolshowpreview.h"
#include "qel_common/gridactions/navigation/tdxdbcontrolstatus.h"
#include "qel_common/gridactions/view/tdxdbgridautofilter.h"
#include "qel_common/gridactions/view/tdxdbgridautoheight.h"
#include "qel_common/gridactions/view/tdxdbgridautosearch.h"
#include "qel_common/gridactions/view/tdxdbgridautowidth.h"
#include "qel_common/gridactions/view/tdxdbgridcustomize.h"
#include "qel_common/gridactions/view/tdxdbgridgroups.h"
#include "qel_common/gridactions/view/tdxdbgridnewitemrow.h"
#include "qel_common/gridactions/view/tdxdbgridshowgrid.h"
#include "qel_common/gridactions/tdxinsertchar.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QTreeView>
#include <QVBoxLayout>

#include <functional>
#include <memory>

using namespace qv::grid;

namespace {

// Fixture whose query is open before each test starts, so the grid holds its rows and the data set
// stands on the first record.
class GridActions : public GridSpace {
protected:
    void SetUp() override
    {
        GridSpace::SetUp();
        // The base SetUp only binds the query. Opening it here loads the rows, and every
        // navigation and status check below assumes the data set is open.
        query.open();
    }

    // An action bound to the grid, updated.
    template <class A> std::unique_ptr<A> bound(QWidget *control = nullptr)
    {
        // The control defaults to the fixture's grid. Update runs right after SetControl so that
        // the enabled and checked states already reflect the grid when the test first reads them.
        auto a = std::make_unique<A>();
        a->SetControl(control ? control : &grid);
        a->Update();
        return a;
    }
};

// A tree list of a class of its own: it may give preview texts without a handler.
class OwnTreeList : public TreeList {
public:
    using TreeList::TreeList;
};

} // namespace

// Each action is built without a control, so these texts are the ones it sets up by itself. The
// status action starts with all three texts empty.
TEST(GridActionTexts, CaptionsAndHints)
{
    struct Case {
        std::function<QAction *()> make;
        const char *caption;
        const char *shortHint;
        const char *statusHint;
    };
    const Case cases[] = {
        {[] { return new TdxDBControlFirst; }, "Первая запись", "Первая запись", "Перейти на первую запись"},
        {[] { return new TdxDBControlNext; }, "Следующая запись", "Следующая запись", "Перейти на следующую запись"},
        {[] { return new TdxDBControlLast; }, "Последняя запись", "Последняя запись", "Перейти на последнюю запись"},
        {[] { return new TdxDBControlPrev; }, "Предыдущая запись", "Предыдущая запись", "Перейти на предыдущую запись"},
        {[] { return new TdxDBControlShowPreview; }, "Показывать описание", "Показывать описание", "Показывать описание"},
        {[] { return new TdxDBGridCustomize; }, "Настроить вид списка...", "Настроить вид списка...", "Настроить вид списка..."},
        {[] { return new TdxDBGridAutoWidth; }, "Подобрать ширину", "Подобрать ширину колонок", "Подобрать ширину колонок на основе их содержимого"},
        {[] { return new TdxDBGridAutoFilter; }, "Режим фильтра", "Режим фильтра", "Включение/Отключение режима автофильтра"},
        {[] { return new TdxDBGridAutoSearch; }, "Режим поиска", "Режим поиска", "Включение/Отключение режима поиска по первым буквам"},
        {[] { return new TdxDBGridAutoHeight; }, "Подбирать высоту строк", "Подбирать высоту строк", "Автоматический подбор высоты строк"},
        {[] { return new TdxDBGridNewItemRow; }, "Строка для новой записи", "Строка для новой записи", "Показывать строку для новой записи"},
        {[] { return new TdxDBGridShowGrid; }, "Показывать сетку", "Показывать сетку", "Показывать сетку"},
        {[] { return new TdxDBGridGroups; }, "Панель группировки", "Панель группировки", "Показать/скрыть панель группировки"},
        {[] { return new TdxDBControlMultiselect; }, "Множественный выбор записей", "Режим множественного выбора записей", "Режим множественного выбора записей"},
        {[] { return new TdxDBControlExpand; }, "Развернуть все", "Развернуть все", "Развернуть все"},
        {[] { return new TdxDBControlCollapse; }, "Свернуть все", "Свернуть все", "Свернуть все"},
        {[] { return new TdxDBControlStatus; }, "", "", ""},
    };
    for (const Case &c : cases) {
        std::unique_ptr<QAction> a(c.make());
        SCOPED_TRACE(c.caption);
        EXPECT_EQ(a->text(), QString::fromUtf8(c.caption));
        // An empty tool tip is turned into a null string, so only its text is compared.
        EXPECT_EQ(a->toolTip().isEmpty() ? QString() : a->toolTip(), QString::fromUtf8(c.shortHint));
        EXPECT_EQ(a->statusTip(), QString::fromUtf8(c.statusHint));
    }
}

// With the first of 200 records current, First and Prev are disabled. Next moves to record 2, Last
// to record 200 (which disables Last and Next), and First back to 1.
TEST_F(GridActions, NavigationFollowsTreeOrder)
{
    auto first = bound<TdxDBControlFirst>();
    auto next = bound<TdxDBControlNext>();
    auto prev = bound<TdxDBControlPrev>();
    auto last = bound<TdxDBControlLast>();
    EXPECT_FALSE(first->isEnabled());
    EXPECT_TRUE(next->isEnabled());
    EXPECT_FALSE(prev->isEnabled());
    EXPECT_TRUE(last->isEnabled());
    next->trigger();
    EXPECT_EQ(query.recNo(), 2);
    EXPECT_TRUE(first->isEnabled());
    EXPECT_TRUE(prev->isEnabled());
    last->trigger();
    EXPECT_EQ(query.recNo(), 200);
    EXPECT_FALSE(last->isEnabled());
    EXPECT_FALSE(next->isEnabled());
    first->trigger();
    EXPECT_EQ(query.recNo(), 1);

    // Grouped, with group footers: the group rows are nodes, the footers are not; focus enters collapsed
    // groups.
    col("BaseTypeName")->setGroupIndex(0);
    grid.setShowRowFooter(true);
    first->trigger();
    EXPECT_EQ(grid.focusedNode(), grid.topNode(0));
    // Next from a group row goes to its first record and expands the group if it was collapsed.
    next->trigger();
    EXPECT_EQ(grid.focusedNode(), grid.childNode(grid.topNode(0), 0));
    EXPECT_TRUE(grid.isExpanded(grid.topNode(0)));
    // inFirst is the record count of the first group, so child inFirst - 1 is its last record.
    // Next from there passes the group footer and lands on the second group row.
    const int inFirst = grid.groupTree().group(0).count;
    grid.setFocusedNode(grid.childNode(grid.topNode(0), inFirst - 1));
    next->trigger();
    EXPECT_EQ(grid.focusedNode(), grid.topNode(1)); // past the footer
    prev->trigger();
    EXPECT_EQ(grid.focusedNode(), grid.childNode(grid.topNode(0), inFirst - 1));
    // After a full collapse only group rows are visible. Last then stops at topNode(2), because
    // the test expects three groups.
    grid.fullCollapse();
    last->trigger();
    EXPECT_EQ(grid.focusedNode(), grid.topNode(2)); // the last visible node: the collapsed last group
    EXPECT_FALSE(last->isEnabled());
}

// Prev goes to the last child of the previous sibling without descending further; with no previous
// sibling it goes to the parent. For example, B gives A2 (not A2b), and A2a gives A2. A is the
// first node, so Prev is disabled there.
TEST(TreeNavigation, ThePreviousRecordIsTheLastChildOfThePreviousSiblingElseTheParent)
{
    // A (A1, A2 (A2a, A2b)), B
    TreeList list;
    list.createColumn();
    TreeListNode *a = list.add();
    a->setValue(0, QStringLiteral("A"));
    a->addChild()->setValue(0, QStringLiteral("A1"));
    TreeListNode *a2 = a->addChild();
    a2->setValue(0, QStringLiteral("A2"));
    a2->addChild()->setValue(0, QStringLiteral("A2a"));
    a2->addChild()->setValue(0, QStringLiteral("A2b"));
    list.add()->setValue(0, QStringLiteral("B"));
    // nodeNamed walks visible nodes with nextNode, so the tree must be expanded for the children
    // to be found. An unknown name yields an invalid index.
    list.fullExpand();
    auto nodeNamed = [&](const QString &name) {
        for (QModelIndex n = list.topNode(0); n.isValid(); n = list.nextNode(n))
            if (list.cellText(n, list.column(0)) == name)
                return n;
        return QModelIndex();
    };
    TdxDBControlPrev prev;
    prev.SetControl(&list);
    const struct {
        const char *from;
        const char *to;  // empty: the step is disabled
    } cases[] = {
        {"B", "A2"}, {"A2b", "A2a"}, {"A2a", "A2"}, {"A2", "A1"}, {"A1", "A"}, {"A", ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.from);
        list.setFocusedNode(nodeNamed(QString::fromUtf8(c.from)));
        prev.Update();
        // An empty target string means the step is expected to be disabled, and the trigger is
        // skipped.
        EXPECT_EQ(prev.isEnabled(), *c.to != 0);
        if (!prev.isEnabled())
            continue;
        prev.trigger();
        EXPECT_EQ(list.cellText(list.focusedNode(), list.column(0)), QString::fromUtf8(c.to));
    }
}

// Each switch action mirrors one grid setting in its checked state. Triggering it twice must
// return both the setting and the check mark to where they started.
TEST_F(GridActions, SwitchesToggleTwiceBackToWhereTheyWere)
{
    struct Case {
        std::function<QAction *()> make;
        std::function<bool()> state;
        const char *name;
    };
    const Case cases[] = {
        {[] { return new TdxDBGridAutoSearch; }, [this] { return grid.testOption(TreeListOption::AutoSearch); }, "auto search"},
        {[] { return new TdxDBGridAutoHeight; }, [this] { return grid.testOption(TreeListOption::RowAutoHeight); }, "auto height"},
        {[] { return new TdxDBGridShowGrid; }, [this] { return grid.showGrid(); }, "grid lines"},
        {[] { return new TdxDBGridNewItemRow; }, [this] { return grid.showNewItemRow(); }, "new item row"},
        {[] { return new TdxDBGridAutoFilter; }, [this] { return grid.filter()->active(); }, "filter"},
        {[] { return new TdxDBGridGroups; }, [this] { return grid.showGroupPanel(); }, "group panel"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The factories return QAction, and the cast gives access to SetControl.
        std::unique_ptr<TdxDBControlAction> a(static_cast<TdxDBControlAction *>(c.make()));
        a->SetControl(&grid);
        // No Update is called here; the test expects SetControl alone to leave each switch enabled
        // and its check mark in step with the grid.
        ASSERT_TRUE(a->isEnabled());
        const bool before = c.state();
        EXPECT_EQ(a->isChecked(), before);
        a->trigger();
        EXPECT_NE(c.state(), before);
        EXPECT_EQ(a->isChecked(), !before);
        a->trigger();
        EXPECT_EQ(c.state(), before);
        EXPECT_EQ(a->isChecked(), before);
    }
    // Their conditions.
    auto groups = bound<TdxDBGridGroups>();
    auto newRow = bound<TdxDBGridNewItemRow>();
    grid.setOption(TreeListOption::ColumnMoving, false);
    grid.setOption(TreeListOption::Editing, false);
    EXPECT_FALSE(groups->isEnabled());
    EXPECT_FALSE(newRow->isEnabled());
    // On a plain tree list, which is not a data grid, the grid-lines switch is disabled while auto
    // search stays available.
    TreeList plain;
    auto showGrid = bound<TdxDBGridShowGrid>(&plain);
    EXPECT_FALSE(showGrid->isEnabled());
    auto search = bound<TdxDBGridAutoSearch>(&plain);
    EXPECT_TRUE(search->isEnabled());
    // The grid actions take data grids only.
    TdxDBGridGroups onTree;
    // Binding a grid-only action to a tree list must throw qv::Exception. If SetControl returns
    // normally, the test is marked failed.
    try {
        onTree.SetControl(&plain);
        ADD_FAILURE() << "no exception";
    } catch (const qv::Exception &e) {
        EXPECT_EQ(e.message(), QStringLiteral("Для этого свойства необходимо указать компонент TdxDBGrid"));
    }
}

// This runs in grid mode (LoadAllRecords off). Turning multiselect on also sets extended
// selection, the indicator and partial loading. Turning it off clears selection and the indicator,
// but partial loading is left on.
TEST_F(GridActions, MultiselectSwitchesTheIndicatorAndInGridModePartialLoading)
{
    auto multi = bound<TdxDBControlMultiselect>();
    grid.setOption(TreeListOption::LoadAllRecords, false);
    multi->trigger();
    EXPECT_TRUE(grid.testOption(TreeListOption::MultiSelect));
    EXPECT_TRUE(grid.testOption(TreeListOption::ExtMultiSelect));
    EXPECT_TRUE(grid.testOption(TreeListOption::Indicator));
    EXPECT_TRUE(grid.testOption(TreeListOption::PartialLoad));
    EXPECT_TRUE(multi->isChecked());
    multi->trigger();
    EXPECT_FALSE(grid.testOption(TreeListOption::MultiSelect));
    EXPECT_FALSE(grid.testOption(TreeListOption::Indicator));
    EXPECT_TRUE(grid.testOption(TreeListOption::PartialLoad)); // stays on
    EXPECT_FALSE(multi->isChecked());
    // Only while the data set browses.
    query.edit();
    multi->Update();
    EXPECT_FALSE(multi->isEnabled());
    query.cancel();
    multi->Update();
    EXPECT_TRUE(multi->isEnabled());
}

// The preview switch needs the preview field to name an existing field of the data set. Lead is
// one of the query's columns, while NoSuchField is not.
TEST_F(GridActions, PreviewNeedsItsFieldOrAHandler)
{
    auto preview = bound<TdxDBControlShowPreview>();
    EXPECT_FALSE(preview->isEnabled());
    grid.setPreviewFieldName(QStringLiteral("NoSuchField"));
    preview->Update();
    EXPECT_FALSE(preview->isEnabled());
    grid.setPreviewFieldName(QStringLiteral("Lead"));
    preview->Update();
    EXPECT_TRUE(preview->isEnabled());
    preview->trigger();
    EXPECT_TRUE(grid.testOption(TreeListOption::Preview));
    EXPECT_TRUE(preview->isChecked());

    // A plain tree list enables preview only once an OnGetPreviewText handler is set. A subclass
    // is enabled without one.
    TreeList plain;
    auto plainPreview = bound<TdxDBControlShowPreview>(&plain);
    EXPECT_FALSE(plainPreview->isEnabled());
    plain.OnGetPreviewText = [](TreeList *, TreeListNode *, QString &) {};
    plainPreview->Update();
    EXPECT_TRUE(plainPreview->isEnabled());
    OwnTreeList own;
    auto ownPreview = bound<TdxDBControlShowPreview>(&own);
    EXPECT_TRUE(ownPreview->isEnabled());
}

// The status text is "record N of M". moveBy(9) from record 1 gives record 10.
TEST_F(GridActions, StatusShowsTheRecordPosition)
{
    auto status = bound<TdxDBControlStatus>();
    EXPECT_EQ(status->text(), QStringLiteral("Запись 1 из 200"));
    EXPECT_TRUE(status->isEnabled());
    query.moveBy(9);
    status->Update();
    EXPECT_EQ(status->text(), QStringLiteral("Запись 10 из 200"));
    // Grouped: group rows do not count; a record inside a group shows its place in the group too.
    col("BaseTypeName")->setGroupIndex(0);
    const QModelIndex third = grid.topNode(2); // the ten persons
    // first is the number of records before the third group. Child index 2 is therefore overall
    // record before + 3 and third of ten in its group. For example, with first = 20 the text reads
    // record 23 of 200 and 3 of 10.
    const int before = grid.groupTree().group(2).first;
    grid.setFocusedNode(grid.childNode(third, 2));
    status->Update();
    EXPECT_EQ(status->text(), QStringLiteral("Запись %1 из 200 (3 из 10)").arg(before + 3));
    // A focused group row shows its group's first record, before + 1, without the place-in-group
    // part.
    grid.setFocusedNode(third);
    status->Update();
    EXPECT_EQ(status->text(), QStringLiteral("Запись %1 из 200").arg(before + 1));
    // In grid mode the data set's record number and count.
    grid.setOption(TreeListOption::LoadAllRecords, false);
    query.first();
    query.moveBy(4);
    status->Update();
    EXPECT_EQ(status->text(), QStringLiteral("Запись %1 из 200").arg(query.recNo()));
    // A closed data set gives an empty status text and a disabled action.
    query.close();
    status->Update();
    EXPECT_TRUE(status->text().isEmpty());
    EXPECT_FALSE(status->isEnabled());
    // An open list without rows has no record to show ("Запись -1 из 0" before), in both modes.
    query.setSqlText(QStringLiteral("SELECT * FROM (") + InstancesSql + QStringLiteral(") e WHERE 1 = 0"));
    query.open();
    for (const bool all : {false, true}) {
        grid.setOption(TreeListOption::LoadAllRecords, all);
        status->Update();
        EXPECT_EQ(status->text(), QString()) << all;
        EXPECT_FALSE(status->isEnabled()) << all;
    }
}

TEST_F(GridActions, CommandsAndTargetEvents)
{
    col("BaseTypeName")->setGroupIndex(0);
    auto expand = bound<TdxDBControlExpand>();
    auto collapse = bound<TdxDBControlCollapse>();
    // The checks use the third group row, which exists once the grid is grouped by base type.
    expand->trigger();
    EXPECT_TRUE(grid.isExpanded(grid.topNode(2)));
    collapse->trigger();
    EXPECT_FALSE(grid.isExpanded(grid.topNode(2)));

    auto width = bound<TdxDBGridAutoWidth>();
    // The column is narrowed first, so auto width has to widen it from its content beyond 60.
    col("InstanceName")->setWidth(20);
    width->trigger();
    EXPECT_GT(col("InstanceName")->width(), 60);

    auto customize = bound<TdxDBGridCustomize>();
    EXPECT_TRUE(customize->isEnabled());
    customize->trigger();
    ASSERT_NE(grid.customizeBox(), nullptr);
    EXPECT_TRUE(grid.customizeBox()->isVisible());
    // Customizing is disabled once the header is hidden.
    grid.setShowHeader(false);
    customize->Update();
    EXPECT_FALSE(customize->isEnabled());

    // Handlers: one takes over the work, one refuses the target.
    auto next = bound<TdxDBControlNext>();
    int taken = 0;
    // Setting done in OnExecuteTarget replaces the action's own step, so the handler counts one
    // call and the focus does not move.
    next->OnExecuteTarget = [&](QObject *, QObject *target, bool &done) {
        EXPECT_EQ(target, &grid);
        ++taken;
        done = true;
    };
    const QModelIndex before = grid.focusedNode();
    next->trigger();
    EXPECT_EQ(taken, 1);
    EXPECT_EQ(grid.focusedNode(), before);
    // Clearing done in OnHandlesTarget makes the action refuse the grid, so Update disables it.
    next->OnHandlesTarget = [](QObject *, QObject *, bool &done) { done = false; };
    next->Update();
    EXPECT_FALSE(next->isEnabled());
}

// The action is given no control. It takes the focused widget as its target, so it is disabled
// while the line edit has focus and enabled once the grid view has it.
TEST_F(GridActions, TheFocusedGridIsTheTarget)
{
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    auto *edit = new QLineEdit(&window);
    layout->addWidget(edit);
    grid.setParent(&window);
    layout->addWidget(&grid);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    TdxDBGridAutoSearch search;
    edit->setFocus();
    QApplication::processEvents();
    search.Update();
    EXPECT_FALSE(search.isEnabled());
    grid.view()->setFocus();
    QApplication::processEvents();
    search.Update();
    EXPECT_TRUE(search.isEnabled());
    search.trigger();
    EXPECT_TRUE(grid.testOption(TreeListOption::AutoSearch));
    // The grid is a fixture member. Detaching it keeps the window's destructor, which deletes
    // child widgets, from deleting it as well.
    grid.setParent(nullptr);
}

// The character code and the character string exclude each other: setting one clears the other.
// The action inserts its text in place of the focused edit's selection.
TEST(InsertChar, TypesItsCharacterOrTextIntoTheFocusedEdit)
{
    QLineEdit edit;
    edit.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&edit));
    edit.setFocus();
    QApplication::processEvents();
    TdxInsertChar action;
    action.setCharCode(0xB9); // "№" in code page 1251
    EXPECT_TRUE(action.CharString().isEmpty());
    EXPECT_EQ(action.Text(), QStringLiteral("№"));
    action.setCharString(QStringLiteral("&amp;"));
    EXPECT_EQ(action.CharCode(), 0);
    edit.setText(QStringLiteral("a-b"));
    // This selects the dash, so the trigger replaces it with the string, giving "a&amp;b" with the
    // cursor before b.
    edit.setSelection(1, 1);
    action.Update();
    ASSERT_TRUE(action.isEnabled());
    action.trigger();
    EXPECT_EQ(edit.text(), QStringLiteral("a&amp;b"));
    // Switching back to the code inserts its character at the cursor, which sits after the text
    // inserted before.
    action.setCharCode(0xB9);
    action.trigger();
    EXPECT_EQ(edit.text(), QStringLiteral("a&amp;№b"));
    // A read-only edit cannot take text, so the action turns off.
    edit.setReadOnly(true);
    action.Update();
    EXPECT_FALSE(action.isEnabled());
}

// A data set action with no control finds the data source through the focused grid. In browse
// state there is nothing to post, and entering edit state enables it.
TEST_F(GridActions, TheDatasetActionsWorkOnTheFocusedGrid)
{
    grid.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid));
    grid.view()->setFocus();
    QApplication::processEvents();
    TPostDataSet post;
    post.Update();
    EXPECT_EQ(post.Target(), &source);
    EXPECT_FALSE(post.isEnabled());
    query.edit();
    EXPECT_TRUE(post.isEnabled());
    // Cancelling leaves the data set browsing again before the fixture is torn down.
    query.cancel();
}
