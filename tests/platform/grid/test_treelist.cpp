/*
 * Exercises two tree-list controls through their item models. One is data-bound and builds its
 * nodes from a dataset's key and parent fields. The other is unbound: its nodes are created in
 * code and filled lazily by an expanding handler. The bound tests run a SQL query over a generated
 * space and compare node counts, order, focus, images and footer sums with the same SQL evaluated
 * directly through scalar and rows. The unbound tests cover one-time child loading, model
 * consistency under changes, check boxes, selected images, preview text, sorting, footers and
 * editing. The bound fixture, and one unbound test, attach a fatal QAbstractItemModelTester, so
 * any model inconsistency aborts the test.
 */
#include "gridfixture.h"

#include "platform/core/variant.h"
#include "platform/data/datasets/dataset.h"
#include "platform/data/datasets/field.h"
#include "platform/grid/dbgrid/dbtreelist.h"
#include "platform/grid/dbgrid/dbtreelistmodel.h"
#include "platform/grid/treelist/gridcolumn.h"
#include "platform/grid/treelist/treelist.h"
#include "platform/grid/treelist/treelistnode.h"

#include <QAbstractItemModelTester>
#include <QTest>
#include <QTreeView>

#include <map>

using namespace qv::data;
using namespace qv::grid;

namespace {

// Builds a single-colour 16×16 icon, so a test can later tell which image a cell shows by sampling
// a pixel.
QIcon filled(Qt::GlobalColor color)
{
    QPixmap p(16, 16);
    p.fill(color);
    return QIcon(p);
}

QColor iconColor(const QVariant &v)
{
    // Renders the decoration at 16 px and samples pixel (4, 4). Icons from filled are one colour
    // throughout, so that pixel identifies which image-list entry the cell uses.
    return v.value<QIcon>().pixmap(16).toImage().pixelColor(4, 4);
}

// A data tree list over the folders and documents of a generated space of 1,200 instances: twelve
// folders (the last two inside the first), each document in one folder.
class DBTreeListTest : public SpaceTest {
public:
    // Runs once per suite. The space is generated only when no 'TDoc' base type exists yet, so
    // repeated runs against the same database reuse the existing space instead of generating
    // another.
    static void SetUpTestSuite()
    {
        SpaceTest::SetUpTestSuite();
        Connection c;
        c.setConnectionString(qvtest::database().connectionString());
        c.open();
        Query q;
        q.setConnection(&c);
        q.setSqlText(QStringLiteral("select count(*) from MD_BaseTypes where BaseTypeAlias = 'TDoc'"));
        q.open();
        const bool made = q.field(0)->asInteger() > 0;
        q.close();
        if (!made)
            c.execute(QStringLiteral("select * from qv_generate_space(1200, 'T')"));
    }

protected:
    // Key and parent fields are set before the data source is attached, and the tester is created
    // last so it watches every later model change. The query is not opened here; each test opens
    // it itself.
    void SetUp() override
    {
        SpaceTest::SetUp();
        query.setSqlText(TreeSql);
        list.resize(700, 500);
        list.setKeyField(QStringLiteral("IdInstance"));
        list.setParentField(QStringLiteral("IdParent"));
        list.setDataSource(&source);
        tester = std::make_unique<QAbstractItemModelTester>(list.model(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    }

    GridColumn *col(const char *field) { return list.columnByFieldName(QString::fromUtf8(field)); }

    static const QString TreeSql;
    DBTreeList list;
    std::unique_ptr<QAbstractItemModelTester> tester;
};

// A row's parent comes from the folder-parent or document-folder link; rows without such a link
// get a null IdParent and become top nodes. Icon is 0 for folders and 1 for documents and serves
// as the image index in the images test. Ordering by IdInstance fixes the record positions the
// tests compare against.
const QString DBTreeListTest::TreeSql = QStringLiteral(
    "select i.IdInstance, l.IdDerivedInstance as IdParent, i.InstanceName, i.BaseTypeName, p.AttribValue as Pages,"
    " case when t.BaseTypeAlias = 'TFolder' then 0 else 1 end as Icon"
    " from vw_APP_InterfaceInstances i"
    " join MD_BaseTypes t on t.IdBaseType = i.IdBaseType and t.BaseTypeAlias in ('TFolder', 'TDoc')"
    " left join MD_DerivedAttrInstances l on l.IdInstance = i.IdInstance"
    "   and l.IdDerivedAttrib in (select IdDerivedAttrib from MD_DerivedAttribs where DerivedAttribAlias in ('TFolder.Parent', 'TDoc.Folder'))"
    " left join MD_DStoreInt p on p.IdInstance = i.IdInstance"
    " order by i.IdInstance");

} // namespace

TEST_F(DBTreeListTest, NodesFollowTheKeyAndParentFields)
{
    query.open();
    // Expected values wrap TreeSql as a subquery, so they are computed over exactly the rows the
    // list receives.
    const int total = scalar(QStringLiteral("select count(*) from (") + TreeSql + QStringLiteral(") s")).toInt();
    EXPECT_EQ(list.recordCount(), total);
    EXPECT_EQ(list.topNodeCount(), scalar(QStringLiteral("select count(*) from (") + TreeSql + QStringLiteral(") s where IdParent is null")).toInt());
    // Maps a parent's id text to its SQL child count; ids missing from the map have no children.
    std::map<QString, int> children;
    for (const QStringList &r : rows(QStringLiteral("select IdParent, count(*) from (") + TreeSql + QStringLiteral(") s where IdParent is not null group by 1")))
        children[r[0]] = r[1].toInt();
    // Every node in tree order once, with the children SQL counts and its position.
    int position = 0;
    int nested = 0;
    // The walk visits nodes in tree order, and position counts the steps taken. Each node's record
    // position must equal its step number, and the final count must equal the number of records.
    for (QModelIndex n = list.topNode(0); n.isValid(); n = list.nextNode(n), ++position) {
        const QString id = list.cellText(n, col("IdInstance"));
        EXPECT_EQ(list.childCount(n), children.count(id) ? children[id] : 0) << id.toStdString();
        EXPECT_EQ(list.recordPosition(n), position);
        if (n.parent().isValid()) {
            // A child's IdParent text must match its parent's key text.
            EXPECT_EQ(list.cellText(n.parent(), col("IdInstance")), list.cellText(n, col("IdParent")));
            // Only nodes at depth two or more are counted here.
            if (n.parent().parent().isValid())
                ++nested;
        }
    }
    EXPECT_EQ(position, total);
    EXPECT_GT(nested, 0); // documents in the folders inside the first folder
    EXPECT_FALSE(list.nextNode(list.lastNode()).isValid());
}

TEST_F(DBTreeListTest, FocusFollowsTheDataSetAndMovesIt)
{
    query.open();
    // Moving the dataset cursor should focus the matching node and expand its parent so the node
    // is visible.
    query.locate(QStringLiteral("InstanceName"), QStringLiteral("Документ 11"));
    QModelIndex node = list.focusedNode();
    ASSERT_TRUE(node.isValid());
    EXPECT_EQ(list.cellText(node, col("InstanceName")), QStringLiteral("Документ 11"));
    EXPECT_TRUE(list.isExpanded(node.parent()));
    const QModelIndex sibling = list.nextNode(node);
    // The reverse direction: focusing a node moves the dataset cursor to that node's record.
    list.setFocusedNode(sibling);
    EXPECT_EQ(query.fieldByName(u"InstanceName")->asString(), list.cellText(sibling, col("InstanceName")));
    // Sorting by a header orders the siblings.
    col("InstanceName")->setSorted(SortOrder::Descending);
    const QModelIndex first = list.topNode(0);
    EXPECT_EQ(list.cellText(first, col("InstanceName")), QStringLiteral("Папка 9"));
    // After the re-sort, the focused node and the dataset cursor must still refer to the same
    // record.
    EXPECT_EQ(query.fieldByName(u"InstanceName")->asString(), list.cellText(list.focusedNode(), col("InstanceName")));
}

TEST_F(DBTreeListTest, AParentLoopIsCutAndEveryRecordShows)
{
    // Rows 1→2→3→1 form a cycle, 4 is a root with child 5, and 6 names itself as parent. The list
    // must cut the cycle and still show all six records.
    query.setSqlText(QStringLiteral("select * from (values (1, 2, 'a'), (2, 3, 'b'), (3, 1, 'c'), (4, null, 'd'), (5, 4, 'e'), (6, 6, 'f'))"
                                    " v(IdInstance, IdParent, InstanceName) order by 1"));
    query.open();
    EXPECT_EQ(list.recordCount(), 6);
    // Counting the walk proves every record appears once and that the cut cycle does not make
    // nextNode loop forever.
    int seen = 0;
    for (QModelIndex n = list.topNode(0); n.isValid(); n = list.nextNode(n))
        ++seen;
    EXPECT_EQ(seen, 6);
    EXPECT_EQ(list.topNodeCount(), 3); // the loop's cut point, 4 and 6 (its own parent)
}

TEST_F(DBTreeListTest, ImagesChecksFooterAndScreenshot)
{
    query.open();
    // The Icon field selects entry 0 for folders and entry 1 for documents; the colours tell them
    // apart in the checks below.
    list.setImages({filled(Qt::darkYellow), filled(Qt::darkCyan), filled(Qt::red)});
    list.setImageIndexField(QStringLiteral("Icon"));
    col("IdParent")->setVisible(false);
    col("Icon")->setVisible(false);
    list.moveColumn(col("InstanceName"), 0);
    list.setShowFooter(true);
    col("Pages")->setSummaryFooterType(SummaryKind::Sum);
    col("InstanceName")->setSummaryFooterType(SummaryKind::Count);
    const QModelIndex folder = list.topNode(0);
    EXPECT_EQ(iconColor(list.cell(folder, col("InstanceName")).data(Qt::DecorationRole)), QColor(Qt::darkYellow));
    // The last child of the first folder is expected to be a document, so it must show the second
    // image.
    const QModelIndex doc = list.childNode(folder, list.childCount(folder) - 1);
    EXPECT_EQ(iconColor(list.cell(doc, col("InstanceName")).data(Qt::DecorationRole)), QColor(Qt::darkCyan));
    list.setSelectedImageIndexField(QStringLiteral("IdParent")); // a field without image: no selected image
    // The Sum footer is compared with SQL's sum over the same rows; rows with a null Pages value
    // are left out of the SQL sum.
    EXPECT_EQ(list.footerValue(col("Pages")).toLongLong(),
              scalar(QStringLiteral("select sum(Pages) from (") + TreeSql + QStringLiteral(") s")).toLongLong());
    // The Count footer on the name column must equal the number of records.
    EXPECT_EQ(list.footerText(col("InstanceName")), QString::number(list.recordCount()));

    col("InstanceName")->setCaption(QStringLiteral("Название"));
    col("BaseTypeName")->setCaption(QStringLiteral("Тип"));
    col("Pages")->setCaption(QStringLiteral("Страниц"));
    col("IdInstance")->setCaption(QStringLiteral("Код"));
    list.setOption(TreeListOption::Indicator, true);
    list.applyBestFit();
    list.show();
    // Waits until the window is exposed before expanding and focusing; qWait then lets pending
    // paints finish before the screenshot is taken.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&list));
    list.setExpanded(folder, true);
    list.setExpanded(list.childNode(folder, 0), true);
    list.setFocusedNode(list.childNode(list.childNode(folder, 0), 1));
    QTest::qWait(50);
    qvtest::saveScreenshot(&list, QStringLiteral("platform_grid_dbtreelist"));
}

namespace {

// An unbound tree list with two columns and lazily loaded children.
class TreeListTest : public ::testing::Test {
protected:
    // Builds three top nodes whose data holds how many children the expanding handler will add.
    // Node 1 has data 0 and no expand button. Nodes 2 and 3 announce children and receive 1 and 2
    // of them. Sizes are 300, 200 and 100.
    void SetUp() override
    {
        list.createColumn(QString(), QStringLiteral("colName"))->setCaption(QStringLiteral("Название"));
        list.createColumn(QString(), QStringLiteral("colSize"))->setCaption(QStringLiteral("Размер"));
        list.column(1)->setAlignment(Qt::AlignRight);
        // loads counts handler calls. Each child's name appends ".k" to its parent's text. The
        // first child of a top node gets data 2 and an expand button, so "Узел 3.1" later loads
        // two grandchildren.
        list.OnExpanding = [this](TreeList *, TreeListNode *node) {
            ++loads;
            const int children = node->data().toInt();
            for (int i = 0; i < children; ++i) {
                TreeListNode *c = node->addChild();
                c->setValue(0, QStringLiteral("%1.%2").arg(node->text(0)).arg(i + 1));
                c->setValue(1, (i + 1) * 10);
                c->setImageIndex(1);
                // The first child of a top node announces two children of its own.
                const bool more = i == 0 && node->level() == 0;
                c->setData(more ? 2 : 0);
                c->setHasChildren(more);
            }
        };
        for (int i = 0; i < 3; ++i) {
            TreeListNode *n = list.add();
            n->setValue(0, QStringLiteral("Узел %1").arg(i + 1));
            n->setValue(1, 100 * (3 - i));
            n->setImageIndex(0);
            // Image 2 is used as the selected image once the node is focused.
            n->setSelectedIndex(2);
            n->setData(i);
            n->setHasChildren(i > 0);
        }
    }

