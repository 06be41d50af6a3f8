#pragma once

#include <QModelIndex>

namespace qv::grid {
class TreeListControl;
}

// Tree order over the nodes that the navigation actions move between: every node of the control but
// the footer rows of groups and the row for new records.
class TdxNodeNavigation {
public:
    static QModelIndex Next(const qv::grid::TreeListControl *control, const QModelIndex &node);
    // The previous node of the step "Предыдущая запись": the last child of the previous sibling (the
    // sibling itself when it has none), else the parent.
    static QModelIndex Prev(const qv::grid::TreeListControl *control, const QModelIndex &node);
    // The first top-level node.
    static QModelIndex First(const qv::grid::TreeListControl *control);
    // The last top-level node, then its last child repeatedly while it is expanded.
    static QModelIndex LastVisible(const qv::grid::TreeListControl *control);
    static bool IsNode(const qv::grid::TreeListControl *control, const QModelIndex &node);

private:
    static QModelIndex StepBack(const QModelIndex &node);
};
