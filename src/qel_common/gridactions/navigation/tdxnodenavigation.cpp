/*
 * Defines the node order the navigation actions move through, skipping group footers and the
 * new-item row. Next follows the control's own nextNode order, while Prev walks the model by hand
 * through StepBack, which descends only one level. First and LastVisible pick the two ends of the
 * order, and LastVisible goes only into expanded branches. Every result is an invalid index when
 * no suitable node exists.
 */
#include "qel_common/gridactions/navigation/tdxnodenavigation.h"

#include "platform/grid/treelist/treelistcontrol.h"

using qv::grid::NodeKind;
using qv::grid::TreeListControl;

bool TdxNodeNavigation::IsNode(const TreeListControl *control, const QModelIndex &node)
{
    const NodeKind kind = control->nodeKind(node);
    // A node counts only if its index is valid and it is neither a group footer nor the row for
    // new records.
    return node.isValid() && kind != NodeKind::GroupFooter && kind != NodeKind::NewItem;
}

QModelIndex TdxNodeNavigation::Next(const TreeListControl *control, const QModelIndex &node)
{
    // The control's nextNode is applied repeatedly until it yields a real node or runs out and
    // returns an invalid index.
    QModelIndex n = control->nextNode(node);
    while (n.isValid() && !IsNode(control, n))
        n = control->nextNode(n);
    return n;
}

QModelIndex TdxNodeNavigation::StepBack(const QModelIndex &node)
{
    if (!node.isValid())
        return QModelIndex();
    // Stepping works on column 0, so an index in any column of a row gives the same previous row.
    const QModelIndex n = node.siblingAtColumn(0);
    if (n.row() == 0)
        return n.parent();
    // One level down only: the last child of the previous sibling, not its deepest descendant.
    const QModelIndex sibling = n.sibling(n.row() - 1, 0);
    const int children = n.model()->rowCount(sibling);
    // Example: a node at row 2 whose previous sibling, row 1, has 3 children steps to child row 2
    // of row 1. If row 1 had no children, the step would land on row 1 itself.
    return children > 0 ? n.model()->index(children - 1, 0, sibling) : sibling;
}

QModelIndex TdxNodeNavigation::Prev(const TreeListControl *control, const QModelIndex &node)
{
    QModelIndex n = StepBack(node);
    while (n.isValid() && !IsNode(control, n))
        n = StepBack(n);
    return n;
}

QModelIndex TdxNodeNavigation::First(const TreeListControl *control)
{
    const QModelIndex n = control->topNode(0);
    // When the top-level entry at 0 is a footer or the new-item row, the first real node after it
    // is taken instead.
    return !n.isValid() || IsNode(control, n) ? n : Next(control, n);
}

QModelIndex TdxNodeNavigation::LastVisible(const TreeListControl *control)
{
    int top = control->topNodeCount() - 1;
    QModelIndex n = control->topNode(top);
    // Top-level entries are scanned backwards from the last one down to index 0 until one is a
    // real node.
    while (n.isValid() && !IsNode(control, n) && top > 0)
        n = control->topNode(--top);
    if (!IsNode(control, n))
        return QModelIndex();
    // The descent continues only while the current node is expanded, each time taking its last
    // child that is a real node. It stops at an expanded node whose children are all non-nodes.
    while (control->isExpanded(n)) {
        int last = control->childCount(n) - 1;
        while (last >= 0 && !IsNode(control, control->childNode(n, last)))
            --last;
        if (last < 0)
            break;
        n = control->childNode(n, last);
    }
    return n;
}
