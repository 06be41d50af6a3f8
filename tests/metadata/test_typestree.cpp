// The tree of base types over the reference database: placeholders, the order of loaded children, the
// bound on recursive expansion through related types, the focused path kept over a reload, the top level
// filtered by "Enabled", drag data and the colours of locked types.

#include "metadatatest.h"

#include "metadata/basetypes/tfmbasetypes.h"
#include "metadata/trees/tfrmtypestree.h"
#include "metadata/trees/ttypenodeinfo.h"
#include "platform/grid/treelist/treelistnode.h"
#include "shell/ui/builtinimages.h"
#include "shell/datamodule/tdm.h"
#include "shell/datamodule/ttreedragitem.h"

#include <QMimeData>
#include <QTreeView>

using qv::grid::TreeListNode;

namespace {

class TypesTree : public MetadataTest {
protected:
    void SetUp() override
    {
        MetadataTest::SetUp();
        tree = std::make_unique<TfrmTypesTree>();
        // The connection and the query have to be set before Reload, which runs the query; the
        // base-types SQL comes as a list of lines, joined here into one statement.
        tree->setConnection(&dm->Connection());
        tree->setSQL(TfmBaseTypes::BaseTypesSQL().join(u'\n'));
        tree->resize(400, 600);
        tree->Reload();
    }
    void TearDown() override
    {
        // The tree goes before the base fixture's teardown, because it was handed a pointer to
        // dm's connection.
        tree.reset();
        MetadataTest::TearDown();
    }

    // A child reduced to its kind and database id, compared by value so whole child lists can be
    // checked with EXPECT_EQ. PrintTo makes gtest show a mismatch as, say, T=12 instead of raw
    // bytes.
    struct Seen {
        QChar kind;
        int dbid;
        bool operator==(const Seen &) const = default;
    };
    friend void PrintTo(const Seen &s, std::ostream *os) { *os << QString(s.kind).toStdString() << '=' << s.dbid; }

    // Reads the node info of each child in display order. A child without info, such as a
    // placeholder, shows as ?=-1, so it still appears in a failed comparison.
    QList<Seen> childrenOf(TreeListNode *node) const
    {
        QList<Seen> seen;
        for (int i = 0; i < node->count(); ++i) {
            const TTypeNodeInfo *info = tree->GetNodeInfo(node->item(i));
            seen.append(info ? Seen{info->ItemType, info->DBId} : Seen{u'?', -1});
        }
        return seen;
    }

