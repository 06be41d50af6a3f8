/*
 * Presents a tree of TreeListNode objects under an invisible root through TreeListModel and the
 * inherited tree view. Children can be loaded lazily: the first expansion of a node calls
 * OnExpanding once, and if nothing is added the node's expand button is removed. Structural edits
 * go through the model's begin/end notifications and then nodesChanged. nodesChanged drops the
 * cached node count and footer summaries, which recordCount and computeSummaries rebuild on demand
 * by walking the whole tree.
 */
#include "platform/grid/treelist.h"

#include "platform/core/variant.h"
#include "platform/grid/gridcolumn.h"
#include "platform/grid/summaryaccumulator.h"
#include "platform/grid/treelistmodel.h"
#include "platform/grid/treelistnode.h"
#include "platform/grid/treelistview.h"
#include "platform/grid/valuecompare.h"

namespace qv::grid {

TreeList::TreeList(QWidget *parent) : TreeListControl(parent)
{
    // The root is never shown; its children are the top-level rows that count, item, add and
    // insert work on.
    m_root.reset(new TreeListNode(this, nullptr));
    m_model = new TreeListModel(this);
    setModel(m_model);
    treeView()->setRootIsDecorated(true);
    // Expanding with the mouse or keyboard asks for announced children first.
    connect(treeView(), &QTreeView::expanded, this, [this](const QModelIndex &index) { loadChildren(nodeOf(index)); });
}

TreeList::~TreeList()
{
    releaseView();
}

int TreeList::count() const
{
    return m_root->count();
}

TreeListNode *TreeList::item(int index) const
{
    return m_root->item(index);
}

TreeListNode *TreeList::add()
{
    return m_root->addChild();
}

TreeListNode *TreeList::insert(int index)
{
    return m_root->insertChild(index);
}

void TreeList::clearNodes()
{
    m_root->deleteChildren();
}

void TreeList::deleteNode(TreeListNode *node)
{
    // Null and the root itself are ignored.
    if (!node || node == m_root.get())
        return;
    TreeListNode *parent = node->m_parent;
    const int index = node->index();
    // The erase is bracketed by the model's remove notifications so the view never sees rows that
    // no longer exist.
    m_model->beginRemove(parent, index, index);
    parent->m_children.erase(parent->m_children.begin() + index);
    m_model->endRemove();
    nodesChanged();
}

TreeListNode *TreeList::nodeOf(const QModelIndex &index) const
{
    return index.isValid() ? m_model->nodeOf(index) : nullptr;
}

QModelIndex TreeList::indexOf(const TreeListNode *node) const
{
    return m_model->indexOf(node);
}

TreeListNode *TreeList::focusedTreeNode() const
{
    return nodeOf(focusedNode());
}

void TreeList::setFocusedTreeNode(TreeListNode *node)
{
    setFocusedNode(indexOf(node));
}

void TreeList::loadChildren(TreeListNode *node)
{
    if (!node || node->m_loaded)
        return;
    // Marked loaded before the handler runs, so an expansion triggered from inside the handler
    // returns at once instead of calling it again.
    node->m_loaded = true;
    if (OnExpanding)
        OnExpanding(this, node);
    if (node->m_children.empty()) {
        // Nothing came: the expand button goes.
        node->m_hasChildren = false;
        // The model is told the node changed so the view redraws it without the expand indicator.
        m_model->nodeChanged(node);
    }
}

void TreeList::setShowCheckBoxes(bool on)
{
    m_showCheckBoxes = on;
    treeView()->viewport()->update();
}

QString TreeList::previewText(const QModelIndex &node) const
{
    QString text;
    if (TreeListNode *n = nodeOf(node); n && OnGetPreviewText)
        OnGetPreviewText(const_cast<TreeList *>(this), n, text);
    return text;
}

void TreeList::fullExpand()
{
    beginUpdate();
    // A depth-first walk that loads each node's children before pushing them, so children added by
    // the handler are expanded too.
    std::vector<TreeListNode *> stack{m_root.get()};
    while (!stack.empty()) {
        TreeListNode *n = stack.back();
        stack.pop_back();
        loadChildren(n);
        for (int i = 0; i < n->count(); ++i)
            stack.push_back(n->item(i));
    }
    treeView()->expandAll();
    endUpdate();
}

void TreeList::nodesChanged()
{
    m_summariesValid = false;
    // -1 marks the cached count as stale.
    m_nodeCount = -1;
    if (showFooter())
        refreshFooter();
}

int TreeList::recordCount() const
{
    if (m_nodeCount < 0) {
        int count = 0;
        std::vector<const TreeListNode *> stack{m_root.get()};
        while (!stack.empty()) {
            const TreeListNode *n = stack.back();
            stack.pop_back();
            // Counts every node except the root, e.g. two top-level nodes with three children
            // under one give 5.
            count += n->count();
            for (int i = 0; i < n->count(); ++i)
                stack.push_back(n->item(i));
        }
        m_nodeCount = count;
    }
    return m_nodeCount;
}

void TreeList::applySorting()
{
    const QList<GridColumn *> keys = sortedColumns();
    if (keys.isEmpty())
        return;
    m_model->sortNodes([&keys](const TreeListNode *a, const TreeListNode *b) {
        for (const GridColumn *c : keys) {
            int r = compareValues(a->value(c->index()), b->value(c->index()));
            if (c->sorted() == SortOrder::Descending)
                r = -r;
            // Keys are compared in order and descending keys are negated. Nodes equal on every key
            // return false, which keeps the comparator a strict ordering.
            if (r != 0)
                return r < 0;
        }
        return false;
    });
}

void TreeList::summariesChanged()
{
    m_summariesValid = false;
    refreshFooter();
}

void TreeList::computeSummaries() const
{
    if (m_summariesValid)
        return;
    m_footer.clear();
    // One accumulator per column, fed only for columns that have a footer summary.
    std::vector<SummaryAccumulator> accs(static_cast<std::size_t>(columnCount()));
    std::vector<const TreeListNode *> stack{m_root.get()};
    while (!stack.empty()) {
        const TreeListNode *n = stack.back();
        stack.pop_back();
        for (int i = 0; i < n->count(); ++i) {
            const TreeListNode *c = n->item(i);
            for (int col = 0; col < columnCount(); ++col) {
                // Only descendants of the root are accumulated, never the root itself.
                if (column(col)->summaryFooterType() != SummaryKind::None)
                    accs[col].add(c->value(col));
            }
            stack.push_back(c);
        }
    }
    for (int col = 0; col < columnCount(); ++col)
        m_footer.append(accs[col].result(column(col)->summaryFooterType()));
    // The footer stays cached until nodesChanged or summariesChanged clears this flag.
    m_summariesValid = true;
}

QVariant TreeList::footerValue(const GridColumn *column) const
{
    if (!column || column->summaryFooterType() == SummaryKind::None)
        return QVariant();
    computeSummaries();
    return m_footer.value(column->index());
}

QString TreeList::footerText(const GridColumn *column) const
{
    const QVariant v = footerValue(column);
    if (isNullOrEmpty(v))
        return QString();
    // Counts are printed as plain integers, and every other summary goes through the column's own
    // formatting.
    if (column->summaryFooterType() == SummaryKind::Count)
        return QString::number(v.toLongLong());
    return column->formatValue(v);
}

} // namespace qv::grid
