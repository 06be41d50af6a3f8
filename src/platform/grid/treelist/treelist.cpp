/*
 * Holds an unbound tree of TreeListNode objects under a hidden root and shows them through
 * TreeListModel in the view of TreeListControl. Whether the user or code opens a node, the
 * expansion goes through askExpand (OnBeforeExpand) and loadChildren (OnExpanding).
 * m_expandingByCode tells viewExpanded which of them did it, so each node is asked only once.
 * Deletions report every node to OnDeletion before the model removes the row. The node count and
 * footer summaries are cached in mutable members that nodesChanged and summariesChanged mark
 * stale. Drags carry this tree's address with a row path that draggedNode walks back down from the
 * root.
 */
#include "platform/grid/treelist/treelist.h"

#include "platform/core/exception.h"
#include "platform/core/variant.h"
#include "platform/grid/treelist/griddelegate.h"
#include "platform/grid/treelist/gridcolumn.h"
#include "platform/grid/dbgrid/summaryaccumulator.h"
#include "platform/grid/treelist/treelistmodel.h"
#include "platform/grid/treelist/treelistnode.h"
#include "platform/grid/treelist/treelistview.h"
#include "platform/grid/treelist/valuecompare.h"
#include "platform/registry/registry.h"

#include <QMimeData>