    std::unique_ptr<TfrmTypesTree> tree;
};

// A group with types gets one child: a placeholder with no node info, the text "virtual" and no
// image. The group itself stays collapsed. A group with no types gets no children at all.
TEST_F(TypesTree, TopLevelNodesCarryAPlaceholderOnlyWhenSomethingLiesBelow)
{
    TreeListNode *g = child(*tree, nullptr, u'G', group);
    TreeListNode *empty = child(*tree, nullptr, u'G', emptyGroup);
    ASSERT_TRUE(g && empty);
    ASSERT_EQ(g->count(), 1);
    EXPECT_TRUE(g->item(0)->isPlaceholder());
    EXPECT_EQ(tree->GetNodeInfo(g->item(0)), nullptr);
    EXPECT_EQ(g->item(0)->text(0), QStringLiteral("virtual"));
    EXPECT_EQ(g->item(0)->imageIndex(), -1);
    EXPECT_FALSE(g->expanded());
    EXPECT_EQ(empty->count(), 0) << "a group without types gets no expand button";
    // GetNodeInfo accepts null and returns null.
    EXPECT_EQ(tree->GetNodeInfo(nullptr), nullptr);
    EXPECT_EQ(g->imageIndex(), BuiltInImage::FolderGroup);
    EXPECT_EQ(g->text(0), QStringLiteral("Группа ") + prefix);
}

TEST_F(TypesTree, ChildrenLoadInQueryOrderAndARelatedAttributeShowsItsTypeFirst)
{
    TreeListNode *a = open(*tree, {{u'G', group}, {u'T', typeA}});
    ASSERT_TRUE(a);
    // The group's children follow the query order: typeA, then typeB.
    EXPECT_EQ(childrenOf(child(*tree, nullptr, u'G', group)), (QList<Seen>{{u'T', typeA}, {u'T', typeB}}));
    // The false argument asks for a plain expansion, which is not counted toward the recursion
    // bound.
    tree->expandNode(a, false);
    // Ordered by ordinal, then kind: the attribute (1), the method (2), the related attribute (3).
    EXPECT_EQ(childrenOf(a), (QList<Seen>{{u'B', attrA}, {u'M', methodA}, {u'D', linkAB}}));
    TreeListNode *link = child(*tree, a, u'D', linkAB);
    // The related attribute is given a placeholder, while the plain attribute has no children.
    ASSERT_EQ(link->count(), 1) << "a related attribute always gets an expand button";
    EXPECT_TRUE(link->item(0)->isPlaceholder());
    EXPECT_EQ(child(*tree, a, u'B', attrA)->count(), 0);
    // IdDerivedType names the type the related attribute leads to, here typeB, which becomes its
    // only child once it is expanded.
    EXPECT_EQ(tree->GetNodeInfo(link)->IdDerivedType, typeB);

    tree->expandNode(link, false);
    EXPECT_EQ(childrenOf(link), (QList<Seen>{{u'T', typeB}}));
    TreeListNode *related = link->item(0);
    ASSERT_EQ(related->count(), 1);
    EXPECT_TRUE(related->item(0)->isPlaceholder());
    tree->expandNode(related, false);
    EXPECT_EQ(childrenOf(related), (QList<Seen>{{u'B', attrB}}));
}

// typeSelf has a related attribute that leads back to typeSelf, so a recursive expansion could go
// on forever. With true, expandNode stops once ExpandCount reaches MaxRecursiveExpansions.
TEST_F(TypesTree, ExpandingATypeThatLeadsBackToItselfStopsAfterTenExpansions)
{
    TreeListNode *self = open(*tree, {{u'G', otherGroup}, {u'T', typeSelf}});
    ASSERT_TRUE(self);
    tree->expandNode(self, true);
    EXPECT_EQ(tree->ExpandCount(), TfrmTypesTree::MaxRecursiveExpansions);
    // The chain type -> related attribute -> type ... : the type itself and ten more levels are open.
    int opened = 0;
    // Follows the first child while it has node info and counts each expanded node. With a bound
    // of 10, the walk counts 11 and stops on the first collapsed node of the chain.
    TreeListNode *node = self;
    while (node && node->expanded()) {
        ++opened;
        node = node->count() > 0 && tree->GetNodeInfo(node->item(0)) ? node->item(0) : nullptr;
    }
    EXPECT_EQ(opened, 1 + TfrmTypesTree::MaxRecursiveExpansions);
    ASSERT_TRUE(node);
    EXPECT_FALSE(node->expanded());

    // A plain expansion starts the count again.
    tree->expandNode(node, false);
    // A plain expansion resets ExpandCount to 0 and still opens the node.
    EXPECT_EQ(tree->ExpandCount(), 0);
    EXPECT_TRUE(node->expanded());
}

TEST_F(TypesTree, AReloadKeepsTheFocusedPath)
{
    TreeListNode *attr = open(*tree, {{u'G', group}, {u'T', typeA}, {u'B', attrA}});
    ASSERT_TRUE(attr);
    tree->setFocusedTreeNode(attr);
    // Before reloading, the tree records the focused path as kind=id strings from the top level
    // down, then reopens that path and focuses the same attribute.
    tree->Reload();
    EXPECT_EQ(tree->LastPath(), (QStringList{QStringLiteral("G=%1").arg(group), QStringLiteral("T=%1").arg(typeA),
                                             QStringLiteral("B=%1").arg(attrA)}));
    const TTypeNodeInfo *focused = tree->GetNodeInfo(tree->focusedTreeNode());
    ASSERT_TRUE(focused);
    EXPECT_EQ(focused->ItemType, u'B');
    EXPECT_EQ(focused->DBId, attrA);
    EXPECT_TRUE(child(*tree, nullptr, u'G', group)->expanded());
}

TEST_F(TypesTree, AReloadAfterALevelOfThePathHasGoneLeavesTheLevelsAboveOpenAndFocusesNothing)
{
    TreeListNode *attr = open(*tree, {{u'G', group}, {u'T', typeA}, {u'B', attrA}});
    ASSERT_TRUE(attr);
    tree->setFocusedTreeNode(attr);
    // The row is removed directly in the database, so the last level of the saved path no longer
    // exists at the reload.
    sql(QStringLiteral("delete from MD_BaseAttribs where IdBaseAttrib = :id"), {attrA});
    tree->Reload();
    // The reload reopens the levels it can still find, and focus ends on nothing rather than on
    // the nearest surviving node.
    EXPECT_EQ(tree->focusedTreeNode(), nullptr);
    TreeListNode *g = child(*tree, nullptr, u'G', group);
    ASSERT_TRUE(g);
    EXPECT_TRUE(g->expanded());
    TreeListNode *a = child(*tree, g, u'T', typeA);
    ASSERT_TRUE(a);
    EXPECT_TRUE(a->expanded());
    EXPECT_EQ(child(*tree, a, u'B', attrA), nullptr);
}

TEST_F(TypesTree, SelectItemFindsOnlyLoadedNodes)
{
    // SelectItem searches only nodes that are already loaded; it does not load missing levels
    // itself.
    EXPECT_FALSE(tree->SelectItem(u'T', typeA)) << "the type is not loaded yet";
    open(*tree, {{u'G', group}, {u'T', typeA}});
    EXPECT_TRUE(tree->SelectItem(u'T', typeA));
    EXPECT_EQ(tree->GetNodeInfo(tree->focusedTreeNode())->DBId, typeA);
    // A match needs both the kind and the id; typeA's id under kind M finds nothing.
    EXPECT_FALSE(tree->SelectItem(u'M', typeA));
}

TEST_F(TypesTree, TheTopLevelFollowsShowEnabled)
{
    // The groups of this test: the first enabled, the empty one disabled, the other one Null.
    const QString withEnabled =
        QStringLiteral("SELECT t.*, 'T' AS DerivedEntry, NULL AS IdDerivedType, "
                       "CASE t.DBId WHEN %1 THEN true WHEN %2 THEN false END AS Enabled "
                       "FROM vw_APP_BaseTypes_Info t ORDER BY ordinal, ItemType, ItemName")
            .arg(group)
            .arg(emptyGroup);
    // One case: whether the query has an Enabled column, the filter to apply, and which of this
    // test's three groups should then appear.
    struct Case {
        const char *name;
        bool enabledColumn;
        TShowEnabled show;
        QList<int> groups; // of this test's three, those shown
    };
    const Case cases[] = {
        {"all with the column", true, seAll, {group, emptyGroup, otherGroup}},
        {"enabled", true, seEnabled, {group}},
        // A Null "Enabled" reads as false.
        {"disabled", true, seDisabled, {emptyGroup, otherGroup}},
        {"all without the column", false, seAll, {group, emptyGroup, otherGroup}},
        {"enabled without the column", false, seEnabled, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from seAll, so the previous case's filter does not shape this load.
        tree->setShowEnabled(seAll);
        tree->setSQL(c.enabledColumn ? withEnabled : TfmBaseTypes::BaseTypesSQL().join(u'\n'));
        tree->Reload();
        tree->setShowEnabled(c.show); // reloads: the query is open
        QList<int> shown;
        for (int g : {group, emptyGroup, otherGroup}) {
            if (child(*tree, nullptr, u'G', g))
                shown.append(g);
        }
        EXPECT_EQ(shown, c.groups);
        // Without the column, seEnabled hides the whole top level, not just this test's groups.
        if (!c.enabledColumn && c.show == seEnabled) {
            EXPECT_EQ(tree->count(), 0);
        }
    }
}

TEST_F(TypesTree, AMissingColumnFailsTheLoad)
{
    // The query lacks columns the tree reads, and Reload reports this by throwing.
    tree->setSQL(QStringLiteral("SELECT ItemName, ItemType FROM vw_APP_BaseTypes_Info"));
    EXPECT_THROW(tree->Reload(), std::exception);
}

TEST_F(TypesTree, AGroupsDragDataCarriesItsLoadedTypes)
{
    TreeListNode *g = child(*tree, nullptr, u'G', group);
    ASSERT_TRUE(g);
    {
        std::unique_ptr<QMimeData> data(tree->dragData(g));
        const std::optional<TTreeDragItem> item = GetTreeDragItem(*data);
        ASSERT_TRUE(item);
        EXPECT_EQ(item->ItemType, u'G');
        EXPECT_EQ(item->DBId, group);
        EXPECT_EQ(item->Text, QStringLiteral("Группа ") + prefix);
        // Before expansion the group holds only its placeholder, which has no info, so the drag
        // item lists no children.
        EXPECT_TRUE(item->Children.isEmpty()) << "the placeholder is no child";
    }
    tree->expandNode(g, false);
    std::unique_ptr<QMimeData> data(tree->dragData(g));
    const std::optional<TTreeDragItem> item = GetTreeDragItem(*data);
    ASSERT_TRUE(item);
    // After expansion the drag item lists the loaded types in query order, each with its text and
    // no children of its own, since the types are still collapsed.
    EXPECT_EQ(item->Children, (QList<TTreeDragItem>{{u'T', typeA, QStringLiteral("Тип A ") + prefix, {}},
                                                    {u'T', typeB, QStringLiteral("Тип B ") + prefix, {}}}));
}

TEST_F(TypesTree, ALockedTypeIsRedAndAquaWhileSelected)
{
    // A checkout row under another user's name marks typeB as locked; the reload reads it into
    // IsCheckedOut.
    sql(QStringLiteral("insert into APP_CheckOuts (ItemType, DBID, UserName) values ('T', :id, 'someone_else')"), {typeB});
    tree->Reload();
    TreeListNode *b = open(*tree, {{u'G', group}, {u'T', typeB}});
    TreeListNode *a = child(*tree, child(*tree, nullptr, u'G', group), u'T', typeA);
    ASSERT_TRUE(a && b);
    EXPECT_TRUE(tree->GetNodeInfo(b)->IsCheckedOut);
    // A locked type is red when unselected and cyan when selected. An unlocked one returns an
    // invalid colour, so the view's default colour applies.
    EXPECT_EQ(tree->cellColor(b, 0, false), QColor(Qt::red));
    EXPECT_EQ(tree->cellColor(b, 0, true), QColor(Qt::cyan));
    EXPECT_FALSE(tree->cellColor(a, 0, false).isValid());
    // previewText shows the type's description.
    EXPECT_EQ(tree->previewText(tree->indexOf(a)), QStringLiteral("Описание A"));
}

TEST_F(TypesTree, KeysLeftAndRightCloseAndOpenTheFocusedNode)
{
    TreeListNode *g = child(*tree, nullptr, u'G', group);
    tree->setFocusedTreeNode(g);
    // The view must hold keyboard focus for the key events to reach it.
    tree->view()->setFocus();
    QKeyEvent right(QEvent::KeyPress, Qt::Key_Right, Qt::NoModifier);
    QCoreApplication::sendEvent(tree->view(), &right);
    EXPECT_TRUE(g->expanded());
    // The right arrow expands the focused group and loads its two types in place of the
    // placeholder; the left arrow collapses it again.
    EXPECT_EQ(childrenOf(g).size(), 2);
    QKeyEvent left(QEvent::KeyPress, Qt::Key_Left, Qt::NoModifier);
    QCoreApplication::sendEvent(tree->view(), &left);
    EXPECT_FALSE(g->expanded());
}

TEST_F(TypesTree, DeletedNodesGiveUpTheirData)
{
    int deleted = 0;
    auto free = tree->OnDeletion;
    // Wraps the tree's own deletion hook. It counts only nodes that carry node info, then hands
    // each node to the original hook so its data is still freed.
    tree->OnDeletion = [&](qv::grid::TreeList *list, TreeListNode *node) {
        if (tree->GetNodeInfo(node))
            ++deleted;
        free(list, node);
    };
    TreeListNode *g = child(*tree, nullptr, u'G', group);
    tree->expandNode(g, false);
    tree->deleteNode(g);
    // The types are still collapsed, so their placeholders have no info and are not counted.
    EXPECT_EQ(deleted, 3) << "the group and its two types";
    // The hook counts into this test's frame: the tree's own comes back before the tree goes.
    tree->OnDeletion = free;
}

} // namespace
