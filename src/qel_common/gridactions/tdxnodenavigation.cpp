/*
 * Walks the control's nodes while skipping group footers and new-item rows, which the navigation
 * actions do not treat as navigable. Next and Prev step with nextNode and prevNode until they
 * reach a real node or an invalid index. First starts at top node 0. LastVisible starts from the
 * last real top node and goes down through the last real child of each expanded node.
 */
#include "qel_common/gridactions/tdxnodenavigation.h"

#include "platform/grid/treelistcontrol.h"

using qv::grid::NodeKind;
using qv::grid::TreeListControl;

bool TdxNodeNavigation::IsNode(const TreeListControl *control, const QModelIndex &node)
{
    const NodeKind kind = control->nodeKind(node);
    // The kind is read before the validity test, so nodeKind is also called with an invalid index.
    return node.isValid() && kind != NodeKind::GroupFooter && kind != NodeKind::NewItem;
}

QModelIndex TdxNodeNavigation::Next(const TreeListControl *control, const QModelIndex &node)
{
    QModelIndex n = control->nextNode(node);
    while (n.isValid() && !IsNode(control, n))
        n = control->nextNode(n);
    return n;
}

QModelIndex TdxNodeNavigation::Prev(const TreeListControl *control, const QModelIndex &node)
{
    QModelIndex n = control->prevNode(node);
    while (n.isValid() && !IsNode(control, n))
        n = control->prevNode(n);
    return n;
}

QModelIndex TdxNodeNavigation::First(const TreeListControl *control)
{
    const QModelIndex n = control->topNode(0);
    // An empty control gives an invalid index; a first top node that is not navigable hands over
    // to Next.
    return !n.isValid() || IsNode(control, n) ? n : Next(control, n);
}

QModelIndex TdxNodeNavigation::LastVisible(const TreeListControl *control)
{
    int top = control->topNodeCount() - 1;
    QModelIndex n = control->topNode(top);
    // Stops at top 0 even when that is not a node. Example: with three top nodes where 2 and 1 are
    // footers, the loop settles on 0.
    while (n.isValid() && !IsNode(control, n) && top > 0)
        n = control->topNode(--top);
    // Nothing navigable at the top level, or no top nodes at all, gives an invalid index.
    if (!IsNode(control, n))
        return QModelIndex();
    while (control->isExpanded(n)) {
        int last = control->childCount(n) - 1;
        // Skips trailing footers among the children. An expanded node with no real child ends the
        // descent and is itself the result.
        while (last >= 0 && !IsNode(control, control->childNode(n, last)))
            --last;
        if (last < 0)
            break;
        n = control->childNode(n, last);
    }
    return n;
}