    TreeList list;
    int loads = 0;
};

} // namespace

TEST_F(TreeListTest, ChildrenLoadOnceWhenANodeFirstExpands)
{
    ASSERT_EQ(list.count(), 3);
    const QModelIndex second = list.topNode(1);
    EXPECT_TRUE(list.model()->hasChildren(second));
    // The node is announced but not yet loaded: hasChildren is true while childCount is still 0.
    EXPECT_EQ(list.childCount(second), 0);
    list.item(1)->setExpanded(true);
    EXPECT_EQ(loads, 1);
    ASSERT_EQ(list.childCount(second), 1);
    EXPECT_EQ(list.cellText(list.childNode(second, 0), list.column(0)), QStringLiteral("Узел 2.1"));
    list.item(1)->setExpanded(false);
    list.item(1)->setExpanded(true);
    // Collapsing and expanding again does not call the handler a second time.
    EXPECT_EQ(loads, 1);
    // Expanding through the view asks as well; a node whose handler adds nothing loses its button.
    TreeListNode *grandchild = list.item(1)->item(0);
    EXPECT_TRUE(grandchild->hasChildren());
    // With data 0 the handler adds nothing, so the expand button should disappear once the node is
    // expanded.
    grandchild->setData(0);
    list.view()->expand(list.indexOf(grandchild));
    EXPECT_EQ(loads, 2);
    EXPECT_FALSE(list.model()->hasChildren(list.indexOf(grandchild)));
    // The first node announced nothing; full expansion loads the rest.
    EXPECT_FALSE(list.model()->hasChildren(list.topNode(0)));
    list.fullExpand();
    EXPECT_EQ(list.item(2)->count(), 2);
    EXPECT_EQ(list.item(2)->item(0)->count(), 2);
    EXPECT_TRUE(list.isExpanded(list.indexOf(list.item(2)->item(0))));
    // Three top nodes, one child of node 2, two children of node 3, and two grandchildren under
    // 3.1. The grandchild under node 2 added nothing because its data was set to 0.
    EXPECT_EQ(list.recordCount(), 3 + 1 + 2 + 2);
    list.deleteNode(list.item(2));
    // Deleting node 3 removes it together with 3.1, 3.2, 3.1.1 and 3.1.2, leaving the three nodes
    // of the first level.
    EXPECT_EQ(list.recordCount(), 3);
}

TEST_F(TreeListTest, TheModelStaysConsistentThroughChanges)
{
    // The tester fetches announced children itself and checks the model after every change.
    QAbstractItemModelTester tester(list.model(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    list.fullExpand();
    list.item(0)->addChild()->setValue(0, QStringLiteral("Новый"));
    list.column(0)->setSorted(SortOrder::Descending);
    list.item(1)->deleteChildren();
    list.deleteNode(list.item(0));
    list.clearNodes();
    EXPECT_EQ(list.topNodeCount(), 0);
    // fullExpand alone loads nodes 2, 3, 2.1 and 3.1. The tester may fetch announced children as
    // well, so only a lower bound is checked.
    EXPECT_GE(loads, 3);
}

TEST_F(TreeListTest, CheckBoxesImagesPreviewSortingAndFooter)
{
    list.setImages({filled(Qt::red), filled(Qt::green), filled(Qt::blue)});
    const QModelIndex first = list.topNode(0);
    EXPECT_FALSE(list.model()->data(first, Qt::CheckStateRole).isValid());
    list.setShowCheckBoxes(true);
    EXPECT_TRUE(list.model()->flags(first) & Qt::ItemIsUserCheckable);
    QList<TreeListNode *> checked;
    list.OnNodeCheckChanged = [&](TreeList *, TreeListNode *n) { checked << n; };
    ASSERT_TRUE(list.model()->setData(first, Qt::Checked, Qt::CheckStateRole));
    EXPECT_EQ(list.item(0)->checkState(), Qt::Checked);
    EXPECT_EQ(checked, QList<TreeListNode *>{list.item(0)});
    EXPECT_EQ(list.model()->data(first, Qt::CheckStateRole).toInt(), Qt::Checked);

    // Node 2 shows image 0 (red) while unfocused and its selected image 2 (blue) once focused.
    EXPECT_EQ(iconColor(list.model()->data(list.topNode(1), Qt::DecorationRole)), QColor(Qt::red));
    list.setFocusedTreeNode(list.item(1));
    EXPECT_EQ(iconColor(list.model()->data(list.topNode(1), Qt::DecorationRole)), QColor(Qt::blue));

    EXPECT_FALSE(list.canShowPreview());
    list.OnGetPreviewText = [](TreeList *, TreeListNode *n, QString &text) { text = QStringLiteral("Описание ") + n->text(0); };
    EXPECT_TRUE(list.canShowPreview());
    EXPECT_EQ(list.previewText(list.topNode(2)), QStringLiteral("Описание Узел 3"));

    list.column(1)->setSorted(SortOrder::Ascending);
    // Ascending by size gives 100, 200, 300, so "Узел 3" comes first and the focused "Узел 2"
    // moves to index 1.
    EXPECT_EQ(list.item(0)->text(0), QStringLiteral("Узел 3"));
    EXPECT_EQ(list.focusedTreeNode(), list.item(1)); // the focus stays on its node
    EXPECT_EQ(list.focusedTreeNode()->text(0), QStringLiteral("Узел 2"));

    list.setShowFooter(true);
    list.column(1)->setSummaryFooterType(SummaryKind::Sum);
    // 300 + 200 + 100 = 600. Changing the first node, now the 100 one, to 50 gives 550; the
    // average is then 550 / 3.
    EXPECT_EQ(list.footerText(list.column(1)), QStringLiteral("600"));
    list.item(0)->setValue(1, 50);
    EXPECT_EQ(list.footerText(list.column(1)), QStringLiteral("550"));
    list.column(1)->setSummaryFooterType(SummaryKind::Average);
    EXPECT_EQ(list.footerValue(list.column(1)).toDouble(), 550.0 / 3);

    // Editing a cell writes the node's value.
    list.setOption(TreeListOption::Editing, true);
    ASSERT_TRUE(list.model()->flags(list.topNode(0).siblingAtColumn(1)) & Qt::ItemIsEditable);
    ASSERT_TRUE(list.model()->setData(list.topNode(0).siblingAtColumn(0), QStringLiteral("Новое имя")));
    EXPECT_EQ(list.item(0)->text(0), QStringLiteral("Новое имя"));
}

TEST_F(TreeListTest, Screenshot)
{
    list.setImages({filled(Qt::darkYellow), filled(Qt::darkCyan), filled(Qt::darkRed)});
    list.setShowCheckBoxes(true);
    list.item(2)->setCheckState(Qt::Checked);
    list.OnGetPreviewText = [](TreeList *, TreeListNode *n, QString &text) { text = QStringLiteral("Описание узла «%1»").arg(n->text(0)); };
    list.setOption(TreeListOption::Preview, true);
    list.setShowFooter(true);
    list.column(1)->setSummaryFooterType(SummaryKind::Sum);
    list.column(0)->setWidth(220);
    list.resize(420, 360);
    list.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&list));
    list.fullExpand();
    // Focuses node "Узел 3.1.2", which fullExpand has loaded two levels below node 3.
    list.setFocusedTreeNode(list.item(2)->item(0)->item(1));
    QTest::qWait(50);
    qvtest::saveScreenshot(&list, QStringLiteral("platform_grid_treelist"));
}
