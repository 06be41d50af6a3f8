// The hooks of the unbound tree list that trees loading level by level use: the expanding hook with its
// allow flag (also when the user expands a node, also within a recursive expand), placeholder children,
// the deletion hook, and the layout value "ShowPreview".

#include "platform/core/exception.h"
#include "platform/grid/treelist/treelist.h"
#include "platform/grid/treelist/treelistnode.h"
#include "platform/registry/registry.h"

#include <QTemporaryDir>
#include <QTreeView>
#include <gtest/gtest.h>

using namespace qv::grid;

namespace {

// A chain of nodes, each holding a placeholder that the hook replaces by the next level.
class TreeListHooks : public ::testing::Test {
protected:
    void SetUp() override
    {
        list.createColumn(QString(), QStringLiteral("c"));
        list.resize(300, 300);
        // Each call records whether a recursive expand is running. A refusal, or a call count
        // above limit, clears allow before anything else happens. With fail set, the hook throws
        // after being counted. Otherwise, a lone placeholder child is replaced by a real child
        // named after its parent plus '+', and that child gets a placeholder of its own, so every
        // expansion adds one more level.
        list.OnBeforeExpand = [this](TreeList *, TreeListNode *node, bool &allow) {
            asked.append(list.inRecursiveExpand());
            if (refuse || (limit >= 0 && asked.size() > limit)) {
                allow = false;
                return;
            }
            if (fail)
                throw qv::Exception(QStringLiteral("Ошибка загрузки"));
            if (node->count() == 1 && node->item(0)->isPlaceholder()) {
                node->deleteChildren();
                node->addChild()->setValue(0, node->text(0) + u'+');
                node->item(0)->addPlaceholder(QStringLiteral("virtual"));
            }
        };
        // top starts with only a placeholder, so it shows an expand button before any level is
        // loaded.
        top = list.add();
        top->setValue(0, QStringLiteral("n"));
        top->addPlaceholder(QStringLiteral("virtual"));
    }

    TreeList list;
    TreeListNode *top = nullptr;
    QList<bool> asked;
    bool refuse = false;
    bool fail = false;
    int limit = -1;
};

TEST_F(TreeListHooks, AUserExpansionAsksTheHookAndARefusalKeepsTheNodeClosed)
{
    ASSERT_TRUE(top->item(0)->isPlaceholder());
    refuse = true;
    list.view()->expand(list.indexOf(top));
    EXPECT_FALSE(top->expanded());
    EXPECT_TRUE(top->item(0)->isPlaceholder());
    refuse = false;
    list.view()->expand(list.indexOf(top));
    EXPECT_TRUE(top->expanded());
    EXPECT_EQ(top->item(0)->text(0), QStringLiteral("n+"));
    // Both view expansions were single-level, so both calls report no recursive expand.
    EXPECT_EQ(asked, (QList<bool>{false, false}));
}

TEST_F(TreeListHooks, AFailingHookIsShownForAUserExpansionAndPassedOnFromCode)
{
    QStringList shown;
    list.OnError = [&](TreeListControl *, const QString &message) { shown.append(message); };
    fail = true;
    list.view()->expand(list.indexOf(top));
    EXPECT_FALSE(top->expanded());
    EXPECT_EQ(shown, QStringList{QStringLiteral("Ошибка загрузки")});
    // The same failure raised from a code-driven expansion reaches the caller as an exception, and
    // the node stays closed.
    EXPECT_THROW(list.expandNode(top, false), qv::Exception);
    EXPECT_FALSE(top->expanded());
}

TEST_F(TreeListHooks, ARecursiveExpandAsksEveryLevelUntilRefused)
{
    limit = 4;
    // The fifth call exceeds limit 4 and is refused, so n, n+, n++ and n+++ open while the level
    // below stays closed.
    list.expandNode(top, true);
    // The first node as an expansion of its own, the levels below as parts of the recursive run.
    EXPECT_EQ(asked, (QList<bool>{false, true, true, true, true}));
    int open = 0;
    for (TreeListNode *n = top; n && n->expanded(); n = n->count() ? n->item(0) : nullptr)
        ++open;
    EXPECT_EQ(open, 4);
    EXPECT_FALSE(list.inRecursiveExpand());
}

TEST_F(TreeListHooks, EveryNodeThatGoesPassesTheDeletionHookChildrenFirst)
{
    list.expandNode(top, false);
    list.expandNode(top->item(0), false);
    QStringList gone;
    list.OnDeletion = [&](TreeList *, TreeListNode *node) { gone.append(node->text(0)); };
    list.deleteNode(top);
    // After two expansions the chain is n → n+ → n++ → placeholder. Deletion reports the deepest
    // node first.
    EXPECT_EQ(gone, (QStringList{QStringLiteral("virtual"), QStringLiteral("n++"), QStringLiteral("n+"), QStringLiteral("n")}));
}

TEST_F(TreeListHooks, TheLayoutKeepsShowPreviewOnlyWhenAsked)
{
    QTemporaryDir dir;
    // Points the registry at a file in a temporary directory for the duration of the test.
    qputenv("QV_REGISTRY_FILE", dir.filePath(QStringLiteral("registry.ini")).toLocal8Bit());
    const QString key = QStringLiteral("Software\\Quorvane\\2.0\\Application\\Layout\\HooksTest");
    list.setOption(TreeListOption::Preview, false);
    list.saveToRegistry(key);
    list.setOption(TreeListOption::Preview, true);
    list.restoreFromRegistry(key);
    // Without setStoresShowPreview, restoring leaves the current Preview setting untouched.
    EXPECT_TRUE(list.testOption(TreeListOption::Preview)) << "not kept without setStoresShowPreview";

    list.setStoresShowPreview(true);
    list.setOption(TreeListOption::Preview, false);
    list.saveToRegistry(key);
    list.setOption(TreeListOption::Preview, true);
    list.restoreFromRegistry(key);
    EXPECT_FALSE(list.testOption(TreeListOption::Preview));
    qunsetenv("QV_REGISTRY_FILE");
}

} // namespace