namespace qv::grid {

namespace {

// The tree list's own drag format: the address of the tree and the rows from the top to the node.
const QString treeNodeFormat = QStringLiteral("application/x-quorvane-treelist-node");

// The cells of an unbound tree list in the colour its OnGetCellColor gives, also while selected.
class TreeListCellDelegate : public GridDelegate {
public:
    TreeListCellDelegate(TreeList *list, TreeListView *view) : GridDelegate(list, view), m_list(list) {}

protected:
    // Runs after the base has filled in the option, so the hook's colour overrides the palette the
    // base chose. Setting HighlightedText as well keeps the colour on selected rows, and the
    // focused node counts as selected even when the view has not selected it.
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override
    {
        GridDelegate::initStyleOption(option, index);
        if (!m_list->OnGetCellColor)
            return;
        TreeListNode *node = m_list->nodeOf(index);
        if (!node)
            return;
        const bool selected = option->state.testFlag(QStyle::State_Selected) || node == m_list->focusedTreeNode();
        const QColor color = m_list->cellColor(node, index.column(), selected);
        // An invalid colour leaves the palette as the base set it.
        if (color.isValid()) {
            option->palette.setColor(QPalette::Text, color);
            option->palette.setColor(QPalette::HighlightedText, color);
        }
    }

private:
    TreeList *m_list;
};

} // namespace

TreeList::TreeList(QWidget *parent) : TreeListControl(parent)
{
    // The root is never shown; top nodes are its children, and count, item, add and insert forward
    // to it.
    m_root.reset(new TreeListNode(this, nullptr));
    m_model = new TreeListModel(this);
    setModel(m_model);
    treeView()->setRootIsDecorated(true);
    // Replaces the GridDelegate the base constructor installed.
    treeView()->setItemDelegate(new TreeListCellDelegate(this, treeView()));
    // Expanding with the mouse or keyboard asks the expanding hook and for announced children first.
    connect(treeView(), &QTreeView::expanded, this, &TreeList::viewExpanded);
}

TreeList::~TreeList()
{
    // The nodes go first, each through the deletion hook, while the tree is whole. The current node moves
    // as they go; the window around the tree is half gone by now and hears none of it.
    blockSignals(true);
    // Nodes are cleared while the view still exists; releaseView then deletes the view before the
    // base destructor runs.
    clearNodes();
    releaseView();
}

void TreeList::notifyDeletion(TreeListNode *node)
{
    if (!OnDeletion || !node)
        return;
    // Children before their parent.
    std::vector<std::pair<TreeListNode *, bool>> stack{{node, false}};
    while (!stack.empty()) {
        auto [n, visited] = stack.back();
        stack.pop_back();
        if (visited) {
            OnDeletion(this, n);
            continue;
        }
        stack.push_back({n, true});
        for (int i = n->count() - 1; i >= 0; --i)
            stack.push_back({n->item(i), false});
    }
}

bool TreeList::askExpand(TreeListNode *node)
{
    // allow starts true, so without a hook every expand goes ahead.
    bool allow = true;
    try {
        if (OnBeforeExpand)
            OnBeforeExpand(this, node, allow);
    } catch (...) {
        // The view may already show the node open, since the view expands before its signal
        // arrives, so a failed hook closes it again before the exception goes on.
        treeView()->collapse(indexOf(node));
        throw;
    }
    if (!allow)
        treeView()->collapse(indexOf(node));
    return allow;
}

void TreeList::viewExpanded(const QModelIndex &index)
{
    TreeListNode *node = nodeOf(index);
    if (!node)
        return;
    // m_expandingByCode is nonzero only inside expandOne, which has already asked the hook; only
    // an expand by the user is asked here.
    if (m_expandingByCode == 0) {
        // Expanded by the user: a failure of the hook is shown here, since it must not leave the view's
        // event handling.
        try {
            if (!askExpand(node))
                return;
        } catch (const qv::Exception &e) {
            showError(e.message());
            return;
        } catch (const std::exception &e) {
            showError(QString::fromLocal8Bit(e.what()));
            return;
        }
    }
    // Reached for user and code expands alike; loadChildren does nothing for a node already
    // loaded.
    loadChildren(node);
}

bool TreeList::expandOne(TreeListNode *node)
{
    // The root and null count as opened, so a recursive expand still walks on below them.
    if (!node || node == m_root.get())
        return true;
    // A node whose children were loaded and came to none has nothing to show; false stops a
    // recursive expand below it.
    if (node->count() == 0 && node->childrenLoaded())
        return false;
    // A node that is open already is not asked again (its children stay as they are).
    if (treeView()->isExpanded(indexOf(node)))
        return true;
    if (!askExpand(node))
        return false;
    // Children are loaded before the view expands, so the view finds rows under the node. The
    // counter around expand makes viewExpanded skip asking again.
    loadChildren(node);
    ++m_expandingByCode;
    treeView()->expand(indexOf(node));
    --m_expandingByCode;
    return true;
}

void TreeList::expandNode(TreeListNode *node, bool recursive)
{
    if (!node)
        return;
    // The node named by the caller is expanded before the depth counter rises, so
    // inRecursiveExpand is false for it and true for every node below it.
    if (!expandOne(node) || !recursive)
        return;
    // A scope guard: the counter drops again when the walk ends or when a hook throws.
    struct Depth {
        int &count;
        explicit Depth(int &c) : count(c) { ++count; }
        ~Depth() { --count; }
    } depth(m_recursiveExpand);
    // Children go on the stack last-first, so nodes are expanded in tree order, parents before
    // children. A node that stays collapsed keeps its children off the stack.
    std::vector<TreeListNode *> stack;
    for (int i = node->count() - 1; i >= 0; --i)
        stack.push_back(node->item(i));
    while (!stack.empty()) {
        TreeListNode *n = stack.back();
        stack.pop_back();
        if (!expandOne(n))
            continue;
        for (int i = n->count() - 1; i >= 0; --i)
            stack.push_back(n->item(i));
    }
}

QColor TreeList::cellColor(TreeListNode *node, int column, bool selected) const
{
    QColor color;
    // const_cast because the hook takes a non-const tree.
    if (OnGetCellColor && node)
        OnGetCellColor(const_cast<TreeList *>(this), node, column, selected, color);
    return color;
}

void TreeList::setNodeDragging(bool on)
{
    m_nodeDragging = on;
    QTreeView *view = treeView();
    view->setDragEnabled(on);
    view->setAcceptDrops(on);
    // Drops land on the viewport, so it must accept them as well as the view.
    view->viewport()->setAcceptDrops(on);
    view->setDropIndicatorShown(on);
    view->setDragDropMode(on ? QAbstractItemView::DragDrop : QAbstractItemView::NoDragDrop);
    // A drop never moves rows by itself: the drop hook decides what happens.
    view->setDefaultDropAction(Qt::CopyAction);
}

QMimeData *TreeList::dragData(TreeListNode *node) const
{
    auto *data = new QMimeData;
    // For no node or the root, an empty QMimeData, which draggedNode rejects.
    if (!node || node == m_root.get())
        return data;
    QStringList path;
    for (const TreeListNode *n = node; n; n = n->parent())
        path.prepend(QString::number(n->index()));
    // The tree's address before the colon ties the data to this instance, so draggedNode of
    // another TreeList returns nullptr for it.
    data->setData(treeNodeFormat, (QString::number(reinterpret_cast<quintptr>(this)) + u':' + path.join(u'/')).toLatin1());
    if (OnGetDragData)
        OnGetDragData(const_cast<TreeList *>(this), node, data);
    return data;
}

TreeListNode *TreeList::draggedNode(const QMimeData *data) const
{
    if (!data || !data->hasFormat(treeNodeFormat))
        return nullptr;
    const QString text = QString::fromLatin1(data->data(treeNodeFormat));
    const qsizetype colon = text.indexOf(u':');
    // Data of another tree, or data without a colon, names no node here.
    if (colon < 0 || text.left(colon) != QString::number(reinterpret_cast<quintptr>(this)))
        return nullptr;
    TreeListNode *node = m_root.get();
    // Each part is a row walked down from the root: "1/0" is the first child of the second top
    // node. A row out of range, as when the node has since gone, ends in nullptr.
    const QStringList rows = text.mid(colon + 1).split(u'/', Qt::SkipEmptyParts);
    if (rows.isEmpty())
        return nullptr;
    for (const QString &row : rows) {
        bool ok = false;
        const int index = row.toInt(&ok);
        if (!ok || index < 0 || index >= node->count())
            return nullptr;
        node = node->item(index);
    }
    return node;
}

bool TreeList::acceptsDrop(const QMimeData *data, TreeListNode *target) const
{
    TreeListNode *source = draggedNode(data);
    // The hidden root is never a target.
    if (!source || !target || target == m_root.get())
        return false;
    bool accept = true;
    if (OnDragOverNode)
        OnDragOverNode(const_cast<TreeList *>(this), source, target, accept);
    return accept;
}

bool TreeList::dropOn(const QMimeData *data, TreeListNode *target)
{
    if (!acceptsDrop(data, target))
        return false;
    if (OnDragDropNode)
        OnDragDropNode(this, draggedNode(data), target);
    return true;
}

void TreeList::saveExtraLayout(Registry &registry) const
{
    if (m_storesShowPreview)
        registry.writeBool(QStringLiteral("ShowPreview"), testOption(TreeListOption::Preview));
}

void TreeList::restoreExtraLayout(Registry &registry)
{
    // Read with the default true, so a registry without the key switches the preview on.
    if (m_storesShowPreview)
        setOption(TreeListOption::Preview, registry.readBool(QStringLiteral("ShowPreview"), true));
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
    if (!node || node == m_root.get())
        return;
    // Reported first, while the node and its subtree still hold their data.
    notifyDeletion(node);
    TreeListNode *parent = node->m_parent;
    const int index = node->index();
    // The row is taken out between beginRemove and endRemove, so the view hears of it around the
    // change.
    m_model->beginRemove(parent, index, index);
    parent->m_children.erase(parent->m_children.begin() + index);
    m_model->endRemove();
    // The cached count and summaries are stale now.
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
    // Marked loaded before the hook runs, so the hook is called once per node even if it expands
    // the node itself.
    node->m_loaded = true;
    if (OnExpanding)
        OnExpanding(this, node);
    if (node->m_children.empty()) {
        // Nothing came: the expand button goes.
        node->m_hasChildren = false;
        // nodeChanged lets the view redraw the row without its expand button.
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

void TreeList::expandSubtree(const QModelIndex &node)
{
    TreeListNode *n = nodeOf(node);
    if (!n)
        return;
    // Errors are shown here rather than passed on to the caller.
    try {
        expandNode(n, true);
    } catch (const qv::Exception &e) {
        showError(e.message());
    } catch (const std::exception &e) {
        showError(QString::fromLocal8Bit(e.what()));
    }
}

void TreeList::fullExpand()
{
    beginUpdate();
    if (OnBeforeExpand) {
        // Every top node is expanded as the first of a recursive expand of its own.
        for (int i = 0; i < m_root->count(); ++i)
            expandNode(m_root->item(i), true);
        endUpdate();
        return;
    }
    // Without a hook no node needs asking. Every node's children are loaded first, walking the
    // whole tree, so expandAll finds them all.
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
    // The count and summaries are computed again when next asked.
    m_summariesValid = false;
    m_nodeCount = -1;
    if (showFooter())
        refreshFooter();
}

int TreeList::recordCount() const
{
    // -1 means stale. The root is not counted because each node adds only its children: a root
    // with two top nodes, the first holding three children, gives 2 + 3 = 5.
    if (m_nodeCount < 0) {
        int count = 0;
        std::vector<const TreeListNode *> stack{m_root.get()};
        while (!stack.empty()) {
            const TreeListNode *n = stack.back();
            stack.pop_back();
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
    // The keys are compared in sort-index order. A descending key flips its result, and only a
    // nonzero result decides, so ties pass to the next key. A pair equal on every key gives false,
    // which keeps the comparison a strict ordering.
    m_model->sortNodes([&keys](const TreeListNode *a, const TreeListNode *b) {
        for (const GridColumn *c : keys) {
            int r = compareValues(a->value(c->index()), b->value(c->index()));
            if (c->sorted() == SortOrder::Descending)
                r = -r;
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
    // One accumulator per column, indexed by column index, so m_footer ends with one entry per
    // column; columns without a summary add nothing to theirs.
    std::vector<SummaryAccumulator> accs(static_cast<std::size_t>(columnCount()));
    std::vector<const TreeListNode *> stack{m_root.get()};
    while (!stack.empty()) {
        const TreeListNode *n = stack.back();
        stack.pop_back();
        // Only the children of each popped node are added, so every node but the root feeds the
        // summaries.
        for (int i = 0; i < n->count(); ++i) {
            const TreeListNode *c = n->item(i);
            for (int col = 0; col < columnCount(); ++col) {
                if (column(col)->summaryFooterType() != SummaryKind::None)
                    accs[col].add(c->value(col));
            }
            stack.push_back(c);
        }
    }
    for (int col = 0; col < columnCount(); ++col)
        m_footer.append(accs[col].result(column(col)->summaryFooterType()));
    m_summariesValid = true;
}

QVariant TreeList::footerValue(const GridColumn *column) const
{
    if (!column || column->summaryFooterType() == SummaryKind::None)
        return QVariant();
    computeSummaries();
    // value() gives an invalid QVariant for an index past the list.
    return m_footer.value(column->index());
}

QString TreeList::footerText(const GridColumn *column) const
{
    const QVariant v = footerValue(column);
    QString text;
    // Count is shown as a plain integer, and other kinds go through the column's own formatting.
    // OnGetFooterText runs even for an empty text and may fill it.
    if (isNullOrEmpty(v))
        text = QString();
    else if (column->summaryFooterType() == SummaryKind::Count)
        text = QString::number(v.toLongLong());
    else
        text = column->formatValue(v);
    if (OnGetFooterText)
        OnGetFooterText(this, column, text);
    return text;
}

} // namespace qv::grid
